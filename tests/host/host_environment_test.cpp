/*
 * Checks how the host's directories are found: GTPATH gives the host path, and the BB= line of
 * GT.CNF in that directory gives `bb_dir`. The tests set the variable, call
 * `read_host_environment` and look at which alternative of its result came back, `HostPaths` or a
 * `HostProblem`. One test calls the key scanner underneath directly, on a file opened in text
 * mode.
 */
#include "host/host_environment.h"

#include "fakes/fake_environment.h"
#include "fakes/host_tree.h"
#include "platform/process/environment.h"

#include <gtest/gtest.h>

namespace {

// Writes the text as GT.CNF in a fresh tree, names that tree in GTPATH and returns the `bb_dir`
// read from it. A result other than `HostPaths` fails the expectation, and `std::get` then throws.
std::optional<std::string> bb_dir_from(const std::string& gt_cnf)
{
        fakes::HostTree tree;
        tree.write("GT.CNF", gt_cnf);
        const fakes::FakeEnvironment environment;
        platform::set_env("GTPATH", tree.dir());
        const auto host = read_host_environment();
        EXPECT_TRUE(std::holds_alternative<HostPaths>(host));
        return std::get<HostPaths>(host).bb_dir;
}

TEST(HostEnvironment, BbLineOfGtCnf)
{
        // The key counts only in upper case at the start of a line, and the first one wins. The
        // value ends at a blank or line end, is put in upper case and gets a backslash unless it
        // has one, so an empty value becomes a lone backslash. A 1Ah byte ends the text, which
        // hides the second BB= of the CUT row.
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
        // After a key's value the scan goes on behind the blank as if a line began there, so CM=3
        // is found too. "trailing" matches no key, and the scan resumes at CM=4.
        tree.write("GT.CNF", "CM=2 CM=3 trailing\nCM=4\n");
        auto file = platform::DosFile::open(tree.path("GT.CNF"),
                                            platform::OpenMode::read,
                                            platform::Transfer::text);
        std::vector<std::string> values;
        scan_keys(*file, {
                             {"CM=", [&](const std::string& v) {
                                      values.push_back(v);
                                      // The scan carries on after true, as the three collected
                                      // values show.
                                      return true;
                              }}
        });
        EXPECT_EQ(values, (std::vector<std::string>{"2", "3", "4"}));
}

TEST(HostEnvironment, HostPathFromGtpath)
{
        const fakes::FakeEnvironment environment;
        // The path is put in upper case and ends in one backslash, added only where missing;
        // forward slashes inside it stay. With no BB= line found, the host is still valid and
        // `bb_dir` is unset.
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
                const auto host = read_host_environment();
                ASSERT_TRUE(std::holds_alternative<HostPaths>(host));
                EXPECT_EQ(std::get<HostPaths>(host).host_path, c.host_path);
                EXPECT_EQ(std::get<HostPaths>(host).bb_dir, std::nullopt);
        }
}

// An unset or empty GTPATH names no host; one too long for the buffer is
// refused with its value, never cut.
TEST(HostEnvironment, UnusableGtpathIsAProblem)
{
        const fakes::FakeEnvironment environment;
        const struct
        {
                std::optional<std::string> gtpath;
                bool too_long;
        } cases[] = {
            {std::nullopt, false},
            {std::string(), false}, // no directory, not the root
            {std::string(73, 'A'), true}, // 74 with its backslash
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.gtpath.value_or("unset"));
                platform::set_env("GTPATH", c.gtpath);
                const auto host     = read_host_environment();
                // `problem` points into `host`, so the result has to stay in a variable while it
                // is used.
                const auto* problem = std::get_if<HostProblem>(&host);
                ASSERT_NE(problem, nullptr);
                if (c.too_long) {
                        ASSERT_TRUE(
                            std::holds_alternative<GtpathTooLong>(*problem));
                        const TooLong& value =
                            std::get<GtpathTooLong>(*problem).value;
                        EXPECT_EQ(value.setting, "GTPATH");
                        // The reported value includes the backslash that was added, since that is
                        // the text that did not fit.
                        EXPECT_EQ(value.value, *c.gtpath + "\\");
                } else {
                        EXPECT_TRUE(std::holds_alternative<NoGtpath>(*problem));
                }
        }
        // The other side of the limit: 72 characters and the backslash make 73, which still fits.
        platform::set_env("GTPATH", std::string(72, 'A'));
        EXPECT_TRUE(std::holds_alternative<HostPaths>(read_host_environment()));
}

} // namespace
