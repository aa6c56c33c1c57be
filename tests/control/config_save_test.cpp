// A save whose flush fails has written the record all the same: it says so.
#include "control/config_file.h"

#include "fakes/fake_file_io.h"
#include "fakes/host_tree.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveConfig, AFailedFlushIsWrittenButUnconfirmed)
{
        fakes::HostTree tree;
        tree.write("VORNEKA/ROTAKEY.CTL", std::string(217 + 110, '\x5A'), 0600);
        ConfigRecord record;
        platform::set_field_text(record.change_days, "7  ");
        std::optional<ConfigProblem> problem;
        {
                fakes::FakeFileIo io;
                // Without this, a flush of some other file could take the failure or add to the
                // count checked below.
                io.only_file("ROTAKEY.CTL");
                io.fail(fakes::FakeFileIo::Call::sync, 1);
                problem = save_config(record, tree.state.host_path);
                EXPECT_EQ(io.calls(fakes::FakeFileIo::Call::sync), 1);
        }
        ASSERT_TRUE(problem);
        EXPECT_TRUE(std::holds_alternative<ControlFileUnconfirmed>(*problem));
        const std::string file  = tree.read("VORNEKA/ROTAKEY.CTL");
        // Encoded after the save, because a save may tidy the record it is given.
        const ConfigBytes bytes = encode_config(record);
        EXPECT_EQ(file.substr(0, 217), std::string(bytes.begin(), bytes.end()));
        // The file was 217 + 110 = 327 bytes; the 110 of history must survive even though the
        // flush failed.
        EXPECT_EQ(file.substr(217), std::string(110, '\x5A'));
}

} // namespace
