/*
 * Tries the files that a run writes and records a line for each in the CheckState, as ok or as a
 * problem with its remedy. Each check returns at once without a configuration, since the switches
 * and most paths come from it. After that it goes from the general to the particular, drive,
 * directory, file, content, and stops at the first step that fails, because the later steps rest
 * on it.
 */
#include "sysop/written_file_checks.h"

#include "platform/dos/dos_file.h"
#include "report/message_header.h"
#include "report/message_text.h"
#include "sysop/check_state.h"

#include <cstdint>
#include <optional>
#include <string>

namespace {

// Emptied at every start with the sysop report on, then written.
constexpr FileUse buffer_use{
    {true, true, false},
    "a run empties and writes it",
    "start rotakey CONFIG and save the settings to make it"
};

// Appended to, never read.
constexpr FileUse log_use{
    {false, true, false},
    "a run appends to it",
    "make it, or choose another File For Text Logging"
};

// The text file of the next message: its tail is read for a text of ours
// left without a header, then the message is appended.
constexpr FileUse message_text_use{
    {true, true, false},
    "a run reads it and appends the report to it",
    "the host makes it with the message area"
};

// The number of the newest message, as the post numbers the next one: that
// of the last header, or 0 in an index shorter than one header; none when
// the index cannot be read.
std::optional<std::uint16_t> newest_message(const std::string& index_name)
{
        auto index = platform::DosFile::open(
            index_name, platform::OpenMode::read, platform::Transfer::binary,
            platform::Owner::host);
        // An index that does not open and one whose size is unknown both end as no number, which
        // the caller keeps apart from the 0 of an empty index.
        const auto length = index ? index->size() : std::nullopt;
        if (!length)
                return std::nullopt;
        const auto record = static_cast<std::int64_t>(message_header::size);
        if (*length < record)
                return std::uint16_t{0};
        MessageHeaderBytes bytes{};
        // The last header starts one header's length before the end: in an index of three headers,
        // the seek goes to twice the header size. The older headers are not read.
        if (!index->seek(*length - record) ||
            !index->read_exact(bytes.data(), bytes.size()))
                return std::nullopt;
        return decode_message_header(bytes).number;
}

} // namespace

void check_report_buffer(CheckState& state)
{
        // Silent when the message log is off, because check_message_area reports that for both.
        if (!state.config || state.config->message_log_on == 0)
                return;
        // Where the start-up opens it.
        const std::string buffer =
            state.run.host_path + "VORNEKA\\RKMSGLOG.TXT";
        // Asked before the file is tried, so the note tells how things stood before this check
        // touched the path.
        const bool there = platform::file_exists(buffer);
        if (try_file(state, "report buffer", buffer, buffer_use))
                state.ok("report buffer " + with_place(buffer) +
                         (there ? "" : ", made by the next run"));
}

void check_activity_log(CheckState& state)
{
        if (!state.config)
                return;
        // Off is a result of its own and is reported as ok; the stored log path is then not looked
        // at.
        if (state.config->text_log_on == 0) {
                state.ok("activity log: off");
                return;
        }
        const std::string log =
            platform::field_text(state.config->text_log_file);
        if (!on_mapped_drive(state, "activity log", log,
                             ", or choose another File For Text Logging"))
                return;
        const bool there = platform::file_exists(log);
        if (try_file(state, "activity log", log, log_use))
                state.ok("activity log " + with_place(log) +
                         (there ? "" : ", made by the next run"));
}

void check_message_area(CheckState& state)
{
        if (!state.config)
                return;
        if (state.config->message_log_on == 0) {
                state.ok("sysop message log: off");
                return;
        }
        const std::string area =
            platform::field_text(state.config->message_area_path);
        if (!on_mapped_drive(state, "message area", area,
                             ", or choose another Path For Message Log"))
                return;
        // Checked before the names inside the area are built, so a wrong path is reported as such
        // and not as a missing index.
        if (!platform::is_directory(area)) {
                state.problem("message area " + with_place(area) +
                              " is not a directory: choose the sysop's area "
                              "as Path For Message Log");
                return;
        }
        // The name is joined on without a separator, so the stored area path has to end in its
        // own. The same holds for GTMSGS below.
        const std::string index_name = area + "MESSAGE.CTL";
        if (!platform::file_exists(index_name)) {
                state.problem("message area: " + with_place(index_name) +
                              " does not exist: the host makes it with the "
                              "area; without it no report is posted");
                return;
        }
        // The advice is empty because a missing index has already been reported above, with its
        // own text.
        constexpr FileUse index_use{
            {true, true, false},
            "a run reads it and appends a header", ""
        };
        if (!try_file(state, "message area:", index_name, index_use))
                return;
        // Read only after the index has passed its try, so a failure here concerns its content.
        // Without the number, the next message's text file cannot be named.
        const auto newest = newest_message(index_name);
        if (!newest) {
                state.problem("message area: " + with_place(index_name) +
                              " cannot be read: no report could be posted");
                return;
        }
        const std::string messages = area + "GTMSGS";
        if (!platform::is_directory(messages)) {
                state.problem("message area: " + with_place(messages) +
                              " is not a directory: the host makes it with "
                              "the area; without it no report is posted");
                return;
        }
        const MessagePlace place = place_after(*newest);
        const std::string text_name =
            message_file_name(area, place.file_number);
        if (!try_file(state, "message area:", text_name, message_text_use))
                return;
        // The sum is an int, cut back to the 16 bits of a message number: 41 gives 42, an empty
        // index gives 1, and 65535 gives 0.
        const auto next = static_cast<std::uint16_t>(*newest + 1);
        // The empty first argument leaves the area out of the file's name, as the line has already
        // shown it. A text file that does not exist yet is no problem here and only adds the note.
        state.ok("message area " + with_place(area) + ": message " +
                 std::to_string(next) + " goes into " +
                 message_file_name("", place.file_number) +
                 (platform::file_exists(text_name) ? "" : ", made then"));
}
