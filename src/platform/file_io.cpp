#include "platform/file_io.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

FileIo real_io;
FileIo* current_io = &real_io;

} // namespace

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

int FileIo::lock(int fd, short type, off_t start, off_t length)
{
        struct flock range {};
        range.l_type   = type;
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
        current_io = io != nullptr ? io : &real_io;
}

} // namespace platform
