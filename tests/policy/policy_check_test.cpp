/*
 * Checks the report on the password policy, which is built from the strength setting and the word
 * list in the host's folder. No report at all means that the policy is off; otherwise it carries a
 * text and a flag that says whether the policy can be used. The settings go into a fake
 * environment, which has to exist before they are set.
 */
#include "policy/policy_check.h"

#include "fakes/fake_environment.h"
#include "fakes/fake_file_io.h"
#include "fakes/host_tree.h"
#include "platform/process/environment.h"

#include <gtest/gtest.h>

namespace {

// The start shared by the reports at strength 2; the part about the word list is added to it.
const std::string strength_2 =
    "Password policy: least strength 2 of 4 (ROTAKEY_STRENGTH), no change "
    "offered ahead";

TEST(PolicyCheck, OffSaysNothing)
{
        fakes::FakeEnvironment environment;
        EXPECT_FALSE(check_password_policy("C:\\GT\\"));
        // 7 lies outside the scale of 4 and counts as off, not as the strongest setting.
        platform::set_env("ROTAKEY_STRENGTH", "7");
        EXPECT_FALSE(check_password_policy("C:\\GT\\"));
}

TEST(PolicyCheck, TheWordListIsCountedOrCannotBeRead)
{
        fakes::FakeEnvironment environment;
        platform::set_env("ROTAKEY_STRENGTH", "2");
        const fakes::HostTree tree;
        const std::string host = tree.state.host_path;
        const std::string list = host + "VORNEKA\\ROTAKEY.BAN";

        // Neither folder nor list exists yet: that is a usable policy with 0 words.
        auto check = check_password_policy(host);
        ASSERT_TRUE(check);
        EXPECT_TRUE(check->usable);
        EXPECT_EQ(check->text,
                  strength_2 + "; the word list " + list + " holds 0 words");

        tree.make_dir("VORNEKA");
        // The comment line is not counted, which leaves one word and the singular "word".
        tree.write("VORNEKA/ROTAKEY.BAN", "; mine\r\nrose\r\n");
        check = check_password_policy(host);
        ASSERT_TRUE(check);
        EXPECT_EQ(check->text,
                  strength_2 + "; the word list " + list + " holds 1 word");

        fakes::FakeFileIo io;
        io.only_file("ROTAKEY.BAN");
        // The list is still there but cannot be opened, so the policy must become unusable and not
        // fall back to 0 words.
        io.fail(fakes::FakeFileIo::Call::open, 1, fakes::FakeFileIo::always,
                EACCES);
        check = check_password_policy(host);
        ASSERT_TRUE(check);
        EXPECT_FALSE(check->usable);
        EXPECT_EQ(check->text,
                  strength_2 + ": the word list " + list + " cannot be read");
}

TEST(PolicyCheck, WithoutAHostPathOnlyTheSettingsAndTheLibrary)
{
        fakes::FakeEnvironment environment;
        platform::set_env("ROTAKEY_STRENGTH", "2");
        // With an empty host path there is no place to look for a list, so the text says nothing
        // of one.
        const auto check = check_password_policy("");
        ASSERT_TRUE(check);
        EXPECT_TRUE(check->usable);
        EXPECT_EQ(check->text, strength_2);
}

} // namespace
