/*
 * Passes file calls on to the real file system once admit has counted them and applied the
 * failures or short counts a test planned. After lose_power_at it also plays a power cut. flushed_
 * holds the bytes a changed file would have on the disk, and unflushed_entries_ the names made or
 * removed since their folder was flushed. lose_power puts the real files back to that state, and
 * later calls report EIO. Content has to be noted before it changes, names after they were made or
 * removed.
 */
#include "fakes/fake_file_io.h"

#include "platform/dos/dos_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fakes {
namespace {

// The last component of a path, trailing slashes aside.
std::string file_name_of(std::string path)
{
        // "/tmp/LOGS/" gives "LOGS". A path without a slash comes back whole, since npos + 1 is 0.
        while (path.size() > 1 && path.back() == '/')
                path.pop_back();
        return path.substr(path.find_last_of('/') + 1);
}

bool same_name(const std::string& a, const std::string& b)
{
        // With both ends given, names of different lengths are unequal. The casts matter because
        // toupper is undefined for negative values.
        return std::equal(
            a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                    return std::toupper(static_cast<unsigned char>(x)) ==
                           std::toupper(static_cast<unsigned char>(y));
            });
}

// The Linux path a descriptor is open on.
std::string linux_path_of(int fd)
{
        char target[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        // readlink writes no terminating zero, so the string is built from the returned length.
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
        if (length <= 0)
                return {};
        return std::string(target, static_cast<std::size_t>(length));
}

// One spelling of a path for the power-loss bookkeeping, whether it came
// from an open or from a descriptor.
std::string key_of(const std::string& path)
{
        std::error_code error;
        // Works for a path whose last part does not exist, so a file has the same key before it is
        // made and after it is removed.
        const auto canonical = std::filesystem::weakly_canonical(path, error);
        return error ? path : canonical.string();
}

std::string parent_key(const std::string& key)
{
        return std::filesystem::path(key).parent_path().string();
}

// nullopt means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> bytes_of(const std::string& path)
{
        std::ifstream in(path, std::ios::binary);
        if (!in)
                return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts bytes into a file behind the program's back, its descriptors still
// open on it.
void put_bytes(const std::string& path, const std::string& bytes)
{
        // Without O_CREAT a missing file stays missing. Truncating in place keeps the same file
        // under the descriptors already open.
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
                return;
        std::size_t done = 0;
        while (done < bytes.size()) {
                const ssize_t put =
                    ::write(fd, bytes.data() + done, bytes.size() - done);
                if (put <= 0)
                        break;
                done += static_cast<std::size_t>(put);
        }
        ::close(fd);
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
        // Counted from now: with 3 calls made, nth = 2 hits the fifth.
        faults_.push_back({call, calls(call) + nth, times, true, error, 0});
}

void FakeFileIo::cut(Call call, int nth, std::size_t limit, int times)
{
        // The call still goes through, with at most limit bytes. Calls that carry no byte count
        // are not affected.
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
        // The lookup is skipped when neither a name filter nor the power bookkeeping needs the
        // path.
        if (only_name_.empty() && !power_mode_)
                return {};
        return linux_path_of(fd);
}

// Decides whether a call may go on, and may lower count. The call is counted first, so n is 1 for
// the first one. Lost power then stops calls on any file, while planned faults apply only to the
// selected name.
bool FakeFileIo::admit(Call call, const std::string& path, std::size_t& count)
{
        const bool selected =
            only_name_.empty() || same_name(file_name_of(path), only_name_);
        if (selected)
                ++counts_[static_cast<std::size_t>(call)];
        if (power_lost_) {
                errno = EIO;
                return false;
        }
        if (!selected)
                return true;
        const int n = counts_[static_cast<std::size_t>(call)];
        for (const Fault& fault : faults_) {
                // A fault with first = 5 and times = 2 covers calls 5 and 6. The first one in the
                // list that covers the call decides, and later ones are not looked at.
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
        struct stat info
        {
        };
        // Whether the file was there can only be learned before the open. Outside power mode it
        // counts as existing, so nothing is noted.
        const bool existed = !power_mode_ || ::stat(path.c_str(), &info) == 0;
        // O_TRUNC empties the file during the open, so its bytes have to be saved first.
        if (existed && (flags & O_TRUNC) != 0)
                note_before_change(path);
        const int fd = real_.open(path, flags, mode);
        if (fd >= 0 && !existed)
                note_made(path, false);
        return fd;
}

int FakeFileIo::stat(const std::string& path, struct stat& info)
{
        if (!admit(Call::stat, path))
                return -1;
        return real_.stat(path, info);
}

int FakeFileIo::link_stat(const std::string& path, struct stat& info)
{
        if (!admit(Call::link_stat, path))
                return -1;
        return real_.link_stat(path, info);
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
        // One shared bit is enough: asking for read and write is refused when only write is
        // denied. The call has already been counted, and open does not consult this list.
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
        // Bytes and permissions are both read while the file is still there; lose_power needs them
        // to bring it back.
        note_before_change(path);
        struct stat info
        {
        };
        ::stat(path.c_str(), &info);
        const int result = real_.unlink(path);
        if (result == 0)
                note_removed(path, false, info.st_mode & 07777);
        return result;
}

int FakeFileIo::mkdir(const std::string& path, mode_t mode)
{
        if (!admit(Call::mkdir, path))
                return -1;
        const int result = real_.mkdir(path, mode);
        if (result == 0)
                note_made(path, true);
        return result;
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
        // count goes in by reference, so a cut makes the real read a short one.
        if (!admit(Call::pread, path_of(fd), count))
                return -1;
        return real_.pread(fd, buffer, count, offset);
}

ssize_t FakeFileIo::pwrite(int fd, const void* buffer, std::size_t count,
                           off_t offset)
{
        const std::string path = path_of(fd);
        if (!admit(Call::pwrite, path, count))
                return -1;
        note_before_change(path);
        return real_.pwrite(fd, buffer, count, offset);
}

ssize_t FakeFileIo::append(int fd, const void* buffer, std::size_t count)
{
        const std::string path = path_of(fd);
        if (!admit(Call::append, path, count))
                return -1;
        note_before_change(path);
        return real_.append(fd, buffer, count);
}

int FakeFileIo::sync(int fd)
{
        const std::string path = path_of(fd);
        // Comes before admit: the flush at which the power goes saves nothing and is not counted
        // as a sync call.
        if (power_goes_at_flush()) {
                errno = EIO;
                return -1;
        }
        if (!admit(Call::sync, path)) {
                // A flush can report failure and still have reached the disk. errno is set aside
                // because the bookkeeping does file work of its own.
                const int error = errno;
                if (failed_flush_kept())
                        note_flushed(path);
                errno = error;
                return -1;
        }
        if (!power_mode_)
                return real_.sync(fd);
        // In power mode the real sync is left out; recording the bytes is what counts as reaching
        // the disk.
        note_flushed(path);
        return 0;
}

int FakeFileIo::lock(int fd, short type, off_t start, off_t length)
{
        if (!admit(Call::lock, path_of(fd)))
                return -1;
        return real_.lock(fd, type, start, length);
}

int FakeFileIo::truncate(int fd, off_t length)
{
        const std::string path = path_of(fd);
        if (!admit(Call::truncate, path))
                return -1;
        note_before_change(path);
        return real_.truncate(fd, length);
}

int FakeFileIo::remove_directory(const std::string& path)
{
        if (!admit(Call::remove_directory, path))
                return -1;
        struct stat info
        {
        };
        ::stat(path.c_str(), &info);
        const int result = real_.remove_directory(path);
        if (result == 0)
                note_removed(path, true, info.st_mode & 07777);
        return result;
}

int FakeFileIo::sync_directory(const std::string& path)
{
        if (power_goes_at_flush()) {
                errno = EIO;
                return -1;
        }
        // Same course as sync, but for the names in a folder and not for the bytes of its files.
        if (!admit(Call::sync_directory, path)) {
                const int error = errno;
                if (failed_flush_kept())
                        note_folder_flushed(path);
                errno = error;
                return -1;
        }
        if (!power_mode_)
                return real_.sync_directory(path);
        note_folder_flushed(path);
        return 0;
}

int FakeFileIo::set_blocking(int fd)
{
        if (!admit(Call::set_blocking, path_of(fd)))
                return -1;
        return real_.set_blocking(fd);
}

int FakeFileIo::set_mode(int fd, mode_t mode)
{
        if (!admit(Call::set_mode, path_of(fd)))
                return -1;
        return real_.set_mode(fd, mode);
}

int FakeFileIo::close(int fd)
{
        // The name is looked up while the descriptor still stands for it.
        const bool admitted = admit(Call::close, path_of(fd));
        // The descriptor is really closed even when a failure is reported, so none leaks. The
        // planned errno is kept across that close.
        const int error     = errno;
        const int result    = real_.close(fd);
        if (admitted)
                return result;
        errno = error;
        return -1;
}

void FakeFileIo::lose_power_now()
{
        // Does nothing before lose_power_at has switched power mode on, or once the power is gone.
        if (power_mode_ && !power_lost_)
                lose_power();
}

void FakeFileIo::lose_power_at(int nth_flush, unsigned failed_flushes_kept)
{
        power_mode_          = true;
        failed_flushes_kept_ = failed_flushes_kept;
        // Counted from now, file and folder flushes together: after 4 flushes, nth_flush = 1 means
        // the fifth. With never the bookkeeping runs until lose_power_now.
        power_goes_at_ = nth_flush == never ? never : flushes_ + nth_flush;
}

bool FakeFileIo::failed_flush_kept()
{
        if (!power_mode_ || power_lost_)
                return false;
        const int k = failed_flushes_++;
        // Bit k answers for failed flush k, counted from 0: a mask of 5 keeps the first and third
        // and drops the second. The bound is there because shifting by 32 or more is undefined.
        return k < 32 && (failed_flushes_kept_ >> k & 1U) != 0;
}

bool FakeFileIo::power_goes_at_flush()
{
        ++flushes_;
        if (power_mode_ && !power_lost_ && flushes_ == power_goes_at_)
                lose_power();
        return power_lost_;
}

void FakeFileIo::note_before_change(const std::string& path)
{
        if (!power_mode_ || power_lost_ || path.empty())
                return;
        const std::string key = key_of(path);
        // Only the first change saves the bytes. A later one would store content that was never
        // flushed.
        if (flushed_.count(key) != 0)
                return;
        if (const auto bytes = bytes_of(key))
                flushed_[key] = *bytes;
}

void FakeFileIo::note_made(const std::string& path, bool folder)
{
        if (!power_mode_ || power_lost_)
                return;
        const std::string key = key_of(path);
        unflushed_entries_.push_back({key, true, folder, 0, {}});
        // The disk has none of the new file's bytes yet. If its folder is flushed but the file is
        // not, it is empty after the power cut.
        if (!folder)
                flushed_[key] = "";
}

void FakeFileIo::note_removed(const std::string& path, bool folder, mode_t mode)
{
        if (!power_mode_ || power_lost_)
                return;
        const std::string key = key_of(path);
        // Made and removed again since the last flush: on the disk it never
        // was.
        const auto made =
            std::find_if(unflushed_entries_.begin(), unflushed_entries_.end(),
                         [&](const Entry& entry) {
                                 return entry.made && entry.path == key;
                         });
        if (made != unflushed_entries_.end()) {
                unflushed_entries_.erase(made);
                flushed_.erase(key);
                return;
        }
        // The flushed bytes move into the entry, because making the same name again resets
        // flushed_ to empty.
        const auto kept = flushed_.find(key);
        unflushed_entries_.push_back(
            {key, false, folder, mode,
             kept == flushed_.end() ? std::string() : kept->second});
}

// Settles the bytes only. A new file whose folder was not flushed still disappears in lose_power.
void FakeFileIo::note_flushed(const std::string& path)
{
        const std::string key = key_of(path);
        if (const auto bytes = bytes_of(key))
                flushed_[key] = *bytes;
}

void FakeFileIo::note_folder_flushed(const std::string& path)
{
        const std::string key = key_of(path);
        // Direct children only: flushing /d settles /d/a but neither /d/sub/b nor the name /d
        // itself.
        std::erase_if(unflushed_entries_, [&](const Entry& entry) {
                return parent_key(entry.path) == key;
        });
}

void FakeFileIo::lose_power()
{
        power_lost_ = true;
        for (const auto& [path, bytes] : flushed_)
                if (std::filesystem::is_regular_file(path))
                        put_bytes(path, bytes);
        // The newest entries first: a file made in a folder made meanwhile
        // goes before its folder.
        for (auto entry = unflushed_entries_.rbegin();
             entry != unflushed_entries_.rend(); ++entry) {
                std::error_code ignored;
                // Going backwards also undoes a replacement. For a file removed and made again,
                // the new one is deleted first and then the old one is written back with its
                // flushed bytes. A removed folder returns before the files that were removed from
                // it earlier.
                if (entry->made) {
                        std::filesystem::remove_all(entry->path, ignored);
                } else if (entry->folder) {
                        ::mkdir(entry->path.c_str(), entry->mode);
                } else {
                        std::ofstream(entry->path, std::ios::binary)
                            << entry->bytes;
                        ::chmod(entry->path.c_str(), entry->mode);
                }
        }
        // The folders have changed without the platform's own calls, so listings it remembers
        // would no longer match.
        platform::forget_directory_listings();
}

} // namespace fakes
