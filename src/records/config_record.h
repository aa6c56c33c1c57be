// The configuration record at the start of the control file
// VORNEKA\ROTAKEY.CTL, followed there by one history record per user.
#pragma once

#include "platform/dos/record_bytes.h"

#include <array>
#include <cstdint>
#include <optional>

constexpr std::uint16_t CONFIG_FORMAT_ID = 100;

// Byte layout, little-endian, no gaps:
//   offset size field
//        0    2 format_id           always 100
//        2    4 change_days         text, e.g. " 30"
//        6    2 com_port            1 COM1, 2 COM2
//        8    2 text_log_on
//       10   41 text_log_file
//       51   41 message_area_path   upper case, ends in '\' after a save
//       92    2 message_log_on
//       94   41 excluded_levels     one access-level code per character
//      135   41 ascii_message_file
//      176   41 ansi_message_file
namespace config_record {
constexpr std::size_t format_id          = 0;
constexpr std::size_t change_days        = 2;
constexpr std::size_t com_port           = 6;
constexpr std::size_t text_log_on        = 8;
constexpr std::size_t text_log_file      = 10;
constexpr std::size_t message_area_path  = 51;
constexpr std::size_t message_log_on     = 92;
constexpr std::size_t excluded_levels    = 94;
constexpr std::size_t ascii_message_file = 135;
constexpr std::size_t ansi_message_file  = 176;
constexpr std::size_t size               = 217;
static_assert(ansi_message_file + 41 == size);
} // namespace config_record

struct ConfigRecord
{
        std::uint16_t format_id = 0;
        platform::TextField<4> change_days{};
        std::int16_t com_port    = 0;
        std::int16_t text_log_on = 0;
        platform::TextField<41> text_log_file{};
        platform::TextField<41> message_area_path{};
        std::int16_t message_log_on = 0;
        platform::TextField<41> excluded_levels{};
        platform::TextField<41> ascii_message_file{};
        platform::TextField<41> ansi_message_file{};
};

// The path fields that a save tidies: blanks after the last other character
// cut, letters upper-cased. The other texts are stored as they stand.
using PathField                    = platform::TextField<41> ConfigRecord::*;
constexpr PathField tidied_paths[] = {
    &ConfigRecord::text_log_file, &ConfigRecord::message_area_path,
    &ConfigRecord::ascii_message_file, &ConfigRecord::ansi_message_file};

constexpr bool is_tidied_path(PathField field)
{
        for (const PathField tidied : tidied_paths)
                if (tidied == field)
                        return true;
        return false;
}

using ConfigBytes = std::array<std::uint8_t, config_record::size>;

ConfigBytes encode_config(const ConfigRecord& record);
ConfigRecord decode_config(const ConfigBytes& bytes);

// The number at the start of change_days as "%d" reads it (leading white
// space skipped, an optional sign, the digits up to the first other
// character); none when the field does not begin so (the editor allows an
// all-blank one).
std::optional<std::int32_t> stated_frequency(const ConfigRecord& config);

// The days a run counts between changes when change_days states none.
constexpr std::int32_t default_frequency = 30;

// The number of days between changes: the stated one, else the default.
std::int32_t change_frequency(const ConfigRecord& config);
