/*
 * Carries out file operations through the system calls, leaving the result and errno for the
 * caller to judge. Callers reach them through file_io(), which hands out the installed object or,
 * when there is none, one shared real one. The methods are virtual and keep no state in the
 * object, so a replacement can override one call and inherit the others.
 */
#include "platform/dos/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace platform {
namespace {

// Never destroyed: the files that stay open to the end of the process are
// closed through it during exit.
FileIo& real_io()
{
        static FileIo* const io = new FileIo;
        return *io;
}

// Null stands for the real object; the pointer is not owned, so an installed object must outlive
// its use.
FileIo* current_io = nullptr;

} // namespace

int FileIo::open(const std::string& path, int flags, mode_t mode)
{
        return ::open(path.c_str(), flags, mode);
}

int FileIo::stat(const std::string& path, struct stat& info)
{
        return ::stat(path.c_str(), &info);
}

int FileIo::link_stat(const std::string& path, struct stat& info)
{
        return ::lstat(path.c_str(), &info);
}

int FileIo::fstat(int fd, struct stat& info)
{
        return ::fstat(fd, &info);
}

int FileIo::access(const std::string& path, int mode)
{
        return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS);
}

int FileIo::unlink(const std::string& path)
{
        return ::unlink(path.c_str());
}

int FileIo::mkdir(const std::string& path, mode_t mode)
{
        return ::mkdir(path.c_str(), mode);
}

int FileIo::remove_directory(const std::string& path)
{
        return ::rmdir(path.c_str());
}

int FileIo::sync_directory(const std::string& path)
{
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
                return -1;
        int result;
        // A signal can interrupt the flush before it is done, so EINTR means try again.
        do {
                result = ::fsync(fd);
        } while (result != 0 && errno == EINTR);
        // Kept aside because close may overwrite errno, which is still needed for the EINVAL test
        // and for the caller.
        const int error = errno;
        ::close(fd);
        // A file system that cannot flush a directory (EINVAL) keeps its
        // entries as it keeps them; refusing every new file there would
        // gain nothing.
        if (result != 0 && error == EINVAL)
                return 0;
        errno = error;
        return result;
}

std::optional<std::vector<std::string>>
FileIo::list_directory(const std::string& path)
{
        // The handle closes the directory on every way out; unique_ptr does not call closedir on a
        // null handle.
        std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(path.c_str()),
                                                   ::closedir);
        if (!handle)
                return std::nullopt;
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(handle.get()))
                names.emplace_back(entry->d_name);
        return names;
}

ssize_t FileIo::pread(int fd, void* buffer, std::size_t count, off_t offset)
{
        // Reads at `offset` without moving the file position. Fewer bytes than `count` may come
        // back, and 0 at the end of the file.
        return ::pread(fd, buffer, count, offset);
}

ssize_t FileIo::pwrite(int fd, const void* buffer, std::size_t count,
                       off_t offset)
{
        return ::pwrite(fd, buffer, count, offset);
}

ssize_t FileIo::append(int fd, const void* buffer, std::size_t count)
{
        // Takes no offset: O_APPEND, given when the file was opened, is what puts the bytes at the
        // end.
        return ::write(fd, buffer, count);
}

int FileIo::truncate(int fd, off_t length)
{
        return ::ftruncate(fd, length);
}

int FileIo::sync(int fd)
{
        return ::fdatasync(fd);
}

int FileIo::set_mode(int fd, mode_t mode)
{
        return ::fchmod(fd, mode);
}

int FileIo::lock(int fd, short type, off_t start, off_t length)
{
        // Zeroed first because open-file-description locks require l_pid to be 0; otherwise fcntl
        // fails with EINVAL.
        struct flock range
        {
        };
        range.l_type   = type;
        range.l_whence = SEEK_SET;
        range.l_start  = start;
        range.l_len    = length;
        // Does not wait: a conflicting lock makes this fail at once.
        return ::fcntl(fd, F_OFD_SETLK, &range);
}

int FileIo::set_blocking(int fd)
{
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0)
                return -1;
        // F_SETFL replaces the whole set of status flags, so the current ones are read first and
        // only O_NONBLOCK is dropped.
        return ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int FileIo::close(int fd)
{
        return ::close(fd);
}

FileIo& file_io()
{
        return current_io != nullptr ? *current_io : real_io();
}

void set_file_io(FileIo* io)
{
        current_io = io;
}

} // namespace platform
