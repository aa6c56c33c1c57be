/*
 * Works out where a message's text goes and builds that text. The last message number gives a file
 * and a place, the file number gives the path, and the report is wrapped in its marker line and
 * title box. A longer box or marker also counts against longest_message_bytes, by which the search
 * for an unfinished post sizes its read of a file's tail.
 */
#include "report/message_text.h"

#include <cstdio>

namespace {

constexpr int messages_per_file = 10;

constexpr char start_of_message = '\x18';
constexpr char corner_top_left  = '\xDA';
constexpr char corner_top_right = '\xBF';
constexpr char corner_low_left  = '\xC0';
constexpr char corner_low_right = '\xD9';
constexpr char horizontal       = '\xC4';
constexpr char vertical         = '\xB3';

constexpr int box_indent = 18;
constexpr int box_inside = 39;

// "Rotakey Report" centred between the vertical pieces, the odd blank on
// its right.
std::string title_line()
{
        const std::string title = "Rotakey Report";
        // The title has 14 characters, so (39 - 14) / 2 gives 12 blanks on the left and leaves 13
        // for the right.
        const std::size_t left  = (box_inside - title.size()) / 2;
        const std::size_t right = box_inside - title.size() - left;
        return std::string(box_indent, ' ') + vertical +
               std::string(left, ' ') + title + std::string(right, ' ') +
               vertical + " \n";
}

std::string box_edge(char left_corner, char right_corner)
{
        return std::string(box_indent, ' ') + left_corner +
               std::string(box_inside, horizontal) + right_corner + " \n";
}

} // namespace

MessagePlace place_after(std::uint16_t last_number)
{
        // The last number is already the next one less 1, so no subtraction is needed: after 9
        // comes file 1, place 9, and after 10 file 2, place 0. The int arithmetic does not wrap,
        // so 65535 gives file 6554, place 5.
        return {last_number / messages_per_file + 1,
                last_number % messages_per_file};
}

std::string message_file_name(const std::string& area_path, int file_number)
{
        char name[32];
        std::snprintf(name, sizeof name, "GTMSGS\\%05d.MES", file_number);
        return area_path + name;
}

std::string message_text(int place, std::string_view report)
{
        char som[16];
        std::snprintf(som, sizeof som, "%cSOM%d\n", start_of_message, place);
        std::string text = som;
        text += '\n';
        text += box_edge(corner_top_left, corner_top_right);
        text += title_line();
        text += box_edge(corner_low_left, corner_low_right);
        text += '\n';
        text.append(report);
        text += '\n';
        return text;
}
