/*
 * Checks the sweep that expires passwords by zeroing the last-change field in the history records
 * of the control file. Each test starts from three users, one of them at an excluded level, and
 * compares the whole file byte for byte afterwards. The faults are injected into single file
 * calls, and the exit code, the text told and the log line must agree with what the file then
 * holds.
 */
#include "sysop/expire_sweep.h"

#include "fakes/fake_file_io.h"
#include "fakes/host_tree.h"
#include "platform/dos/record_bytes.h"
#include "platform/process/environment.h"
#include "records/config_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fakes::FakeFileIo;

// A 110-byte history record named `name`, its last change 1000.
std::string history_bytes(const std::string& name)
{
        // The filler is not zero, so a write that strays outside the last four bytes shows in the
        // comparison.
        std::string bytes(110, 'p');
        bytes.replace(0, 31, std::string(31, '\0'));
        bytes.replace(0, name.size(), name);
        // Low byte first, E8 03 is 0x03E8, or 1000. The length is given because the literal holds
        // zero bytes, at which the string would otherwise end.
        bytes.replace(106, 4, std::string("\xE8\x03\0\0", 4));
        return bytes;
}

std::string user_bytes(const std::string& name, char level)
{
        // The name starts at byte 1 and the level is at byte 134 of the 176; the rest stays zero.
        std::string bytes(176, '\0');
        bytes.replace(1, name.size(), name);
        bytes[134] = level;
        return bytes;
}

constexpr const char* logged_line =
    "  All Passwords Expired By The Sysop (2 Users)";

class ExpireSweepTest : public ::testing::Test
{
protected:
        void SetUp() override
        {
                // Drive C: is the tree, so that the log's path fits its field.
                platform::set_env("ROTAKEY_DRIVE_C", tree.dir());
                platform::set_env("GTPATH", "C:\\");
                ConfigRecord config;
                platform::set_field_text(config.change_days, " 30");
                platform::set_field_text(config.excluded_levels, "S");
                config.text_log_on = 1;
                platform::set_field_text(config.text_log_file, "C:\\RK.LOG");
                const ConfigBytes bytes = encode_config(config);
                // The header of 217 bytes and three records of 110 make 547. The records stand in
                // the same order as the users in USER.CTL below.
                control = std::string(bytes.begin(), bytes.end()) +
                          history_bytes("JANE DOE") +
                          history_bytes("JOHN SMITH") + history_bytes("SYSOP");
                // The low byte of the format id; 100 marks the file as a control file.
                control[0] = 100;
                tree.write("VORNEKA/ROTAKEY.CTL", control, 0600);
                // Only SYSOP has the level named in excluded_levels, which leaves two users to
                // expire.
                tree.write("USER.CTL", user_bytes("JANE DOE", '5') +
                                           user_bytes("JOHN SMITH", '7') +
                                           user_bytes("SYSOP", 'S'));
                // Also empties the log when a test calls SetUp again, so that logged() sees only
                // the latest run.
                tree.write("RK.LOG", "");
        }
        void TearDown() override
        {
                // The environment belongs to the whole process, so the settings would otherwise
                // reach later tests.
                platform::set_env("GTPATH", std::nullopt);
                platform::set_env("ROTAKEY_DRIVE_C", std::nullopt);
        }

        // The control file with the records of JANE DOE and JOHN SMITH
        // (the first `count` of them) expired.
        std::string expired_control(int count) const
        {
                std::string expected = control;
                // The date takes the last 4 of the 110 bytes: record 0 has it at 217 + 106 = 323,
                // record 1 at 433.
                for (int i = 0; i < count; ++i)
                        expected.replace(217 + 110 * i + 106, 4,
                                         std::string(4, '\0'));
                return expected;
        }

        bool logged() const
        {
                return tree.read("RK.LOG").find(logged_line) !=
                       std::string::npos;
        }

        fakes::HostTree tree;
        std::string control;
};

TEST_F(ExpireSweepTest, EveryUserButTheExcludedIsExpiredAndOneLineLogged)
{
        testing::internal::CaptureStdout();
        EXPECT_EQ(expire_all(), ExitCode::done);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(tree.read("VORNEKA/ROTAKEY.CTL"), expired_control(2));
        EXPECT_NE(out.find("Expired: 2 users"), std::string::npos) << out;
        EXPECT_NE(out.find("Skipped as excluded: 1 user"), std::string::npos)
            << out;
        EXPECT_TRUE(logged());
}

// Whatever fails, the file holds the old state or the whole new one, and
// what is said and logged is what it holds: a write that fails is taken
// back, the earlier ones with it; one whose flush fails is on the file and
// logged, but not told as done. Only a take-back that fails too leaves a
// part, and says so.
TEST_F(ExpireSweepTest, AFaultLeavesTheOldStateOrTheNewOneAndSaysWhich)
{
        // Each record is one write. When only the second fails, the third call puts JANE DOE back
        // and 0 stay expired. When all from the second on fail, the take-back fails as well and
        // her record stays expired, hence 1. A failed flush comes after both writes, hence 2 and a
        // log line.
        const struct
        {
                const char* name;
                FakeFileIo::Call call;
                int nth;
                int times;
                int expired; // records expired on the file afterwards
                bool logged;
                const char* said;
        } cases[] = {
            {"first write fails",  FakeFileIo::Call::pwrite, 1,
             FakeFileIo::always,                                                    0, false, "Nothing was changed."         },
            {"second write fails", FakeFileIo::Call::pwrite, 2, 1,                  0, false,
             "Nothing was changed."                                                                                          },
            {"take-back fails",    FakeFileIo::Call::pwrite, 2, FakeFileIo::always,
             1,                                                                        false, "nor set back what was written"},
            {"flush fails",        FakeFileIo::Call::sync,   1, 1,                  2, true,
             "the disk did not confirm it"                                                                                   },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                // Puts the files back to the old state, since the case before may have left
                // records expired or a line in the log.
                SetUp();
                testing::internal::CaptureStderr();
                {
                        FakeFileIo io;
                        io.only_file("ROTAKEY.CTL");
                        io.fail(c.call, c.nth, c.times, ENOSPC);
                        // The exit code is the same for all four faults, even where the new state
                        // stands; only the text and the log tell them apart.
                        EXPECT_EQ(expire_all(), ExitCode::cannot_open);
                }
                const std::string err = testing::internal::GetCapturedStderr();
                EXPECT_NE(err.find(c.said), std::string::npos) << err;
                EXPECT_EQ(tree.read("VORNEKA/ROTAKEY.CTL"),
                          expired_control(c.expired));
                EXPECT_EQ(logged(), c.logged);
        }
}

TEST_F(ExpireSweepTest, AUserFileThatCannotBeReadChangesNothing)
{
        FakeFileIo io;
        io.only_file("USER.CTL");
        io.fail(FakeFileIo::Call::pread, 1, FakeFileIo::always, EIO);
        testing::internal::CaptureStdout();
        // JANE DOE has level 5, so there is a record to expire, and the unchanged file shows that
        // the read error stopped the sweep before its first write.
        EXPECT_EQ(expire_level('5'), ExitCode::cannot_open);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(tree.read("VORNEKA/ROTAKEY.CTL"), control);
        EXPECT_FALSE(logged());
}

} // namespace
