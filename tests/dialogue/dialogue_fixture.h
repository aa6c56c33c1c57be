// A caller on the fake line (or at the fake console's keyboard), a host
// tree, and the clock's local time in UTC.
#pragma once

#include "dialogue/serial_io.h"
#include "fakes/fake_keyboard.h"
#include "fakes/fake_line.h"
#include "fakes/fake_streams.h"
#include "fakes/host_tree.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dialogue_test {

// The screen that the standard output of the console below shows on, made
// before the streams that draw on it.
struct ShownScreen
{
        platform::TextScreen shown;
};

// The parts of the local console that a dialogue uses: the keyboard, where
// the sysop may type for the caller, and the standard streams.
struct DialogueConsole : ShownScreen, fakes::FakeKeyboard, fakes::FakeStreams
{
        DialogueConsole() : fakes::FakeStreams(shown) {}
};

class DialogueTest : public ::testing::Test
{
protected:
        void SetUp() override;

        // A local caller: the line is not to be touched.
        void make_local()
        {
                remote = false;
                caller_.reset();
        }
        // A remote caller's idle limit, as ROTAKEY_IDLE_SECONDS gives it.
        void limit_idle(int seconds)
        {
                idle_seconds = seconds;
                caller_.reset();
        }

        // A new caller as the run hands it over, talking on `on`.
        DialogueLine caller_on(fakes::FakeLine& on)
        {
                return {on, console, console, remote, idle_seconds};
        }
        // The caller on `line`, the same for the whole test: what the line
        // was in the middle of carries on to the next entry.
        const DialogueLine& caller()
        {
                if (!caller_)
                        caller_.emplace(caller_on(line));
                return *caller_;
        }

        // The DOS path of a file in the host tree.
        std::string dos_path(const std::string& relative) const;

        fakes::HostTree tree;
        DialogueConsole console;
        fakes::FakeLine line;
        bool remote      = true;
        int idle_seconds = 300;

private:
        std::optional<DialogueLine> caller_;
};

} // namespace dialogue_test
