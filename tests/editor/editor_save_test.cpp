// Leaving the editor: no question when nothing changed, and a save that
// tells what became of the control file.
#include "editor_fixture.h"

#include "control/config_file.h"
#include "fakes/fake_file_io.h"
#include "run/logs.h"
#include "screen/keys.h"

namespace editor_test {
namespace {

using Call = fakes::FakeFileIo::Call;

// Edits that leave the record as it began.
const struct
{
        // Names the row in the trace of a failed check.
        const char* what;
        // Pressed before the Esc that the test adds. In the digit row 7 gives "730", left goes
        // back to the first column and the space restores " 30". In the switch row the first three
        // keys turn the text log off and the next three turn it on again.
        std::vector<int> keys;
} unchanged_cases[] = {
    {"no key",                          {}                                      },
    {"moving about",                    {key_down, key_right, key_up, key_up}   },
    {"a character typed over itself",   keys_of(" 3")                           },
    {"a digit typed and blanked again",
     join({keys_of("7"), {key_left}, {key_space}})                              },
    {"a switch turned off and on",
     join({repeat(key_down, 2),
           {key_enter, key_down, key_enter, key_enter, key_down, key_enter}})   },
    {"a chooser left with Esc",         {key_down, key_enter, key_down, key_esc}},
};

// What counts is the record's content, not whether a key was pressed. The row without keys shows
// in addition that the blanks added on opening are no change.
TEST_F(EditorTest, NothingChangedLeavesWithoutAsking)
{
        for (const auto& c : unchanged_cases) {
                SCOPED_TRACE(c.what);
                record = sample_record();
                // The exit code tells the two ways apart: with a question on the screen the keys
                // would run out there and give caller_gone.
                EXPECT_EQ(run_editor(join({c.keys, {key_esc}})),
                          ExitCode::done);
                EXPECT_EQ(control_file(), "");
                // The end at once: the cleared screen, no prompt drawn.
                for (int row = 1; row <= 25; ++row)
                        EXPECT_EQ(console.row_text(row), std::string(80, ' '))
                            << "row " << row;
        }
}

// A change asks before the editor ends, also one at the last key.
TEST_F(EditorTest, AChangeAsksBeforeLeaving)
{
        // COM1 becomes COM2 and Esc asks. No key is left to answer, so the run ends with the
        // question still on the screen to be read.
        EXPECT_EQ(run_editor(join({
                      {key_down, key_enter, key_down, key_enter},
                      {key_esc}
        })),
                  ExitCode::caller_gone);
        EXPECT_EQ(console.row_text(8, 29, 51), "Do You Wish To Save The");
}

// A call of the control file's that fails, or comes up short (`cut`).
struct Fault
{
        Call call;
        // Counted from 1: the first call that the fault hits.
        int nth;
        // How many calls in a row are hit, from `nth` on. `always` lets no later try through
        // either.
        int times       = 1;
        // The errno of a failing call. It plays no part when `cut` is set, so the part-way row
        // gives 0.
        int error       = EIO;
        // Above 0 it makes the call come up short and not fail, and so decides which method of the
        // fake is used below.
        std::size_t cut = 0;
};

// What became of the control file.
enum class Saved { whole, not_written, unconfirmed };

struct SaveCase
{
        const char* what;
        std::vector<Fault> faults;
        // Also the index into the `logged` lines of the test, so the order of the enum and of
        // those lines must agree.
        Saved saved;
};

constexpr int always = fakes::FakeFileIo::always;

// clang-format off
const SaveCase save_cases[] = {
    {"a save",                    {},                                  Saved::whole},
    {"the file not opened",       {{Call::open, 1, always, EACCES}},   Saved::not_written},
    {"the lock not had",          {{Call::lock, 1, always, ENOLCK}},   Saved::not_written},
    {"the write failed",          {{Call::pwrite, 1, 1, ENOSPC}},      Saved::not_written},
    {"the write failed part-way", {{Call::pwrite, 1, 1, 0, 100},
                                   {Call::pwrite, 2}},                 Saved::not_written},
    {"the flush failed",          {{Call::sync, 1}},                   Saved::unconfirmed},
};
// clang-format on

// Whatever fails, the control file holds the old record or the whole new
// one, the activity log says which, and so does the sysop's screen.
TEST_F(EditorTest, TheSaveTellsWhatReachedTheFile)
{
        // Bytes behind the record that a save has to leave alone. They show that the record is
        // overwritten in place and the file is not made anew.
        const std::string history(110, '\x5A');
        const ConfigBytes old_bytes = encode_config(sample_record());
        // Built from iterators, so zero bytes within the record are kept.
        const std::string old_file =
            std::string(old_bytes.begin(), old_bytes.end()) + history;
        for (const SaveCase& c : save_cases) {
                SCOPED_TRACE(c.what);
                // Written again for each case, because a save that went through has changed the
                // file.
                tree.write("VORNEKA/ROTAKEY.CTL", old_file, 0600);
                // Emptied, so that a line logged by an earlier case cannot satisfy the search
                // below.
                tree.write("ROTAKEY.LOG", "");
                open_activity_log(tree.state, tree.path("ROTAKEY.LOG"));
                console.stderr_lines.clear();
                record = sample_record();
                ExitCode code;
                {
                        // Lives for the run alone: the files are prepared before it exists and
                        // read back after it is gone, out of reach of the faults.
                        fakes::FakeFileIo io;
                        // The activity log is written in the same run and must still take its
                        // line, so the faults are tied to the control file by name.
                        io.only_file("ROTAKEY.CTL");
                        // The part-way row sets two faults: the first write comes up short and the
                        // second fails. Later writes go through, and the file must then hold its
                        // old bytes again.
                        for (const Fault& f : c.faults) {
                                if (f.cut > 0)
                                        io.cut(f.call, f.nth, f.cut, f.times);
                                else
                                        io.fail(f.call, f.nth, f.times,
                                                f.error);
                        }
                        // The 7 turns " 30" into "730", Esc brings up the question and the last
                        // code is a Y, which saves.
                        code = run_editor(join({
                            keys_of("7"), {key_esc, 0x1559}
                        }));
                }
                // Closes the log before it is read back.
                tree.state.activity_log.file.reset();
                // An unconfirmed save counts as written: the flush comes after the write, so the
                // new bytes are in the file although the exit code reports a failure.
                const bool written = c.saved != Saved::not_written;
                EXPECT_EQ(code, c.saved == Saved::whole
                                    ? ExitCode::done
                                    : ExitCode::cannot_open);

                const std::string file = control_file();
                // Stops the test here on a wrong size, since substr() throws when its start lies
                // behind the end of the string.
                ASSERT_EQ(file.size(), old_file.size());
                EXPECT_EQ(file.substr(config_record::size), history);
                EXPECT_EQ(file.substr(config_record::change_days, 3),
                          written ? "730" : " 30");
                if (!written) {
                        // Compares the whole file, as the three bytes above would not reveal a
                        // record that is half new.
                        EXPECT_EQ(file, old_file);
                }

                const std::string path =
                    control_file_path(tree.state.host_path);
                // In the order of Saved: whole, not_written, unconfirmed.
                const std::string logged[] = {
                    "Configuration Saved In " + path,
                    "*ERROR* Unable To Open " + path,
                    "*ERROR* Configuration Written To " + path +
                        ", But The Disk Did Not Confirm It"};
                const std::string log = tree.read("ROTAKEY.LOG");
                EXPECT_NE(log.find(logged[static_cast<int>(c.saved)]),
                          std::string::npos)
                    << log;
                // A complete save is told in the log alone, so the checks of the notice do not
                // apply to it.
                if (c.saved == Saved::whole) {
                        EXPECT_TRUE(console.stderr_lines.empty());
                        continue;
                }
                const char* told =
                    c.saved == Saved::unconfirmed
                        ? "ROTAKEY.CTL Was Written, But The Disk Did Not "
                          "Confirm It"
                        : "Unable To Open ROTAKEY.CTL";
                // The notice's window shows "Unable To Open" above the name.
                const char* shown =
                    c.saved == Saved::unconfirmed ? told : "Unable To Open";
                // A file not written is named with its Linux path and the
                // system's reason.
                const std::string line =
                    c.saved == Saved::unconfirmed
                        ? told
                        : std::string(told) + " (" +
                              tree.path("VORNEKA/ROTAKEY.CTL") + ": ";
                // Exactly one line; the assertion also guards the access to element 0.
                ASSERT_EQ(console.stderr_lines.size(), 1u);
                EXPECT_TRUE(console.stderr_lines[0].starts_with(line))
                    << console.stderr_lines[0];
                // The notices differ in height, so any of the three rows will do, but the text
                // must stand on one row unbroken.
                bool on_screen = false;
                for (int row = 11; row <= 13; ++row)
                        on_screen =
                            on_screen || console.row_text(row).find(shown) !=
                                             std::string::npos;
                EXPECT_TRUE(on_screen) << shown;
                // The editor stands behind the notice.
                EXPECT_EQ(console.screen.at(1, 2).ch, 0xC9);
        }
}

} // namespace
} // namespace editor_test
