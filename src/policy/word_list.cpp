/*
 * Reads a DOS text file into upper-case words, one a line. Characters gather in a buffer that each
 * line end empties, and a file that is missing is told apart from one that fails to open or read.
 */
#include "policy/word_list.h"

#include "platform/dos/optional_file.h"
#include "platform/dos/text_case.h"

std::string word_list_path(const std::string& host_path)
{
        // The path is joined as it stands, so a directory must come with its backslash: "C:\HOST\"
        // gives "C:\HOST\VORNEKA\ROTAKEY.BAN".
        return host_path + "VORNEKA\\ROTAKEY.BAN";
}

// Cold: kept with the rarely run code, so that the many runs that check no
// password map no more of the program than before.
[[gnu::cold]] platform::OrFailure<std::vector<std::string>>
read_word_list(const std::string& host_path)
{
        auto opened = platform::open_optional(word_list_path(host_path),
                                              platform::Transfer::text);
        if (opened.missing)
                return std::vector<std::string>();
        if (!opened.file)
                return opened.file.failure();
        std::vector<std::string> words;
        std::string line;
        const auto end_line = [&] {
                // Blanks are not trimmed, so a ';' after a leading space does not make the line a
                // comment.
                if (!line.empty() && line.front() != ';')
                        words.push_back(to_upper(line));
                line.clear();
        };
        for (int c = opened.file->get_char(); c >= 0;
             c     = opened.file->get_char()) {
                if (c == '\n')
                        end_line();
                else
                        line += static_cast<char>(c);
        }
        // A failed read also ends the loop, so this must come before the words are taken as
        // complete.
        if (opened.file->failed())
                return opened.file->failure();
        // The last line may lack its line end; after a final LF the buffer is empty and this adds
        // nothing.
        end_line();
        return words;
}
