// The files a run reads before it asks the caller anything, each met with a
// read error: only a file that is not there counts as missing, and nothing
// is written in its place.
#include "control/config_file.h"
#include "fakes/caller_records.h"
#include "fakes/fake_environment.h"
#include "fakes/fake_file_io.h"
#include "fakes/fake_sysop_console.h"
#include "fakes/host_tree.h"
#include "host/host_environment.h"
#include "platform/process/environment.h"
#include "records/caller_info.h"
#include "records/user_record.h"
#include "report/sysop_name.h"
#include "run/problem_notices.h"
#include "run/run_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <variant>

namespace {

using Call = fakes::FakeFileIo::Call;

// A host tree with every file a run reads at its start.
class StartUpReads : public ::testing::Test
{
protected:
        // The order matters: host_path has to be set before the John Smith records are made from
        // it, and those records supply the control file and USER.CTL written further down.
        void SetUp() override
        {
                // read_host_environment takes no path, so GTPATH is what leads it to this tree.
                platform::set_env("GTPATH", tree.dir());
                tree.state.console   = &console.told;
                tree.state.host_path = host_path_of(tree.dir());
                const auto records =
                    fakes::john_smith(tree.state.host_path, false);
                tree.write("GT.CNF", "BB=C:\\GT\\BBS\nCM=2\nSM=C:\\MSGS\n");
                tree.make_dir("VORNEKA");
                ConfigRecord own         = records.config;
                // The id marks the file as a control file of this program; without a fault it has
                // to load as "read".
                own.format_id            = CONFIG_FORMAT_ID;
                const ConfigBytes config = encode_config(own);
                tree.write("VORNEKA/ROTAKEY.CTL",
                           std::string(config.begin(), config.end()), 0600);
                tree.write("GTUSER.BBS", "1 JOHN SMITH BOSTON 2400 1 ANSI");
                const UserBytes user = encode_user(records.user);
                tree.write("USER.CTL", std::string(user.begin(), user.end()));
                // The name is on the third line; sysop_file looks for exactly this one.
                tree.write("SYSOP.BBS", "1\n2\nMARY SYSOP\n");
        }

        fakes::FakeEnvironment environment;
        // Declared before the tree, whose state points at console.told, and so destroyed after it.
        fakes::FakeSysopConsole console;
        fakes::HostTree tree;
};

// What each start-up read makes of its file: "read" when it had it whole,
// "failed" when it took it for a file that cannot be had, else what it
// took it for.
using Reader = std::function<std::string(RunState&)>;

std::string gt_cnf(RunState&)
{
        // The result holds either the paths or a problem. Paths without bb_dir answer "none",
        // which keeps a GT.CNF passed over in silence apart from one that was read.
        const auto host = read_host_environment();
        if (const auto* paths = std::get_if<HostPaths>(&host))
                return paths->bb_dir ? "read" : "none";
        return std::holds_alternative<GtCnfFailed>(std::get<HostProblem>(host))
                   ? "failed"
                   : "other";
}

std::string control_file(RunState& state)
{
        ConfigRecord record;
        // "defaults" is the answer to fear under a fault: it would mean that an unreadable control
        // file was taken for a first start.
        const auto loaded = load_config(record, state.host_path);
        if (const auto* load = std::get_if<ConfigLoad>(&loaded))
                return *load == ConfigLoad::loaded ? "read" : "defaults";
        return std::holds_alternative<ControlFileFailed>(
                   std::get<ConfigProblem>(loaded))
                   ? "failed"
                   : "other";
}

std::string caller_file(RunState& state)
{
        // The result only says whether there is a caller, so a missing file and an unreadable one
        // both come out as "failed" here.
        return read_caller_info(state.host_path + "GTUSER.BBS") ? "read"
                                                                : "failed";
}

std::string user_file(RunState& state)
{
        // "missing" has its own answer, so a read error mistaken for a user without a record fails
        // the test. The failed case leaves the switch for the return below it.
        switch (find_user_record(user_file_path(state.host_path), "JOHN SMITH")
                    .result) {
        case Lookup::found:
                return "read";
        case Lookup::missing:
                return "missing";
        case Lookup::failed:
                break;
        }
        return "failed";
}

// The report is addressed as to a SYSOP.BBS that cannot be opened.
std::string sysop_file(RunState& state)
{
        // "Sysop" is the name used when the file gives none. Another unexpected name is returned
        // as it is, so that it shows in the failure message.
        const std::string name = find_sysop_name(state);
        return name == "MARY SYSOP" ? "read"
               : name == "Sysop"    ? "failed"
                                    : name;
}

// Runs five readers against five faults, 25 pairs in all. Each reader must first succeed without a
// fault, or a broken tree could pass for the "failed" that the faults are meant to cause.
TEST_F(StartUpReads, AReadErrorIsNeverAMissingFile)
{
        const struct
        {
                const char* file;
                Reader read;
        } files[] = {
            {"GT.CNF",      gt_cnf      },
            {"ROTAKEY.CTL", control_file},
            {"GTUSER.BBS",  caller_file },
            {"USER.CTL",    user_file   },
            {"SYSOP.BBS",   sysop_file  },
        };
        // The faults strike at three stages: the open itself, the fstat after a good open, and the
        // first pread. None of the errors says that the file does not exist.
        const struct
        {
                Call call;
                int error;
        } faults[] = {
            {Call::open,  EACCES},
            {Call::open,  EIO   },
            {Call::open,  EMFILE},
            {Call::fstat, EIO   },
            {Call::pread, EIO   },
        };
        for (const auto& file : files) {
                SCOPED_TRACE(file.file);
                RunState state;
                state.host_path = tree.state.host_path;
                EXPECT_EQ(file.read(state), "read") << "without a fault";
                for (const auto& fault : faults) {
                        SCOPED_TRACE(std::strerror(fault.error));
                        SCOPED_TRACE(static_cast<int>(fault.call));
                        // Taken anew for each fault, so a change is blamed on the fault that
                        // caused it.
                        const std::string before =
                            tree.read("VORNEKA/ROTAKEY.CTL");
                        {
                                // The fake lives only inside these braces, so the comparison after
                                // them runs with no fault in force.
                                fakes::FakeFileIo io;
                                // The fault is limited to the file under test; the other files the
                                // reader may need still open.
                                io.only_file(file.file);
                                // Fails from the first call on and without end, so that trying
                                // again cannot hide the fault.
                                io.fail(fault.call, 1,
                                        fakes::FakeFileIo::always, fault.error);
                                // A fresh state, so nothing kept from the good read above can
                                // stand in for the file.
                                RunState failing;
                                failing.host_path = tree.state.host_path;
                                EXPECT_EQ(file.read(failing), "failed");
                                // Proves that the fault was met; "failed" for another reason would
                                // not count.
                                EXPECT_GE(io.calls(fault.call), 1);
                        }
                        EXPECT_EQ(tree.read("VORNEKA/ROTAKEY.CTL"), before)
                            << "nothing is written in its place";
                }
        }
}

// The first start makes its defaults only where there is no control file,
// or an empty one; GT.CNF gives them only when it can be read.
TEST_F(StartUpReads, DefaultsOnlyWithoutAControlFile)
{
        const struct
        {
                const char* what;
                std::function<void(fakes::HostTree&)> arrange;
                std::string result;
        } cases[] = {
            {"no control file",
             [](fakes::HostTree& t) {
                     std::remove(t.path("VORNEKA/ROTAKEY.CTL").c_str());
             },                                                              "defaults"},
            {"an empty one",
             [](fakes::HostTree& t) { t.write("VORNEKA/ROTAKEY.CTL", ""); },
             "defaults"                                                                },
            {"no VORNEKA",
             [](fakes::HostTree& t) {
                     // The file goes first, since a directory that still holds something cannot be
                     // removed.
                     std::remove(t.path("VORNEKA/ROTAKEY.CTL").c_str());
                     std::remove(t.path("VORNEKA").c_str());
             },                                                              "defaults"},
            {"a folder in its place",
             [](fakes::HostTree& t) {
                     std::remove(t.path("VORNEKA/ROTAKEY.CTL").c_str());
                     // Something does exist under the name, so this is no first start, even though
                     // no control file can be read from it.
                     t.make_dir("VORNEKA/ROTAKEY.CTL");
             },                                                              "failed"  },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                // A tree of its own for each case, so that one arrangement does not carry over to
                // the next.
                fakes::HostTree fresh;
                fresh.write("GT.CNF", "CM=2\nSM=C:\\MSGS\n");
                fresh.make_dir("VORNEKA");
                // A full-size file that is not a control file: its id would be 0x7878. If arrange
                // failed to remove it, the case could not come out as "defaults".
                fresh.write("VORNEKA/ROTAKEY.CTL", std::string(217, 'x'));
                c.arrange(fresh);
                RunState state;
                state.host_path = fresh.state.host_path;
                EXPECT_EQ(control_file(state), c.result);
        }

        // The defaults of a first start need GT.CNF whole.
        std::remove(tree.path("VORNEKA/ROTAKEY.CTL").c_str());
        // The fault is on GT.CNF alone; the control file is really gone, so load_config gets as
        // far as making defaults and needs GT.CNF for them.
        fakes::FakeFileIo io;
        io.only_file("GT.CNF");
        io.fail(Call::pread, 1, fakes::FakeFileIo::always, EIO);
        ConfigRecord record;
        const auto loaded   = load_config(record, tree.state.host_path);
        // Two variants are nested: the outer one holds a load result or a problem, and the problem
        // says which file failed. The pointer looks into loaded, so the assertion comes before it
        // is used.
        const auto* problem = std::get_if<ConfigProblem>(&loaded);
        ASSERT_NE(problem, nullptr);
        ASSERT_TRUE(std::holds_alternative<GtCnfFailed>(*problem));
        EXPECT_EQ(std::get<GtCnfFailed>(*problem).path,
                  tree.state.host_path + "GT.CNF");
        // A control file made from half-known defaults would be taken as the sysop's own at the
        // next start.
        EXPECT_FALSE(tree.exists("VORNEKA/ROTAKEY.CTL")) << "none made";
}

// Each is told as "Unable To Open", exit code 2; the line on standard error
// says where the file lies on Linux and why it could not be had.
TEST_F(StartUpReads, TheStopNamesTheLinuxPathAndTheReason)
{
        const std::string gt_cnf_path = tree.state.host_path + "GT.CNF";
        {
                // Each fake has its own block, so the fault on GT.CNF is over before the one on
                // the control file begins.
                fakes::FakeFileIo io;
                io.only_file("GT.CNF");
                io.fail(Call::open, 1, fakes::FakeFileIo::always, EACCES);
                const auto host = read_host_environment();
                ASSERT_TRUE(std::holds_alternative<HostProblem>(host));
                EXPECT_EQ(tell_host_problem(console.told,
                                            std::get<HostProblem>(host)),
                          ExitCode::cannot_open);
        }
        {
                fakes::FakeFileIo io;
                io.only_file("ROTAKEY.CTL");
                // Here the open succeeds and the read fails, yet the stop is still told as "Unable
                // To Open" with the same exit code.
                io.fail(Call::pread, 1, fakes::FakeFileIo::always, EIO);
                ConfigRecord record;
                const auto loaded = load_config(record, tree.state.host_path);
                ASSERT_TRUE(std::holds_alternative<ConfigProblem>(loaded));
                EXPECT_EQ(tell_config_problem(tree.state,
                                              std::get<ConfigProblem>(loaded)),
                          ExitCode::cannot_open);
        }
        // Both stops add to the same list, so the order of the blocks above is the order here, and
        // a third line would fail. GT.CNF is named by its full host path, the control file by its
        // bare name; the Linux path and the reason follow in brackets.
        EXPECT_EQ(console.stderr_lines,
                  (std::vector<std::string>{
                      "Unable To Open " + gt_cnf_path + " (" +
                          tree.path("GT.CNF") + ": Permission denied)",
                      "Unable To Open ROTAKEY.CTL (" +
                          tree.path("VORNEKA/ROTAKEY.CTL") +
                          ": Input/output error)"}));
        // The window keeps its own words.
        EXPECT_NE(console.row_text(12).find("Unable To Open"),
                  std::string::npos);
        EXPECT_NE(console.row_text(13).find("ROTAKEY.CTL"), std::string::npos);
        // The system's reason goes to standard error only; the window names the file and no more.
        EXPECT_EQ(console.row_text(13).find("Input/output"), std::string::npos);
}

} // namespace
