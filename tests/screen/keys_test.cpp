#include "screen/keys.h"

#include "fakes/fake_keyboard.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadLocalKey, GivesTheKeysInOrder)
{
        fakes::FakeKeyboard keyboard;
        keyboard.push_keys({key_enter, key_f1, 0x1579});
        for (const int key : {key_enter, key_f1, 0x1579}) {
                const LocalKey got = read_local_key();
                EXPECT_EQ(got.end, LocalKey::End::none);
                EXPECT_EQ(got.key, key);
        }
}

TEST(ReadLocalKey, ReportsAnEndedKeyboard)
{
        fakes::FakeKeyboard keyboard;
        EXPECT_EQ(read_local_key().end, LocalKey::End::keyboard_ended);
}

} // namespace
