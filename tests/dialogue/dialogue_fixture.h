// A caller on the fake line (or at the fake console), a host tree, and the
// clock's local time in UTC.
#pragma once

#include "dialogue/serial_io.h"
#include "fakes/fake_console.h"
#include "fakes/fake_line.h"
#include "fakes/host_tree.h"

#include <gtest/gtest.h>

#include <string>

namespace dialogue_test {

class DialogueTest : public ::testing::Test
{
protected:
        void SetUp() override;
        void TearDown() override;

        // A local caller: the line is not to be touched.
        void make_local() { remote = false; }

        // The caller as the run hands it over, talking on `on`.
        DialogueLine caller_on(fakes::FakeLine& on) const
        {
                return {on, remote};
        }
        DialogueLine caller() { return caller_on(line); }

        // The DOS path of a file in the host tree.
        std::string dos_path(const std::string& relative) const;

        fakes::HostTree tree;
        fakes::FakeConsole console;
        fakes::FakeLine line;
        bool remote = true;
};

} // namespace dialogue_test
