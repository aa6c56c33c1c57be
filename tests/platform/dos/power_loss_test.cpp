// The fake file layer's power loss, which the sweeps of the multi-file
// changes run under: what it keeps and what it drops.
#include "fakes/fake_file_io.h"
#include "fakes/host_tree.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>

namespace {

using fakes::FakeFileIo;

class PowerLossTest : public ::testing::Test
{
protected:
        void SetUp() override
        {
                tree.write("DIR/WRITTEN", "old");
                tree.write("DIR/FLUSHED", "old");
                tree.write("DIR/REMOVED", "old", 0640);
        }

        // Writes `bytes` over the start of the file through the fake.
        void write(const std::string& relative, const std::string& bytes,
                   bool flush)
        {
                const int fd =
                    io.open(tree.path(relative), O_WRONLY | O_CREAT, 0600);
                ASSERT_GE(fd, 0);
                EXPECT_EQ(io.pwrite(fd, bytes.data(), bytes.size(), 0),
                          static_cast<ssize_t>(bytes.size()));
                if (flush) {
                        EXPECT_EQ(io.sync(fd), 0);
                }
                io.close(fd);
        }

        fakes::HostTree tree;
        FakeFileIo io;
};

TEST_F(PowerLossTest, TheDiskKeepsWhatWasFlushedAndNothingElse)
{
        io.lose_power_at(4);
        write("DIR/WRITTEN", "new", false);
        write("DIR/FLUSHED", "new", true); // flush 1
        write("DIR/MADE", "new", true);    // flush 2, its folder not flushed
        ASSERT_EQ(io.unlink(tree.path("DIR/REMOVED")), 0);
        ASSERT_EQ(io.mkdir(tree.path("DIR/FOLDER"), 0700), 0);
        write("DIR/FOLDER/INSIDE", "new", true); // flush 3
        EXPECT_FALSE(io.power_lost());
        EXPECT_EQ(io.sync_directory(tree.path("DIR")), -1); // flush 4
        EXPECT_TRUE(io.power_lost());

        EXPECT_EQ(tree.read("DIR/WRITTEN"), "old");
        EXPECT_EQ(tree.read("DIR/FLUSHED"), "new");
        EXPECT_FALSE(tree.exists("DIR/MADE"));
        EXPECT_FALSE(tree.exists("DIR/FOLDER"));
        EXPECT_EQ(tree.read("DIR/REMOVED"), "old");
        EXPECT_EQ(tree.mode_of("DIR/REMOVED"), 0640U);
        // The machine is off.
        EXPECT_EQ(io.open(tree.path("DIR/FLUSHED"), O_RDONLY, 0), -1);
        EXPECT_EQ(errno, EIO);
}

// A file made is kept once its folder is flushed, with the bytes it had
// at its own last flush; a failed flush keeps nothing unless the test says
// the disk kept it.
TEST_F(PowerLossTest, AFileMadeStaysOnceItsFolderIsFlushed)
{
        const struct
        {
                const char* label;
                unsigned failed_flushes_kept;
                const char* flushed;
        } cases[] = {
            {"the failed flush lost", 0, "one"},
            {"the failed flush kept", 1, "two"},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                tree.write("DIR/FLUSHED", "old");
                std::filesystem::remove(tree.path("DIR/MADE"));
                platform::forget_directory_listings();
                FakeFileIo fresh;
                fresh.lose_power_at(5, c.failed_flushes_kept);
                const auto put = [&](const char* bytes, bool flush) {
                        const int fd = fresh.open(tree.path("DIR/FLUSHED"),
                                                  O_WRONLY | O_TRUNC, 0);
                        fresh.pwrite(fd, bytes, 3, 0);
                        if (flush)
                                fresh.sync(fd);
                        fresh.close(fd);
                };
                ASSERT_TRUE(platform::DosFile::open(
                    tree.state.host_path + "DIR\\MADE",
                    platform::OpenMode::read_write_create,
                    platform::Transfer::binary)); // flushes its folder: 1
                put("one", true);                 // flush 2
                fresh.fail(FakeFileIo::Call::sync, 1);
                put("two", true); // flush 3 fails
                put("666", false);
                fresh.sync_directory(tree.path("DIR")); // flush 4
                fresh.sync_directory(tree.path("DIR")); // flush 5: power off
                EXPECT_TRUE(fresh.power_lost());
                EXPECT_TRUE(tree.exists("DIR/MADE"));
                EXPECT_EQ(tree.read("DIR/FLUSHED"), c.flushed);
        }
}

// The calls of a post: an append through a descriptor opened for
// appending keeps what its flush covered; a text file made with its
// folder flushed, as an open that makes one flushes it, stays with the
// bytes of its own last flush; one removed and made again in its place
// since the folder's flush comes back as the disk held it.
TEST_F(PowerLossTest, AnAppendAndAFileMadeKeepWhatWasFlushed)
{
        using platform::DosFile;
        using platform::OpenMode;
        using platform::Transfer;
        const auto dos = [&](const char* relative) {
                return tree.state.host_path + relative;
        };
        tree.write("DIR/INDEX", "old");
        tree.write("DIR/AGAIN", "old");
        io.lose_power_at(5);
        {
                auto index = DosFile::open(dos("DIR\\INDEX"), OpenMode::append,
                                           Transfer::binary);
                ASSERT_TRUE(index);
                ASSERT_TRUE(index->write("+one"));
                ASSERT_TRUE(index->sync()); // flush 1
                ASSERT_TRUE(index->write("+two"));
        }
        {
                auto made =
                    DosFile::open(dos("DIR\\TEXT"), OpenMode::append_create,
                                  Transfer::text); // flush 2
                ASSERT_TRUE(made);
                EXPECT_TRUE(made->created());
                ASSERT_TRUE(made->write("unflushed\n"));
        }
        {
                auto made =
                    DosFile::open(dos("DIR\\KEPT"), OpenMode::append_create,
                                  Transfer::text); // flush 3
                ASSERT_TRUE(made);
                ASSERT_TRUE(made->write("text\n"));
                ASSERT_TRUE(made->sync()); // flush 4
        }
        ASSERT_TRUE(platform::remove_file(dos("DIR\\AGAIN")));
        {
                const int fd =
                    io.open(tree.path("DIR/AGAIN"), O_WRONLY | O_CREAT, 0600);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(io.append(fd, "new", 3), 3);
                io.close(fd);
        }
        EXPECT_FALSE(io.power_lost());
        errno = EINTR;
        EXPECT_EQ(io.sync_directory(tree.path("DIR")), -1); // flush 5
        EXPECT_EQ(errno, EIO);
        EXPECT_TRUE(io.power_lost());

        EXPECT_EQ(tree.read("DIR/INDEX"), "old+one");
        EXPECT_EQ(tree.read("DIR/TEXT"), "");
        EXPECT_EQ(tree.read("DIR/KEPT"), "text\r\n");
        EXPECT_EQ(tree.read("DIR/AGAIN"), "old");
        // The machine is off: every kind of call fails, a flush too.
        struct stat info
        {
        };
        EXPECT_EQ(io.link_stat(tree.path("DIR/INDEX"), info), -1);
        EXPECT_EQ(errno, EIO);
        errno = EINTR;
        EXPECT_EQ(io.sync_directory(tree.path("DIR")), -1);
        EXPECT_EQ(errno, EIO);
}

// A power loss between two calls: what was not flushed is lost as at a
// flush that does not complete.
TEST_F(PowerLossTest, ThePowerCanGoBetweenTwoCalls)
{
        io.lose_power_at(FakeFileIo::never);
        write("DIR/FLUSHED", "new", true);
        write("DIR/WRITTEN", "new", false);
        ASSERT_EQ(io.unlink(tree.path("DIR/REMOVED")), 0);
        io.lose_power_now();
        EXPECT_TRUE(io.power_lost());
        EXPECT_EQ(tree.read("DIR/FLUSHED"), "new");
        EXPECT_EQ(tree.read("DIR/WRITTEN"), "old");
        EXPECT_EQ(tree.read("DIR/REMOVED"), "old");
}

} // namespace
