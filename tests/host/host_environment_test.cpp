#include "host/host_environment.h"

#include "fakes/fake_environment.h"
#include "fakes/fake_sysop_console.h"
#include "fakes/host_tree.h"
#include "platform/environment.h"
#include "run/run_state.h"

#include <gtest/gtest.h>

namespace {

std::optional<std::string> bb_dir_from(const std::string& gt_cnf)
{
        fakes::HostTree tree;
        tree.write("GT.CNF", gt_cnf);
        const fakes::FakeEnvironment environment;
        platform::set_env("GTPATH", tree.dir());
        RunState state;
        EXPECT_FALSE(read_host_environment(state));
        return state.bb_dir;
}

TEST(HostEnvironment, BbLineOfGtCnf)
{
        const struct
        {
                std::string gt_cnf;
                std::optional<std::string> bb_dir;
        } cases[] = {
            {"BB=c:\\gt\\bbs\n",           "C:\\GT\\BBS\\"},
            {"BB=C:\\GT\\BBS\\ comment\n", "C:\\GT\\BBS\\"},
            {"bb=C:\\GT\\BBS\n",           std::nullopt   },
            {" BB=C:\\GT\\BBS\n",          std::nullopt   },
            {"BB=FIRST\nBB=SECOND\n",      "FIRST\\"      },
            {"BB=\n",                      "\\"           },
            {"XX=1 BB=AFTER\n",            std::nullopt   },
            {"SM=X BB=SAMELINE\n",         std::nullopt   },
            {"NAME=ME\r\nBB=D:\\BBS\r\n",  "D:\\BBS\\"    },
            {"NAME=ME\nBB=D:\\BBS\n",      "D:\\BBS\\"    },
            {"\nBB=AFTER.EMPTY\n",         "AFTER.EMPTY\\"},
            {"X\nBB=AFTER.SHORT\n",        "AFTER.SHORT\\"},
            {"XY\nBB=AFTER.TWO\n",         "AFTER.TWO\\"  },
            {"BB=AT.END",                  "AT.END\\"     },
            {"BB=CUT\x1A\nBB=NO\n",        "CUT\\"        },
            {"",                           std::nullopt   },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.gt_cnf);
                EXPECT_EQ(bb_dir_from(c.gt_cnf), c.bb_dir);
        }
}

TEST(HostEnvironment, KeysAfterABlankAreTestedAsALineStart)
{
        fakes::HostTree tree;
        tree.write("GT.CNF", "CM=2 CM=3 trailing\nCM=4\n");
        auto file = platform::DosFile::open(tree.path("GT.CNF"),
                                            platform::OpenMode::read,
                                            platform::Transfer::text);
        std::vector<std::string> values;
        scan_keys(*file, {
                             {"CM=", [&](const std::string& v) {
                                      values.push_back(v);
                                      return true;
                              }}
        });
        EXPECT_EQ(values, (std::vector<std::string>{"2", "3", "4"}));
}

TEST(HostEnvironment, HostPathFromGtpath)
{
        const fakes::FakeEnvironment environment;
        const struct
        {
                std::string gtpath;
                std::string host_path;
        } cases[] = {
            {"c:\\gt",      "C:\\GT\\"     },
            {"C:\\GT\\",    "C:\\GT\\"     },
            {"/srv/bbs/gt", "/SRV/BBS/GT\\"},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.gtpath);
                platform::set_env("GTPATH", c.gtpath);
                RunState state;
                EXPECT_FALSE(read_host_environment(state));
                EXPECT_EQ(state.host_path, c.host_path);
                EXPECT_EQ(state.bb_dir, std::nullopt);
        }
}

TEST(HostEnvironment, UnusableGtpathEndsTheRun)
{
        fakes::FakeSysopConsole console;
        const fakes::FakeEnvironment environment;
        const struct
        {
                std::optional<std::string> gtpath;
                ExitCode exit_code;
        } cases[] = {
            {std::nullopt, ExitCode::no_gtpath},
            {std::string(), ExitCode::no_gtpath}, // no directory, not the root
            {std::string(73, 'A'),
             ExitCode::no_gtpath}, // 74 with its backslash
        };
        RunState state;
        for (const auto& c : cases) {
                platform::set_env("GTPATH", c.gtpath);
                const auto problem = read_host_environment(state);
                ASSERT_TRUE(problem);
                EXPECT_EQ(tell_host_problem(console.told, *problem),
                          c.exit_code);
        }
        platform::set_env("GTPATH", std::string(72, 'A'));
        EXPECT_FALSE(read_host_environment(state));
}

} // namespace
