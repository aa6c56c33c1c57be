#include "report/sysop_report.h"

#include "platform/dos/dos_file.h"
#include "platform/process/clock.h"
#include "platform/process/held_signals.h"
#include "report/message_header.h"
#include "report/message_text.h"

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
// a cut is. Not when the host has appended after our header: its records
// stay, and so does ours.
bool restore_index(DosFile& index, const IndexEnd& end)
{
        const auto ours_end =
            end.next_offset + static_cast<std::int64_t>(message_header::size);
        if (const auto length = index.size(); length && *length > ours_end)
                return false;
        for (int tries = 0; tries < 2; ++tries) {
                if ((end.replaced.empty() ||
                     write_at(index, end.next_offset, end.replaced)) &&
                    cut_back(index, end.length))
                        return true;
        }
        return false;
}

// A text as it lies in a text file: every LF as CR LF.
std::string as_stored(std::string_view text)
{
        std::string bytes;
        for (const char c : text) {
                if (c == '\n')
                        bytes += '\r';
                bytes += c;
        }
        return bytes;
}

// A text of ours in its text file, and where it lies there.
struct PlacedText
{
        DosFile file;
        std::string name;
        std::int64_t start;
        std::int64_t end;
};

// A message that cannot be posted whole is taken out of its text file
// again, and a text file made for it is removed (or, when it cannot be,
// left empty): the host must never meet a message text without its header.
bool take_out(PlacedText& text)
{
        if (text.file.created() && platform::remove_file(text.name))
                return true;
        return cut_back(text.file, text.file.created() ? 0 : text.start);
}

// A whole text of ours is taken out only while it still ends its file:
// what the host appended after it is the host's, and stays.
bool withdraw_text(PlacedText& text)
{
        if (const auto length = text.file.size(); length && *length > text.end)
                return false;
        return take_out(text);
}

// What the tail of a text file holds: whether it could be read, its
// length, and where a text of ours at `place` begins that runs to the end
// of the file, with no message after it.
struct TailLook
{
        bool read;
        std::int64_t length;
        std::optional<std::int64_t> orphan;
};

// Only the tail that one text of ours can fill is read, and the byte
// before it: a host's text file may be of any size. Our text follows
// whatever byte the host's text ended with, a line end or not.
TailLook look_at_tail(DosFile& file, int place)
{
        const auto length = file.size();
        if (!length)
                return {false, 0, std::nullopt};
        const std::int64_t count = std::min<std::int64_t>(
            *length, static_cast<std::int64_t>(longest_message_bytes) + 1);
        const std::int64_t from = *length - count;
        std::string tail(static_cast<std::size_t>(count), '\0');
        if (!file.seek(from) || !file.read_exact(tail.data(), tail.size()))
                return {false, *length, std::nullopt};
        // The message's own lines before the report text, as written.
        std::string head = as_stored(message_text(place, ""));
        head.resize(head.size() - 2); // the line end after the text
        const std::size_t start = tail.rfind(head);
        // A text that starts at the first byte read is longer than any of
        // ours, unless the file starts there.
        if (start == std::string::npos || (start == 0 && from > 0) ||
            tail.find('\x18', start + 1) != std::string::npos)
                return {true, *length, std::nullopt};
        return {true, *length, from + static_cast<std::int64_t>(start)};
}

// Cuts off a text of ours at `place` that ends the text file and that no
// header names. A text file of the first place that is empty, or holds our
// text alone, was made for a message whose text or header never came (a
// run ended, or the power went, between the two): with `remove_empty` it is
// removed. None when there is nothing to do, or it was done; else the
// file.
std::optional<FailedFile> cut_unfinished_post(const std::string& text_name,
                                              int place, bool remove_empty)
{
        if (!platform::file_exists(text_name))
                return std::nullopt;
        // Looked at read-only: in an area where all is well nothing is
        // opened for writing.
        TailLook look{false, 0, std::nullopt};
        std::optional<platform::FileFailure> unread;
        {
                auto file = DosFile::open(text_name, OpenMode::read,
                                          Transfer::binary, Owner::host);
                if (file)
                        look = look_at_tail(*file, place);
                unread = failure_of(file);
        }
        if (!look.read)
                return FailedFile{text_name, unread};
        if (remove_empty && place == 0 &&
            (look.length == 0 || look.orphan == 0))
                return platform::remove_file(text_name)
                           ? std::nullopt
                           : std::optional<FailedFile>(FailedFile{text_name});
        if (!look.orphan)
                return std::nullopt;
        auto file = DosFile::open(text_name, OpenMode::read_write,
                                  Transfer::binary, Owner::host);
        if (!file || !cut_back(*file, *look.orphan))
                return FailedFile{text_name, failure_of(file)};
        return std::nullopt;
}

// MESSAGE.CTL opened and locked, for the whole of a post or a repair: no
// other run of ours takes the same number or meets a half-made message.
struct LockedIndex
{
        platform::Opened file;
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

// Appends the text of the message at `place` to its text file, flushed.
// None, and why, when it could not be opened, written or flushed; the file
// is then as it was.
platform::OrFailure<PlacedText>
append_text(const std::string& text_name, int place, const std::string& report)
{
        if (const auto failed = cut_unfinished_post(text_name, place, false))
                return failed->failure;
        auto file = DosFile::open(text_name, OpenMode::append_create,
                                  Transfer::text, Owner::host);
        if (!file)
                return file.failure();
        const auto length = file->size();
        if (!length) {
                if (file->created())
                        platform::remove_file(text_name);
                return std::optional<platform::FileFailure>();
        }
        const std::string text = message_text(place, report);
        PlacedText placed{std::move(*file), text_name, *length, *length};
        if (!placed.file.write(text)) {
                take_out(placed);
                return placed.file.failure();
        }
        placed.end += static_cast<std::int64_t>(as_stored(text).size());
        if (!placed.file.sync()) {
                withdraw_text(placed);
                return placed.file.failure();
        }
        return placed;
}

// The host does not take our lock: it may have posted while our text was
// written. The same end holds the same newest message.
bool same_end(const IndexEnd& a, const IndexEnd& b)
{
        return a.length == b.length && a.last.number == b.last.number;
}

// Each try that meets a message of the host's, posted meanwhile, takes its
// text back and posts after the host's.
constexpr int post_tries = 3;

enum class HeaderWrite { written, host_first, failed };

struct HeaderOutcome
{
        HeaderWrite write;
        std::optional<platform::FileFailure> failure{}; // why it `failed`
};

// Puts our header where the index ends, flushed. It is appended, so that it
// never goes over a header that the host appended since the end was found;
// one that lands after such a header is taken off again (host_first). In an
// index shorter than one record it goes over the bytes there. On failed the
// index may hold our header, or part of it.
HeaderOutcome write_header(DosFile& index, const std::string& index_name,
                           const IndexEnd& end, const std::string& header)
{
        const auto failed_on = [](const DosFile& file) {
                return HeaderOutcome{HeaderWrite::failed, file.failure()};
        };
        if (end.next_offset != end.length)
                return write_at(index, end.next_offset, header) && index.sync()
                           ? HeaderOutcome{HeaderWrite::written}
                           : failed_on(index);
        auto appender = DosFile::open(index_name, OpenMode::append,
                                      Transfer::binary, Owner::host);
        if (!appender || !appender->write(header))
                return {HeaderWrite::failed, failure_of(appender)};
        std::string there(header.size(), '\0');
        if (!index.seek(end.next_offset) ||
            !index.read_exact(there.data(), there.size()))
                return failed_on(index);
        if (there != header) {
                // Ours is taken off while it still ends the index.
                const std::int64_t after = appender->tell();
                const auto length        = appender->size();
                const std::int64_t ours =
                    after - static_cast<std::int64_t>(header.size());
                return length && *length == after && ours > end.next_offset &&
                               cut_back(index, ours)
                           ? HeaderOutcome{HeaderWrite::host_first}
                           : failed_on(index);
        }
        return appender->sync() ? HeaderOutcome{HeaderWrite::written}
                                : failed_on(*appender);
}

// Appends the message to its text file, then its header to the index, each
// flushed to disk, all under the index's lock. The text is written first,
// and the header goes where the index ends once the text is on disk, never
// over a header of the host's, which does not take our lock: should the
// host have posted meanwhile, the text is taken back and posted again
// after the host's message, so that its place and its number agree. A text
// of ours that the host's own text already follows cannot be taken back
// without moving the host's: the post then ends without its header. Should
// the header fail, the text is withdrawn, and should the index not be put
// back, the text stays with the header it has. The result is the file that
// could not be opened, locked, read or written; the files of the area are
// then as they were, but for that text.
std::optional<FailedFile> post_message(const std::string& area,
                                       const std::string& report,
                                       const std::string& sysop,
                                       const platform::LocalTime& now)
{
        const std::string index_name = area + "MESSAGE.CTL";
        LockedIndex index            = lock_index(index_name);
        const auto index_failed      = [&] {
                return FailedFile{index_name, failure_of(index.file)};
        };
        if (!index.end)
                return index_failed();
        IndexEnd end = *index.end;
        for (int tries = 0; tries < post_tries; ++tries) {
                const MessagePlace place = place_after(end.last.number);
                const std::string text_name =
                    message_file_name(area, place.file_number);
                auto text = append_text(text_name, place.place, report);
                if (!text)
                        return FailedFile{text_name, text.failure()};
                const auto found = read_index_end(*index.file);
                if (!found) {
                        withdraw_text(*text);
                        return index_failed();
                }
                if (!same_end(end, *found)) {
                        if (!withdraw_text(*text))
                                return index_failed();
                        end = *found;
                        continue;
                }
                const MessageHeaderBytes header = encode_message_header(
                    next_message_header(found->last, sysop, now));
                const HeaderOutcome written =
                    write_header(*index.file, index_name, *found,
                                 std::string(header.begin(), header.end()));
                switch (written.write) {
                case HeaderWrite::written:
                        return std::nullopt;
                case HeaderWrite::failed: {
                        const auto before = index.file->failure();
                        if (restore_index(*index.file, *found))
                                withdraw_text(*text);
                        // A put-back that failed tells the newer reason.
                        const auto& after = index.file->failure();
                        return FailedFile{index_name, after != before
                                                          ? after
                                                          : written.failure};
                }
                case HeaderWrite::host_first:
                        break;
                }
                const auto again = read_index_end(*index.file);
                if (!withdraw_text(*text) || !again)
                        return index_failed();
                end = *again;
        }
        return index_failed();
}

} // namespace

std::optional<FailedFile> post_sysop_report(const ConfigRecord& record,
                                            const Report& report)
{
        const platform::LocalTime now =
            platform::local_time(platform::wall_clock_now());
        // A signal that can wait does so until the message is whole.
        const platform::HeldSignals held;
        return post_message(platform::field_text(record.message_area_path),
                            report.text, report.sysop, now);
}

std::optional<FailedFile> repair_unfinished_post(const ConfigRecord& record)
{
        const std::string area = platform::field_text(record.message_area_path);
        const std::string index_name = area + "MESSAGE.CTL";
        const LockedIndex index      = lock_index(index_name);
        if (!index.end)
                return FailedFile{index_name, failure_of(index.file)};
        const MessagePlace place = place_after(index.end->last.number);
        return cut_unfinished_post(message_file_name(area, place.file_number),
                                   place.place, true);
}
