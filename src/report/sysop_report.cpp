#include "report/sysop_report.h"

#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/held_signals.h"
#include "report/message_header.h"
#include "report/message_text.h"
#include "report/sysop_name.h"
#include "run/run_state.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

using platform::DosFile;
using platform::OpenMode;
using platform::Owner;
using platform::Transfer;

namespace {

bool write_at(DosFile& file, std::int64_t offset, const std::string& bytes)
{
        return file.seek(offset) && file.write(bytes);
}

// Cuts a file back to `length` and flushes it. A cut needs no space on the
// disk, so one that fails met a passing fault: it is tried once more.
bool cut_back(DosFile& file, std::int64_t length)
{
        for (int tries = 0; tries < 2; ++tries) {
                if (file.truncate(length) && file.sync())
                        return true;
        }
        return false;
}

// The newest message's header and where the next header goes: at the end,
// after the last record. In an index shorter than one record (no message
// yet, or a damaged file) the next header goes to offset 0, over the bytes
// there, and the newest header counts as message 0, so that the new message
// is number 1. `replaced` are the bytes that the next header goes over.
struct IndexEnd
{
        MessageHeader last;
        std::int64_t next_offset;
        std::int64_t length;
        std::string replaced;
};

std::optional<IndexEnd> read_index_end(DosFile& index)
{
        const auto length = index.size();
        if (!length)
                return std::nullopt;
        const auto record = static_cast<std::int64_t>(message_header::size);
        if (*length < record) {
                std::string replaced(static_cast<std::size_t>(*length), '\0');
                if (!index.seek(0) ||
                    !index.read_exact(replaced.data(), replaced.size()))
                        return std::nullopt;
                return IndexEnd{MessageHeader{}, 0, *length, replaced};
        }
        MessageHeaderBytes bytes{};
        if (!index.seek(*length - record) ||
            !index.read_exact(bytes.data(), bytes.size()))
                return std::nullopt;
        return IndexEnd{decode_message_header(bytes), *length, *length, {}};
}

// Puts the index back as read_index_end found it, flushed; tried twice, as
// a cut is.
bool restore_index(DosFile& index, const IndexEnd& end)
{
        for (int tries = 0; tries < 2; ++tries) {
                if ((end.replaced.empty() ||
                     write_at(index, end.next_offset, end.replaced)) &&
                    cut_back(index, end.length))
                        return true;
        }
        return false;
}

// A message that cannot be posted whole is taken out of its text file
// again, and a text file made for it is removed (or, when it cannot be,
// left empty): the host must never meet a message text without its header.
bool withdraw_text(DosFile& text, const std::string& name,
                   std::int64_t former_length)
{
        if (text.created() && platform::remove_file(name))
                return true;
        return cut_back(text, text.created() ? 0 : former_length);
}

// What the tail of a text file holds: whether it could be read, and where
// a text of ours at `place` begins that runs to the end of the file, with
// no message after it.
struct TailLook
{
        bool read;
        std::optional<std::int64_t> orphan;
};

// Only the tail that one text of ours can fill is read, and the byte
// before it: a host's text file may be of any size.
TailLook look_at_tail(DosFile& file, int place)
{
        const auto length = file.size();
        if (!length)
                return {false, std::nullopt};
        const std::int64_t count = std::min<std::int64_t>(
            *length, static_cast<std::int64_t>(longest_message_bytes) + 1);
        const std::int64_t from = *length - count;
        std::string tail(static_cast<std::size_t>(count), '\0');
        if (!file.seek(from) || !file.read_exact(tail.data(), tail.size()))
                return {false, std::nullopt};
        // The message's own lines before the report text, as written.
        std::string head;
        for (const char c : message_text(place, "")) {
                if (c == '\n')
                        head += '\r';
                head += c;
        }
        head.resize(head.size() - 2); // the line end after the text
        const std::size_t start = tail.rfind(head);
        // A text that starts at the first byte read is longer than any of
        // ours, unless the file starts there.
        if (start == std::string::npos || (start == 0 && from > 0) ||
            (start > 0 && tail[start - 1] != '\n') ||
            tail.find('\x18', start + 1) != std::string::npos)
                return {true, std::nullopt};
        return {true, from + static_cast<std::int64_t>(start)};
}

// Cuts off a text of ours at `place` that ends the text file and that no
// header names. None when there is none, or it was cut; else the file's
// name.
std::optional<std::string> cut_unfinished_post(const std::string& text_name,
                                               int place)
{
        if (!platform::file_exists(text_name))
                return std::nullopt;
        // Looked at read-only: in an area where all is well nothing is
        // opened for writing.
        TailLook look{false, std::nullopt};
        if (auto file = DosFile::open(text_name, OpenMode::read,
                                      Transfer::binary, Owner::host))
                look = look_at_tail(*file, place);
        if (!look.read)
                return text_name;
        if (!look.orphan)
                return std::nullopt;
        auto file = DosFile::open(text_name, OpenMode::read_write,
                                  Transfer::binary, Owner::host);
        if (!file || !cut_back(*file, *look.orphan))
                return text_name;
        return std::nullopt;
}

// MESSAGE.CTL opened and locked, for the whole of a post or a repair: no
// other run of ours takes the same number or meets a half-made message.
struct LockedIndex
{
        std::optional<DosFile> file;
        std::optional<IndexEnd> end;
};

LockedIndex lock_index(const std::string& index_name)
{
        LockedIndex index{DosFile::open(index_name, OpenMode::read_write,
                                        Transfer::binary, Owner::host),
                          std::nullopt};
        if (index.file && index.file->lock(platform::LockKind::exclusive))
                index.end = read_index_end(*index.file);
        return index;
}

// Appends the message to its text file, then its header to the index, each
// flushed to disk, all under the index's lock. The text is written first:
// should the header fail, the text is withdrawn, and should the index not
// be put back, the text stays with the header it has. The result is the
// name of the file that could not be opened, locked, read or written; the
// files of the area are then as they were.
std::optional<std::string> post_message(const std::string& area,
                                        const std::string& report,
                                        const std::string& sysop,
                                        const platform::LocalTime& now)
{
        const std::string index_name = area + "MESSAGE.CTL";
        LockedIndex index            = lock_index(index_name);
        if (!index.end)
                return index_name;
        const IndexEnd& end = *index.end;

        const MessagePlace place = place_after(end.last.number);
        const std::string text_name =
            message_file_name(area, place.file_number);
        if (auto failed = cut_unfinished_post(text_name, place.place))
                return failed;
        auto text = DosFile::open(text_name, OpenMode::append_create,
                                  Transfer::text, Owner::host);
        if (!text)
                return text_name;
        const auto length = text->size();
        if (!length) {
                if (text->created())
                        withdraw_text(*text, text_name, 0);
                return text_name;
        }
        if (!text->write(message_text(place.place, report)) || !text->sync()) {
                withdraw_text(*text, text_name, *length);
                return text_name;
        }

        const MessageHeaderBytes header =
            encode_message_header(next_message_header(end.last, sysop, now));
        if (!write_at(*index.file, end.next_offset,
                      std::string(header.begin(), header.end())) ||
            !index.file->sync()) {
                if (restore_index(*index.file, end))
                        withdraw_text(*text, text_name, *length);
                return index_name;
        }
        return std::nullopt;
}

} // namespace

std::optional<std::string> post_sysop_report(const ConfigRecord& record,
                                             const RunState& state)
{
        if (state.report_enabled == 0 || !state.report_buffer)
                return std::nullopt;
        const platform::LocalTime now =
            platform::local_time(platform::wall_clock_now());
        const std::string sysop = find_sysop_name(state);
        // A signal that can wait does so until the message is whole.
        const platform::HeldSignals held;
        return post_message(platform::field_text(record.message_area_path),
                            state.report_text, sysop, now);
}

std::optional<std::string> repair_unfinished_post(const ConfigRecord& record)
{
        const std::string area = platform::field_text(record.message_area_path);
        const std::string index_name = area + "MESSAGE.CTL";
        const LockedIndex index      = lock_index(index_name);
        if (!index.end)
                return index_name;
        const MessagePlace place = place_after(index.end->last.number);
        return cut_unfinished_post(message_file_name(area, place.file_number),
                                   place.place);
}
