// File services for tests: every call goes to the real files, except the
// ones a test tells to fail or to come up short.
#pragma once

#include "platform/file_io.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace fakes {

class FakeFileIo : public platform::FileIo
{
public:
        enum class Call {
                open,
                stat,
                fstat,
                access,
                unlink,
                mkdir,
                list_directory,
                pread,
                pwrite,
                append,
                sync,
                lock,
                truncate,
                remove_directory,
                sync_directory,
                set_blocking,
                close,
        };
        static constexpr std::size_t call_kinds =
            static_cast<std::size_t>(Call::close) + 1;

        static constexpr int always = -1; // a fault on every later call

        // Installs itself; the destructor puts the real services back.
        FakeFileIo();
        ~FakeFileIo() override;
        FakeFileIo(const FakeFileIo&)            = delete;
        FakeFileIo& operator=(const FakeFileIo&) = delete;

        // From the nth call of the kind on (1-based, counted from now), for
        // `times` calls: the call fails with `error` and transfers nothing.
        // A close that fails has let go of its descriptor all the same, as
        // on Linux.
        void fail(Call call, int nth, int times = 1, int error = EIO);

        // A lock that fails with EAGAIN is waited for as one that another
        // run holds; one that fails with ENOLCK is given up at once.

        // Likewise for a read or a write, but the call transfers at most
        // `limit` bytes. A limit of 0 makes a read see the end of the file
        // and a write put nothing.
        void cut(Call call, int nth, std::size_t limit, int times = 1);

        // Counts and faults only the calls on files whose name (the last
        // component of the Linux path; for a listing, the directory's)
        // equals `name`, letters compared without regard to case. Empty:
        // every file. Set it before the faults, which count the selected
        // calls only.
        void only_file(std::string name);

        // From now on an access test of the file or folder named `name`
        // (as only_file compares it) for any of the `mode` bits (R_OK, W_OK,
        // X_OK) fails with EACCES, as for a user whom its permission bits
        // do not allow; other bits are asked of the disk. Apart from the
        // faults and the counts.
        void deny_access(std::string name, int mode);

        // The calls of the kind made since construction, on the files that
        // only_file selects. A truncation counts on the file it cuts; a
        // directory's removal and flush on the directory.
        int calls(Call call) const;

        int open(const std::string& path, int flags, mode_t mode) override;
        int stat(const std::string& path, struct stat& info) override;
        int fstat(int fd, struct stat& info) override;
        int access(const std::string& path, int mode) override;
        int unlink(const std::string& path) override;
        int mkdir(const std::string& path, mode_t mode) override;
        std::optional<std::vector<std::string>>
        list_directory(const std::string& path) override;
        ssize_t pread(int fd, void* buffer, std::size_t count,
                      off_t offset) override;
        ssize_t pwrite(int fd, const void* buffer, std::size_t count,
                       off_t offset) override;
        ssize_t append(int fd, const void* buffer, std::size_t count) override;
        int sync(int fd) override;
        int lock(int fd, short type, off_t start, off_t length) override;
        int truncate(int fd, off_t length) override;
        int remove_directory(const std::string& path) override;
        int sync_directory(const std::string& path) override;
        int set_blocking(int fd) override;
        int close(int fd) override;

private:
        struct Fault
        {
                Call call;
                int first;
                int times;
                bool fails;
                int error;
                std::size_t limit;
        };

        // Counts the call when its file is selected and applies the first
        // fault that covers it: false (errno set) when the call must fail,
        // else `count` cut to the fault's limit.
        bool admit(Call call, const std::string& path, std::size_t& count);
        bool admit(Call call, const std::string& path);
        // The path a descriptor was opened with, when only_file needs it.
        std::string path_of(int fd) const;

        platform::FileIo real_;
        std::vector<Fault> faults_;
        std::array<int, call_kinds> counts_{};
        std::string only_name_;
        std::vector<std::pair<std::string, int>> denied_;
};

} // namespace fakes
