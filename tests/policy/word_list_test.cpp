/*
 * Checks the reading of the word list from a temporary host folder. The result has two kinds of
 * nothing: an empty list when there is no file, and no value when the file is there but cannot be
 * read. Callers depend on that difference, since treating a failure as an empty list would
 * silently drop the ban on those words.
 */
#include "policy/word_list.h"

#include "fakes/fake_file_io.h"
#include "fakes/host_tree.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using Words = std::vector<std::string>;

// Words come back in upper case and in file order. CR LF and LF may be mixed, blank lines and
// lines that start with a semicolon give no word, and text after Ctrl-Z is ignored, so "tulip"
// behind it is lost.
TEST(WordList, OneWordALineInDosText)
{
        const struct
        {
                const char* name;
                const char* bytes;
                Words words;
        } cases[] = {
            {"CR LF",           "rose\r\nTulip\r\n",                   {"ROSE", "TULIP"}},
            {"LF",              "rose\ntulip\n",                       {"ROSE", "TULIP"}},
            {"no last newline", "rose\r\ntulip",                       {"ROSE", "TULIP"}},
            {"blank lines",     "\r\nrose\r\n\r\n\ntulip",             {"ROSE", "TULIP"}},
            {"comments",        "; the sysop's\r\nrose\r\n;tulip\r\n", {"ROSE"}         },
            {"Ctrl-Z ends it",  "rose\r\n\x1atulip\r\n",               {"ROSE"}         },
            {"empty",           "",                                    {}               },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                // A new tree for each row, so that no list is left over from the row before.
                const fakes::HostTree tree;
                tree.make_dir("VORNEKA");
                tree.write("VORNEKA/ROTAKEY.BAN", c.bytes);
                EXPECT_EQ(read_word_list(tree.state.host_path), c.words);
        }
}

// The folder may be missing or only the file in it; both give an empty list, not a failure.
TEST(WordList, AListThatIsNotThereIsEmpty)
{
        const fakes::HostTree tree;
        EXPECT_EQ(read_word_list(tree.state.host_path), Words{});
        tree.make_dir("VORNEKA");
        EXPECT_EQ(read_word_list(tree.state.host_path), Words{});
}

TEST(WordList, TheNameIsFoundInAnyCase)
{
        const fakes::HostTree tree;
        tree.make_dir("vorneka");
        // Names on the host's file system may differ in case from the upper-case DOS names, so
        // folder and file are both looked up regardless of it.
        tree.write("vorneka/rotakey.ban", "rose\n");
        EXPECT_EQ(read_word_list(tree.state.host_path), Words{"ROSE"});
}

// A list that is there but cannot be read is never taken for no list.
TEST(WordList, AFailureIsNeverAMissingList)
{
        using Call = fakes::FakeFileIo::Call;
        // Each row breaks another step on the way to the bytes. A stat error other than a missing
        // file must not pass for one.
        const struct
        {
                const char* name;
                Call call;
                int error;
        } cases[] = {
            {"stat",      Call::stat,  EACCES},
            {"stat, I/O", Call::stat,  EIO   },
            {"open",      Call::open,  EACCES},
            {"read",      Call::pread, EIO   },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                const fakes::HostTree tree;
                tree.make_dir("VORNEKA");
                tree.write("VORNEKA/ROTAKEY.BAN", "rose\n");
                // Set up after the list is written, so that only the reading meets the failure.
                fakes::FakeFileIo io;
                io.only_file("ROTAKEY.BAN");
                io.fail(c.call, 1, fakes::FakeFileIo::always, c.error);
                EXPECT_EQ(read_word_list(tree.state.host_path), std::nullopt);
        }
}

TEST(WordList, AFolderInItsPlaceCannotBeRead)
{
        const fakes::HostTree tree;
        // The path exists here, so it is no missing list, yet it holds no bytes to read.
        tree.make_dir("VORNEKA/ROTAKEY.BAN");
        EXPECT_EQ(read_word_list(tree.state.host_path), std::nullopt);
}

} // namespace
