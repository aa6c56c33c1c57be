/*
 * Passes file operations on to the system calls, giving back their results and leaving errno for
 * the caller to read. Callers reach them through file_io(), which yields the object set_file_io()
 * last installed, so a substitute can override one method and inherit the rest. Nothing is retried
 * here: short counts and EINTR are the caller's to handle.
 */
#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace platform {
namespace {

FileIo real_io;
FileIo* current_io = &real_io;

} // namespace

int FileIo::open(const std::string& path, int flags, mode_t mode)
{
        return ::open(path.c_str(), flags, mode);
}

int FileIo::stat(const std::string& path, struct stat& info)
{
        return ::stat(path.c_str(), &info);
}

int FileIo::fstat(int fd, struct stat& info)
{
        return ::fstat(fd, &info);
}

int FileIo::access(const std::string& path, int mode)
{
        // AT_EACCESS judges by the effective IDs, as an open would; plain access() uses the real
        // ones.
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

std::optional<std::vector<std::string>>
FileIo::list_directory(const std::string& path)
{
        // Closes the directory on every way out; a null handle is never passed to closedir.
        std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(path.c_str()),
                                                   ::closedir);
        if (!handle)
                return std::nullopt;
        std::vector<std::string> names;
        // Names come unsorted, "." and ".." included.
        while (const dirent* entry = ::readdir(handle.get()))
                names.emplace_back(entry->d_name);
        return names;
}

ssize_t FileIo::pread(int fd, void* buffer, std::size_t count, off_t offset)
{
        return ::pread(fd, buffer, count, offset);
}

ssize_t FileIo::pwrite(int fd, const void* buffer, std::size_t count,
                       off_t offset)
{
        return ::pwrite(fd, buffer, count, offset);
}

ssize_t FileIo::append(int fd, const void* buffer, std::size_t count)
{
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
        // The empty braces zero l_pid, which F_OFD_SETLK requires.
        struct flock range
        {
        };
        range.l_type   = type;
        // Start 100 with length 10 covers bytes 100 to 109.
        range.l_whence = SEEK_SET;
        range.l_start  = start;
        range.l_len    = length;
        return ::fcntl(fd, F_OFD_SETLK, &range);
}

FileIo& file_io()
{
        return *current_io;
}

void set_file_io(FileIo* io)
{
        // The object stays the installer's and must outlive its installation.
        current_io = io != nullptr ? io : &real_io;
}

} // namespace platform
