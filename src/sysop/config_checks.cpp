/*
 * These checks test what a run would meet in the control file and the files it names, and report
 * through the problem, note and ok calls of one shared CheckState. check_control_file has to come
 * first: it stores the configuration record in state.config, which the other three only read. They
 * give no verdict while it is unset, so a control file that cannot be read does not set off a
 * string of follow-on verdicts.
 */
#include "sysop/config_checks.h"

#include "control/config_file.h"
#include "host/com_port.h"
#include "platform/dos/access_trial.h"
#include "platform/dos/dos_file.h"
#include "records/config_record.h"
#include "records/history_record.h"
#include "sysop/check_state.h"
#include "sysop/sysop_output.h"

#include <cstdint>
#include <string>

namespace {

// True for a regular file that this user may read; a directory or a missing file fails the first
// test, and the permissions are then not asked for. Only the first flag, for reading, is set; the
// control file's test sets the second too, for writing.
bool readable_file(const std::string& file)
{
        return platform::is_regular_file(file) &&
               !platform::missing_permissions(file, {true, false, false}).any();
}

} // namespace

void check_control_file(CheckState& state)
{
        if (!state.host_known)
                return;
        const std::string path = control_file_path(state.run.host_path);
        ConfigRecord record;
        const ConfigReading reading = read_config(record, state.run.host_path);
        switch (reading.read) {
        case ConfigRead::unreadable:
                state.problem("control file " + with_place(path) +
                              " cannot be read" + reason_of(reading.failure) +
                              ": every run ends with Unable To Open until it "
                              "can");
                return;
        case ConfigRead::missing:
                state.problem("control file " + with_place(path) +
                              " not found: start rotakey CONFIG once to make "
                              "it");
                return;
        case ConfigRead::foreign:
                state.problem("control file " + with_place(path) +
                              ": its first word is not 100, so every run "
                              "ends at once: restore it from a backup");
                return;
        case ConfigRead::empty:
        case ConfigRead::short_file:
                state.problem("control file " + with_place(path) +
                              " is shorter than its 217-byte configuration: "
                              "start rotakey CONFIG and save the settings");
                return;
        case ConfigRead::loaded:
                break;
        }
        // Stored before the tests of length and access: a file with stray bytes or wrong
        // permissions still has a usable record, so the later checks can go on.
        state.config = record;
        auto file    = platform::DosFile::open(path, platform::OpenMode::read,
                                               platform::Transfer::binary);
        const std::int64_t length = file ? file->size().value_or(0) : 0;
        // Whole history records should follow the configuration record. With three of them and 5
        // bytes more, the division gives 3 and the remainder 5; length - stray then ends right
        // after the third record, which is the size the verdict says to cut to.
        const std::int64_t behind = length - std::int64_t{config_record::size};
        const std::int64_t records =
            behind / std::int64_t{history_record::size};
        const std::int64_t stray = behind % std::int64_t{history_record::size};
        const std::string found =
            "control file " + with_place(path) + ": format 100, " +
            counted(records, "history record", "history records");
        // The file gets one verdict, the first that applies. One with stray bytes that others may
        // also read is reported for the stray bytes alone until those are gone.
        if (stray != 0)
                state.problem(found + " and " +
                              counted(stray, "stray byte", "stray bytes") +
                              " at its end: restore it from a backup, or cut "
                              "it to " +
                              counted(length - stray, "byte", "bytes"));
        else if (platform::missing_permissions(path, {true, true, false}).any())
                state.problem(found + ", but not writable for this user: "
                                      "runs must write it");
        else if (platform::others_may_read(path))
                state.problem(found + ", but others may read it, and it "
                                      "holds every caller's last three "
                                      "passwords: chmod 600 it (a change "
                                      "makes it so)");
        else
                state.ok(found);
}

void check_frequency(CheckState& state)
{
        if (!state.config)
                return;
        // Blank and 0 are different answers: a blank field gives no value here, while a 0 is a
        // setting of its own and rates only a note. The test for a value must therefore come
        // before *days is read.
        const auto days = stated_frequency(*state.config);
        if (!days)
                state.problem("password change frequency is blank, so a run "
                              "counts " +
                              counted(default_frequency, "day", "days") +
                              ": set Password Change Frequency (Days) in "
                              "rotakey CONFIG");
        else if (*days == 0)
                state.note("password change frequency 0 days: every call "
                           "asks for a new password");
        else
                state.ok("password change frequency " +
                         counted(*days, "day", "days"));
}

// GT.CNF's CM= is the port the host answers calls on; a run talks on the
// control file's COM Port.
void check_com_port(CheckState& state)
{
        // A host port of 0 is treated like missing host defaults: there is nothing to compare
        // with, so no verdict is given.
        if (!state.config || !state.host_defaults ||
            state.host_defaults->com_port == 0)
                return;
        const std::int16_t port = state.config->com_port;
        const std::int16_t host = state.host_defaults->com_port;
        const std::string name  = com_port_name(port);
        if (port == host)
                state.ok("COM Port " + std::to_string(port) + " (" + name +
                         "), as GT.CNF's CM=" + std::to_string(host));
        else
                state.note("COM Port " + std::to_string(port) + " (" + name +
                           ") differs from GT.CNF's CM=" +
                           std::to_string(host) + ": a run talks on " + name +
                           " unless ROTAKEY_LINE names the line");
}

// A run shows the ANSI file to ANSI callers and falls back to the ASCII
// file when it cannot be read, so only a missing ASCII file stops callers.
void check_message_files(CheckState& state)
{
        if (!state.config)
                return;
        const std::string ascii =
            platform::field_text(state.config->ascii_message_file);
        const std::string ansi =
            platform::field_text(state.config->ansi_message_file);
        const std::string remedy = ", or choose another";
        // Both names are tried before either result is acted on, and a false ends the check of
        // that file only: trouble with the ASCII file's drive does not hide the state of the ANSI
        // file.
        const bool ascii_mapped =
            on_mapped_drive(state, "ASCII message file", ascii, remedy);
        const bool ansi_mapped =
            on_mapped_drive(state, "ANSI message file", ansi, remedy);
        // Also false when the drive is not mapped, so that the ANSI file below is judged as having
        // no ASCII file to fall back on.
        const bool ascii_read = ascii_mapped && readable_file(ascii);
        if (ascii_read)
                state.ok("ASCII message file " + with_place(ascii));
        else if (ascii_mapped)
                state.problem("ASCII message file " + with_place(ascii) +
                              " cannot be read: callers due for a change "
                              "would be stopped; write it, or choose another");
        if (!ansi_mapped)
                return;
        // How much an unreadable ANSI file matters depends on ascii_read: a note when the ASCII
        // file can stand in for it, a problem when neither can be shown.
        if (readable_file(ansi))
                state.ok("ANSI message file " + with_place(ansi));
        else if (ascii_read)
                state.note("ANSI message file " + with_place(ansi) +
                           " cannot be read: ANSI callers get the ASCII file");
        else
                state.problem("ANSI message file " + with_place(ansi) +
                              " cannot be read either: callers due for a "
                              "change would be stopped; write it, or choose "
                              "another");
}
