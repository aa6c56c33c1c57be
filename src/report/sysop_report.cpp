#include "report/sysop_report.h"

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/held_signals.h"
#include "report/message_header.h"
#include "report/message_text.h"
#include "report/sysop_name.h"
#include "screen/tones.h"
#include "services/logs.h"
#include "services/notice_window.h"
#include "services/run_state.h"

#include <optional>
#include <string>

using platform::DosFile;
using platform::OpenMode;
using platform::Owner;
using platform::Transfer;

namespace {

// The report is dropped: the sysop reads why on the local screen and in the
// activity log, and the run goes on to its normal end.
void report_not_posted(const std::string& file_name)
{
        show_notice_window({
            {{},
             {"Unable To Open", colour::yellow, true},
             {file_name.c_str(), colour::white}}
        });
        play_falling_tones(400, 75);
        platform::console().delay(notice_pause_ms);
        log_event("*ERROR* Unable To Open %s", file_name.c_str());
        log_event("        No Message Log Written");
}

// The whole report buffer as its text stream reads it; none when a read
// fails, so that a message is never posted with part of its text missing.
std::optional<std::string> read_report_buffer()
{
        DosFile& buffer           = *run_state.report_buffer;
        const std::int64_t resume = buffer.tell();
        std::string text;
        if (!buffer.seek(0))
                return std::nullopt;
        for (int c = buffer.get_char(); c >= 0; c = buffer.get_char())
                text += static_cast<char>(c);
        const bool complete = !buffer.failed();
        buffer.seek(resume);
        if (!complete)
                return std::nullopt;
        return text;
}

bool write_at(DosFile& file, std::int64_t offset, const void* bytes,
              std::size_t count)
{
        return file.seek(offset) && file.write(bytes, count);
}

// The newest message's header and where the next header goes: at the end,
// after the last record. In an index shorter than one record (no message
// yet, or a damaged file) the next header goes to offset 0, and the newest
// header counts as message 0, so that the new message is number 1.
struct IndexEnd
{
        MessageHeader last;
        std::int64_t next_offset;
};

std::optional<IndexEnd> read_index_end(DosFile& index)
{
        const auto length = index.size();
        if (!length)
                return std::nullopt;
        const auto record = static_cast<std::int64_t>(message_header::size);
        if (*length < record)
                return IndexEnd{MessageHeader{}, 0};
        MessageHeaderBytes bytes{};
        if (!index.seek(*length - record) ||
            !index.read_exact(bytes.data(), bytes.size()))
                return std::nullopt;
        return IndexEnd{decode_message_header(bytes), *length};
}

// A message that cannot be posted whole is taken out of its text file
// again, and a text file made for it is removed: the host must never meet
// a message text without its header. `former_length` is negative for a
// file made for the message.
void withdraw_text(DosFile& text, const std::string& name,
                   std::int64_t former_length)
{
        if (former_length >= 0)
                text.truncate(former_length);
        else
                platform::remove_file(name);
}

// Where a text file ends in the text of a message of ours at `place` that
// no header names: a post that was cut off between the text and its header.
// None when the file holds no such piece.
std::optional<std::int64_t> unfinished_post(const std::string& text_name,
                                            int place)
{
        auto file = DosFile::open(text_name, OpenMode::read, Transfer::binary,
                                  Owner::host);
        const auto length = file ? file->size() : std::nullopt;
        if (!length || *length == 0)
                return std::nullopt;
        std::string bytes(static_cast<std::size_t>(*length), '\0');
        if (!file->read_exact(bytes.data(), bytes.size()))
                return std::nullopt;
        // The message's own lines before the report text, as written.
        std::string head;
        for (const char c : message_text(place, "")) {
                if (c == '\n')
                        head += '\r';
                head += c;
        }
        head.resize(head.size() - 2); // the line end after the text
        const std::size_t start = bytes.rfind(head);
        if (start == std::string::npos ||
            (start > 0 && bytes[start - 1] != '\n') ||
            bytes.find('\x18', start + 1) != std::string::npos)
                return std::nullopt;
        return static_cast<std::int64_t>(start);
}

// Appends the message to its text file, then its header to the index, each
// flushed to disk, all under the index's lock: no other run takes the same
// number, and the host never meets a text without its header. The result is
// the name of the file that could not be opened, locked, read or written;
// the files of the area are then as they were.
std::optional<std::string> post_message(const std::string& area,
                                        const std::string& report,
                                        const std::string& sysop,
                                        const platform::LocalTime& now)
{
        const std::string index_name = area + "MESSAGE.CTL";
        auto index = DosFile::open(index_name, OpenMode::read_write,
                                   Transfer::binary, Owner::host);
        if (!index || !index->lock(platform::LockKind::exclusive))
                return index_name;
        const auto end = read_index_end(*index);
        if (!end)
                return index_name;

        const MessagePlace place = place_after(end->last.number);
        const std::string text_name =
            message_file_name(area, place.file_number);
        const bool text_existed = platform::file_exists(text_name);
        const auto unfinished   = unfinished_post(text_name, place.place);
        auto text = DosFile::open(text_name, OpenMode::append_create,
                                  Transfer::text, Owner::host);
        if (text && unfinished && !text->truncate(*unfinished))
                return text_name;
        const auto length = text ? text->size() : std::nullopt;
        if (!length)
                return text_name;
        // A file that another writer made in the meantime is not ours to
        // remove.
        const std::int64_t former_length =
            text_existed || *length > 0 ? *length : -1;
        if (!text->write(message_text(place.place, report)) || !text->sync()) {
                withdraw_text(*text, text_name, former_length);
                return text_name;
        }

        const MessageHeaderBytes header =
            encode_message_header(next_message_header(end->last, sysop, now));
        if (!write_at(*index, end->next_offset, header.data(), header.size()) ||
            !index->sync()) {
                withdraw_text(*text, text_name, former_length);
                return index_name;
        }
        return std::nullopt;
}

} // namespace

void post_sysop_report(const ConfigRecord& record)
{
        if (run_state.report_enabled == 0 || !run_state.report_buffer)
                return;
        const platform::LocalTime now =
            platform::local_time(platform::wall_clock_now());
        const std::string sysop = find_sysop_name();
        const auto report       = read_report_buffer();
        if (!report) {
                report_not_posted(run_state.host_path +
                                  "VORNEKA\\RKMSGLOG.TXT");
                return;
        }
        const auto failed = [&] {
                // A signal that can wait does so until the message is whole.
                const platform::HeldSignals held;
                return post_message(
                    platform::field_text(record.message_area_path), *report,
                    sysop, now);
        }();
        if (failed)
                report_not_posted(*failed);
}
