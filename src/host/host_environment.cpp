/*
 * Works out the host's directories from the GTPATH variable and the BB= line of GT.CNF, or says
 * why it cannot. GTPATH is normalised first, because the result is the prefix under which GT.CNF
 * is opened; the file is then scanned for keys, each match handing its value to a callback.
 * Failures travel up as variant alternatives, and lengths are checked before a path is handed on.
 */
#include "host/host_environment.h"

#include "platform/dos/file_failure.h"
#include "platform/dos/text_case.h"
#include "platform/process/environment.h"

std::string ending_in_backslash(std::string dir)
{
        if (dir.empty() || dir.back() != '\\')
                dir += '\\';
        return dir;
}

void skip_rest_of_line(platform::DosFile& file)
{
        for (int c = file.get_char(); c >= 0 && c != '\n';
             c     = file.get_char()) {
        }
}

void scan_keys(platform::DosFile& file, const std::vector<ScanKey>& keys)
{
        for (;;) {
                // The key test: up to three characters, but never past the
                // end of a line, so that a short line cannot swallow the
                // line after it.
                std::string head;
                bool line_ended = false;
                while (head.size() < 3) {
                        const int c = file.get_char();
                        if (c < 0)
                                break;
                        head += static_cast<char>(c);
                        if (c == '\n') {
                                line_ended = true;
                                break;
                        }
                }
                // Only a completely empty head ends the scan. One or two characters before the end
                // of the file fail to match a three-character key, and the next round stops here.
                if (head.empty())
                        return;

                // The comparison is exact, so "bb=" does not match "BB=". The loop runs on after a
                // match: of two entries with the same key the later one wins.
                const ScanKey* match = nullptr;
                for (const ScanKey& key : keys)
                        if (head == key.key)
                                match = &key;
                // A head such as "A" plus newline has already used up its line; skipping again
                // would lose the whole next one.
                if (match == nullptr) {
                        if (!line_ended)
                                skip_rest_of_line(file);
                        continue;
                }

                // The character that ends the value is consumed but not kept, so after "BB=C:\BB"
                // and its newline the stream stands at the start of the next line.
                std::string value;
                for (int c = file.get_char(); c >= 0 && c != ' ' && c != '\n';
                     c     = file.get_char())
                        value += static_cast<char>(c);
                if (!match->action(value))
                        return;
        }
}

std::string host_path_of(const std::string& gtpath)
{
        return to_upper(ending_in_backslash(gtpath));
}

std::variant<bool, GtCnfFailed> scan_gt_cnf(const std::string& host_path,
                                            const std::vector<ScanKey>& keys)
{
        const std::string path = host_path + "GT.CNF";
        auto file = platform::DosFile::open(path, platform::OpenMode::read,
                                            platform::Transfer::text);
        if (!file) {
                // An open that failed without a recorded reason counts as a failure, not as a
                // missing file.
                const auto& why = file.failure();
                if (why && platform::is_missing(*why))
                        return false;
                return GtCnfFailed{path, why};
        }
        scan_keys(*file, keys);
        // A read that failed ended the scan early: its values may be wrong.
        if (file->failed())
                return GtCnfFailed{path, file->failure()};
        return true;
}

GtCnfRead<std::string> read_bb_dir(const std::string& host_path)
{
        // Filled by the callback through its reference capture; the callback's false ends the
        // scan, so the first BB= line decides.
        std::optional<std::string> dir;
        const auto scanned = scan_gt_cnf(
            host_path, {
                           {"BB=", [&](const std::string& value) {
                                    dir = to_upper(ending_in_backslash(value));
                                    return false;
                            }}
        });
        // The bool needs no look: a missing file and one without the key both leave dir empty.
        if (const auto* failed = std::get_if<GtCnfFailed>(&scanned))
                return *failed;
        return dir;
}

std::variant<HostPaths, HostProblem> read_host_environment()
{
        // An empty value names no directory; taken as the root it would
        // put the system's files there.
        const auto gtpath = platform::get_env("GTPATH");
        if (!gtpath || gtpath->empty())
                return NoGtpath{};

        HostPaths paths{host_path_of(*gtpath), std::nullopt};
        // Measured with the backslash already appended. 73 characters and the 6 of "GT.CNF" make
        // 79, within the 80 of the name buffer.
        if (paths.host_path.size() > host_path_limit)
                return GtpathTooLong{
                    {"GTPATH", paths.host_path,
                     "Map A Drive Letter (ROTAKEY_DRIVE_X) To Shorten It"}
                };

        const auto read = read_bb_dir(paths.host_path);
        if (const auto* failed = std::get_if<GtCnfFailed>(&read))
                return *failed;
        paths.bb_dir = std::get<std::optional<std::string>>(read);
        if (paths.bb_dir && paths.bb_dir->size() > bb_dir_limit)
                return TooLong{"BB= In GT.CNF", *paths.bb_dir,
                               "Shorten The BB= Line"};
        return paths;
}
