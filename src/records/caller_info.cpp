/*
 * Decodes a text of separated words into the fixed-size fields of the caller's record. The file is
 * read whole, then one reader walks it from front to back, so the order of the calls is the layout
 * of the text. A text that ends early gives empty words, not a failure.
 */
#include "records/caller_info.h"

#include "platform/dos/dos_file.h"
#include "platform/dos/text_case.h"

namespace {

// The characters of the file one by one, then -1 for ever.
class WordReader
{
public:
        explicit WordReader(std::string_view text) : text_(text) {}

        int next()
        {
                if (at_ >= text_.size())
                        return -1;
                // Through unsigned char, byte 0xFF comes out as 255 and not as the -1 that means
                // the end.
                return static_cast<unsigned char>(text_[at_++]);
        }

        // Reads up to a space (or also a comma) or the end and consumes the
        // separator. Characters that do not fit the field are read and
        // dropped, so the later words stay where they are.
        template <std::size_t N>
        void word(platform::TextField<N>& field, bool comma_ends)
        {
                // Length stops at N - 1 to leave room for the closing NUL: with N = 5, "ANSIX" is
                // stored as "ANSI". Blanks in a row are not skipped, so each further one gives an
                // empty word.
                std::size_t length = 0;
                for (int c = next();
                     c >= 0 && c != ' ' && !(comma_ends && c == ',');
                     c = next())
                        if (length < N - 1)
                                field[length++] = static_cast<char>(c);
                field[length] = '\0';
        }

private:
        // A view, not a copy: the text must outlive the reader.
        std::string_view text_;
        std::size_t at_ = 0;
};

// Only the text is folded, so the prefix must be given in upper case.
bool begins_with_folded(std::string_view text, std::string_view upper_prefix)
{
        return text.size() >= upper_prefix.size() &&
               to_upper(text.substr(0, upper_prefix.size())) == upper_prefix;
}

} // namespace

CallerInfo decode_caller_info(std::string_view text)
{
        CallerInfo info;
        WordReader in(text);
        in.word(info.lead_word, false);
        in.word(info.first_name, false);
        in.word(info.last_name, false);
        in.word(info.extra_word, false);
        in.word(info.baud, true);
        // A local caller's text has no port word: after "LOCAL ANSI" the next word is already the
        // terminal mode, and reading a port here would swallow it. The baud word must therefore be
        // decoded first.
        if (is_local_caller(info))
                platform::set_field_text(info.port_word, "LOCAL");
        else
                in.word(info.port_word, true);

        // Only the first four characters of the terminal-mode word count.
        platform::TextField<5> mode{};
        in.word(mode, false);
        info.ansi =
            begins_with_folded(platform::field_text(mode), "ANSI") ? 1 : 0;

        // Reads at most nine characters, blanks included, but keeps only the others: "A B C D E F"
        // gives "ABCDE".
        std::size_t length = 0;
        for (int i = 0; i < 9; ++i) {
                const int c = in.next();
                if (c < 0)
                        break;
                if (c != ' ')
                        info.trailer[length++] = static_cast<char>(c);
        }
        info.trailer[length] = '\0';
        return info;
}

bool is_local_caller(const CallerInfo& info)
{
        return begins_with_folded(platform::field_text(info.baud), "LOCAL");
}

platform::OrFailure<CallerInfo> read_caller_info(const std::string& path)
{
        auto file = platform::DosFile::open(path, platform::OpenMode::read,
                                            platform::Transfer::text);
        if (!file)
                return file.failure();
        std::string text;
        for (int c = file->get_char(); c >= 0; c = file->get_char())
                text += static_cast<char>(c);
        // A read error ends the loop as the end of the file does; without this test a cut-off text
        // would be decoded as whole.
        if (file->failed())
                return file->failure();
        return decode_caller_info(text);
}

std::string caller_name(const CallerInfo& info)
{
        // With no last name the result ends in a blank, which name_words ignores.
        return platform::field_text(info.first_name) + " " +
               platform::field_text(info.last_name);
}
