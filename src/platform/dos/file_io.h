// The system calls under the DOS file services, replaceable so that tests can
// make any of them fail, or a read or write come up short.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class FileIo
{
public:
        virtual ~FileIo() = default;
        virtual int open(const std::string& path, int flags, mode_t mode);
        virtual int stat(const std::string& path, struct stat& info);
        // The entry itself, a symbolic link not followed (lstat).
        virtual int link_stat(const std::string& path, struct stat& info);
        virtual int fstat(int fd, struct stat& info);
        // Permission as the effective ids have it, as an open would judge.
        virtual int access(const std::string& path, int mode);
        virtual int unlink(const std::string& path);
        virtual int mkdir(const std::string& path, mode_t mode);
        virtual int remove_directory(const std::string& path);
        // Flushes a directory's entries to the disk (the directory opened
        // read-only, fsync, closed), so that a file or folder made in it is
        // found there after a crash.
        virtual int sync_directory(const std::string& path);
        // The names of a directory's entries (with "." and ".."), in the
        // order the directory gives them; nothing (errno set) when it cannot
        // be read.
        virtual std::optional<std::vector<std::string>>
        list_directory(const std::string& path);
        virtual ssize_t pread(int fd, void* buffer, std::size_t count,
                              off_t offset);
        virtual ssize_t pwrite(int fd, const void* buffer, std::size_t count,
                               off_t offset);
        // A write at the end of a file opened for appending.
        virtual ssize_t append(int fd, const void* buffer, std::size_t count);
        virtual int truncate(int fd, off_t length);
        // Flushes the file's data to the disk (fdatasync).
        virtual int sync(int fd);
        // Sets the open file's permission bits (fchmod).
        virtual int set_mode(int fd, mode_t mode);
        // One try at an open-file-description lock (F_OFD_SETLK): `type` is
        // F_RDLCK, F_WRLCK or F_UNLCK; `length` 0 reaches to the end and
        // beyond.
        virtual int lock(int fd, short type, off_t start, off_t length);
        // Takes O_NONBLOCK off an open file (F_GETFL, then F_SETFL).
        virtual int set_blocking(int fd);
        virtual int close(int fd);
};

FileIo& file_io();

// Installs `io` for every later call; nullptr puts the real one back.
void set_file_io(FileIo* io);

} // namespace platform
