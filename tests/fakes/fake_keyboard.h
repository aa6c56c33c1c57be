// A keyboard for tests: keys from a queue, which ends when it is empty.
#pragma once

#include "platform/console/console.h"
#include "platform/console/key_chars.h"

#include <deque>
#include <initializer_list>
#include <string>

namespace fakes {

class FakeKeyboard : public platform::Keyboard
{
public:
        FakeKeyboard()                               = default;
        FakeKeyboard(const FakeKeyboard&)            = delete;
        FakeKeyboard& operator=(const FakeKeyboard&) = delete;

        int read_key() override;
        bool key_waiting() override;
        int read_char() override;
        bool keyboard_ended() override { return !key_waiting(); }
        int key_fd() override { return -1; }

        // Queues BIOS key codes (scan code times 256 plus character).
        void push_keys(std::initializer_list<int> keys);
        // Queues plain characters with their scan codes left 0.
        void type(const std::string& text);

        std::deque<int> keys;

private:
        platform::KeyChars chars_; // read_char over read_key
};

} // namespace fakes
