/*
 * Expands a message file for one caller, replacing % variables with values from the records and
 * the clock. show_template_at opens the file and fixes the two moments in a Records, then expand
 * reads it byte by byte and feeds literal bytes and values to a CallerCopy. That object collects
 * output for the screen and the line and passes both on in blocks, so it needs a last hand_over
 * once expand returns.
 */
#include "dialogue/template_message.h"

#include "dialogue/serial_io.h"
#include "platform/console/console.h"
#include "platform/dos/dos_file.h"
#include "platform/process/clock.h"
#include "records/caller_info.h"
#include "records/config_record.h"
#include "records/history_record.h"
#include "records/user_record.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using platform::field_text;

namespace {

// The local screen's copy and the line's are handed over in blocks of
// about this size.
constexpr std::size_t screen_block = 4096;

// Indexed by the weekday number as it stands, so 0 is Sunday; the month table below is indexed by
// month - 1.
constexpr const char* weekday_names[] = {"Sunday",    "Monday",   "Tuesday",
                                         "Wednesday", "Thursday", "Friday",
                                         "Saturday"};
constexpr const char* month_names[]   = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Both moments are worked out once, before the file is read, so a date shown twice in one message
// cannot change between the two places.
struct Moments
{
        platform::LocalTime now;
        platform::LocalTime last_change;
};

// %D %M %Y %T %d %m of one moment.
std::optional<std::string> time_value(char letter, const platform::LocalTime& t)
{
        // An empty optional means the letter names no variable, and the caller then shows the
        // typed characters. An empty string means the variable is known but has no usable value,
        // and nothing is shown for it.
        switch (letter) {
        case 'D':
                return std::to_string(t.day);
        case 'M':
                return std::to_string(t.month);
        case 'Y':
                return std::to_string(t.year_since_1900 + 1900);
        case 'T':
                // Neither number is padded: five minutes past nine comes out as 9:5.
                return std::to_string(t.hour) + ':' + std::to_string(t.minute);
        case 'd':
                if (t.weekday < 0 || t.weekday > 6)
                        return std::string();
                return weekday_names[t.weekday];
        case 'm':
                if (t.month < 1 || t.month > 12)
                        return std::string();
                return month_names[t.month - 1];
        default:
                return std::nullopt;
        }
}

// The records are held by reference and must outlive this object; show_template_at keeps it only
// for the length of one expansion.
struct Records
{
        const ConfigRecord& config;
        const CallerInfo& caller;
        const UserRecord& user;
        const HistoryRecord& history;
        Moments moments;
};

// The variables named by two letters after the '%'.
std::optional<std::string> pair_value(char first, char second, const Records& r)
{
        switch (first) {
        case 'c':
                // This must come before time_value, which knows no 'f' and would report the
                // variable as unknown. The other letters are those of the plain date variables,
                // taken from the last change: %cD is its day where %D is today's.
                if (second == 'f')
                        return std::to_string(change_frequency(r.config));
                return time_value(second, r.moments.last_change);
        case 'n':
                switch (second) {
                case 'a':
                        return field_text(r.user.name);
                case 'f':
                        return field_text(r.caller.first_name);
                case 'l':
                        return field_text(r.caller.last_name);
                default:
                        return std::nullopt;
                }
        case 'p':
                switch (second) {
                case '0':
                        return field_text(r.user.password);
                case '1':
                        return field_text(r.history.password_1);
                case '2':
                        return field_text(r.history.password_2);
                case '3':
                        return field_text(r.history.password_3);
                default:
                        return std::nullopt;
                }
        default:
                return std::nullopt;
        }
}

std::optional<std::string> single_value(char letter, const Records& r)
{
        if (letter == 'h')
                return field_text(r.user.h_text);
        return time_value(letter, r.moments.now);
}

// Everything shown goes to the local screen first, then to the caller's
// line: single bytes through line_put_char, values through line_put_string
// (which differ in what a LF turns into). The screen's copy is collected in
// blocks, each handed over before the line's share of it, and the line's
// share is sent at once: the caller reads the file as it is expanded.
class CallerCopy
{
public:
        explicit CallerCopy(const DialogueLine& line) : line_(line) {}

        // Each literal byte is stored twice, for the screen and for the line, because the two are
        // written in different ways. The block size is measured on screen_, which holds literals
        // and values alike.
        void put_byte(char byte)
        {
                screen_ += byte;
                literal_ += byte;
                if (screen_.size() >= screen_block)
                        hand_over();
        }

        void put_bytes(const std::string& bytes)
        {
                for (const char byte : bytes)
                        put_byte(byte);
        }

        // The literal run before the value is closed first, or the line would get the value ahead
        // of the text that precedes it. For "Hi %nf!" the pieces are "Hi " as a literal, the first
        // name as a value, then "!" as a literal. A value is never split between blocks, so a
        // block may run past screen_block.
        void put_value(const std::string& value)
        {
                screen_ += value;
                end_literal();
                line_pieces_.push_back({value, true});
                if (screen_.size() >= screen_block)
                        hand_over();
        }

        // Empties all three buffers, so the same object can go on collecting. The open literal run
        // has to be closed before the loop, as it is not yet among the pieces.
        void hand_over()
        {
                line_.local.write_stdout(screen_);
                screen_.clear();
                end_literal();
                for (const auto& [text, is_value] : line_pieces_) {
                        if (is_value)
                                line_put_string(line_, text);
                        else
                                for (const char byte : text)
                                        line_put_char(line_, byte);
                }
                line_pieces_.clear();
                flush_line(line_);
        }

private:
        void end_literal()
        {
                if (!literal_.empty())
                        line_pieces_.push_back({std::move(literal_), false});
                // A string that has been moved from has no guaranteed content, so it is cleared
                // before new bytes are added.
                literal_.clear();
        }

        const DialogueLine& line_;
        std::string screen_;
        std::string literal_;
        std::vector<std::pair<std::string, bool>> line_pieces_;
};

void expand(platform::DosFile& file, const Records& records, CallerCopy& out)
{
        // A negative result from get_char ends the file. The byte stays an int until that test is
        // done, so that a byte value cannot be taken for the end.
        for (int byte; (byte = file.get_char()) >= 0;) {
                if (byte != '%') {
                        out.put_byte(static_cast<char>(byte));
                        continue;
                }
                const int first = file.get_char();
                // A '%' as the file's last byte is shown as it stands.
                if (first < 0) {
                        out.put_byte('%');
                        return;
                }
                const char letter = static_cast<char>(first);
                // Only c, n and p take a second letter; for the rest the variable is complete
                // here, and reading on would swallow a byte of the text.
                if (letter != 'c' && letter != 'n' && letter != 'p') {
                        // An unknown letter is shown with its '%', and both bytes are used up. So
                        // "%%D" comes out unchanged: the second '%' is taken as the letter and
                        // does not begin a %D.
                        if (const auto value = single_value(letter, records))
                                out.put_value(*value);
                        else
                                out.put_bytes(std::string{'%', letter});
                        continue;
                }
                const int second = file.get_char();
                if (second < 0) {
                        // The file ended between the two letters, so what was read of the variable
                        // is shown as text.
                        out.put_bytes(std::string{'%', letter});
                        return;
                }
                const char next = static_cast<char>(second);
                if (const auto value = pair_value(letter, next, records))
                        out.put_value(*value);
                else
                        out.put_bytes(std::string{'%', letter, next});
        }
}

platform::Opened open_message(const std::string& path)
{
        return platform::DosFile::open(path, platform::OpenMode::read,
                                       platform::Transfer::text);
}

// The time the %c variables show. A last_change of 0 marks a change still
// to come (expired by the sysop, or a change that never finished), not a
// date: the current password dates from set_on_1.
std::int64_t last_change_shown(const HistoryRecord& history, std::int64_t now)
{
        // With neither time set, the reading `now` stands in, and the %c dates equal today's.
        if (history.last_change != 0)
                return history.last_change;
        return history.set_on_1 != 0 ? history.set_on_1 : now;
}

} // namespace

MessageShown show_template(const DialogueLine& line, const ConfigRecord& config,
                           const CallerInfo& caller, const UserRecord& user,
                           const HistoryRecord& history)
{
        return show_template_at(line, config, caller, user, history,
                                platform::wall_clock_now());
}

MessageShown show_template_at(const DialogueLine& line,
                              const ConfigRecord& config,
                              const CallerInfo& caller, const UserRecord& user,
                              const HistoryRecord& history, std::int64_t now)
{
        // Starts with no file, so that a caller without ANSI and a failed ANSI open both go
        // through the same ASCII attempt below.
        platform::Opened file{std::nullopt};
        if (caller.ansi == 1)
                file = open_message(field_text(config.ansi_message_file));
        const std::string ascii_path = field_text(config.ascii_message_file);
        if (!file)
                file = open_message(ascii_path);
        // At this point the failure is that of the ASCII attempt, as the assignment above replaced
        // any earlier one.
        if (!file)
                return {false, file.failure()};

        const Records records{
            config, caller, user, history,
            Moments{platform::local_time(now),
                    platform::local_time(last_change_shown(history, now))}
        };
        CallerCopy out(line);
        expand(*file, records, out);
        // Sends what is left below a full block; without it the end of the message, or all of a
        // short one, would never be shown.
        out.hand_over();
        return {true};
}
