/*
 * Gathers the verdicts of the set-up checks and holds the probes they share. Each verdict leaves
 * through the give callback, while problems and notes are also counted in the state. The probes
 * take DOS paths, show them with the Linux path they resolve to, and ask about existence and
 * permissions. on_mapped_drive and try_file report their own problem before they return false, so
 * their caller only has to stop or go on.
 */
#include "sysop/check_state.h"

#include "platform/dos/access_trial.h"
#include "platform/dos/dos_drive.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/file_failure.h"
#include "records/name_match.h"
#include "records/user_record.h"
#include "sysop/sysop_output.h"

#include <vector>

void CheckState::ok(const std::string& text)
{
        give(VerdictKind::ok, text);
}

void CheckState::note(const std::string& text)
{
        ++notes;
        give(VerdictKind::note, text);
}

void CheckState::problem(const std::string& text)
{
        ++problems;
        give(VerdictKind::problem, text);
}

std::string with_place(const std::string& dos_path)
{
        const auto place = platform::resolve_dos_path(dos_path);
        return shown_text(dos_path) + (place ? " (" + *place + ")" : "");
}

std::string reason_of(const std::optional<platform::FileFailure>& failure)
{
        return failure ? " (" + platform::failure_reason(*failure) + ")" : "";
}

bool on_mapped_drive(CheckState& state, const std::string& what,
                     const std::string& dos_path, const std::string& remedy)
{
        const auto letter = platform::unmapped_drive(dos_path);
        if (!letter)
                return true;
        // The remedy is appended straight after the drive's colon, so it brings its own
        // punctuation or is empty.
        state.problem(what + " " + shown_text(dos_path) + " is on drive " +
                      *letter + ":, which is not mapped: set " +
                      platform::drive_setting(*letter) +
                      " to the Linux directory that is the root of drive " +
                      *letter + ":" + remedy);
        return false;
}

std::string folder_of(const std::string& dos_path)
{
        // The separator is kept so that a root stays a root: C:\GT\USER.CTL gives C:\GT\,
        // C:USER.CTL gives C: and a bare USER.CTL gives the single dot.
        const auto end = dos_path.find_last_of("\\/:");
        return end == std::string::npos ? "." : dos_path.substr(0, end + 1);
}

namespace {

// "read", "read and write", "read, write and search".
std::string permission_words(const platform::Permissions& permissions)
{
        std::vector<const char*> words;
        if (permissions.read)
                words.push_back("read");
        if (permissions.write)
                words.push_back("write");
        if (permissions.search)
                words.push_back("search");
        std::string text;
        for (std::size_t i = 0; i < words.size(); ++i) {
                // The last word is joined by "and", the earlier ones by commas: of three words, i
                // = 1 gives a comma (2 is not 3) and i = 2 gives "and" (3 is 3); of two words, i =
                // 1 gives "and" at once.
                if (i > 0)
                        text += i + 1 == words.size() ? " and " : ", ";
                text += words[i];
        }
        return text;
}

} // namespace

// True adds no verdict, so an ok is left to the caller; each false has added exactly one problem.
bool try_file(CheckState& state, const std::string& what,
              const std::string& file, const FileUse& use)
{
        const std::string named = what + " " + with_place(file);
        // A file that is there is judged on its own access; its folder is looked at only when the
        // file would have to be made.
        if (platform::file_exists(file)) {
                if (!platform::is_regular_file(file)) {
                        state.problem(named + " is not a regular file, and a "
                                              "run opens nothing else there");
                        return false;
                }
                const auto lacking =
                    platform::missing_permissions(file, use.needs);
                if (!lacking.any())
                        return true;
                state.problem(named + ": no " + permission_words(lacking) +
                              " access for this user; " + use.done +
                              ", which needs " + permission_words(use.needs) +
                              " access");
                return false;
        }
        const std::string folder = folder_of(file);
        if (!platform::is_directory(folder)) {
                state.problem(named + ": its folder " + with_place(folder) +
                              " does not exist: " + use.missing_folder);
                return false;
        }
        constexpr platform::Permissions making{true, true, true};
        const auto lacking = platform::missing_permissions(folder, making);
        if (!lacking.any())
                return true;
        state.problem(named + " is not there yet, and its folder " +
                      with_place(folder) + " gives this user no " +
                      permission_words(lacking) +
                      " access; a run makes the file there, which needs " +
                      permission_words(making) + " access");
        return false;
}

bool user_exists(const std::string& host_path, const std::string& name)
{
        bool found = false;
        scan_user_records(
            user_file_path(host_path), [&](const UserRecord& user) {
                    // The callback returns nothing and so cannot stop the scan; testing found
                    // first keeps a later record from overwriting an earlier match and skips
                    // further comparisons.
                    found = found ||
                            names_match(platform::field_text(user.name), name);
            });
        return found;
}
