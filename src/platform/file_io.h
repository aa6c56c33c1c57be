// The system calls under the DOS file services, replaceable so that tests can
// make any read or write fail or come up short.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace platform {

class FileIo {
public:
        virtual ~FileIo() = default;
        virtual ssize_t pread(int fd, void* buffer, std::size_t count,
                              off_t offset);
        virtual ssize_t pwrite(int fd, const void* buffer, std::size_t count,
                               off_t offset);
        // A write at the end of a file opened for appending.
        virtual ssize_t append(int fd, const void* buffer, std::size_t count);
        virtual int truncate(int fd, off_t length);
        // Flushes the file's data to the disk (fdatasync).
        virtual int sync(int fd);
        // One try at an open-file-description lock (F_OFD_SETLK): `type` is
        // F_RDLCK, F_WRLCK or F_UNLCK; `length` 0 reaches to the end and
        // beyond.
        virtual int lock(int fd, short type, off_t start, off_t length);
};

FileIo& file_io();

// Installs `io` for every later transfer; nullptr puts the real one back.
void set_file_io(FileIo* io);

} // namespace platform
