/*
 * Runs a fixed table of checks over one CheckState, which collects the verdicts and carries what
 * one check learns to the next. check_gtpath supplies the host path and sets host_known; the
 * checks here that need host files return without a verdict while it is unset, so one bad GTPATH
 * does not set off a row of follow-on problems. run_setup_checks adds the verdict on the password
 * policy and gives the counts, and check_setup turns it all into printed lines and an exit code.
 */
#include "sysop/setup_checks.h"

#include "control/config_file.h"
#include "host/host_environment.h"
#include "platform/dos/access_trial.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "platform/line/settings_check.h"
#include "platform/process/environment.h"
#include "platform/process/working_directory.h"
#include "policy/policy_check.h"
#include "records/user_record.h"
#include "report/sysop_name.h"
#include "sysop/caller_checks.h"
#include "sysop/check_state.h"
#include "sysop/check_verdicts.h"
#include "sysop/config_checks.h"
#include "sysop/sysop_output.h"
#include "sysop/written_file_checks.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

using platform::is_directory;

namespace {

// A relative path as it is taken from `directory`.
std::string joined_path(const std::string& directory, const std::string& path)
{
        // "/srv" and "gt/" give "/srv/gt/"; a directory that already ends in a slash, such as the
        // root "/", gets no second one.
        return directory.ends_with('/') ? directory + path
                                        : directory + "/" + path;
}

// Stops at the first thing wrong, going from the text of the path to the directory itself. Its
// early returns decide what later checks do: those before host_known is set silence them, those
// after it do not.
void check_gtpath(CheckState& state)
{
        const auto gtpath = platform::get_env("GTPATH");
        // An empty value counts as unset.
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
        // on_mapped_drive is handed the state to report with, so this returns without a verdict of
        // its own.
        if (!on_mapped_drive(state, "GTPATH: the host path", host, ""))
                return;
        state.run.host_path = host;
        // A failed read is passed over here and leaves bb_dir as it was; check_gt_cnf reads GT.CNF
        // again and reports the failure.
        const auto bb_dir   = read_bb_dir(host);
        if (const auto* dir = std::get_if<std::optional<std::string>>(&bb_dir))
                state.run.bb_dir = *dir;
        // Set before the directory test, so the later checks still run and name their files when
        // the path is well formed but not a directory.
        state.host_known = true;
        if (!is_directory(host)) {
                state.problem("GTPATH: the host path " + with_place(host) +
                              " is not a directory: set GTPATH to the host "
                              "BBS directory");
                return;
        }
        // Each of these names is 19 characters long, so with the 21 that the message allows for
        // the host path a full path comes to 40. The first that does not fit ends the check, since
        // the advice would be the same for the others.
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
        // A relative path is taken from the directory the host starts the
        // run in, which may not be this one.
        const auto place = platform::resolve_dos_path(host);
        if (place && !place->starts_with('/')) {
                // The working directory may be unavailable; the note then shows the relative path
                // alone.
                const auto here = platform::working_directory();
                state.note("GTPATH: the host path " + shown_text(host) +
                           " is relative: from this directory it is " +
                           (here ? joined_path(*here, *place) : *place) +
                           ", and from another a run finds another place");
                // The note stands in place of the ok verdict: the path works from here, but that
                // proves nothing for a run started elsewhere.
                return;
        }
        state.ok("GTPATH: the host path " + with_place(host));
}

// Tells three results apart: a file that fails while being read, one that cannot be opened (an
// empty optional), and one whose defaults are then tested for length.
void check_gt_cnf(CheckState& state)
{
        if (!state.host_known)
                return;
        // Joined without a separator, so the host path has to end in one.
        const std::string path = state.run.host_path + "GT.CNF";
        const auto read        = read_gt_cnf_defaults(state.run.host_path);
        if (const auto* failed = std::get_if<GtCnfFailed>(&read)) {
                state.problem("GT.CNF " + with_place(path) + " cannot be read" +
                              reason_of(failed->failure) +
                              ": every run ends with Unable To Open until it "
                              "can");
                return;
        }
        // `defaults` refers to the copy in the state, which outlives this check. It is stored
        // before the test below, so an empty result is kept there too.
        const auto& defaults = state.host_defaults =
            std::get<std::optional<HostDefaults>>(read);
        if (!defaults) {
                state.problem("GT.CNF " + with_place(path) +
                              " cannot be opened: the host writes it; without "
                              "it the defaults have no message area");
                return;
        }
        const auto& bb           = state.run.bb_dir;
        const auto& area         = defaults->message_area;
        // Shown with either verdict, so the sysop sees what was read; with no directories and port
        // 1 it is "BB=none CM=1 SM=none".
        const std::string values = "BB=" + (bb ? shown_text(*bb) : "none") +
                                   " CM=" + std::to_string(defaults->com_port) +
                                   " SM=" + (area ? shown_text(*area) : "none");
        // Only the first directory that is too long is reported, so an SM= problem can show up
        // once BB= is shortened. The message spells out the limit as 79, so it has to change
        // together with bb_dir_limit.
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

// Checks access first, then reads the file through to count records. It can give two verdicts: one
// on the file's shape and a note on who may read it.
void check_user_file(CheckState& state)
{
        if (!state.host_known)
                return;
        const std::string path = user_file_path(state.run.host_path);
        // The flags ask for reading and writing but not executing; any() is true when at least one
        // of those asked for is missing.
        if (!platform::file_exists(path) ||
            platform::missing_permissions(path, {true, true, false}).any()) {
                state.problem("USER.CTL " + with_place(path) +
                              " is missing or not readable and writable: "
                              "every run would stop");
                return;
        }
        std::int64_t records = 0;
        // Gives the number of bytes left over after the last whole record, or nothing when the
        // file cannot be opened. That empty case has to be tested before `*stray` is read.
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
        // A note and not a problem, so it leaves the exit code alone.
        if (platform::others_may_read(path))
                state.note("USER.CTL " + with_place(path) +
                           ": others may read it, and it holds every "
                           "caller's password in clear; it is the host's "
                           "file, so rotakey leaves its mode as the host "
                           "set it");
}

// Looks for the file first, then its name, then that name in USER.CTL, since each step needs the
// one before.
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
        // Asked for only once the file is known to exist, so the verdict does not present the
        // fallback name as one read from SYSOP.BBS.
        const std::string name  = find_sysop_name(state.run);
        const std::string found = "SYSOP.BBS " + with_place(*path) +
                                  " names the sysop " + shown_text(name);
        if (!user_exists(state.run.host_path, name))
                state.problem(found + ", who is not in USER.CTL: put the "
                                      "sysop's user name on its third line");
        else
                state.ok(found + ", found in USER.CTL");
}

// Gives one verdict for each letter that is set, and a single ok when none is, so the check is
// never silent.
void check_drive_letters(CheckState& state)
{
        bool any = false;
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
                const std::string name = std::string("ROTAKEY_DRIVE_") + letter;
                const auto root        = platform::get_env(name);
                if (!root)
                        continue;
                any = true;
                // Tests the DOS root, "C:\" for letter C, and not the text of `root`, so the
                // mapping is tried the way a DOS path would use it.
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

// Lists each bad setting as its own problem; the ok verdict comes only when the list is empty.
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
    check_line_settings, check_gtpath,        check_drive_letters,
    check_gt_cnf,        check_control_file,  check_frequency,
    check_com_port,      check_report_buffer, check_activity_log,
    check_user_file,     check_caller,        check_caller_line,
    check_message_files, check_message_area,  check_sysop,
};

} // namespace

// Verdicts reach `give` while the checks run, so a caller can show them one by one; the counts are
// complete only on return.
CheckCounts run_setup_checks(
    const std::function<void(VerdictKind, const std::string&)>& give)
{
        CheckState state{give};
        for (const auto check : checks)
                check(state);
        // Runs even without a known host path, unlike the checks that return early. An empty
        // result means there is nothing to say about a policy, and no verdict is given.
        if (const auto policy = check_password_policy(
                state.host_known ? state.run.host_path : ""))
                policy->usable ? state.ok(policy->text)
                               : state.problem(policy->text);
        return {state.problems, state.notes};
}

// A verdict may take several lines, and each goes to `print` separately. Only problems decide the
// exit code: no problems and three notes still give done.
ExitCode check_setup(const std::function<void(const std::string&)>& print)
{
        const CheckCounts counts =
            run_setup_checks([&](VerdictKind kind, const std::string& text) {
                    for (const std::string& line : verdict_lines(kind, text))
                            print(line);
            });
        print(check_summary(counts.problems, counts.notes));
        return counts.problems == 0 ? ExitCode::done : ExitCode::cannot_open;
}
