#include "sysop/setup_checks.h"

#include "control/config_file.h"
#include "host/com_port.h"
#include "host/host_environment.h"
#include "platform/caller_line.h"
#include "platform/dos_drive.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/environment.h"
#include "platform/settings_check.h"
#include "policy/policy_check.h"
#include "records/history_record.h"
#include "records/name_match.h"
#include "records/user_record.h"
#include "report/sysop_name.h"
#include "run/run_state.h"
#include "sysop/sysop_output.h"

#include <functional>
#include <optional>
#include <string>

using platform::Access;
using platform::has_access;
using platform::is_directory;

namespace {

// What the checks found so far; later checks build on it.
struct CheckState
{
        const std::function<void(const std::string&)>& print;
        RunState run{}; // its host path and BB= once they are known
        bool host_known = false;
        std::optional<ConfigRecord> config{};
        bool all_ok = true;

        void ok(const std::string& text) { print("ok       " + text); }
        // Sound, but worth knowing.
        void note(const std::string& text) { print("note     " + text); }
        void problem(const std::string& text)
        {
                all_ok = false;
                print("problem  " + text);
        }
};

// A DOS path and the Linux path it resolves to, for the sysop to look at.
std::string with_place(const std::string& dos_path)
{
        const auto place = platform::resolve_dos_path(dos_path);
        return shown_text(dos_path) + (place ? " (" + *place + ")" : "");
}

// Nothing on a drive that no setting maps can be opened: the problem
// names the setting. False for a path on such a drive.
bool on_mapped_drive(CheckState& state, const std::string& what,
                     const std::string& dos_path, const std::string& remedy)
{
        const auto letter = platform::unmapped_drive(dos_path);
        if (!letter)
                return true;
        state.problem(what + " " + shown_text(dos_path) + " is on drive " +
                      *letter + ":, which is not mapped: set " +
                      platform::drive_setting(*letter) +
                      " to the Linux directory that is the root of drive " +
                      *letter + ":" + remedy);
        return false;
}

// The folder of a DOS file name, ending in its separator ("" for the
// current directory).
std::string folder_of(const std::string& dos_path)
{
        const auto end = dos_path.find_last_of("\\/:");
        return end == std::string::npos ? "." : dos_path.substr(0, end + 1);
}

void check_gtpath(CheckState& state)
{
        const auto gtpath = platform::get_env("GTPATH");
        if (!gtpath || gtpath->empty()) {
                state.problem("GTPATH is not set: set it to the host BBS "
                              "directory (/srv/bbs/gt, or C:\\GT with "
                              "ROTAKEY_DRIVE_C=/srv/bbs)");
                return;
        }
        const std::string host = host_path_of(*gtpath);
        if (host.size() > host_path_limit) {
                state.problem("GTPATH gives the host path " + shown_text(host) +
                              ", longer than " +
                              std::to_string(host_path_limit) +
                              " characters: map a drive letter "
                              "(ROTAKEY_DRIVE_X) to shorten it");
                return;
        }
        if (!on_mapped_drive(state, "GTPATH: the host path", host, ""))
                return;
        state.run.host_path = host;
        state.run.bb_dir    = read_bb_dir(host);
        state.host_known    = true;
        if (!is_directory(host)) {
                state.problem("GTPATH: the host path " + with_place(host) +
                              " is not a directory: set GTPATH to the host "
                              "BBS directory");
                return;
        }
        for (const char* name : {"VORNEKA\\ROTAKEY.LOG", "VORNEKA\\ROTAKEY.BBS",
                                 "VORNEKA\\ROTAKEY.CBS"})
                if (!default_path(host, name)) {
                        state.problem("GTPATH: the host path " +
                                      shown_text(host) +
                                      " is too long for the default paths "
                                      "(at most 21 characters): map a drive "
                                      "letter (ROTAKEY_DRIVE_X) to shorten it");
                        return;
                }
        state.ok("GTPATH: the host path " + with_place(host));
}

void check_gt_cnf(CheckState& state)
{
        if (!state.host_known)
                return;
        const std::string path = state.run.host_path + "GT.CNF";
        const auto defaults    = read_gt_cnf_defaults(state.run.host_path);
        if (!defaults) {
                state.problem("GT.CNF " + with_place(path) +
                              " cannot be opened: the host writes it; without "
                              "it the defaults have no message area");
                return;
        }
        const auto& bb           = state.run.bb_dir;
        const auto& area         = defaults->message_area;
        const std::string values = "BB=" + (bb ? shown_text(*bb) : "none") +
                                   " CM=" + std::to_string(defaults->com_port) +
                                   " SM=" + (area ? shown_text(*area) : "none");
        if (bb && bb->size() > bb_dir_limit)
                state.problem("GT.CNF " + values +
                              ": the BB= directory is "
                              "longer than 79 characters: shorten it");
        else if (area && area->size() > 40)
                state.problem("GT.CNF " + values +
                              ": the SM= directory is "
                              "longer than 40 characters: shorten it (map a "
                              "drive letter)");
        else
                state.ok("GT.CNF " + values);
}

void check_control_file(CheckState& state)
{
        if (!state.host_known)
                return;
        const std::string path = control_file_path(state.run.host_path);
        ConfigRecord record;
        switch (read_config(record, state.run.host_path)) {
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
        state.config = record;
        auto file    = platform::DosFile::open(path, platform::OpenMode::read,
                                               platform::Transfer::binary);
        const std::int64_t length = file ? file->size().value_or(0) : 0;
        const std::int64_t behind = length - std::int64_t{config_record::size};
        const std::int64_t records =
            behind / std::int64_t{history_record::size};
        const std::int64_t stray = behind % std::int64_t{history_record::size};
        const std::string found =
            "control file " + with_place(path) + ": format 100, " +
            counted(records, "history record", "history records");
        if (stray != 0)
                state.problem(found + " and " +
                              counted(stray, "stray byte", "stray bytes") +
                              " at its end: restore it from a backup, or cut "
                              "it to " +
                              counted(length - stray, "byte", "bytes"));
        else if (!has_access(path, Access::read_write))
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

void check_activity_log(CheckState& state)
{
        if (!state.config)
                return;
        if (state.config->text_log_on == 0) {
                state.ok("activity log: off");
                return;
        }
        const std::string log =
            platform::field_text(state.config->text_log_file);
        const std::string folder = folder_of(log);
        if (!on_mapped_drive(state, "activity log", log,
                             ", or choose another File For Text Logging"))
                return;
        if (!is_directory(folder) || !has_access(folder, Access::write))
                state.problem("activity log " + with_place(log) +
                              ": its folder is missing or not writable: make "
                              "it, or choose another File For Text Logging");
        else if (platform::file_exists(log) && !has_access(log, Access::write))
                state.problem("activity log " + with_place(log) +
                              " is not writable: give this user write access");
        else
                state.ok("activity log " + with_place(log));
}

bool readable_file(const std::string& file)
{
        return platform::file_exists(file) && !is_directory(file) &&
               has_access(file, Access::read);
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
        const bool ascii_mapped =
            on_mapped_drive(state, "ASCII message file", ascii, remedy);
        const bool ansi_mapped =
            on_mapped_drive(state, "ANSI message file", ansi, remedy);
        const bool ascii_read = ascii_mapped && readable_file(ascii);
        if (ascii_read)
                state.ok("ASCII message file " + with_place(ascii));
        else if (ascii_mapped)
                state.problem("ASCII message file " + with_place(ascii) +
                              " cannot be read: callers due for a change "
                              "would be stopped; write it, or choose another");
        if (!ansi_mapped)
                return;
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

void check_message_area(CheckState& state)
{
        if (!state.config)
                return;
        if (state.config->message_log_on == 0) {
                state.ok("sysop message log: off");
                return;
        }
        const std::string area =
            platform::field_text(state.config->message_area_path);
        const std::string index    = area + "MESSAGE.CTL";
        const std::string messages = area + "GTMSGS";
        if (!on_mapped_drive(state, "message area", area,
                             ", or choose another Path For Message Log"))
                return;
        if (!is_directory(area))
                state.problem("message area " + with_place(area) +
                              " is not a directory: choose the sysop's area "
                              "as Path For Message Log");
        else if (!platform::file_exists(index) ||
                 !has_access(index, Access::read_write))
                state.problem("message area: " + with_place(index) +
                              " is missing or not readable and writable: the "
                              "report could not be posted");
        else if (!is_directory(messages) ||
                 !has_access(messages, Access::write))
                state.problem("message area: " + with_place(messages) +
                              " is missing or not writable: the report "
                              "could not be posted");
        else
                state.ok("message area " + with_place(area) +
                         " with MESSAGE.CTL and GTMSGS");
}

void check_user_file(CheckState& state)
{
        if (!state.host_known)
                return;
        const std::string path = user_file_path(state.run.host_path);
        if (!platform::file_exists(path) ||
            !has_access(path, Access::read_write)) {
                state.problem("USER.CTL " + with_place(path) +
                              " is missing or not readable and writable: "
                              "every run would stop");
                return;
        }
        std::int64_t records = 0;
        const auto stray =
            scan_user_records(path, [&](const UserRecord&) { ++records; });
        const std::string found = "USER.CTL " + with_place(path) + ": " +
                                  counted(records, "record", "records");
        if (!stray)
                state.problem(found + " (it cannot be opened)");
        else if (*stray != 0)
                state.problem(found + " and " +
                              counted(*stray, "stray byte", "stray bytes") +
                              " at its end: the host's user file is damaged; "
                              "restore it from a backup");
        else
                state.ok(found);
}

bool user_exists(const std::string& host_path, const std::string& name)
{
        bool found = false;
        scan_user_records(
            user_file_path(host_path), [&](const UserRecord& user) {
                    found = found ||
                            names_match(platform::field_text(user.name), name);
            });
        return found;
}

void check_sysop(CheckState& state)
{
        if (!state.host_known)
                return;
        const auto path = find_sysop_file(state.run);
        if (!path || !platform::file_exists(*path)) {
                state.problem("SYSOP.BBS not found in the host path, on PATH "
                              "or in the BB= directory: the report goes to "
                              "\"Sysop\"");
                return;
        }
        const std::string name  = find_sysop_name(state.run);
        const std::string found = "SYSOP.BBS " + with_place(*path) +
                                  " names the sysop " + shown_text(name);
        if (!user_exists(state.run.host_path, name))
                state.problem(found + ", who is not in USER.CTL: put the "
                                      "sysop's user name on its third line");
        else
                state.ok(found + ", found in USER.CTL");
}

void check_drive_letters(CheckState& state)
{
        bool any = false;
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
                const std::string name = std::string("ROTAKEY_DRIVE_") + letter;
                const auto root        = platform::get_env(name);
                if (!root)
                        continue;
                any = true;
                if (is_directory(std::string(1, letter) + ":\\"))
                        state.ok(name + "=" + *root);
                else
                        state.problem(name + "=" + *root +
                                      " is not a directory: set it to the "
                                      "Linux directory that is the root of "
                                      "drive " +
                                      letter + ":");
        }
        if (!any)
                state.ok("drive letters: none mapped");
}

// The line a run would open: ROTAKEY_LINE as the sysop set it, else the
// device of the configured COM Port, named with the port it stands for.
std::string line_with_port(const CheckState& state, const std::string& name)
{
        if (platform::get_env("ROTAKEY_LINE").value_or("") != "")
                return name;
        if (!state.config)
                return name + " (COM2: no configuration to name the COM Port)";
        const std::int16_t port  = state.config->com_port;
        const std::uint16_t base = uart_base_for(port);
        std::string named        = name + " (" + com_port_name(base) + " at " +
                            (base == com1_base ? "3F8h" : "2F8h");
        if (port != 1 && port != 2)
                named += ", for COM Port " + std::to_string(port);
        return named + ")";
}

void check_caller_line(CheckState& state)
{
        const std::uint16_t base =
            state.config ? uart_base_for(state.config->com_port) : com2_base;
        const std::string name    = platform::line_name(base);
        const std::string problem = platform::line_name_problem(name);
        const std::string shown   = line_with_port(state, name);
        if (!problem.empty())
                state.problem("caller's line " + shown + " " + problem +
                              ": set ROTAKEY_LINE to the caller's serial "
                              "port or pseudo-terminal, or fd:N for a "
                              "descriptor the host hands over");
        else if (name.rfind("fd:", 0) == 0)
                state.ok("caller's line " + shown +
                         ", handed over by the host at each call");
        else
                state.ok("caller's line " + shown);
}

void check_line_settings(CheckState& state)
{
        const std::vector<platform::BadSetting> bad = platform::bad_settings();
        for (const platform::BadSetting& setting : bad)
                state.problem(setting.name + "=" + setting.value + ": " +
                              setting.wanted);
        if (bad.empty())
                state.ok("ROTAKEY_IDLE_SECONDS and ROTAKEY_TELNET");
}

// In the order a run meets what they check.
constexpr void (*checks[])(CheckState&) = {
    check_line_settings, check_gtpath,       check_drive_letters,
    check_gt_cnf,        check_control_file, check_activity_log,
    check_message_files, check_message_area, check_user_file,
    check_sysop,         check_caller_line,
};

} // namespace

ExitCode check_setup(const std::function<void(const std::string&)>& print)
{
        CheckState state{print};
        for (const auto check : checks)
                check(state);
        if (const auto policy = check_password_policy(
                state.host_known ? state.run.host_path : ""))
                policy->usable ? state.ok(policy->text)
                               : state.problem(policy->text);
        return state.all_ok ? ExitCode::done : ExitCode::cannot_open;
}
