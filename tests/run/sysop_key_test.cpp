/*
 * Checks that a keyboard with no more input ends the wait with KeyWaitEnded, and that telling this
 * gives caller_gone and leaves an error as the last log line.
 */
#include "run/sysop_key.h"

#include "fakes/fake_console.h"
#include "fakes/host_tree.h"
#include "run/logs.h"
#include "run/run_state.h"
#include "screen/keys.h"

#include <gtest/gtest.h>

namespace {

TEST(WaitForKey, EndedKeyboardEndsTheRunWithCode4)
{
        fakes::FakeConsole console;
        fakes::HostTree tree;
        tree.state.console = &console.told;
        tree.make_dir("VORNEKA");
        open_activity_log(tree.state,
                          tree.state.host_path + "VORNEKA\\ROTAKEY.LOG");
        const Waited<int> got = wait_for_key(LocalKeys{console});
        const auto* ended     = std::get_if<KeyWaitEnded>(&got);
        ASSERT_NE(ended, nullptr);
        EXPECT_EQ(tell_key_wait_ended(tree.state, *ended),
                  ExitCode::caller_gone);
        const std::string log = tree.read("VORNEKA/ROTAKEY.LOG");
        // 28 characters plus CR and LF make 30; what precedes them on the line is not compared.
        EXPECT_EQ(log.substr(log.size() - 30),
                  "*ERROR* Keyboard Input Ended\r\n");
}

} // namespace
