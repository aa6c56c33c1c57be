/*
 * Converts the headers of the message index between their 128 bytes and MessageHeader, and builds
 * the header of a new message. The new header starts as a copy of the last one and its fields are
 * then overwritten in place, so the text helpers work on fields that still hold the previous
 * message's bytes. Encoding and decoding must cover the same fields at the same offsets, or a
 * header that is read and written back would change.
 */
#include "report/message_header.h"

#include <algorithm>
#include <cstdio>

using namespace platform;

MessageHeaderBytes encode_message_header(const MessageHeader& h)
{
        namespace at = message_header;
        MessageHeaderBytes b{};
        b[at::status] = h.status;
        put_le16(b.data() + at::number, h.number);
        put_field(b.data(), at::sender, h.sender);
        put_field(b.data(), at::recipient, h.recipient);
        put_field(b.data(), at::subject, h.subject);
        put_field(b.data(), at::date, h.date);
        put_field(b.data(), at::time, h.time);
        b[at::weekday]  = h.weekday;
        b[at::host_114] = h.host_114;
        b[at::host_115] = h.host_115;
        put_le16(b.data() + at::host_116, h.host_116);
        b[at::host_118] = h.host_118;
        b[at::host_119] = h.host_119;
        std::copy(h.host_120.begin(), h.host_120.end(),
                  b.begin() + at::host_120);
        return b;
}

MessageHeader decode_message_header(const MessageHeaderBytes& b)
{
        namespace at = message_header;
        MessageHeader h;
        h.status = b[at::status];
        h.number = get_le16(b.data() + at::number);
        get_field(b.data(), at::sender, h.sender);
        get_field(b.data(), at::recipient, h.recipient);
        get_field(b.data(), at::subject, h.subject);
        get_field(b.data(), at::date, h.date);
        get_field(b.data(), at::time, h.time);
        h.weekday  = b[at::weekday];
        h.host_114 = b[at::host_114];
        h.host_115 = b[at::host_115];
        h.host_116 = get_le16(b.data() + at::host_116);
        h.host_118 = b[at::host_118];
        h.host_119 = b[at::host_119];
        std::copy_n(b.begin() + at::host_120, h.host_120.size(),
                    h.host_120.begin());
        return h;
}

namespace {

// The host's recipient field is full with 31 characters: no terminator then.
void set_recipient(TextField<31>& field, std::string_view name)
{
        // A name of 31 characters or more fills the field, and a terminator at index 31 would land
        // behind it. A name of 5 characters gets its zero at index 5, and the old recipient's
        // bytes stay from index 6 on.
        const std::size_t length = std::min(name.size(), field.size());
        std::copy_n(name.begin(), length, field.begin());
        if (length < field.size())
                field[length] = '\0';
}

// " 1-05-93": the month and the year padded with a blank, the day with a
// zero. From 2000 on the year has three digits and the terminator moves
// into the two cleared bytes after the nine-byte date; a text that would
// not leave room for its terminator in the field is cut.
void set_date(TextField<11>& field, const LocalTime& now)
{
        char text[40];
        // The year is not reduced to two digits: 5 January 2005 has the year 105 and gives "
        // 1-05-105", nine characters with the terminator at index 9.
        std::snprintf(text, sizeof text, "%2d-%02d-%2d", now.month, now.day,
                      now.year_since_1900);
        // The field still holds the previous header's date here. A two-digit year ends with its
        // terminator at index 8 and would leave old bytes in these two.
        field[9]  = '\0';
        field[10] = '\0';
        set_field_text(field, text);
}

// The hour is padded with a blank and the minute with a zero: five past nine is " 9:05", which
// with its terminator fills the six bytes exactly.
void set_time(TextField<6>& field, const LocalTime& now)
{
        char text[40];
        std::snprintf(text, sizeof text, "%2d:%02d", now.hour, now.minute);
        set_field_text(field, text);
}

} // namespace

MessageHeader next_message_header(const MessageHeader& last,
                                  std::string_view sysop_name,
                                  const LocalTime& now)
{
        MessageHeader h = last;
        h.status        = 0;
        // The sum is computed as an int, so it is the cast that brings 65536 back to 0.
        h.number        = static_cast<std::uint16_t>(last.number + 1);
        set_field_text(h.sender, "Rotakey");
        set_recipient(h.recipient, sysop_name);
        set_field_text(h.subject, "Rotakey Report");
        set_date(h.date, now);
        set_time(h.time, now);
        h.weekday  = static_cast<std::uint8_t>(now.weekday);
        h.host_114 = 0;
        h.host_115 = 0;
        h.host_116 = 3;
        h.host_118 = 1;
        h.host_119 = 0;
        h.host_120.fill(0);
        return h;
}
