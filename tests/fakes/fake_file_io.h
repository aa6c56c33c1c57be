// File services for tests: every transfer goes to the real files, except the
// ones a test tells to fail or to come up short.
#pragma once

#include "platform/file_io.h"

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

namespace fakes {

class FakeFileIo : public platform::FileIo
{
public:
        enum class Call { pread, pwrite, append, sync, lock };

        static constexpr int always = -1; // a fault on every later call

        // Installs itself; the destructor puts the real services back.
        FakeFileIo();
        ~FakeFileIo() override;
        FakeFileIo(const FakeFileIo&)            = delete;
        FakeFileIo& operator=(const FakeFileIo&) = delete;

        // From the nth call of the kind on (1-based, counted from now), for
        // `times` calls: the call fails with `error` and transfers nothing.
        void fail(Call call, int nth, int times = 1, int error = EIO);

        // A lock that fails with EAGAIN is waited for as one that another
        // run holds; one that fails with ENOLCK is given up at once.

        // Likewise, but the call transfers at most `limit` bytes. A limit of
        // 0 makes a read see the end of the file and a write put nothing.
        void cut(Call call, int nth, std::size_t limit, int times = 1);

        // Counts and faults only the calls on files whose name (the last
        // component of the Linux path) equals `name`, letters compared
        // without regard to case. Empty: every file. Set it before the
        // faults, which count the selected calls only.
        void only_file(std::string name);

        // The calls of the kind made since construction, on the files that
        // only_file selects.
        int calls(Call call) const;

        ssize_t pread(int fd, void* buffer, std::size_t count,
                      off_t offset) override;
        ssize_t pwrite(int fd, const void* buffer, std::size_t count,
                       off_t offset) override;
        ssize_t append(int fd, const void* buffer, std::size_t count) override;
        int sync(int fd) override;
        int lock(int fd, short type, off_t start, off_t length) override;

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
        bool admit(Call call, int fd, std::size_t& count);

        platform::FileIo real_;
        std::vector<Fault> faults_;
        int counts_[5] = {0, 0, 0, 0, 0};
        std::string only_name_;
};

} // namespace fakes
