#include "platform/dos/dos_file.h"

#include "platform/dos/dos_path.h"
#include "platform/dos/file_io.h"
#include "platform/process/clock.h"
#include "platform/process/environment.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {
namespace {

constexpr char ctrl_z = 0x1A;

// Read buffers of closed files, handed to the next file that reads: a run
// opens a few files one after the other, and each would otherwise allocate
// its own. Not cleared, since only the bytes a fill put there are read. Raw
// pointers, so that a file closed during exit finds the array intact.
char* spare_buffers[4] = {};

std::unique_ptr<char[]> take_read_buffer()
{
        for (char*& spare : spare_buffers) {
                if (spare != nullptr)
                        return std::unique_ptr<char[]>(
                            std::exchange(spare, nullptr));
        }
        return std::make_unique_for_overwrite<char[]>(read_buffer_size);
}

void give_back(std::unique_ptr<char[]> buffer)
{
        if (!buffer)
                return;
        for (char*& spare : spare_buffers) {
                if (spare == nullptr) {
                        spare = buffer.release();
                        return;
                }
        }
}

int open_flags(OpenMode mode)
{
        switch (mode) {
        case OpenMode::read:
                return O_RDONLY;
        case OpenMode::read_write:
                return O_RDWR;
        case OpenMode::read_write_create:
                return O_RDWR | O_CREAT;
        case OpenMode::append_create:
                return O_WRONLY | O_APPEND | O_CREAT;
        case OpenMode::append:
                return O_WRONLY | O_APPEND;
        case OpenMode::create_empty:
                return O_RDWR | O_CREAT | O_TRUNC;
        }
        return O_RDONLY;
}

bool appends(OpenMode mode)
{
        return mode == OpenMode::append_create || mode == OpenMode::append;
}

int open_retrying(const std::string& path, int flags, mode_t mode)
{
        int fd;
        do {
                fd = file_io().open(path, flags, mode);
        } while (fd < 0 && errno == EINTR);
        return fd;
}

// The directory that holds the entry at a resolved path.
std::string parent_of(std::string path)
{
        while (path.size() > 1 && path.back() == '/')
                path.pop_back();
        const std::size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
                return ".";
        return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

Opened DosFile::open(const std::string& dos_path, OpenMode mode,
                     Transfer transfer, Owner owner, Links links)
{
        // Why it fails goes to the message that tells of it, and tells a
        // missing file from one that cannot be had.
        const auto refused = [&](std::string linux_path, int error) {
                return Opened(FileFailure{std::move(linux_path), error});
        };
        const auto path = resolve_dos_path(dos_path);
        if (!path)
                return refused("", ENOENT);
        // Only regular files hold DOS files: a device, a FIFO or a socket
        // would never end, block the open or read someone else's data. One
        // that is there is refused before it is opened; O_NONBLOCK keeps a
        // FIFO put in its place meanwhile from holding the open.
        struct stat info
        {
        };
        const bool existed = file_io().stat(*path, info) == 0;
        if (existed && !S_ISREG(info.st_mode))
                return refused(*path, 0);
        const mode_t create_mode = owner == Owner::system ? 0600 : 0666;
        const int flags = open_flags(mode) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                          (links == Links::refuse ? O_NOFOLLOW : 0);
        // A file that is not there is made with O_EXCL, so that the open
        // knows whether it made it: only a file it made is removed again.
        bool created = !existed && (flags & O_CREAT) != 0;
        int fd =
            open_retrying(*path, created ? flags | O_EXCL : flags, create_mode);
        if (fd < 0 && created && errno == EEXIST) {
                created = false;
                fd      = open_retrying(*path, flags, create_mode);
        }
        if (fd < 0)
                return refused(*path, errno);
        if (!existed)
                note_directory_entry(*path, true);
        // A file made here is in its folder on the disk before the caller
        // can write a record that names it; one that cannot be made so is
        // taken away again.
        int error = 0; // stays 0 for a file that is not a regular one
        if (file_io().fstat(fd, info) != 0 ||
            (S_ISREG(info.st_mode) &&
             (file_io().set_blocking(fd) != 0 ||
              (created && file_io().sync_directory(parent_of(*path)) != 0))))
                error = errno != 0 ? errno : EIO;
        if (error != 0 || !S_ISREG(info.st_mode)) {
                file_io().close(fd);
                if (created && file_io().unlink(*path) == 0)
                        note_directory_entry(*path, false);
                return refused(*path, error);
        }
        DosFile file(fd, *path, mode, transfer);
        file.created_ = created;
        return file;
}

std::optional<FileFailure> failure_of(const Opened& opened)
{
        return opened ? opened->failure() : opened.failure();
}

DosFile::DosFile(int fd, std::string path, OpenMode mode, Transfer transfer)
    : fd_(fd), path_(std::move(path)), mode_(mode), transfer_(transfer)
{
}

DosFile::DosFile(DosFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), mode_(other.mode_),
      transfer_(other.transfer_), position_(other.position_),
      buffer_(std::move(other.buffer_)), buffered_(other.buffered_),
      buffer_start_(other.buffer_start_), ended_(other.ended_),
      failed_(other.failed_), created_(other.created_),
      failure_(std::move(other.failure_))
{
        other.fd_ = -1;
}

DosFile& DosFile::operator=(DosFile&& other) noexcept
{
        if (this != &other) {
                if (fd_ >= 0)
                        file_io().close(fd_);
                give_back(std::move(buffer_));
                fd_           = other.fd_;
                path_         = std::move(other.path_);
                mode_         = other.mode_;
                transfer_     = other.transfer_;
                position_     = other.position_;
                buffer_       = std::move(other.buffer_);
                buffered_     = other.buffered_;
                buffer_start_ = other.buffer_start_;
                ended_        = other.ended_;
                failed_       = other.failed_;
                created_      = other.created_;
                failure_      = std::move(other.failure_);
                other.fd_     = -1;
        }
        return *this;
}

DosFile::~DosFile()
{
        if (fd_ >= 0)
                file_io().close(fd_);
        give_back(std::move(buffer_));
}

bool DosFile::fill_buffer()
{
        if (!buffer_)
                buffer_ = take_read_buffer();
        buffered_     = 0;
        buffer_start_ = position_;
        for (;;) {
                const ssize_t got =
                    file_io().pread(fd_, buffer_.get(), read_buffer_size,
                                    static_cast<off_t>(position_));
                if (got < 0 && errno == EINTR)
                        continue;
                if (got < 0) {
                        fail(errno);
                        return false;
                }
                buffered_ = static_cast<std::size_t>(got);
                return got > 0;
        }
}

int DosFile::get_char()
{
        for (;;) {
                if (ended_ || failed_)
                        return -1;
                const std::int64_t offset = position_ - buffer_start_;
                if (offset < 0 ||
                    offset >= static_cast<std::int64_t>(buffered_)) {
                        if (!fill_buffer())
                                return -1;
                        continue;
                }
                const char c = buffer_[static_cast<std::size_t>(offset)];
                ++position_;
                if (transfer_ == Transfer::text) {
                        if (c == '\r')
                                continue;
                        if (c == ctrl_z) {
                                ended_ = true;
                                return -1;
                        }
                }
                return static_cast<unsigned char>(c);
        }
}

std::size_t DosFile::read(void* buffer, std::size_t count)
{
        auto* out        = static_cast<char*>(buffer);
        std::size_t done = 0;
        if (failed_)
                return 0; // a stream in error stays in error
        if (transfer_ == Transfer::text) {
                while (done < count) {
                        const int c = get_char();
                        if (c < 0)
                                break;
                        out[done++] = static_cast<char>(c);
                }
                return done;
        }
        while (done < count) {
                const std::int64_t offset = position_ - buffer_start_;
                if (offset < 0 ||
                    offset >= static_cast<std::int64_t>(buffered_)) {
                        if (!fill_buffer())
                                break;
                        continue;
                }
                const auto start = static_cast<std::size_t>(offset);
                const std::size_t take =
                    std::min(count - done, buffered_ - start);
                std::memcpy(out + done, buffer_.get() + start, take);
                done += take;
                position_ += static_cast<std::int64_t>(take);
        }
        return done;
}

bool DosFile::read_exact(void* buffer, std::size_t count)
{
        return read(buffer, count) == count;
}

std::string_view DosFile::read_view(std::size_t count)
{
        if (failed_ || count > read_buffer_size)
                return {};
        std::int64_t offset = position_ - buffer_start_;
        if (offset < 0 || offset + static_cast<std::int64_t>(count) >
                              static_cast<std::int64_t>(buffered_)) {
                fill_buffer(); // the buffer now starts at the position
                offset = 0;
        }
        const auto start = static_cast<std::size_t>(offset);
        const std::size_t length =
            std::min(count, buffered_ > start ? buffered_ - start : 0);
        position_ += static_cast<std::int64_t>(length);
        return {buffer_.get() + start, length};
}

// Puts the bytes at `at`, or at the end of a file opened for appending;
// `done` tells how many went out, also when it fails.
bool DosFile::put_all(const char* data, std::size_t count, std::int64_t at,
                      std::size_t& done)
{
        done = 0;
        while (done < count) {
                const ssize_t put =
                    appends(mode_)
                        ? file_io().append(fd_, data + done, count - done)
                        : file_io().pwrite(
                              fd_, data + done, count - done,
                              static_cast<off_t>(
                                  at + static_cast<std::int64_t>(done)));
                if (put < 0 && errno == EINTR)
                        continue;
                if (put == 0)
                        errno = ENOSPC; // nothing taken: no room for it
                if (put <= 0)
                        return false;
                done += static_cast<std::size_t>(put);
        }
        return true;
}

// At most `count` bytes of the file from `at` on; fewer where it ends or a
// read fails.
std::string DosFile::bytes_at(std::int64_t at, std::size_t count)
{
        std::string bytes(count, '\0');
        std::size_t got = 0;
        while (got < count) {
                const ssize_t n = file_io().pread(
                    fd_, bytes.data() + got, count - got,
                    static_cast<off_t>(at + static_cast<std::int64_t>(got)));
                if (n < 0 && errno == EINTR)
                        continue;
                if (n <= 0)
                        break;
                got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return bytes;
}

// Puts back what a failed write changed: the bytes it overwrote, and the
// length the file had. The pages of the overwritten bytes are the file's
// already, so putting them back needs no space on a full disk.
void DosFile::take_back(std::optional<std::int64_t> length, std::int64_t at,
                        const std::string& overwritten, std::size_t done)
{
        std::size_t put = 0;
        put_all(overwritten.data(), std::min(done, overwritten.size()), at,
                put);
        if (length && size().value_or(*length) > *length)
                file_io().truncate(fd_, static_cast<off_t>(*length));
}

void DosFile::note(int error) const
{
        failure_ = FileFailure{path_, error != 0 ? error : EIO};
}

void DosFile::fail(int error)
{
        failed_ = true;
        note(error);
}

bool DosFile::write_raw(const char* data, std::size_t count)
{
        // A write makes the read buffer stale.
        buffered_                                = 0;
        const bool appending                     = appends(mode_);
        const std::optional<std::int64_t> length = size();
        const std::int64_t at =
            appending ? length.value_or(position_) : position_;
        std::string overwritten;
        if (!appending && length && at < *length) {
                const auto kept =
                    std::min(count, static_cast<std::size_t>(*length - at));
                overwritten = bytes_at(at, kept);
                // What could not be read first could not be put back.
                if (overwritten.size() != kept) {
                        fail(errno);
                        return false;
                }
        }
        std::size_t done = 0;
        if (!put_all(data, count, at, done)) {
                fail(errno);
                take_back(length, at, overwritten, done);
                return false;
        }
        position_ = appending ? size().value_or(position_)
                              : at + static_cast<std::int64_t>(count);
        return true;
}

bool DosFile::write(std::string_view bytes)
{
        if (transfer_ == Transfer::binary)
                return write_raw(bytes.data(), bytes.size());
        std::string translated;
        translated.reserve(bytes.size() + bytes.size() / 8 + 1);
        for (char c : bytes) {
                if (c == '\n')
                        translated += '\r';
                translated += c;
        }
        return write_raw(translated.data(), translated.size());
}

bool DosFile::write(const void* buffer, std::size_t count)
{
        return write(std::string_view(static_cast<const char*>(buffer), count));
}

bool DosFile::truncate(std::int64_t length)
{
        buffered_ = 0;
        if (length < 0)
                return false;
        if (file_io().truncate(fd_, static_cast<off_t>(length)) != 0) {
                note(errno);
                return false;
        }
        position_ = std::min(position_, length);
        return true;
}

bool DosFile::make_private()
{
        return file_io().set_mode(fd_, S_IRUSR | S_IWUSR) == 0;
}

bool DosFile::sync()
{
        int result;
        do {
                result = file_io().sync(fd_);
        } while (result != 0 && errno == EINTR);
        if (result != 0)
                note(errno);
        return result == 0;
}

bool DosFile::lock(LockKind kind, std::int64_t start, std::int64_t length,
                   int wait_ms)
{
        const short type = kind == LockKind::shared ? F_RDLCK : F_WRLCK;
        const std::int64_t give_up_ms = monotonic_ms() + wait_ms;
        for (;;) {
                if (file_io().lock(fd_, type, static_cast<off_t>(start),
                                   static_cast<off_t>(length)) == 0)
                        return true;
                if (errno != EINTR && errno != EAGAIN && errno != EACCES) {
                        note(errno);
                        return false;
                }
                if (monotonic_ms() >= give_up_ms) {
                        note(EAGAIN); // another run holds it still
                        return false;
                }
                // Other runs hold their locks for a few writes only.
                sleep_ms(5);
        }
}

void DosFile::unlock(std::int64_t start, std::int64_t length)
{
        file_io().lock(fd_, F_UNLCK, static_cast<off_t>(start),
                       static_cast<off_t>(length));
}

bool DosFile::seek(std::int64_t position)
{
        if (position < 0)
                return false;
        position_ = position;
        ended_    = false;
        return true;
}

std::optional<std::int64_t> DosFile::size() const
{
        struct stat info
        {
        };
        if (file_io().fstat(fd_, info) != 0)
                return std::nullopt;
        return static_cast<std::int64_t>(info.st_size);
}

bool DosFile::at_end()
{
        if (ended_)
                return true;
        // Bytes still in the buffer settle it without asking the system, so
        // a scan of a large file costs no call per record.
        const std::int64_t offset = position_ - buffer_start_;
        if (offset >= 0 && offset < static_cast<std::int64_t>(buffered_))
                return false;
        // A read that failed is no end: the next read reports the failure.
        return !fill_buffer() && !failed_;
}

bool file_exists(const std::string& dos_path)
{
        const auto path = resolve_dos_path(dos_path);
        struct stat info
        {
        };
        return path && file_io().stat(*path, info) == 0;
}

bool is_symbolic_link(const std::string& dos_path)
{
        const auto path = resolve_dos_path(dos_path);
        struct stat info
        {
        };
        return path && file_io().link_stat(*path, info) == 0 &&
               S_ISLNK(info.st_mode);
}

bool is_directory(const std::string& dos_path)
{
        const auto path = resolve_dos_path(dos_path);
        struct stat info
        {
        };
        return path && file_io().stat(*path, info) == 0 &&
               S_ISDIR(info.st_mode);
}

bool others_may_read(const std::string& dos_path)
{
        const auto path = resolve_dos_path(dos_path);
        struct stat info
        {
        };
        return path && file_io().stat(*path, info) == 0 &&
               (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

bool remove_file(const std::string& dos_path)
{
        const auto path = resolve_dos_path(dos_path);
        if (!path)
                return false;
        if (file_io().unlink(*path) == 0) {
                note_directory_entry(*path, false);
                return true;
        }
        return errno == ENOENT;
}

bool make_directory(const std::string& dos_path)
{
        const auto path = resolve_dos_path(dos_path);
        if (!path)
                return false;
        if (file_io().mkdir(*path, 0700) == 0) {
                // In its parent on the disk before a file is made in it; a
                // folder that cannot be made so is taken away again.
                if (file_io().sync_directory(parent_of(*path)) != 0) {
                        file_io().remove_directory(*path);
                        return false;
                }
                note_directory_entry(*path, true);
                return true;
        }
        struct stat info
        {
        };
        return file_io().stat(*path, info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::string> search_path(const std::string& file_name)
{
        if (file_exists(file_name))
                return file_name;
        const std::string path = get_env("PATH").value_or("");
        std::size_t start      = 0;
        while (start <= path.size()) {
                std::size_t end = path.find_first_of(":;", start);
                if (end == std::string::npos)
                        end = path.size();
                std::string dir = path.substr(start, end - start);
                if (!dir.empty()) {
                        if (dir.back() != '/' && dir.back() != '\\')
                                dir += '/';
                        if (file_exists(dir + file_name))
                                return dir + file_name;
                }
                start = end + 1;
        }
        return std::nullopt;
}

} // namespace platform
