/*
 * Checks wait_for_key against a fake console: queued keys come back one per call, and a keyboard
 * with nothing left ends the run with an exception instead of a key.
 */
#include "services/sysop_key.h"

#include "fakes/fake_console.h"
#include "fakes/host_tree.h"
#include "platform/exit_request.h"
#include "screen/keys.h"
#include "services/logs.h"
#include "services/run_state.h"

#include <gtest/gtest.h>

namespace {

TEST(WaitForKey, GivesTheKeysInOrder)
{
        fakes::FakeConsole console;
        console.push_keys({KEY_ENTER, KEY_F1, 0x1579});
        EXPECT_EQ(wait_for_key(), KEY_ENTER);
        EXPECT_EQ(wait_for_key(), KEY_F1);
        EXPECT_EQ(wait_for_key(), 0x1579);
}

TEST(WaitForKey, EndedKeyboardEndsTheRunWithCode4)
{
        fakes::FakeConsole console;
        fakes::HostTree tree;
        tree.make_dir("VORNEKA");
        open_activity_log(run_state.host_path + "VORNEKA\\ROTAKEY.LOG");
        int code = -1;
        try {
                wait_for_key();
        } catch (const platform::ExitRequest& request) {
                code = request.code;
        }
        EXPECT_EQ(code, EXIT_CALLER_GONE);
        const std::string log = tree.read("VORNEKA/ROTAKEY.LOG");
        // The message is 28 characters plus CR LF, so the last 30 bytes hold it whole.
        EXPECT_EQ(log.substr(log.size() - 30),
                  "*ERROR* Keyboard Input Ended\r\n");
}

} // namespace
