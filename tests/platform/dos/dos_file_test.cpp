/*
 * Exercises DosFile and the folder, lock and path functions around it on real files in a HostTree.
 * Where a failure is needed, a FakeFileIo makes a chosen call fail at its nth time and counts the
 * calls; it takes effect only while the object lives. Its place in a test therefore matters: made
 * before an open it sees the open's calls, made after it only the later ones. Many tests are
 * tables whose rows name the failing call and the state the file, folder or lock must be left in.
 */
#include "platform/dos/dos_file.h"

#include "fakes/fake_clock.h"
#include "fakes/fake_environment.h"
#include "fakes/fake_file_io.h"
#include "fakes/host_tree.h"
#include "platform/dos/access_trial.h"
#include "platform/dos/file_failure.h"
#include "platform/process/clock.h"
#include "platform/process/environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using platform::DosFile;
using platform::OpenMode;
using platform::Transfer;

// Reads a whole file through text transfer, stopping at the first negative value from get_char().
// The file must exist, as the open is not checked. A byte 0xFF has to arrive as 255, not as -1, or
// the text would end there.
std::string read_text(const std::string& path)
{
        auto file = DosFile::open(path, OpenMode::read, Transfer::text);
        std::string text;
        for (int c = file->get_char(); c >= 0; c = file->get_char())
                text += static_cast<char>(c);
        return text;
}

TEST(DosFile, TextModeDropsCrAndEndsAtCtrlZ)
{
        fakes::HostTree tree;
        const struct
        {
                // Every CR goes, not only the one before a line feed: "a\r\r\nb" becomes "a\nb".
                // The case with a zero byte gives its length, 3, because a plain literal would end
                // at that byte.
                std::string bytes;
                std::string text;
        } cases[] = {
            {"BB=C:\\GT\r\nSM=X\r\n", "BB=C:\\GT\nSM=X\n"},
            {"a\r\r\nb", "a\nb"},
            {"one\x1Atwo", "one"},
            {"\x1A", ""},
            {std::string("\xFF\x00z", 3), std::string("\xFF\x00z", 3)},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.bytes);
                tree.write("T.TXT", c.bytes);
                EXPECT_EQ(read_text(tree.path("T.TXT")), c.text);
        }
}

TEST(DosFile, TextModeWritesCrLfAndBinaryWritesBytes)
{
        fakes::HostTree tree;
        auto text = DosFile::open(tree.path("LOG.TXT"), OpenMode::append_create,
                                  Transfer::text);
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->write("a\nb\n"));
        auto binary = DosFile::open(tree.path("BIN.DAT"),
                                    OpenMode::create_empty, Transfer::binary);
        EXPECT_TRUE(binary->write("a\nb\n"));
        // Both files are still open here, so the bytes must have reached the host file through
        // write() itself, without waiting for a close.
        EXPECT_EQ(tree.read("LOG.TXT"), "a\r\nb\r\n");
        EXPECT_EQ(tree.read("BIN.DAT"), "a\nb\n");
}

TEST(DosFile, OpenModes)
{
        fakes::HostTree tree;
        tree.write("OLD.DAT", "0123456789");

        // The modes read and read_write never make a file; a missing one makes the open fail.
        EXPECT_FALSE(DosFile::open(tree.path("NONE.DAT"), OpenMode::read,
                                   Transfer::binary));
        EXPECT_FALSE(DosFile::open(tree.path("NONE.DAT"), OpenMode::read_write,
                                   Transfer::binary));

        // This mode makes a missing file but keeps an existing one's bytes, as the later reads
        // show.
        auto keep =
            DosFile::open(tree.path("OLD.DAT"), OpenMode::read_write_create,
                          Transfer::binary);
        ASSERT_TRUE(keep);
        // Reads and writes share one position: from 2, writing "ab" moves it to 4, and the next
        // six bytes read are "456789", up to the end of the ten.
        keep->seek(2);
        EXPECT_TRUE(keep->write("ab"));
        char tail[6];
        EXPECT_TRUE(keep->read_exact(tail, 6));
        EXPECT_EQ(std::string(tail, 6), "456789");
        // One byte past the end cannot be had in full, so the read fails, and the file then
        // reports its end.
        EXPECT_FALSE(keep->read_exact(tail, 1));
        EXPECT_TRUE(keep->at_end());
        EXPECT_EQ(tree.read("OLD.DAT"), "01ab456789");

        auto append = DosFile::open(tree.path("OLD.DAT"),
                                    OpenMode::append_create, Transfer::binary);
        // No seek is needed: the byte lands behind the ten that are there.
        append->write("X");
        EXPECT_EQ(tree.read("OLD.DAT"), "01ab456789X");

        // An existing file is emptied by the open itself, here from 11 bytes to 0.
        auto empty = DosFile::open(tree.path("OLD.DAT"), OpenMode::create_empty,
                                   Transfer::binary);
        EXPECT_EQ(empty->size(), 0);
}

TEST(DosFile, SystemFilesArePrivateAndHostFilesAreNot)
{
        fakes::HostTree tree;
        // A known mask makes the modes predictable: the usual 0666 without 022 is 0644, while 0600
        // loses nothing to it. The mask belongs to the whole process, so the old one is put back.
        const mode_t old_mask = ::umask(022);
        // The results are not kept, so both files are closed at once; only the modes they were
        // made with matter.
        DosFile::open(tree.path("OWN.CTL"), OpenMode::read_write_create,
                      Transfer::binary);
        DosFile::open(tree.path("HOST.MES"), OpenMode::read_write_create,
                      Transfer::binary, platform::Owner::host);
        ::umask(old_mask);
        EXPECT_EQ(tree.mode_of("OWN.CTL"), 0600u);
        EXPECT_EQ(tree.mode_of("HOST.MES"), 0644u);
}

TEST(DosFile, DirectoriesAndTheSearchPath)
{
        fakes::HostTree tree;
        EXPECT_TRUE(platform::make_directory(tree.path("VORNEKA")));
        // The lower-case name finds the folder made in upper case, and a folder that is there
        // already counts as success.
        EXPECT_TRUE(platform::make_directory(tree.path("vorneka"))); // exists
        EXPECT_TRUE(tree.exists("VORNEKA"));
        EXPECT_FALSE(DosFile::open(tree.path("VORNEKA"), OpenMode::read,
                                   Transfer::binary));

        tree.write("bin/SYSOP.BBS", "x");
        const fakes::FakeEnvironment environment;
        // The folders are separated by semicolons, as in DOS. The first does not exist and must be
        // passed over, not end the search.
        platform::set_env("PATH", "/nonexistent;" + tree.path("bin"));
        EXPECT_EQ(platform::search_path("SYSOP.BBS"),
                  tree.path("bin") + "/SYSOP.BBS");
        EXPECT_EQ(platform::search_path("NONE.BBS"), std::nullopt);
}

} // namespace

namespace {

// A write that fails part-way is reported and taken back: the bytes it
// overwrote and the file's former length.
TEST(DosFile, AWriteThatFailsPartWayIsTakenBack)
{
        fakes::HostTree tree;
        const struct
        {
                const char* what;
                OpenMode mode;
                // Ignored by the append case, which writes at the end wherever the position is.
                std::int64_t at;
                std::string data;
        } cases[] = {
            {"overwrite",              OpenMode::read_write,    2, "abcd"  },
            {"overwrite past the end", OpenMode::read_write,    8, "abcdef"},
            {"append",                 OpenMode::append_create, 0, "abcdef"},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                tree.write("F.DAT", "0123456789");
                auto file =
                    DosFile::open(tree.path("F.DAT"), c.mode, Transfer::binary);
                ASSERT_TRUE(file);
                file->seek(c.at);
                // Made after the open and the seek, so the first call it counts belongs to the
                // write under test.
                fakes::FakeFileIo io;
                // Appends and writes at a position go through different calls of the file service,
                // so the failure must be set on the one this mode uses.
                const auto call = c.mode == OpenMode::append_create
                                      ? fakes::FakeFileIo::Call::append
                                      : fakes::FakeFileIo::Call::pwrite;
                io.cut(call, 1, 1); // one byte goes out,
                // Only the second call fails; those after it work again, so the old bytes can be
                // put back.
                io.fail(call, 2);   // then the disk is full
                EXPECT_FALSE(file->write(c.data));
                EXPECT_TRUE(file->failed());
                // In the first case 'a' had replaced the '2', giving "01a3456789", and the '2' has
                // to come back. In the append case the file had grown to 11 bytes and is cut to
                // 10.
                EXPECT_EQ(tree.read("F.DAT"), "0123456789");
        }
}

} // namespace

namespace {

// Records read in place: across the end of a read buffer, and a short piece
// at the end of the file.
TEST(DosFile, ReadViewGivesRecordsWhereTheyLie)
{
        fakes::HostTree tree;
        std::string bytes;
        // Each record is 175 equal letters and a line feed. Neighbours differ in their letter, so
        // a view that is off by a record or a byte does not compare equal.
        for (int i = 0; i < 1000; ++i)
                bytes +=
                    std::string(175, static_cast<char>('A' + i % 26)) + '\n';
        bytes += "tail";
        tree.write("R.DAT", bytes);
        auto file =
            DosFile::open(tree.path("R.DAT"), OpenMode::read, Transfer::binary);
        int records = 0;
        // After 1000 records four bytes are left, so the end is not reached yet and the loop runs
        // once more for the short piece.
        while (!file->at_end()) {
                const std::string_view record = file->read_view(176);
                if (record.size() < 176) {
                        EXPECT_EQ(record, "tail");
                        break;
                }
                EXPECT_EQ(
                    record,
                    bytes.substr(static_cast<std::size_t>(records) * 176, 176));
                ++records;
        }
        EXPECT_EQ(records, 1000);
        // A short view at the end is not a failure.
        EXPECT_FALSE(file->failed());
        EXPECT_TRUE(file->at_end());
}

// Two opens of one file stand for two runs: their locks exclude each other
// as long as they are held, and a close lets go.
TEST(DosFile, LocksExcludeOtherOpensUntilReleased)
{
        using platform::LockKind;
        fakes::HostTree tree;
        tree.write("C.CTL", "abc");
        // Each call gives a separate open of the same file; locks are held per open, so two in one
        // process can conflict.
        auto open = [&] {
                return DosFile::open(tree.path("C.CTL"), OpenMode::read_write,
                                     Transfer::binary);
        };
        auto first  = open();
        auto second = open();
        // Kind, start and length: this holds bytes 0 and 1.
        ASSERT_TRUE(first->lock(LockKind::exclusive, 0, 2));
        // A length of 0 is not an empty range but reaches to the end of the file, so it meets the
        // two bytes held.
        EXPECT_FALSE(second->lock(LockKind::shared, 0, 0, 20));
        EXPECT_TRUE(second->lock(LockKind::exclusive, 2, 1, 20))
            << "a range the other run does not hold";
        second->unlock(2, 1);
        first->unlock(0, 2);
        EXPECT_TRUE(second->lock(LockKind::shared, 0, 0, 20));
        EXPECT_FALSE(first->lock(LockKind::exclusive, 0, 0, 20));
        // Shared locks go together, although the exclusive one was just refused.
        EXPECT_TRUE(first->lock(LockKind::shared, 0, 1, 20));
        // Destroys the second file without an unlock; its close alone has to release the shared
        // lock.
        second.reset();
        // The first file still holds byte 0 shared. Its own lock does not stand in the way of the
        // exclusive one.
        EXPECT_TRUE(first->lock(LockKind::exclusive, 0, 0, 20));
        EXPECT_TRUE(first->sync());
}

} // namespace

namespace {

// A file service that fails is no file: the open or the question fails, and
// works again once the service does.
TEST(DosFile, AFailingFileServiceIsNoFile)
{
        using Call = fakes::FakeFileIo::Call;
        fakes::HostTree tree;
        tree.write("F.DAT", "x");
        const std::string name = tree.path("F.DAT");
        const auto opens       = [&] {
                return DosFile::open(name, OpenMode::read, Transfer::binary)
                    .has_value();
        };
        const struct
        {
                const char* what;
                Call call;
                // True when the operation succeeds, so one check serves all rows, with the fake in
                // place and without it.
                std::function<bool()> works;
        } cases[] = {
            {"open",   Call::open,   opens                                      },
            {"fstat",  Call::fstat,  opens                                      },
            {"stat",   Call::stat,   [&] { return platform::file_exists(name); }},
            {"access", Call::access,
             [&] {
                     // A permission that cannot be checked counts as missing, so a failing access
                     // call must not look like a permission granted.
                     return !platform::missing_permissions(name,
                                                           {true, false, false})
                                 .any();
             }                                                                  },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                {
                        fakes::FakeFileIo io;
                        // Every call from the first on fails, so a second try inside the operation
                        // cannot hide the failure.
                        io.fail(c.call, 1, fakes::FakeFileIo::always);
                        EXPECT_FALSE(c.works());
                        // Shows that the operation really made this call and did not fail for
                        // another reason.
                        EXPECT_GE(io.calls(c.call), 1);
                }
                // The fake is gone at the end of the block above, so the same operation must work
                // on the untouched file.
                EXPECT_TRUE(c.works());
        }
}

} // namespace

namespace {

// A read buffer handed on from a closed file shows only the next file's
// bytes.
TEST(DosFile, AReadBufferHandedOnHoldsOnlyTheNewFile)
{
        fakes::HostTree tree;
        // Large enough to leave a read buffer full of 'B', which would show up in a later file's
        // view.
        tree.write("BIG.DAT", std::string(200'000, 'B'));
        tree.write("SMALL.DAT", "small");
        {
                // The block closes this file before the next one is opened, so its buffer is free
                // to be handed on.
                auto big = DosFile::open(tree.path("BIG.DAT"), OpenMode::read,
                                         Transfer::binary);
                ASSERT_TRUE(big);
                EXPECT_EQ(big->read_view(1000), std::string(1000, 'B'));
        }
        auto small = DosFile::open(tree.path("SMALL.DAT"), OpenMode::read,
                                   Transfer::binary);
        ASSERT_TRUE(small);
        // 1000 bytes are asked for and 5 exist. A view that trusted the old fill would go on with
        // 'B' after "small".
        EXPECT_EQ(small->read_view(1000), "small");
        EXPECT_TRUE(small->at_end());
}

} // namespace

namespace {

// A lock that another run holds is waited for, up to lock_wait_ms; one the
// system cannot give is given up at once.
TEST(DosFile, ALockHeldElsewhereIsWaitedFor)
{
        using platform::LockKind;
        fakes::HostTree tree;
        tree.write("F.DAT", "x");
        const struct
        {
                const char* what;
                // EAGAIN says that someone else holds the lock, which is worth waiting for. ENOLCK
                // says that no lock can be given, so trying again is pointless.
                int error;
                int refusals;
                bool had;
                // Three refusals make 15 ms, that is 5 ms between tries.
                std::int64_t waited_ms;
        } cases[] = {
            {"let go soon",   EAGAIN, 3,                         true,  15},
            {"held on",       EAGAIN, fakes::FakeFileIo::always, false,
             platform::lock_wait_ms                                       },
            {"no locks here", ENOLCK, fakes::FakeFileIo::always, false, 0 },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                auto file = DosFile::open(
                    tree.path("F.DAT"), OpenMode::read_write, Transfer::binary);
                ASSERT_TRUE(file);
                // The fake clock starts at 0 and stands in for real time, so the time read after
                // the lock call is exactly the time it waited, and the test itself does not sleep.
                const fakes::FakeClock clock{0};
                fakes::FakeFileIo io;
                io.fail(fakes::FakeFileIo::Call::lock, 1, c.refusals, c.error);
                EXPECT_EQ(file->lock(LockKind::exclusive), c.had);
                EXPECT_EQ(platform::monotonic_ms(), c.waited_ms);
        }
}

} // namespace

namespace {

using Call = fakes::FakeFileIo::Call;

// A file that an open makes is flushed into its folder before the open
// returns; when anything of the open fails after the file was made, the file
// is removed again. A file that was there is never flushed nor removed.
TEST(DosFile, AMadeFileIsInItsFolderOrGone)
{
        // clang-format off
        const struct
        {
                const char* what;
                bool there;     // the file is there before the open
                // The rows with Call::close are the successful ones: a close that fails does not
                // undo the open.
                Call call;      // the call that fails, at its first time
                bool stat_lies; // the existence test fails, as in a race
                bool opens;
                bool exists_after;
                // Counts attempts, so a flush that fails is 1. It is 0 where the blocking mode or
                // fstat fails, because both come before the flush.
                int flushes; // of the folder
        } cases[] = {
            {"made, flushed",              false, Call::close,          false, true,  true,  1},
            {"made, flush fails",          false, Call::sync_directory, false, false, false, 1},
            {"made, blocking mode fails",  false, Call::set_blocking,   false, false, false, 0},
            {"made, fstat fails",          false, Call::fstat,          false, false, false, 0},
            {"there, no flush",            true,  Call::sync_directory, false, true,  true,  0},
            {"there, blocking mode fails", true,  Call::set_blocking,   false, false, true,  0},
            {"made by another meanwhile",  true,  Call::set_blocking,   true,  false, true,  0},
        };
        // clang-format on
        for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                fakes::HostTree tree;
                tree.make_dir("DIR");
                if (c.there)
                        tree.write("DIR/F.MES", "old");
                fakes::FakeFileIo io;
                // The existence test says the file is not there although it is, as if another run
                // had made it just after the test. The open must notice that it did not make the
                // file itself, or its clean-up would delete the other run's data.
                if (c.stat_lies) {
                        io.only_file("F.MES");
                        io.fail(Call::stat, 1, 1, ENOENT);
                }
                io.fail(c.call, 1);
                // The opened file is a temporary and closes at the end of this statement, before
                // the checks below.
                const bool opened =
                    DosFile::open(tree.path("DIR/F.MES"),
                                  OpenMode::append_create, Transfer::binary)
                        .has_value();
                EXPECT_EQ(opened, c.opens);
                EXPECT_EQ(tree.exists("DIR/F.MES"), c.exists_after);
                if (c.there) {
                        EXPECT_EQ(tree.read("DIR/F.MES"), "old");
                }
                EXPECT_EQ(io.calls(Call::sync_directory), c.flushes);
                // Exactly one close in every row, whether the file's own destructor does it or the
                // failed open does. None would leak the descriptor, and two could close one that
                // has been given out again.
                EXPECT_EQ(io.calls(Call::close), 1) << "the descriptor";
        }
}

TEST(DosFile, TheOpenTellsWhetherItMadeTheFile)
{
        fakes::HostTree tree;
        auto made =
            DosFile::open(tree.path("NEW.DAT"), OpenMode::read_write_create,
                          Transfer::binary);
        // The first open still holds the file, so this one finds it there and must not claim to
        // have made it.
        auto found =
            DosFile::open(tree.path("NEW.DAT"), OpenMode::read_write_create,
                          Transfer::binary);
        ASSERT_TRUE(made && found);
        EXPECT_TRUE(made->created());
        EXPECT_FALSE(found->created());
        // The answer belongs to the open and has to travel with the file when it is moved.
        DosFile moved = std::move(*made);
        EXPECT_TRUE(moved.created());
}

// A folder that make_directory makes is flushed into its parent; when that
// fails it is removed again and the call fails.
TEST(DosFile, AMadeFolderIsInItsParentOrGone)
{
        const struct
        {
                const char* what;
                bool there;
                Call call;
                // What make_directory returns. It is also true for a folder that was there, which
                // is neither flushed nor removed, even though a flush would fail.
                bool made;
                bool exists_after;
                // Counts attempts: 1 when the flush fails, 0 when mkdir fails and there is nothing
                // to flush.
                int flushes;
        } cases[] = {
            {"made",        false, Call::close,          true,  true,  1},
            {"flush fails", false, Call::sync_directory, false, false, 1},
            {"there",       true,  Call::sync_directory, true,  true,  0},
            {"mkdir fails", false, Call::mkdir,          false, false, 0},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                fakes::HostTree tree;
                if (c.there)
                        tree.make_dir("VORNEKA");
                fakes::FakeFileIo io;
                io.fail(c.call, 1);
                EXPECT_EQ(platform::make_directory(tree.path("VORNEKA")),
                          c.made);
                EXPECT_EQ(tree.exists("VORNEKA"), c.exists_after);
                EXPECT_EQ(io.calls(Call::sync_directory), c.flushes);
        }
}

// Every call of an open file goes through the file service, its close too;
// a close that fails loses nothing written.
TEST(DosFile, TheCloseGoesThroughTheFileService)
{
        fakes::HostTree tree;
        // Declared before the file's block, so the fake is still in place when the file closes at
        // the end of it.
        fakes::FakeFileIo io;
        io.fail(Call::close, 1);
        {
                auto file =
                    DosFile::open(tree.path("F.DAT"), OpenMode::create_empty,
                                  Transfer::binary);
                ASSERT_TRUE(file);
                EXPECT_TRUE(file->write("abc"));
                EXPECT_TRUE(file->truncate(2));
        }
        // One call, although it failed: the close is not tried again.
        EXPECT_EQ(io.calls(Call::close), 1);
        EXPECT_EQ(io.calls(Call::set_blocking), 1);
        EXPECT_EQ(io.calls(Call::truncate), 1);
        EXPECT_EQ(tree.read("F.DAT"), "ab");
}

// The fake fails any call at its nth time, a truncation as well.
TEST(DosFile, ATruncationThatFailsIsReported)
{
        fakes::HostTree tree;
        tree.write("F.DAT", "0123456789");
        auto file = DosFile::open(tree.path("F.DAT"), OpenMode::read_write,
                                  Transfer::binary);
        ASSERT_TRUE(file);
        fakes::FakeFileIo io;
        // Only the second truncation fails, so the first and the third show that the file stays
        // usable around it.
        io.fail(Call::truncate, 2);
        EXPECT_TRUE(file->truncate(8));
        EXPECT_FALSE(file->truncate(4));
        // The failed call leaves the eight bytes of the first truncation as they were.
        EXPECT_EQ(tree.read("F.DAT"), "01234567");
        EXPECT_TRUE(file->truncate(4));
        EXPECT_EQ(tree.read("F.DAT"), "0123");
}

// An open that refuses links fails on a symbolic link in the file's place,
// whether it points to a file or to nothing, and leaves what it points to
// alone; a plain file opens as ever.
TEST(DosFile, AnOpenThatRefusesLinksLeavesTheirTargets)
{
        fakes::HostTree tree;
        tree.write("TARGET.TXT", "the target");
        std::filesystem::create_symlink(tree.path("TARGET.TXT"),
                                        tree.path("LINK.TXT"));
        // This link points to a file that does not exist. An open that followed it would make that
        // file.
        std::filesystem::create_symlink(tree.path("NOWHERE.TXT"),
                                        tree.path("DANGLING.TXT"));
        tree.write("PLAIN.TXT", "plain");
        const struct
        {
                const char* name;
                bool link;
        } cases[] = {
            {"LINK.TXT",     true },
            {"DANGLING.TXT", true },
            {"PLAIN.TXT",    false},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                // The link itself is examined, not its target, so the dangling one counts too.
                EXPECT_EQ(platform::is_symbolic_link(tree.path(c.name)),
                          c.link);
                // create_empty shows any mistake: following the first link would empty its target,
                // following the second would make a new file.
                const auto file = DosFile::open(
                    tree.path(c.name), OpenMode::create_empty, Transfer::text,
                    platform::Owner::system, platform::Links::refuse);
                EXPECT_EQ(file.has_value(), !c.link);
        }
        EXPECT_EQ(tree.read("TARGET.TXT"), "the target");
        EXPECT_FALSE(tree.exists("NOWHERE.TXT"));
        // The plain file was opened and emptied, so refusing links changes nothing else about the
        // mode.
        EXPECT_EQ(tree.read("PLAIN.TXT"), "");
        // A path with nothing at it is not a link.
        EXPECT_FALSE(platform::is_symbolic_link(tree.path("MISSING.TXT")));
}

// Appending to a file that must exist: never made, and every write goes to
// the end, wherever another writer has moved it meanwhile.
TEST(DosFile, AnAppendToAnExistingFileGoesToItsEnd)
{
        fakes::HostTree tree;
        // Unlike append_create, this mode fails on a missing file and leaves none behind.
        EXPECT_FALSE(DosFile::open(tree.path("NONE.DAT"), OpenMode::append,
                                   Transfer::binary));
        EXPECT_FALSE(tree.exists("NONE.DAT"));
        tree.write("F.DAT", "abc");
        auto file = DosFile::open(tree.path("F.DAT"), OpenMode::append,
                                  Transfer::binary);
        ASSERT_TRUE(file);
        EXPECT_FALSE(file->created());
        ASSERT_TRUE(file->write("def"));
        // The file is now 8 bytes long, while this open's last write ended at 6. Writing at a
        // remembered position would put "gh" over "XY".
        tree.write("F.DAT", tree.read("F.DAT") + "XY"); // another writer
        ASSERT_TRUE(file->write("gh"));
        EXPECT_EQ(tree.read("F.DAT"), "abcdefXYgh");
        // The position follows the real end: 8 bytes and the 2 just written.
        EXPECT_EQ(file->tell(), 10);
}

} // namespace

namespace {

// Why a file could not be had comes with the open that failed, or with the
// file whose call failed, for the message that tells of it; only a file
// that is not there is missing.
TEST(DosFile, AFailureIsKeptWithItsPathAndReason)
{
        fakes::HostTree tree;
        fakes::FakeEnvironment environment;
        tree.write("F.DAT", "data");
        tree.make_dir("DIR.DAT");
        using Failure      = std::optional<platform::FileFailure>;
        // Gives nothing when one byte could be read, otherwise the failure. failure_of() takes the
        // result of the open whether or not it holds a file, so a failed open and a failed read
        // are asked for in the same way.
        const auto reading = [](const std::string& name) -> Failure {
                auto file =
                    DosFile::open(name, OpenMode::read, Transfer::binary);
                char byte;
                if (file && file->read_exact(&byte, 1))
                        return std::nullopt;
                return platform::failure_of(file);
        };
        const auto writing = [](const std::string& name) -> Failure {
                auto file =
                    DosFile::open(name, OpenMode::read_write, Transfer::binary);
                // The flush is part of the test: a write can succeed and its data still fail to
                // reach the disk, as in the last row.
                if (file && file->write("x") && file->sync())
                        return std::nullopt;
                return platform::failure_of(file);
        };
        const struct
        {
                const char* what;
                std::string name;
                Call call;
                // 0 means that no call is made to fail and the failure comes from the path itself.
                int error;
                std::function<Failure(const std::string&)> fails;
                // Empty for the unmapped drive: without a mapping there is no Linux path to tell.
                std::string linux_path;
                // 0 for the folder, since no system call failed there. The reason then comes from
                // a fixed text and not from an error number.
                int kept; // the error kept
                bool missing;
        } cases[] = {
            {"not there",      tree.path("NONE.DAT"), Call::open,   0,      reading,
             tree.path("NONE.DAT"),                                                      ENOENT, true },
            {"unmapped drive", "Q:\\F.DAT",           Call::open,   0,      reading, "", ENOENT,
             true                                                                                     },
            {"a folder",       tree.path("DIR.DAT"),  Call::open,   0,      reading,
             tree.path("DIR.DAT"),                                                       0,      false},
            {"open refused",   tree.path("F.DAT"),    Call::open,   EACCES, reading,
             tree.path("F.DAT"),                                                         EACCES, false},
            {"not examined",   tree.path("F.DAT"),    Call::fstat,  EIO,    reading,
             tree.path("F.DAT"),                                                         EIO,    false},
            {"read fails",     tree.path("F.DAT"),    Call::pread,  EIO,    reading,
             tree.path("F.DAT"),                                                         EIO,    false},
            {"write fails",    tree.path("F.DAT"),    Call::pwrite, ENOSPC, writing,
             tree.path("F.DAT"),                                                         ENOSPC, false},
            {"flush fails",    tree.path("F.DAT"),    Call::sync,   EIO,    writing,
             tree.path("F.DAT"),                                                         EIO,    false},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                Failure failure;
                {
                        fakes::FakeFileIo io;
                        if (c.error != 0)
                                io.fail(c.call, 1, fakes::FakeFileIo::always,
                                        c.error);
                        // The file is gone once the function returns; the failure is a value of
                        // its own and outlives it, as well as the fake.
                        failure = c.fails(c.name);
                }
                ASSERT_TRUE(failure);
                EXPECT_EQ(failure->linux_path, c.linux_path);
                EXPECT_EQ(failure->error, c.kept);
                // Missing goes with ENOENT alone. A refused or unreadable file exists, and taking
                // it for missing could lead a caller to make a new one.
                EXPECT_EQ(platform::is_missing(*failure), c.missing);
                if (c.kept == 0) {
                        EXPECT_EQ(platform::failure_reason(*failure),
                                  "not a regular file");
                }
        }
        // Opened again, the file has no failure to tell.
        tree.write("F.DAT", "data");
        EXPECT_FALSE(reading(tree.path("F.DAT")));
        const auto opened =
            DosFile::open(tree.path("F.DAT"), OpenMode::read, Transfer::binary);
        ASSERT_TRUE(opened);
        // An open that worked and has had no failing call since has nothing to report.
        EXPECT_FALSE(platform::failure_of(opened));
        // An error number other than 0 is turned into the system's own text for it.
        EXPECT_EQ(platform::failure_reason({"/x", EACCES}),
                  "Permission denied");
}

} // namespace
