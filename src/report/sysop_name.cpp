/*
 * Locates the host's SYSOP.BBS and takes the sysop's name from it, with "Sysop" as the fallback.
 * The search only yields a path; whether the file can be read shows when find_sysop_name opens it.
 */
#include "report/sysop_name.h"

#include "host/host_environment.h"
#include "platform/dos/dos_file.h"
#include "run/run_state.h"

#include <optional>

namespace {

constexpr std::size_t name_length = 31;

} // namespace

std::optional<std::string> find_sysop_file(const RunState& state)
{
        const std::string in_host = state.host_path + "SYSOP.BBS";
        if (platform::file_exists(in_host))
                return in_host;
        if (auto found = platform::search_path("SYSOP.BBS"))
                return found;
        // This path is returned without a test for the file, so a missing one is noticed only when
        // the open fails.
        if (state.bb_dir)
                return *state.bb_dir + "SYSOP.BBS";
        return std::nullopt;
}

std::string find_sysop_name(const RunState& state)
{
        const auto path = find_sysop_file(state);
        if (!path)
                return "Sysop";
        auto file = platform::DosFile::open(*path, platform::OpenMode::read,
                                            platform::Transfer::text);
        if (!file)
                return "Sysop";
        skip_rest_of_line(*file);
        skip_rest_of_line(*file);
        std::string name;
        // A negative value ends the loop, and failed() then tells a read error from the plain end
        // of the file.
        for (int c = file->get_char();
             c >= 0 && c != '\n' && name.size() < name_length;
             c = file->get_char())
                name += static_cast<char>(c);
        // A read that failed gives no name, as a file not opened gives none.
        if (file->failed())
                return "Sysop";
        return name;
}
