/*
 * Checks where the sysop's name comes from: the third line of the first SYSOP.BBS found, or a
 * default when there is none. Each test builds a directory tree, points the host path, PATH and
 * bb_dir into it and calls find_sysop_name. PATH and the current directory belong to the whole
 * process, so the tests set them for themselves.
 */
#include "report/sysop_name.h"

#include "fakes/fake_environment.h"
#include "fakes/host_tree.h"
#include "platform/process/environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(SysopName, FoundWhereDosWouldLook)
{
        // A name is cut to 31 characters and ends at Ctrl-Z. A file with fewer than three lines
        // gives an empty name, not the default, which is for a missing file alone.
        const struct
        {
                const char* where; // "" none, or the directory of SYSOP.BBS
                std::string bytes;
                std::string name;
        } cases[] = {
            {"HOST", "a\r\nb\r\nHost Sysop\r\nrest\r\n", "Host Sysop"},
            {"PATH", "a\nb\nPath Sysop\n", "Path Sysop"},
            {"CWD", "a\nb\nHere Sysop", "Here Sysop"},
            {"BB", "a\r\nb\r\nBB Sysop\r\n", "BB Sysop"},
            {"", "", "Sysop"},
            {"HOST", "a\nb\n" + std::string(40, 'L') + "\n",
             std::string(31, 'L')},
            {"HOST", "only one line\n", ""},
            {"HOST", "a\nb\nx", "x"},
            {"HOST", "a\nb\nCut\x1Aoff\n", "Cut"},
        };
        const fakes::FakeEnvironment environment;
        const auto saved_cwd = std::filesystem::current_path();
        for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.where) + ": " + c.bytes);
                fakes::HostTree tree;
                tree.make_dir("HOST");
                tree.make_dir("PATH");
                tree.make_dir("CWD");
                tree.make_dir("BB");
                tree.state.host_path = tree.dir() + "/HOST\\";
                tree.state.bb_dir    = tree.dir() + "/BB\\";
                // The first entry does not exist, so the search has to go on to the next one.
                platform::set_env("PATH", "/nonexistent:" + tree.path("PATH"));
                std::filesystem::current_path(tree.path("CWD"));
                if (*c.where != '\0')
                        tree.write(std::string(c.where) + "/SYSOP.BBS",
                                   c.bytes);
                EXPECT_EQ(find_sysop_name(tree.state), c.name);
                // Put back before the tree goes, so the process is not left in one of its
                // directories.
                std::filesystem::current_path(saved_cwd);
        }
}

TEST(SysopName, TheHostPathComesFirstThenThePathThenBbDir)
{
        const fakes::FakeEnvironment environment;
        fakes::HostTree tree;
        // All three files exist at first; removing the winner each time uncovers the next in the
        // order.
        tree.write("HOST/SYSOP.BBS", "\n\nHost\n");
        tree.write("PATH/SYSOP.BBS", "\n\nPath\n");
        tree.write("BB/SYSOP.BBS", "\n\nBB\n");
        tree.state.host_path = tree.dir() + "/HOST\\";
        tree.state.bb_dir    = tree.dir() + "/BB\\";
        platform::set_env("PATH", tree.path("PATH"));
        EXPECT_EQ(find_sysop_name(tree.state), "Host");
        std::filesystem::remove(tree.path("HOST/SYSOP.BBS"));
        EXPECT_EQ(find_sysop_name(tree.state), "Path");
        std::filesystem::remove(tree.path("PATH/SYSOP.BBS"));
        EXPECT_EQ(find_sysop_name(tree.state), "BB");
        tree.state.bb_dir.reset();
        EXPECT_EQ(find_sysop_name(tree.state), "Sysop");
}

} // namespace
