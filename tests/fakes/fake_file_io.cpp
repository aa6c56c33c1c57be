#include "fakes/fake_file_io.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace fakes {
namespace {

// The last component of the path that a descriptor was opened with.
std::string file_name_of(int fd)
{
        char target[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
        if (length <= 0)
                return {};
        const std::string path(target, static_cast<std::size_t>(length));
        return path.substr(path.find_last_of('/') + 1);
}

bool same_name(const std::string& a, const std::string& b)
{
        return std::equal(
            a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                    return std::toupper(static_cast<unsigned char>(x)) ==
                           std::toupper(static_cast<unsigned char>(y));
            });
}

} // namespace

FakeFileIo::FakeFileIo()
{
        platform::set_file_io(this);
}

FakeFileIo::~FakeFileIo()
{
        platform::set_file_io(nullptr);
}

void FakeFileIo::fail(Call call, int nth, int times, int error)
{
        faults_.push_back({call, counts_[static_cast<int>(call)] + nth, times,
                           true, error, 0});
}

void FakeFileIo::cut(Call call, int nth, std::size_t limit, int times)
{
        faults_.push_back({call, counts_[static_cast<int>(call)] + nth, times,
                           false, 0, limit});
}

void FakeFileIo::only_file(std::string name)
{
        only_name_ = std::move(name);
}

int FakeFileIo::calls(Call call) const
{
        return counts_[static_cast<int>(call)];
}

bool FakeFileIo::admit(Call call, int fd, std::size_t& count)
{
        if (!only_name_.empty() && !same_name(file_name_of(fd), only_name_))
                return true;
        const int n = ++counts_[static_cast<int>(call)];
        for (const Fault& fault : faults_) {
                if (fault.call != call || n < fault.first ||
                    (fault.times != always && n >= fault.first + fault.times))
                        continue;
                if (fault.fails) {
                        errno = fault.error;
                        return false;
                }
                count = std::min(count, fault.limit);
                return true;
        }
        return true;
}

ssize_t FakeFileIo::pread(int fd, void* buffer, std::size_t count, off_t offset)
{
        if (!admit(Call::pread, fd, count))
                return -1;
        return real_.pread(fd, buffer, count, offset);
}

ssize_t FakeFileIo::pwrite(int fd, const void* buffer, std::size_t count,
                           off_t offset)
{
        if (!admit(Call::pwrite, fd, count))
                return -1;
        return real_.pwrite(fd, buffer, count, offset);
}

ssize_t FakeFileIo::append(int fd, const void* buffer, std::size_t count)
{
        if (!admit(Call::append, fd, count))
                return -1;
        return real_.append(fd, buffer, count);
}

int FakeFileIo::sync(int fd)
{
        std::size_t unused = 0;
        if (!admit(Call::sync, fd, unused))
                return -1;
        return real_.sync(fd);
}

int FakeFileIo::lock(int fd, short type, off_t start, off_t length)
{
        std::size_t unused = 0;
        if (!admit(Call::lock, fd, unused))
                return -1;
        return real_.lock(fd, type, start, length);
}

} // namespace fakes
