/*
 * Checks which first arguments answer_program_option refuses with the usage exit code and which it
 * leaves to the run by returning nothing. Each case is a command line of the program name and one
 * word.
 */
#include "startup/program_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The first word decides; the host's own words, CONFIG and its forms and
// "--" are left to the run, a slip of a command's name is refused.
TEST(ProgramOptions, ASlipIsRefusedTheHostsWordsAreNot)
{
        // A command name behind one dash or slash is refused, also with one letter dropped or
        // added, as in "-tatus" and "-statuss". "-sttaus", with two letters swapped, passes, and
        // so does the bare "statu", though the bare full name is refused. Behind two dashes an
        // unknown word such as "--bogus" is refused.
        const struct
        {
                const char* first;
                bool refused;
        } cases[] = {
            {"-status",   true },
            {"/chek",     true },
            {"-expire",   true },
            {"-STATUS",   true },
            {"/Check",    true },
            {"-statuss",  true },
            {"-tatus",    true },
            {"-helo",     true },
            {"/version",  true },
            {"--chek",    true },
            {"--bogus",   true },
            {"status",    true },
            {"CHECK",     true },
            {"expire",    true },
            {"help",      true },
            {"version",   true },
            {"-audit",    true },
            {"/Audit",    true },
            {"audit",     true },
            {"--level",   true },
            {"--all",     true },
            {"--tsv",     true },
            {"--audit",   false},
            {"--expire",  false},
            {"statu",     false},
            {"-sttaus",   false},
            {"-x",        false},
            {"-N1",       false},
            {"/N1",       false},
            {"-",         false},
            {"/",         false},
            {"--",        false},
            {"--status",  false},
            {"--check",   false},
            {"CONFIG",    false},
            {"/CONFIG",   false},
            {"-CONFIG",   false},
            {"CONFIGURE", false},
            {"config",    false},
            {"-config",   false},
            {"/Configx",  false},
            {"CONF",      false},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.first);
                std::string program = "rotakey", first = c.first;
                // The entries point into the two strings, which must outlive the call. No null
                // pointer follows them, so the count alone marks the end.
                std::vector<char*> argv = {program.data(), first.data()};
                const auto answer       = answer_program_option(
                    static_cast<int>(argv.size()), argv.data());
                EXPECT_EQ(answer, c.refused ? std::optional(ExitCode::usage)
                                            : std::nullopt);
        }
}

} // namespace
