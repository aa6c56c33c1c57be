/*
 * Serves keys from one queue: read_char draws on read_key, so both kinds of read use up the same
 * keys in order.
 */
#include "fakes/fake_keyboard.h"

namespace fakes {

int FakeKeyboard::read_key()
{
        if (keys.empty())
                return platform::key_input_ended;
        const int key = keys.front();
        keys.pop_front();
        return key;
}

bool FakeKeyboard::key_waiting()
{
        return chars_.holds_scan() || !keys.empty();
}

int FakeKeyboard::read_char()
{
        return chars_.next([this] { return read_key(); });
}

void FakeKeyboard::push_keys(std::initializer_list<int> new_keys)
{
        keys.insert(keys.end(), new_keys);
}

void FakeKeyboard::type(const std::string& text)
{
        // Unsigned, so a character above 127 is not queued as a negative key.
        for (unsigned char c : text)
                keys.push_back(c);
}

} // namespace fakes
