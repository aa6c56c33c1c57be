/* Preloaded into the program by the end-to-end tests, never part of it: it
 * stops the process just before a chosen write, so that a test can look at
 * the files and send a signal at that very moment.
 *
 *   PAUSE_AT_FILE   the file's name (its last path component, any case)
 *   PAUSE_AT_WRITE  which write to that file to stop before (1 = the first)
 *   PAUSE_DIR       a folder: "paused" is made in it once the process
 *                   stands still, and the process goes on once "release"
 *                   is made there
 *   BUSY_FILE       optional: "busy" is made in PAUSE_DIR the first time a
 *                   lock on the file of this name is refused, so that a
 *                   test sees the process wait for another one's lock
 *
 * Writes by write(), pwrite() and pwrite64() count; other files and the
 * terminal pass untouched.
 *
 *   FAIL_SYNC       optional: NAME:N[,NAME:N...]: the Nth flush (fdatasync
 *                   or fsync) of the file NAME fails with EIO, as a disk
 *                   that cannot write would have it
 *   PAUSE_AT_CALL   optional: stop before the Nth file call instead (pread,
 *                   pwrite, write, fstat, fdatasync, fsync, ftruncate, a
 *                   lock or a close) on the files that PAUSE_AT_FILE names
 *                   (a comma-separated list then), counted from the first
 *                   flush that FAIL_SYNC fails on (from the start without
 *                   it). At the exit, "calls" in PAUSE_DIR tells how many
 *                   there were. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static long writes_seen;
static long calls_seen;
static int busy_told;
static int sync_failed;

/* Whether `fd` is open on a file whose last path component is `name`, or
 * one of the names of a comma-separated list. */
static int names(int fd, const char* name)
{
        char link[64];
        char target[PATH_MAX];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t length = readlink(link, target, sizeof target - 1);
        if (length <= 0)
                return 0;
        target[length]   = '\0';
        const char* last = strrchr(target, '/');
        last             = last ? last + 1 : target;
        const size_t own = strlen(last);
        for (const char* at = name; *at;) {
                const char* comma = strchr(at, ',');
                const size_t size = comma ? (size_t)(comma - at) : strlen(at);
                if (size == own && strncasecmp(last, at, size) == 0)
                        return 1;
                if (!comma)
                        break;
                at = comma + 1;
        }
        return 0;
}

/* Makes `file` in PAUSE_DIR; errno is kept for the program. */
static void mark(const char* file)
{
        const int saved = errno;
        char path[PATH_MAX];
        snprintf(path, sizeof path, "%s/%s", getenv("PAUSE_DIR"), file);
        const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
                close(fd);
        errno = saved;
}

/* Stands still until the test makes "release". */
static void stand_still(void)
{
        const char* dir = getenv("PAUSE_DIR");
        const int saved = errno;
        mark("paused");
        char release[PATH_MAX];
        snprintf(release, sizeof release, "%s/release", dir);
        const struct timespec step = {0, 5 * 1000 * 1000};
        /* A test that ended without a release took the folder away. */
        while (access(release, F_OK) != 0 && access(dir, F_OK) == 0)
                nanosleep(&step, NULL);
        errno = saved;
}

static void pause_if_chosen(int fd)
{
        const char* file  = getenv("PAUSE_AT_FILE");
        const char* which = getenv("PAUSE_AT_WRITE");
        if (!file || !which || !getenv("PAUSE_DIR") ||
            getenv("PAUSE_AT_CALL") || !names(fd, file))
                return;
        if (++writes_seen == atol(which))
                stand_still();
}

/* Before each file call that PAUSE_AT_CALL counts. */
static void count_call(int fd)
{
        const char* file  = getenv("PAUSE_AT_FILE");
        const char* which = getenv("PAUSE_AT_CALL");
        if (!file || !which || !getenv("PAUSE_DIR") ||
            (getenv("FAIL_SYNC") && !sync_failed) || !names(fd, file))
                return;
        if (++calls_seen == atol(which))
                stand_still();
}

__attribute__((destructor)) static void tell_calls(void)
{
        const char* dir = getenv("PAUSE_DIR");
        if (!dir || !getenv("PAUSE_AT_CALL"))
                return;
        char path[PATH_MAX];
        snprintf(path, sizeof path, "%s/calls", dir);
        FILE* out = fopen(path, "w");
        if (out) {
                fprintf(out, "%ld\n", calls_seen);
                fclose(out);
        }
}

/* Whether this flush of `fd` is one that FAIL_SYNC fails. */
static int flush_fails(int fd)
{
        static long flushes[16];
        const char* list = getenv("FAIL_SYNC");
        if (!list)
                return 0;
        int entry = 0;
        int fails = 0;
        for (const char* at = list; *at && entry < 16; ++entry) {
                char name[256];
                long nth          = 0;
                const char* comma = strchr(at, ',');
                const size_t size = comma ? (size_t)(comma - at) : strlen(at);
                const char* colon = memchr(at, ':', size);
                if (colon && (size_t)(colon - at) < sizeof name) {
                        memcpy(name, at, (size_t)(colon - at));
                        name[colon - at] = '\0';
                        nth              = atol(colon + 1);
                        if (names(fd, name) && ++flushes[entry] == nth)
                                fails = 1;
                }
                if (!comma)
                        break;
                at = comma + 1;
        }
        return fails;
}

static int flush(int fd, int (*real)(int))
{
        count_call(fd);
        if (flush_fails(fd)) {
                sync_failed = 1;
                errno       = EIO;
                return -1;
        }
        return real(fd);
}

ssize_t write(int fd, const void* buffer, size_t count)
{
        static ssize_t (*real)(int, const void*, size_t);
        if (!real)
                real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT,
                                                                   "write");
        pause_if_chosen(fd);
        count_call(fd);
        return real(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
        static ssize_t (*real)(int, const void*, size_t, off_t);
        if (!real)
                real = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(
                    RTLD_NEXT, "pwrite");
        pause_if_chosen(fd);
        count_call(fd);
        return real(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset)
{
        static ssize_t (*real)(int, const void*, size_t, off64_t);
        if (!real)
                real = (ssize_t(*)(int, const void*, size_t, off64_t))dlsym(
                    RTLD_NEXT, "pwrite64");
        pause_if_chosen(fd);
        count_call(fd);
        return real(fd, buffer, count, offset);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
        static ssize_t (*real)(int, void*, size_t, off_t);
        if (!real)
                real = (ssize_t(*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT,
                                                                    "pread");
        count_call(fd);
        return real(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset)
{
        static ssize_t (*real)(int, void*, size_t, off64_t);
        if (!real)
                real = (ssize_t(*)(int, void*, size_t, off64_t))dlsym(
                    RTLD_NEXT, "pread64");
        count_call(fd);
        return real(fd, buffer, count, offset);
}

int fdatasync(int fd)
{
        static int (*real)(int);
        if (!real)
                real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
        return flush(fd, real);
}

int fsync(int fd)
{
        static int (*real)(int);
        if (!real)
                real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
        return flush(fd, real);
}

int ftruncate(int fd, off_t length)
{
        static int (*real)(int, off_t);
        if (!real)
                real = (int (*)(int, off_t))dlsym(RTLD_NEXT, "ftruncate");
        count_call(fd);
        return real(fd, length);
}

int fstat(int fd, struct stat* info)
{
        static int (*real)(int, struct stat*);
        if (!real)
                real = (int (*)(int, struct stat*))dlsym(RTLD_NEXT, "fstat");
        count_call(fd);
        return real(fd, info);
}

int close(int fd)
{
        static int (*real)(int);
        if (!real)
                real = (int (*)(int))dlsym(RTLD_NEXT, "close");
        count_call(fd);
        return real(fd);
}

static int lock_command(int command)
{
        return command == F_SETLK || command == F_OFD_SETLK;
}

int fcntl(int fd, int command, ...)
{
        static int (*real)(int, int, ...);
        if (!real)
                real = (int (*)(int, int, ...))dlsym(RTLD_NEXT, "fcntl");
        va_list rest;
        va_start(rest, command);
        void* argument = va_arg(rest, void*);
        va_end(rest);
        if (lock_command(command))
                count_call(fd);
        const int result = real(fd, command, argument);
        const char* busy = getenv("BUSY_FILE");
        if (result != 0 && (errno == EAGAIN || errno == EACCES) && busy &&
            getenv("PAUSE_DIR") && !busy_told && lock_command(command) &&
            names(fd, busy)) {
                busy_told = 1;
                mark("busy");
        }
        return result;
}
