#include "fakes/fake_file_io.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace fakes {
namespace {

// The last component of a path, trailing slashes aside.
std::string file_name_of(std::string path)
{
        while (path.size() > 1 && path.back() == '/')
                path.pop_back();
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
        faults_.push_back({call, calls(call) + nth, times, true, error, 0});
}

void FakeFileIo::cut(Call call, int nth, std::size_t limit, int times)
{
        faults_.push_back({call, calls(call) + nth, times, false, 0, limit});
}

void FakeFileIo::only_file(std::string name)
{
        only_name_ = std::move(name);
}

void FakeFileIo::deny_access(std::string name, int mode)
{
        denied_.emplace_back(std::move(name), mode);
}

int FakeFileIo::calls(Call call) const
{
        return counts_[static_cast<std::size_t>(call)];
}

std::string FakeFileIo::path_of(int fd) const
{
        if (only_name_.empty())
                return {};
        char target[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
        if (length <= 0)
                return {};
        return std::string(target, static_cast<std::size_t>(length));
}

bool FakeFileIo::admit(Call call, const std::string& path, std::size_t& count)
{
        if (!only_name_.empty() && !same_name(file_name_of(path), only_name_))
                return true;
        const int n = ++counts_[static_cast<std::size_t>(call)];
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

bool FakeFileIo::admit(Call call, const std::string& path)
{
        std::size_t unused = 0;
        return admit(call, path, unused);
}

int FakeFileIo::open(const std::string& path, int flags, mode_t mode)
{
        if (!admit(Call::open, path))
                return -1;
        return real_.open(path, flags, mode);
}

int FakeFileIo::stat(const std::string& path, struct stat& info)
{
        if (!admit(Call::stat, path))
                return -1;
        return real_.stat(path, info);
}

int FakeFileIo::fstat(int fd, struct stat& info)
{
        if (!admit(Call::fstat, path_of(fd)))
                return -1;
        return real_.fstat(fd, info);
}

int FakeFileIo::access(const std::string& path, int mode)
{
        if (!admit(Call::access, path))
                return -1;
        for (const auto& [name, bits] : denied_)
                if ((mode & bits) != 0 && same_name(file_name_of(path), name)) {
                        errno = EACCES;
                        return -1;
                }
        return real_.access(path, mode);
}

int FakeFileIo::unlink(const std::string& path)
{
        if (!admit(Call::unlink, path))
                return -1;
        return real_.unlink(path);
}

int FakeFileIo::mkdir(const std::string& path, mode_t mode)
{
        if (!admit(Call::mkdir, path))
                return -1;
        return real_.mkdir(path, mode);
}

std::optional<std::vector<std::string>>
FakeFileIo::list_directory(const std::string& path)
{
        if (!admit(Call::list_directory, path))
                return std::nullopt;
        return real_.list_directory(path);
}

ssize_t FakeFileIo::pread(int fd, void* buffer, std::size_t count, off_t offset)
{
        if (!admit(Call::pread, path_of(fd), count))
                return -1;
        return real_.pread(fd, buffer, count, offset);
}

ssize_t FakeFileIo::pwrite(int fd, const void* buffer, std::size_t count,
                           off_t offset)
{
        if (!admit(Call::pwrite, path_of(fd), count))
                return -1;
        return real_.pwrite(fd, buffer, count, offset);
}

ssize_t FakeFileIo::append(int fd, const void* buffer, std::size_t count)
{
        if (!admit(Call::append, path_of(fd), count))
                return -1;
        return real_.append(fd, buffer, count);
}

int FakeFileIo::sync(int fd)
{
        if (!admit(Call::sync, path_of(fd)))
                return -1;
        return real_.sync(fd);
}

int FakeFileIo::lock(int fd, short type, off_t start, off_t length)
{
        if (!admit(Call::lock, path_of(fd)))
                return -1;
        return real_.lock(fd, type, start, length);
}

int FakeFileIo::truncate(int fd, off_t length)
{
        if (!admit(Call::truncate, path_of(fd)))
                return -1;
        return real_.truncate(fd, length);
}

int FakeFileIo::remove_directory(const std::string& path)
{
        if (!admit(Call::remove_directory, path))
                return -1;
        return real_.remove_directory(path);
}

int FakeFileIo::sync_directory(const std::string& path)
{
        if (!admit(Call::sync_directory, path))
                return -1;
        return real_.sync_directory(path);
}

int FakeFileIo::set_blocking(int fd)
{
        if (!admit(Call::set_blocking, path_of(fd)))
                return -1;
        return real_.set_blocking(fd);
}

int FakeFileIo::close(int fd)
{
        // The name is looked up while the descriptor still stands for it.
        const bool admitted = admit(Call::close, path_of(fd));
        const int error     = errno;
        const int result    = real_.close(fd);
        if (admitted)
                return result;
        errno = error;
        return -1;
}

} // namespace fakes
