#include "services/config_file.h"

#include "platform/dos_file.h"
#include "platform/held_signals.h"
#include "services/host_environment.h"
#include "services/notices.h"
#include "services/refusal.h"
#include "services/run_state.h"
#include "services/text_case.h"

#include <cstdlib>
#include <optional>

namespace {

constexpr std::size_t path_field_capacity = 40; // 41 bytes with the zero

// Opens the control file for writing, creating it when missing and never
// truncating it; makes VORNEKA and tries once more when the first open fails.
platform::DosFile open_control_file_for_write()
{
        const std::string path = control_file_path();
        auto file =
            platform::DosFile::open(path, platform::OpenMode::read_write_create,
                                    platform::Transfer::binary);
        if (!file) {
                platform::make_directory(run_state.host_path + "VORNEKA");
                file = platform::DosFile::open(
                    path, platform::OpenMode::read_write_create,
                    platform::Transfer::binary);
        }
        if (!file)
                end_process(stop_cannot_open("ROTAKEY.CTL"));
        return std::move(*file);
}

// A default path is the host path and a name of the system's; it must fit
// its 41-byte field whole.
void set_default_path(platform::TextField<41>& field, const char* name)
{
        const auto path = default_path(name);
        if (!path)
                refuse_value(
                    "The Default Path", run_state.host_path + name,
                    "Map A Drive Letter (ROTAKEY_DRIVE_X) To Shorten GTPATH",
                    EXIT_CANNOT_OPEN);
        platform::set_field_text(field, *path);
}

// The defaults that GT.CNF gives: the COM port and the sysop's message area.
// Without GT.CNF, or without its SM= line, there is no message area to post
// the report in, and the report starts switched off.
void read_host_defaults(ConfigRecord& record)
{
        record.com_port = 0;
        platform::set_field_text(record.message_area_path,
                                 "CANNOT FIND SYSOP MESSAGE AREA");
        record.message_log_on = 0;
        const auto defaults   = read_gt_cnf_defaults();
        if (!defaults)
                return;
        record.com_port          = defaults->com_port;
        const auto& message_area = defaults->message_area;
        if (!message_area)
                return;
        if (message_area->size() > path_field_capacity)
                refuse_value("SM= In GT.CNF", *message_area,
                             "Shorten The SM= Line (Map A Drive Letter)",
                             EXIT_CANNOT_OPEN);
        record.message_area_path = {};
        platform::set_field_text(record.message_area_path,
                                 to_upper(*message_area));
        record.message_log_on = 1;
}

} // namespace

std::string control_file_path()
{
        return run_state.host_path + "VORNEKA\\ROTAKEY.CTL";
}

std::optional<HostDefaults> read_gt_cnf_defaults()
{
        auto file = platform::DosFile::open(run_state.host_path + "GT.CNF",
                                            platform::OpenMode::read,
                                            platform::Transfer::text);
        if (!file)
                return std::nullopt;
        HostDefaults defaults;
        scan_keys(*file, {
                             {"CM=",
                              [&](const std::string& value) {
                                      defaults.com_port =
                                          static_cast<std::int16_t>(
                                              std::atoi(value.c_str()));
                                      return true;
                              }                                    },
                             {"SM=", [&](const std::string& value) {
                                      defaults.message_area =
                                          ending_in_backslash(value);
                                      return false;
                              }}
        });
        return defaults;
}

std::optional<std::string> default_path(const char* name)
{
        std::string path = run_state.host_path + name;
        if (path.size() > path_field_capacity)
                return std::nullopt;
        return path;
}

ConfigRead read_config(ConfigRecord& record)
{
        auto file = platform::DosFile::open(control_file_path(),
                                            platform::OpenMode::read,
                                            platform::Transfer::binary);
        if (!file)
                return ConfigRead::missing;
        std::uint8_t id[2];
        if (!file->read_exact(id, sizeof id))
                return ConfigRead::empty;
        if (platform::get_le16(id) != CONFIG_FORMAT_ID)
                return ConfigRead::foreign;
        ConfigBytes bytes{};
        file->seek(0);
        if (!file->read_exact(bytes.data(), bytes.size()))
                return ConfigRead::short_file;
        record = decode_config(bytes);
        return ConfigRead::loaded;
}

ConfigLoad load_config(ConfigRecord& record)
{
        switch (read_config(record)) {
        case ConfigRead::loaded:
                return ConfigLoad::loaded;
        case ConfigRead::foreign:
                end_process(EXIT_DONE); // a foreign file is left alone
        case ConfigRead::missing:
        case ConfigRead::empty:      // from a first start
        case ConfigRead::short_file: // too short to hold the settings
                break;
        }
        make_default_config(record);
        return ConfigLoad::made_default;
}

void make_default_config(ConfigRecord& record)
{
        // A value that does not fit is refused before any file is made.
        record = ConfigRecord{};
        read_host_defaults(record);
        record.format_id = CONFIG_FORMAT_ID;
        platform::set_field_text(record.change_days, " 30");
        if (record.com_port == 0)
                record.com_port = 1;
        record.text_log_on = 1;
        set_default_path(record.text_log_file, "VORNEKA\\ROTAKEY.LOG");
        platform::set_field_text(record.excluded_levels, "0");
        set_default_path(record.ascii_message_file, "VORNEKA\\ROTAKEY.BBS");
        set_default_path(record.ansi_message_file, "VORNEKA\\ROTAKEY.CBS");

        save_config(record);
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

void save_config(ConfigRecord& record)
{
        for (auto* field :
             {&record.text_log_file, &record.message_area_path,
              &record.ascii_message_file, &record.ansi_message_file})
                trim_trailing_blanks(*field);
        for (auto* field :
             {&record.text_log_file, &record.message_area_path,
              &record.ascii_message_file, &record.ansi_message_file})
                for (char& c : *field) {
                        if (c == '\0')
                                break;
                        c = to_upper(c);
                }

        std::string area = platform::field_text(record.message_area_path);
        if (area.empty() || area.back() != '\\') {
                // A full field has no room for the backslash: the sysop is
                // told rather than the path cut into another one.
                if (area.size() >= path_field_capacity)
                        refuse_value("Path For Message Log", area,
                                     "Shorten It To 39 Characters",
                                     EXIT_CANNOT_OPEN);
                platform::set_field_text(record.message_area_path, area + '\\');
        }

        // Written under the control file's lock, so that it never falls
        // between another run's search and append; flushed before the
        // lock goes. A signal waits, so that a file made here is never
        // left empty.
        const platform::HeldSignals held;
        platform::DosFile file  = open_control_file_for_write();
        record.format_id        = CONFIG_FORMAT_ID;
        const ConfigBytes bytes = encode_config(record);
        if (!file.lock(platform::LockKind::exclusive) || !file.seek(0) ||
            !file.write(bytes.data(), bytes.size()) || !file.sync())
                end_process(stop_cannot_open("ROTAKEY.CTL"));
}
