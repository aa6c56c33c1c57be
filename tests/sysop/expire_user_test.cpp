#include "sysop/expire_user.h"

#include "fakes/fake_file_io.h"
#include "fakes/host_tree.h"
#include "platform/environment.h"
#include "platform/record_bytes.h"
#include "records/config_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fakes::FakeFileIo;

// A 110-byte history record named `name`, its last change 1000.
std::string history_bytes(const std::string& name)
{
        std::string bytes(110, 'p');
        bytes.replace(0, 31, std::string(31, '\0'));
        bytes.replace(0, name.size(), name);
        bytes.replace(106, 4, std::string("\xE8\x03\0\0", 4));
        return bytes;
}

class ExpireUserTest : public ::testing::Test
{
protected:
        void SetUp() override
        {
                platform::set_env("GTPATH", tree.dir());
                ConfigRecord config;
                platform::set_field_text(config.change_days, " 30");
                const ConfigBytes bytes = encode_config(config);
                control = std::string(bytes.begin(), bytes.end()) +
                          history_bytes("JANE DOE") +
                          history_bytes("JOHN SMITH");
                control[0] = 100;
                tree.write("VORNEKA/ROTAKEY.CTL", control, 0600);
                std::string john(176, '\0');
                john.replace(1, 10, "JOHN SMITH");
                tree.write("USER.CTL", john);
        }
        void TearDown() override { platform::set_env("GTPATH", std::nullopt); }

        ExitCode expire(const char* name)
        {
                char command[]   = "--expire";
                std::string word = name;
                char* argv[]     = {nullptr, command, word.data()};
                return expire_user(3, argv);
        }

        fakes::HostTree tree;
        std::string control;
};

TEST_F(ExpireUserTest, OnlyTheLastChangeOfTheNamedRecordBecomesZero)
{
        EXPECT_EQ(expire("john smith"), ExitCode::done);
        std::string expected = control;
        expected.replace(217 + 110 + 106, 4, std::string(4, '\0'));
        EXPECT_EQ(tree.read("VORNEKA/ROTAKEY.CTL"), expected);
}

TEST_F(ExpireUserTest, AFailedWriteChangesNothing)
{
        FakeFileIo io;
        io.only_file("ROTAKEY.CTL");
        io.fail(FakeFileIo::Call::pwrite, 1, FakeFileIo::always, ENOSPC);
        EXPECT_EQ(expire("JOHN SMITH"), ExitCode::cannot_open);
        EXPECT_EQ(tree.read("VORNEKA/ROTAKEY.CTL"), control);
}

TEST_F(ExpireUserTest, ANameNotInUserCtlChangesNothing)
{
        // JANE DOE has a history record but no user record.
        EXPECT_EQ(expire("JANE DOE"), ExitCode::no_user);
        EXPECT_EQ(tree.read("VORNEKA/ROTAKEY.CTL"), control);
}

} // namespace
