// A caller on the fake line (or at the fake console), a host tree, and the
// clock's local time in UTC.
#pragma once

#include "fakes/fake_console.h"
#include "fakes/fake_uart.h"
#include "fakes/host_tree.h"

#include <gtest/gtest.h>

#include <string>

namespace dialogue_test {

class DialogueTest : public ::testing::Test
{
protected:
        void SetUp() override;
        void TearDown() override;

        // A local caller: the UART is not to be touched.
        static void make_local();

        // The DOS path of a file in the host tree.
        static std::string dos_path(const std::string& relative);

        fakes::HostTree tree;
        fakes::FakeConsole console;
        fakes::FakeUart line;
};

} // namespace dialogue_test
