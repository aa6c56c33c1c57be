#include "sysop/check_verdicts.h"

#include "sysop/sysop_output.h"

namespace {

// The kind's word and the blanks after it: the text starts in column 10.
constexpr std::size_t text_column = 9;

const char* kind_word(VerdictKind kind)
{
        switch (kind) {
        case VerdictKind::ok:
                return "ok";
        case VerdictKind::note:
                return "note";
        case VerdictKind::problem:
                break;
        }
        return "problem";
}

// The columns a text fills: a character of the host's records may stand
// for several bytes of UTF-8, of which only the first takes a column.
std::size_t columns(const std::string& text)
{
        std::size_t count = 0;
        for (const char c : text)
                if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
                        ++count;
        return count;
}

// The bytes of `text` that fill its first `room` columns.
std::size_t bytes_in(const std::string& text, std::size_t room)
{
        std::size_t filled = 0;
        for (std::size_t at = 0; at < text.size(); ++at) {
                if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
                        continue;
                if (filled == room)
                        return at;
                ++filled;
        }
        return text.size();
}

// Where a word too long for a line is broken: after the last path
// separator that the line holds, else at the line's end.
std::size_t break_of(const std::string& word, std::size_t room)
{
        const std::size_t fits = bytes_in(word, room);
        const std::size_t separator =
            word.find_last_of("/\\", fits == 0 ? 0 : fits - 1);
        return separator == std::string::npos || separator == 0 ? fits
                                                                : separator + 1;
}

} // namespace

std::vector<std::string>
verdict_lines(VerdictKind kind, const std::string& text, std::size_t width)
{
        const std::size_t room = width - text_column;
        std::vector<std::string> pieces;
        std::string line;
        std::size_t at = 0;
        while (at < text.size()) {
                const std::size_t word_start = text.find_first_not_of(' ', at);
                if (word_start == std::string::npos)
                        break;
                std::size_t word_end = text.find(' ', word_start);
                if (word_end == std::string::npos)
                        word_end = text.size();
                std::string word =
                    text.substr(word_start, word_end - word_start);
                // The blanks before a word stay as written within a line.
                const std::string joined =
                    line.empty() ? word : line + text.substr(at, word_end - at);
                at = word_end;
                if (columns(joined) <= room) {
                        line = joined;
                        continue;
                }
                if (!line.empty())
                        pieces.push_back(line);
                while (columns(word) > room) {
                        const std::size_t cut = break_of(word, room);
                        pieces.push_back(word.substr(0, cut));
                        word.erase(0, cut);
                }
                line = word;
        }
        if (!line.empty() || pieces.empty())
                pieces.push_back(line);

        std::vector<std::string> lines;
        std::string lead = kind_word(kind);
        lead.resize(text_column, ' ');
        for (const std::string& piece : pieces) {
                lines.push_back(lead + piece);
                lead = std::string(text_column, ' ');
        }
        return lines;
}

std::string check_summary(int problems, int notes)
{
        std::string summary = problems == 0
                                  ? "no problems"
                                  : counted(problems, "problem", "problems");
        if (notes > 0)
                summary += ", " + counted(notes, "note", "notes");
        return summary;
}
