#include "screen/keys.h"

#include "fakes/fake_keyboard.h"

#include <gtest/gtest.h>

namespace {

// A wait without a limit reads the keyboard as it is; one under a limit
// looks before each read. Both give the same keys, and the end.
TEST(WaitForKey, GivesTheKeysInOrderThenTheKeyboardsEnd)
{
        for (const int limit_seconds : {0, 5}) {
                SCOPED_TRACE(limit_seconds);
                fakes::FakeKeyboard keyboard;
                keyboard.push_keys({key_enter, key_f1, 0x1579});
                const LocalKeys keys{keyboard, limit_seconds};
                for (const int key : {key_enter, key_f1, 0x1579})
                        EXPECT_EQ(std::get<int>(wait_for_key(keys)), key);
                const Waited<int> got = wait_for_key(keys);
                const auto* ended     = std::get_if<KeyWaitEnded>(&got);
                ASSERT_NE(ended, nullptr);
                EXPECT_TRUE(ended->keyboard_ended);
        }
}

} // namespace
