// The fake file layer's power loss, which the sweeps of the multi-file
// changes run under: what it keeps and what it drops.
#include "fakes/fake_file_io.h"
#include "fakes/host_tree.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"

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

} // namespace
