#include "control/config_file.h"

#include "host/host_environment.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/file_failure.h"
#include "platform/dos/text_case.h"
#include "platform/process/held_signals.h"

#include <cstdlib>
#include <optional>

namespace {

constexpr std::size_t path_field_capacity = 40; // 41 bytes with the zero

// Opens the control file for writing, creating it when missing and never
// truncating it; makes VORNEKA and tries once more when the first open fails.
platform::Opened open_control_file_for_write(const std::string& host_path)
{
        const std::string path = control_file_path(host_path);
        auto file =
            platform::DosFile::open(path, platform::OpenMode::read_write_create,
                                    platform::Transfer::binary);
        if (!file) {
                platform::make_directory(host_path + "VORNEKA");
                file = platform::DosFile::open(
                    path, platform::OpenMode::read_write_create,
                    platform::Transfer::binary);
        }
        return file;
}

// A default path is the host path and a name of the system's; it must fit
// its 41-byte field whole.
std::optional<TooLong> set_default_path(platform::TextField<41>& field,
                                        const std::string& host_path,
                                        const char* name)
{
        const auto path = default_path(host_path, name);
        if (!path)
                return TooLong{
                    "The Default Path", host_path + name,
                    "Map A Drive Letter (ROTAKEY_DRIVE_X) To Shorten GTPATH"};
        platform::set_field_text(field, *path);
        return std::nullopt;
}

// The defaults that GT.CNF gives: the COM port and the sysop's message area.
// Without GT.CNF, or without its SM= line, there is no message area to post
// the report in, and the report starts switched off. A GT.CNF that cannot
// be read gives no defaults at all.
std::optional<ConfigProblem> read_host_defaults(ConfigRecord& record,
                                                const std::string& host_path)
{
        record.com_port = 0;
        platform::set_field_text(record.message_area_path,
                                 "CANNOT FIND SYSOP MESSAGE AREA");
        record.message_log_on = 0;
        const auto read       = read_gt_cnf_defaults(host_path);
        if (const auto* failed = std::get_if<GtCnfFailed>(&read))
                return *failed;
        const auto& defaults = std::get<std::optional<HostDefaults>>(read);
        if (!defaults)
                return std::nullopt;
        record.com_port          = defaults->com_port;
        const auto& message_area = defaults->message_area;
        if (!message_area)
                return std::nullopt;
        if (message_area->size() > path_field_capacity)
                return TooLong{"SM= In GT.CNF", *message_area,
                               "Shorten The SM= Line (Map A Drive Letter)"};
        record.message_area_path = {};
        platform::set_field_text(record.message_area_path,
                                 to_upper(*message_area));
        record.message_log_on = 1;
        return std::nullopt;
}

} // namespace

std::string control_file_path(const std::string& host_path)
{
        return host_path + "VORNEKA\\ROTAKEY.CTL";
}

GtCnfRead<HostDefaults> read_gt_cnf_defaults(const std::string& host_path)
{
        HostDefaults defaults;
        const auto scanned = scan_gt_cnf(
            host_path,
            {
                {"CM=",
                 [&](const std::string& value) {
                         defaults.com_port = static_cast<std::int16_t>(
                             std::atoi(value.c_str()));
                         return true;
                 }                       },
                {"SM=", [&](const std::string& value) {
                         defaults.message_area = ending_in_backslash(value);
                         return false;
                 }}
        });
        if (const auto* failed = std::get_if<GtCnfFailed>(&scanned))
                return *failed;
        if (!std::get<bool>(scanned))
                return std::nullopt;
        return defaults;
}

std::optional<std::string> default_path(const std::string& host_path,
                                        const char* name)
{
        std::string path = host_path + name;
        if (path.size() > path_field_capacity)
                return std::nullopt;
        return path;
}

ConfigReading read_config(ConfigRecord& record, const std::string& host_path)
{
        const std::string path = control_file_path(host_path);
        auto file = platform::DosFile::open(path, platform::OpenMode::read,
                                            platform::Transfer::binary);
        if (!file) {
                const auto& why = file.failure();
                if (why && platform::is_missing(*why))
                        return {ConfigRead::missing};
                return {ConfigRead::unreadable, why};
        }
        // A read that fails is never a short file: the settings are there.
        const auto unread = [&](ConfigRead short_of_bytes) -> ConfigReading {
                if (file->failed())
                        return {ConfigRead::unreadable, file->failure()};
                return {short_of_bytes};
        };
        std::uint8_t id[2];
        if (!file->read_exact(id, sizeof id))
                return unread(ConfigRead::empty);
        if (platform::get_le16(id) != CONFIG_FORMAT_ID)
                return {ConfigRead::foreign};
        ConfigBytes bytes{};
        file->seek(0);
        if (!file->read_exact(bytes.data(), bytes.size()))
                return unread(ConfigRead::short_file);
        record = decode_config(bytes);
        return {ConfigRead::loaded};
}

std::variant<ConfigLoad, ConfigProblem>
load_config(ConfigRecord& record, const std::string& host_path)
{
        const ConfigReading reading = read_config(record, host_path);
        switch (reading.read) {
        case ConfigRead::loaded:
                return ConfigLoad::loaded;
        case ConfigRead::foreign:
                return ConfigLoad::foreign;
        case ConfigRead::unreadable:
                return ControlFileFailed{reading.failure};
        case ConfigRead::missing:
        case ConfigRead::empty:      // from a first start
        case ConfigRead::short_file: // too short to hold the settings
                break;
        }
        if (const auto problem = make_default_config(record, host_path))
                return *problem;
        return ConfigLoad::made_default;
}

std::optional<ConfigProblem> make_default_config(ConfigRecord& record,
                                                 const std::string& host_path)
{
        // A value that does not fit is refused before any file is made.
        record = ConfigRecord{};
        if (const auto problem = read_host_defaults(record, host_path))
                return *problem;
        record.format_id = CONFIG_FORMAT_ID;
        platform::set_field_text(record.change_days, " 30");
        if (record.com_port == 0)
                record.com_port = 1;
        record.text_log_on = 1;
        platform::set_field_text(record.excluded_levels, "0");
        const struct
        {
                platform::TextField<41>& field;
                const char* name;
        } defaults[] = {
            {record.text_log_file,      "VORNEKA\\ROTAKEY.LOG"},
            {record.ascii_message_file, "VORNEKA\\ROTAKEY.BBS"},
            {record.ansi_message_file,  "VORNEKA\\ROTAKEY.CBS"},
        };
        for (const auto& path : defaults)
                if (const auto too_long =
                        set_default_path(path.field, host_path, path.name))
                        return *too_long;

        return save_config(record, host_path);
}

void trim_trailing_blanks(platform::TextField<41>& field)
{
        std::size_t end = 0;
        for (std::size_t i = 0; i < field.size() && field[i] != '\0'; ++i)
                if (field[i] != ' ')
                        end = i + 1;
        if (end < field.size())
                field[end] = '\0';
}

std::optional<ConfigProblem> save_config(ConfigRecord& record,
                                         const std::string& host_path)
{
        for (const PathField field : tidied_paths) {
                trim_trailing_blanks(record.*field);
                for (char& c : record.*field) {
                        if (c == '\0')
                                break;
                        c = to_upper(c);
                }
        }

        std::string area = platform::field_text(record.message_area_path);
        if (area.empty() || area.back() != '\\') {
                // A full field has no room for the backslash: the sysop is
                // told rather than the path cut into another one.
                if (area.size() >= path_field_capacity)
                        return TooLong{"Path For Message Log", area,
                                       "Shorten It To 39 Characters"};
                platform::set_field_text(record.message_area_path, area + '\\');
        }

        // Written under the control file's lock, so that it never falls
        // between another run's search and append; flushed before the
        // lock goes. A signal waits, so that a file made here is never
        // left empty.
        const platform::HeldSignals held;
        auto file = open_control_file_for_write(host_path);
        if (!file)
                return ControlFileFailed{file.failure()};
        record.format_id        = CONFIG_FORMAT_ID;
        const ConfigBytes bytes = encode_config(record);
        if (!file->lock(platform::LockKind::exclusive) || !file->seek(0) ||
            !file->write(bytes.data(), bytes.size()))
                return ControlFileFailed{file->failure()};
        // The record is in the file now, whatever the disk says.
        if (!file->sync())
                return ControlFileUnconfirmed{};
        return std::nullopt;
}
