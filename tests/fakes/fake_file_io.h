// File services for tests: every call goes to the real files, except the
// ones a test tells to fail or to come up short, and a power loss that a
// test can have come at a chosen flush.
#pragma once

#include "platform/dos/file_io.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <map>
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
                link_stat,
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
                set_mode,
                close,
                kinds, // no call: the number of the kinds above
        };
        static constexpr std::size_t call_kinds =
            static_cast<std::size_t>(Call::kinds);
        // Every kind, in the enum's order: a sweep over it misses none that
        // is added.
        static constexpr std::array<Call, call_kinds> every_call = [] {
                std::array<Call, call_kinds> all{};
                for (std::size_t k = 0; k < call_kinds; ++k)
                        all[k] = static_cast<Call>(k);
                return all;
        }();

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

        // Power loss, as a crash-testing file system has it: the disk keeps
        // only what was flushed.
        //
        //   FakeFileIo io;
        //   io.lose_power_at(n);     // before the code under test runs
        //   ... run it ...
        //   // the files now hold what the disk held when the power went
        //
        // From this call on, a flush (Call::sync of a file,
        // Call::sync_directory of a folder) is not asked of the disk: the fake
        // notes what it made durable instead, so a sweep over many runs costs
        // no disk flushes. The nth flush from now (1-based, counted on every
        // file whatever only_file selects; `never`: none) does not complete: at
        // that moment
        // - every file written since it was first written under this mode
        //   gets back the bytes it had at its last flush (the bytes it had
        //   when this mode first saw it, if it was never flushed since);
        // - a file or folder made since its folder's last flush is gone, and
        //   a file removed since then is back with its flushed bytes;
        // and every later call fails with EIO (a close still lets go of its
        // descriptor), as on a machine that is off. Faults set with fail()
        // and cut() apply as before. A flush that fails makes nothing
        // durable, but for the ones that `failed_flushes_kept` picks (bit
        // k: the k+1st flush that fails): a disk may also have written
        // what it then reported as not flushed, and a test can try each
        // mix. The program's listings of folders are forgotten.
        static constexpr int never = 0;
        void lose_power_at(int nth_flush, unsigned failed_flushes_kept = 0);

        // The power goes now, between two calls, as at a flush that does not
        // complete. Only in power-loss mode.
        void lose_power_now();

        // The flushes asked for since construction, on every file.
        int flushes() const { return flushes_; }

        // Whether the power went.
        bool power_lost() const { return power_lost_; }

        int open(const std::string& path, int flags, mode_t mode) override;
        int stat(const std::string& path, struct stat& info) override;
        int link_stat(const std::string& path, struct stat& info) override;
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
        int set_mode(int fd, mode_t mode) override;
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

        // Power loss: a flush is counted; true when the power goes at it.
        bool power_goes_at_flush();
        // Counts a flush that failed; true when the disk kept it all the
        // same.
        bool failed_flush_kept();
        // What the disk holds of a file (or folder) before it changes.
        void note_before_change(const std::string& path);
        void note_made(const std::string& path, bool folder);
        void note_removed(const std::string& path, bool folder, mode_t mode);
        void note_flushed(const std::string& path);
        void note_folder_flushed(const std::string& path);
        void lose_power();

        // A folder entry made or removed since its folder's last flush. A
        // file removed keeps the bytes the disk held of it: a file made
        // meanwhile in its place has bytes of its own.
        struct Entry
        {
                std::string path;
                bool made; // else removed
                bool folder;
                mode_t mode;
                std::string bytes;
        };

        platform::FileIo real_;
        std::vector<Fault> faults_;
        std::array<int, call_kinds> counts_{};
        std::string only_name_;

        bool power_mode_              = false;
        bool power_lost_              = false;
        int flushes_                  = 0;
        int power_goes_at_            = never; // counted in flushes_
        unsigned failed_flushes_kept_ = 0;
        int failed_flushes_           = 0;
        std::map<std::string, std::string> flushed_; // path: its durable bytes
        std::vector<Entry> unflushed_entries_;
        std::vector<std::pair<std::string, int>> denied_;
};

} // namespace fakes
