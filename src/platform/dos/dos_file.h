// DOS file services: streams opened by DOS path, in text or binary mode.
#pragma once

#include "platform/dos/file_failure.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The open modes of the C library's fopen that the system uses.
enum class OpenMode {
        read,              // "r": the file must exist
        read_write,        // "r+": the file must exist; nothing is cut
        read_write_create, // created when missing, never truncated
        append_create,     // "a": created when missing, writes go to the end
        append,            // the file must exist; writes go to the end
        create_empty,      // "w+": created when missing, emptied when present
};

enum class Transfer {
        binary, // bytes pass unchanged
        text,   // reading drops CR and ends at Ctrl-Z; writing turns LF into CR
                // LF
};

enum class LockKind { shared, exclusive };

// The bytes a read buffer holds, and so the most that read_view gives. A
// scan of a long file reads it in pieces of this size: large enough that
// the calls cost little beside the copying, small enough that each piece
// is still in the processor's cache when the records in it are looked at.
// A file shorter than the buffer touches only the pages its bytes fill.
constexpr std::size_t read_buffer_size = 256 * 1024;

// How long a lock is waited for before the file counts as unavailable: far
// longer than any run holds one, short enough that a caller is not kept.
constexpr int lock_wait_ms = 10'000;

// Who a newly created file is for: the system's own files are private to
// their owner (0600); files in the host's areas get 0666 less the umask.
enum class Owner { system, host };

// Whether an open goes through a symbolic link that stands in the file's
// place. A file that is emptied at every start is never reached through
// one: the open would empty the file it points to.
enum class Links { follow, refuse };

// An open DOS file. Reads are buffered; writes go straight to the file, so
// that what was written is on disk on every way out of the process.
// Every transfer loops until it is done; a failed or short transfer sets the
// error flag and is reported to the caller, never taken for success. A write
// that fails part-way is taken back: the file keeps its former length and
// bytes, so that a full disk leaves no piece of a record or a line.
class DosFile
{
public:
        // The file, or why it cannot be had and whether it is missing.
        static OrFailure<DosFile> open(const std::string& dos_path,
                                       OpenMode mode, Transfer transfer,
                                       Owner owner = Owner::system,
                                       Links links = Links::follow);

        DosFile(DosFile&& other) noexcept;
        DosFile& operator=(DosFile&& other) noexcept;
        DosFile(const DosFile&)            = delete;
        DosFile& operator=(const DosFile&) = delete;
        ~DosFile();

        // The next character, or -1 at the end of the file (or an error).
        // In text mode CR bytes are skipped and Ctrl-Z ends the file.
        int get_char();

        // Reads up to `count` bytes; fewer only at the end of the file or on
        // an error (see failed()). Binary: the bytes as they are.
        std::size_t read(void* buffer, std::size_t count);

        // True when exactly `count` bytes were read.
        bool read_exact(void* buffer, std::size_t count);

        // The next `count` bytes of a binary stream where they lie in the
        // read buffer, and the position moved past them; fewer only at the
        // end of the file or on an error (see failed()). A scan of a large
        // file then copies nothing per record. The view holds until the next
        // transfer. `count` is at most read_buffer_size.
        std::string_view read_view(std::size_t count);

        // Writes all bytes (text mode: LF becomes CR LF); false on failure.
        bool write(std::string_view bytes);
        bool write(const void* buffer, std::size_t count);

        // Cuts the file to `length` bytes (taking back what was written
        // after that point).
        bool truncate(std::int64_t length);

        // Flushes what was written to the disk; false on failure.
        bool sync();

        // Makes the file private to its owner (0600), as a file of the
        // system's own is made; false when it cannot be.
        bool make_private();

        // An advisory lock that every run of the program honours: an open
        // file description lock, so it belongs to this open file and goes
        // with its close. A shared lock for readers, an exclusive one for
        // writers; `length` 0 reaches to the end of the file and beyond.
        // Waits at most `wait_ms` for another run to let go; false when the
        // lock could not be had.
        bool lock(LockKind kind, std::int64_t start = 0,
                  std::int64_t length = 0, int wait_ms = lock_wait_ms);
        void unlock(std::int64_t start = 0, std::int64_t length = 0);

        bool seek(std::int64_t position);
        std::int64_t tell() const { return position_; }
        std::optional<std::int64_t> size() const;
        bool at_end();

        // True once a transfer failed or came up short.
        bool failed() const { return failed_; }

        // Why the latest transfer, flush or lock that failed did so.
        const std::optional<FileFailure>& failure() const { return failure_; }

        // True when this open made the file (it was not there before). A
        // file that an open makes is flushed into its folder before the
        // open returns.
        bool created() const { return created_; }

        // The Linux path that was opened.
        const std::string& path() const { return path_; }

private:
        DosFile(int fd, std::string path, OpenMode mode, Transfer transfer);
        // Keeps why a call on the file failed, for the message that tells of
        // it; fail() also sets the error flag.
        void note(int error) const;
        void fail(int error);
        bool fill_buffer();
        bool write_raw(const char* data, std::size_t count);
        bool put_all(const char* data, std::size_t count, std::int64_t at,
                     std::size_t& done);
        std::string bytes_at(std::int64_t at, std::size_t count);
        void take_back(std::optional<std::int64_t> length, std::int64_t at,
                       const std::string& overwritten, std::size_t done);

        int fd_ = -1;
        std::string path_;
        OpenMode mode_;
        Transfer transfer_;
        std::int64_t position_ = 0;
        std::unique_ptr<char[]> buffer_; // allocated at the first read
        std::size_t buffered_      = 0;  // bytes of buffer_ that hold the file
        std::int64_t buffer_start_ = 0;  // file offset of buffer_[0]
        bool ended_                = false; // text mode: a Ctrl-Z was read
        bool failed_               = false;
        bool created_              = false;
        mutable std::optional<FileFailure> failure_;
};

// What an open gives: the file, or none and why.
using Opened = OrFailure<DosFile>;

// Why the open failed, or why the latest call on the file it opened did.
std::optional<FileFailure> failure_of(const Opened& opened);

// True when the DOS path names an existing file or directory.
bool file_exists(const std::string& dos_path);

// True when the DOS path names a symbolic link (whether or not what it
// points to exists).
bool is_symbolic_link(const std::string& dos_path);

// True when the DOS path names an existing directory.
bool is_directory(const std::string& dos_path);

// True when the permission bits of the existing file let its group or
// anyone else read it.
bool others_may_read(const std::string& dos_path);

// Removes a file; true when it is gone.
bool remove_file(const std::string& dos_path);

// Makes a directory (private to its owner); true when it exists afterwards.
// One that it makes is flushed into its parent first; when that fails it is
// removed again, and the result is false.
bool make_directory(const std::string& dos_path);

// The DOS search for a file: the current directory, then each directory of
// PATH (separated by ':' or ';'). Gives a path that open() accepts.
std::optional<std::string> search_path(const std::string& file_name);

} // namespace platform
