#include "platform/console/terminal_keyboard.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

namespace {

class PipeKeyboard : public ::testing::Test
{
protected:
        void SetUp() override { ASSERT_EQ(::pipe(fds_), 0); }
        void TearDown() override
        {
                ::close(fds_[0]);
                close_writer();
        }
        void send(std::string_view bytes)
        {
                ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()),
                          static_cast<ssize_t>(bytes.size()));
        }
        void close_writer()
        {
                if (fds_[1] >= 0)
                        ::close(fds_[1]);
                fds_[1] = -1;
        }
        int reader() const { return fds_[0]; }

private:
        int fds_[2] = {-1, -1};
};

TEST_F(PipeKeyboard, LoneEscIsEscOnceTheInputIsQuiet)
{
        platform::TerminalKeyboard keyboard(reader());
        send("a\x1b");
        keyboard.poll_input();
        ASSERT_TRUE(keyboard.has_key());
        EXPECT_EQ(keyboard.take_key(), 0x1E61);
        // Nothing follows the Esc: the wait for the rest of a sequence ends.
        while (!keyboard.has_key())
                keyboard.wait_input();
        EXPECT_EQ(keyboard.take_key(), 0x011B);
        EXPECT_FALSE(keyboard.ended());
}

TEST_F(PipeKeyboard, ItsDescriptorWakesAWaiterForALoneEsc)
{
        platform::TerminalKeyboard keyboard(reader());
        send("\x1b");
        keyboard.poll_input();
        ASSERT_FALSE(keyboard.has_key());
        // A caller waiting on the keyboard's descriptor alone must not sleep
        // past the Esc wait: the descriptor becomes readable once it is over.
        // (The cap only keeps a broken build from hanging.)
        for (int wakes = 0; !keyboard.has_key() && wakes < 100; ++wakes) {
                pollfd waiting{keyboard.fd(), POLLIN, 0};
                ASSERT_EQ(::poll(&waiting, 1, 10'000), 1);
                keyboard.poll_input();
        }
        ASSERT_TRUE(keyboard.has_key());
        EXPECT_EQ(keyboard.take_key(), 0x011B);
        // Nothing is left to wake anyone.
        pollfd waiting{keyboard.fd(), POLLIN, 0};
        EXPECT_EQ(::poll(&waiting, 1, 0), 0);
}

TEST_F(PipeKeyboard, EndOfInputSettlesAnEscAndEndsTheKeyboard)
{
        platform::TerminalKeyboard keyboard(reader());
        send("\x1b[A\x1b");
        close_writer();
        std::vector<int> keys;
        while (!keyboard.ended()) {
                keyboard.wait_input();
                while (keyboard.has_key())
                        keys.push_back(keyboard.take_key());
        }
        EXPECT_EQ(keys, (std::vector<int>{0x4800, 0x011B}));
        EXPECT_EQ(keyboard.fd(), -1);
}

TEST(TerminalKeyboard, NoKeyboardHasEnded)
{
        platform::TerminalKeyboard keyboard(-1);
        EXPECT_TRUE(keyboard.ended());
        EXPECT_EQ(keyboard.fd(), -1);
}

} // namespace
