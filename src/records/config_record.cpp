/*
 * Converts the settings between ConfigRecord and the fixed 217 bytes at the start of the control
 * file, and reads the change interval out of them. encode_config and decode_config mirror each
 * other through the offsets in config_record, so a changed field must change in both. Neither
 * checks format_id against CONFIG_FORMAT_ID.
 */
#include "records/config_record.h"

#include <cstdio>
#include <string>

using namespace platform;

ConfigBytes encode_config(const ConfigRecord& r)
{
        namespace at = config_record;
        ConfigBytes b{};
        put_le16(b.data() + at::format_id, r.format_id);
        put_field(b.data(), at::change_days, r.change_days);
        // The cast keeps the bit pattern, so a negative word survives the round trip: -1 is stored
        // as FF FF and decode_config casts it back to -1.
        put_le16(b.data() + at::com_port,
                 static_cast<std::uint16_t>(r.com_port));
        put_le16(b.data() + at::text_log_on,
                 static_cast<std::uint16_t>(r.text_log_on));
        put_field(b.data(), at::text_log_file, r.text_log_file);
        put_field(b.data(), at::message_area_path, r.message_area_path);
        put_le16(b.data() + at::message_log_on,
                 static_cast<std::uint16_t>(r.message_log_on));
        put_field(b.data(), at::excluded_levels, r.excluded_levels);
        put_field(b.data(), at::ascii_message_file, r.ascii_message_file);
        put_field(b.data(), at::ansi_message_file, r.ansi_message_file);
        return b;
}

ConfigRecord decode_config(const ConfigBytes& b)
{
        namespace at = config_record;
        ConfigRecord r;
        r.format_id = get_le16(b.data() + at::format_id);
        get_field(b.data(), at::change_days, r.change_days);
        r.com_port =
            static_cast<std::int16_t>(get_le16(b.data() + at::com_port));
        r.text_log_on =
            static_cast<std::int16_t>(get_le16(b.data() + at::text_log_on));
        get_field(b.data(), at::text_log_file, r.text_log_file);
        get_field(b.data(), at::message_area_path, r.message_area_path);
        r.message_log_on =
            static_cast<std::int16_t>(get_le16(b.data() + at::message_log_on));
        get_field(b.data(), at::excluded_levels, r.excluded_levels);
        get_field(b.data(), at::ascii_message_file, r.ascii_message_file);
        get_field(b.data(), at::ansi_message_file, r.ansi_message_file);
        return r;
}

std::optional<std::int32_t> stated_frequency(const ConfigRecord& config)
{
        const std::string text = field_text(config.change_days);
        int days               = 0;
        // Blank text gives EOF and text such as "abc" gives 0, so the test for exactly 1 catches
        // both. Four characters hold at most 9999, which fits an int.
        if (std::sscanf(text.c_str(), "%d", &days) != 1)
                return std::nullopt;
        return days;
}

std::int32_t change_frequency(const ConfigRecord& config)
{
        // A stated 0 or negative number is returned as it stands; only a missing one becomes 30.
        return stated_frequency(config).value_or(default_frequency);
}
