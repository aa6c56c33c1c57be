/*
 * Runs expire_user against a small host tree on disk and compares the whole control file, the log
 * and the exit code with what the fixture expects. SetUp writes a 217-byte configuration followed
 * by two history records, and keeps the same bytes in `control`. The expected result is derived
 * from that copy, so a stray change anywhere in the file shows up. One test puts a faulty file
 * layer under the same call to separate a failed write from a failed flush.
 */
#include "sysop/expire_user.h"

#include "fakes/fake_file_io.h"
#include "fakes/host_tree.h"
#include "platform/dos/record_bytes.h"
#include "platform/process/environment.h"
#include "records/config_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fakes::FakeFileIo;

// A 110-byte history record named `name`, its last change 1000.
std::string history_bytes(const std::string& name)
{
        std::string bytes(110, 'p');
        // The name field is cleared first, so that a short name is followed by zero bytes and not
        // by the filler.
        bytes.replace(0, 31, std::string(31, '\0'));
        bytes.replace(0, name.size(), name);
        // E8 03 00 00 is 1000 with the low byte first; the explicit length keeps the zero bytes of
        // the literal.
        bytes.replace(106, 4, std::string("\xE8\x03\0\0", 4));
        return bytes;
}

constexpr const char* expired_line =
    "  JOHN SMITH Password Expired By The Sysop";

class ExpireUserTest : public ::testing::Test
{
protected:
        void SetUp() override
        {
                // Drive C: is the tree, so that the log's path fits its field.
                platform::set_env("ROTAKEY_DRIVE_C", tree.dir());
                platform::set_env("GTPATH", "C:\\");
                ConfigRecord config;
                platform::set_field_text(config.change_days, " 30");
                config.text_log_on = 1;
                platform::set_field_text(config.text_log_file, "C:\\RK.LOG");
                const ConfigBytes bytes = encode_config(config);
                control = std::string(bytes.begin(), bytes.end()) +
                          history_bytes("JANE DOE") +
                          history_bytes("JOHN SMITH");
                // The low byte of the file's first word, which makes the format number 100.
                control[0] = 100;
                tree.write("VORNEKA/ROTAKEY.CTL", control, 0600);
                std::string john(176, '\0');
                john.replace(1, 10, "JOHN SMITH");
                tree.write("USER.CTL", john);
        }
        void TearDown() override
        {
                platform::set_env("GTPATH", std::nullopt);
                platform::set_env("ROTAKEY_DRIVE_C", std::nullopt);
        }

        std::string expired_control() const
        {
                std::string expected = control;
                // 217 bytes of configuration and JANE DOE's 110 come first; the last change is at
                // byte 106 of the next record, so 433 in all.
                expected.replace(217 + 110 + 106, 4, std::string(4, '\0'));
                return expected;
        }

        bool logged() const
        {
                return tree.exists("RK.LOG") &&
                       tree.read("RK.LOG").find(expired_line) !=
                           std::string::npos;
        }

        fakes::HostTree tree;
        std::string control;
};

TEST_F(ExpireUserTest, OnlyTheLastChangeOfTheNamedRecordBecomesZero)
{
        EXPECT_EQ(expire_user("john smith"), ExitCode::done);
        EXPECT_EQ(tree.read("VORNEKA/ROTAKEY.CTL"), expired_control());
        EXPECT_TRUE(logged());
}

// A write that fails changes nothing and logs nothing; one whose flush
// fails is on the file, and is logged as made, but not told as done.
TEST_F(ExpireUserTest, WhatAFaultLeavesIsWhatIsToldAndLogged)
{
        const struct
        {
                const char* name;
                FakeFileIo::Call call;
                int error;
                bool written;
        } cases[] = {
            {"write fails",   FakeFileIo::Call::pwrite, ENOSPC, false},
            {"flush fails",   FakeFileIo::Call::sync,   EIO,    true },
            {"flush no room", FakeFileIo::Call::sync,   ENOSPC, true },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                // The framework runs SetUp once per test, so each case calls it again for a fresh
                // control file.
                SetUp();
                // SetUp leaves the log alone, and a line from the case before would pass for this
                // one's.
                tree.write("RK.LOG", "");
                {
                        FakeFileIo io;
                        // The faults stay on the control file, so the log can still be written.
                        io.only_file("ROTAKEY.CTL");
                        io.fail(c.call, 1, FakeFileIo::always, c.error);
                        EXPECT_EQ(expire_user("JOHN SMITH"),
                                  ExitCode::cannot_open);
                }
                EXPECT_EQ(tree.read("VORNEKA/ROTAKEY.CTL"),
                          c.written ? expired_control() : control);
                EXPECT_EQ(logged(), c.written);
        }
}

TEST_F(ExpireUserTest, ANameNotInUserCtlChangesNothing)
{
        // JANE DOE has a history record but no user record.
        EXPECT_EQ(expire_user("JANE DOE"), ExitCode::no_user);
        EXPECT_EQ(tree.read("VORNEKA/ROTAKEY.CTL"), control);
        EXPECT_FALSE(logged());
}

} // namespace
