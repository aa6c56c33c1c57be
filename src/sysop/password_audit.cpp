/*
 * Puts the password of each USER.CTL record through password_faults, prints a table of the users
 * that fail, and on request expires them. audit_passwords runs the steps in a fixed order:
 * settings, configuration, check context, histories, scan, table, sweep. A loading step gives
 * either its value or a stop, and the first stop ends the command before any table is printed.
 * Passwords are looked at only inside the scan; what it hands on is the name, the level byte and
 * the reasons.
 */
#include "sysop/password_audit.h"

#include "platform/dos/dos_file.h"
#include "platform/line/settings_check.h"
#include "platform/process/password_settings.h"
#include "platform/process/strength_estimator.h"
#include "policy/password_checks.h"
#include "policy/word_list.h"
#include "records/history_record.h"
#include "records/name_match.h"
#include "records/record_scan.h"
#include "records/user_record.h"
#include "report/sysop_name.h"
#include "run/run_state.h"
#include "sysop/expire_sweep.h"
#include "sysop/history_index.h"
#include "sysop/sysop_output.h"
#include "sysop/sysop_setup.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The least strength of an audit when ROTAKEY_STRENGTH asks for none.
constexpr int audit_strength = 2;

// Why a stored password fails, for the sysop, in the order of
// PasswordFault.
constexpr const char* fault_texts[password_fault_count] = {
    "a character the log-on cannot take",
    "holds the user's name",
    "on the sysop's list",
    "too close to a password used before",
    "too easy to guess",
};

// A user whose password fails, as listed.
struct Failed
{
        // An owned copy, because the scan gives only a view into the record's bytes.
        std::string name;
        // The raw byte of the record; print_audit passes it through shown_text before it reaches
        // the sysop.
        char level;
        std::string reasons;
};

// Joins the texts in the order of `faults`, so faults 1 and 4 give "holds the user's name, too
// easy to guess". The fault's value is the index into fault_texts: a new fault needs its text at
// the same place, since an entry left out would be a null pointer here.
std::string reasons_text(const std::vector<PasswordFault>& faults)
{
        std::string text;
        for (PasswordFault fault : faults)
                text += (text.empty() ? "" : ", ") +
                        std::string(fault_texts[static_cast<int>(fault)]);
        return text;
}

// What the checks need besides each user's own record.
struct AuditContext
{
        std::string sysop_name;
        std::vector<std::string> word_list;
        // Never null once load_context has returned a context, so audit_users dereferences it
        // without a test.
        std::unique_ptr<platform::StrengthEstimator> estimator;
        int least_strength;
};

// Needs the state that read_sysop_config has filled, because the word list and the sysop's name
// are looked up through it. A word list or estimator that cannot be loaded stops the command, so
// no audit runs with a check left out.
SysopStep<AuditContext> load_context(const RunState& state, int least_strength)
{
        auto words = read_word_list(state.host_path);
        if (!words)
                return CommandStop{"Unable To Open " +
                                       word_list_path(state.host_path),
                                   ExitCode::cannot_open};
        auto estimator = platform::load_strength_estimator();
        if (!estimator)
                return CommandStop{std::string("Unable To Open ") +
                                       platform::strength_library,
                                   ExitCode::cannot_open};
        return AuditContext{find_sysop_name(state), std::move(*words),
                            std::move(estimator), least_strength};
}

// The users of USER.CTL whose stored password fails, in file order, and
// how many were checked.
struct Audit
{
        std::vector<Failed> failed;
        // Counts records, the passing ones too, so it is the total that the last printed line
        // compares with.
        long long users = 0;
};

// Goes through the file once and keeps only the users with faults. The histories are already in
// memory, so each record costs one lookup by name.
SysopStep<Audit> audit_users(const std::string& user_path,
                             const HistoryIndex& histories,
                             const AuditContext& context)
{
        auto file = platform::DosFile::open(user_path, platform::OpenMode::read,
                                            platform::Transfer::binary);
        if (!file)
                return CommandStop{"Unable To Open " + user_path,
                                   ExitCode::cannot_open};
        Audit audit;
        std::array<std::string, 3> remembered;
        const RecordScan scan =
            scan_records(*file, 0, user_record::size, [&](std::string_view b) {
                    ++audit.users;
                    // Both texts are views into `b`, so whatever must outlast the callback is
                    // copied further down.
                    const std::string_view name =
                        stored_text(b.substr(user_record::name, 31));
                    const std::string_view password =
                        stored_text(b.substr(user_record::password, 21));
                    const HistoryRecord* history = histories.find(name);
                    // The array is shared by all records, so it is cleared each time. Otherwise a
                    // user without a history would be judged by the remembered passwords of the
                    // user before.
                    remembered                   = {};
                    if (history != nullptr)
                            remembered = {
                                platform::field_text(history->password_1),
                                platform::field_text(history->password_2),
                                platform::field_text(history->password_3)};
                    const auto faults = password_faults(
                        password, {name, context.sysop_name, context.word_list,
                                   remembered, context.least_strength,
                                   *context.estimator});
                    if (!faults.empty())
                            audit.failed.push_back(
                                {std::string(name),
                                 b[user_record::access_level],
                                 reasons_text(faults)});
                    // False lets the scan go on: the audit wants each record, not a first match.
                    return false;
            });
        // A scan that breaks off throws away what was gathered, so a partial list is never shown
        // as a whole one.
        if (scan.failed)
                return CommandStop{"Unable To Open " + user_path,
                                   ExitCode::cannot_open};
        return audit;
}

// Prints the table even when nobody fails, which then holds just the heading. With `tsv` the first
// and last lines start with "# ", so a program can tell them from the rows; the column heading has
// no such mark.
void print_audit(const Audit& audit, int least_strength, bool tsv)
{
        const std::string note = tsv ? "# " : "";
        print_line(note + "Least strength: " + std::to_string(least_strength) +
                   " of " + std::to_string(platform::strongest));
        // The length of "Name", so the column is never narrower than its heading.
        std::size_t width = 4;
        for (const Failed& user : audit.failed)
                width = std::max(width, user.name.size());
        // Lays out the heading and the users alike. At width 10 a name of 4 is followed by 10 - 4
        // + 2 = 8 blanks, and "Level" by 7 - 5 = 2. The std::min calls keep the unsigned
        // subtractions from wrapping when a text is longer than its column.
        const auto row = [&](const std::string& name, const std::string& level,
                             const std::string& reasons) {
                if (tsv)
                        return name + '\t' + level + '\t' + reasons;
                // The host's bytes are one column each, whatever their
                // UTF-8 length.
                return name +
                       std::string(width - std::min(width, name.size()) + 2,
                                   ' ') +
                       level +
                       std::string(7 - std::min<std::size_t>(7, level.size()),
                                   ' ') +
                       reasons;
        };
        print_line(row("Name", "Level", "Reasons"));
        for (const Failed& user : audit.failed)
                print_line(row(shown_text(user.name),
                               shown_text(std::string(1, user.level)),
                               user.reasons));
        print_line(note + std::to_string(audit.failed.size()) + " of " +
                   counted(audit.users, "user", "users") + " fail the checks");
}

} // namespace

ExitCode audit_passwords(bool tsv, bool expire)
{
        // Refused before any file is opened, as a run refuses it.
        for (const platform::BadSetting& bad : platform::bad_settings())
                if (bad.name == "ROTAKEY_STRENGTH")
                        return sysop_stop(bad.name + "=" + bad.value + ": " +
                                              bad.wanted,
                                          ExitCode::cannot_open);
        // A setting above 0 is used as it is, so 3 audits at 3; 0 means none is set and gives
        // audit_strength.
        const int set_strength = platform::least_strength();
        const int strength = set_strength > 0 ? set_strength : audit_strength;

        RunState state;
        // Comes before the steps below, which all take the host path from `state`.
        const auto read = read_sysop_config(state);
        if (const auto* stop = std::get_if<SysopStop>(&read))
                return sysop_stop(*stop);
        const auto context = load_context(state, strength);
        if (const auto* stop = std::get_if<SysopStop>(&context))
                return sysop_stop(*stop);
        const auto histories = read_histories(state.host_path, "");
        if (const auto* stop = std::get_if<SysopStop>(&histories))
                return sysop_stop(*stop);
        // Each std::get here follows a test for a stop; without that test it would throw on a
        // failed step.
        const auto audited = audit_users(user_file_path(state.host_path),
                                         std::get<HistoryIndex>(histories),
                                         std::get<AuditContext>(context));
        if (const auto* stop = std::get_if<SysopStop>(&audited))
                return sysop_stop(*stop);
        const Audit& audit = std::get<Audit>(audited);
        // Printed before the sweep, so the sysop has the list even if expiring stops halfway.
        print_audit(audit, strength, tsv);
        if (audit.failed.empty())
                return ExitCode::done;
        if (expire) {
                // Holds name keys, not positions in the file, so a name listed twice is kept once,
                // and the sweep also picks any other record whose name has the same key as a
                // failing one.
                std::unordered_set<std::string> failing;
                for (const Failed& user : audit.failed)
                        failing.insert(name_key(user.name));
                const ExitCode expired = expire_chosen(
                    [&](std::string_view bytes) {
                            // Takes the name from the same 31 bytes and through the same name_key
                            // as the audit did, or the lookup would miss.
                            return failing.contains(name_key(stored_text(
                                bytes.substr(user_record::name, 31))));
                    },
                    "Passwords That Fail The Audit");
                if (expired != ExitCode::done)
                        return expired;
        }
        // Reached whenever a password failed, also after a sweep that went well: expiring the
        // users does not turn the result into done.
        return ExitCode::cannot_open;
}
