// A caller on the fake line (or at the fake console), a host tree with the
// activity log open, and the clock's local time in UTC.
#pragma once

#include "fakes/exit_code.h"
#include "fakes/fake_console.h"
#include "fakes/fake_uart.h"
#include "fakes/host_tree.h"
#include "platform/exit_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dialogue_test {

class DialogueTest : public ::testing::Test
{
protected:
        void SetUp() override;
        void TearDown() override;

        // A local caller: the UART is not to be touched.
        static void make_local();

        // The event texts of the activity log, time stamps dropped.
        std::vector<std::string> log_events() const;

        // The DOS path of a file in the host tree.
        static std::string dos_path(const std::string& relative);

        fakes::HostTree tree;
        fakes::FakeConsole console;
        fakes::FakeUart line;
};

using fakes::exit_code_of;

} // namespace dialogue_test
