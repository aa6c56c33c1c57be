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
 * terminal pass untouched. */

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
#include <time.h>
#include <unistd.h>

static long writes_seen;
static int busy_told;

/* Whether `fd` is open on a file whose last path component is `name`. */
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
        return strcasecmp(last ? last + 1 : target, name) == 0;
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

static void pause_if_chosen(int fd)
{
        const char* file  = getenv("PAUSE_AT_FILE");
        const char* which = getenv("PAUSE_AT_WRITE");
        const char* dir   = getenv("PAUSE_DIR");
        if (!file || !which || !dir || !names(fd, file))
                return;
        if (++writes_seen != atol(which))
                return;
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

ssize_t write(int fd, const void* buffer, size_t count)
{
        static ssize_t (*real)(int, const void*, size_t);
        if (!real)
                real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT,
                                                                   "write");
        pause_if_chosen(fd);
        return real(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
        static ssize_t (*real)(int, const void*, size_t, off_t);
        if (!real)
                real = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(
                    RTLD_NEXT, "pwrite");
        pause_if_chosen(fd);
        return real(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset)
{
        static ssize_t (*real)(int, const void*, size_t, off64_t);
        if (!real)
                real = (ssize_t(*)(int, const void*, size_t, off64_t))dlsym(
                    RTLD_NEXT, "pwrite64");
        pause_if_chosen(fd);
        return real(fd, buffer, count, offset);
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
