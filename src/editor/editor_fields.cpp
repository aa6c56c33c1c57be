#include "editor/editor_fields.h"

#include "editor/help_pages.h"

#include <string_view>
#include <tuple>

namespace {

constexpr HelpPage days_help{
    {{2, "This Is The Frequency In Days That"},
     {3, "You Want To Force Your Users To Change"},
     {4, "Their Password.  For Example, If You"},
     {5, "Specify 20, Your Users Will Be Forced"},
     {6, "To Change Thier Password Every 20 Days"}}
};
constexpr HelpPage port_help{
    {{2, "This Is The COM Port That Your BBS"},
     {3, "Is Run From.  The COM Port Must Be"},
     {4, "Specified So I Can Communicate With"},
     {5, "Your Users.  The Baud Rate Will Be"},
     {6, "Read From The GTUSER.BBS File"}}
};
constexpr HelpPage text_log_help{
    {{1, "The Rotakey Can Keep A Log File For You"},
     {2, "To Show The Password Change Activity On Your System"},
     {3, "Selecting //YON //WWill Cause Use The Log File You Have"},
     {4, "Specified As \"File For Text Logging\" To Be Updated."},
     {5, "NOTE: //WThe File Should Be Kept In A Secure Location,",
      colour::yellow},
     {6, "Since It Lists Each Password Change Made By"},
     {7, "Your Users, Passwords Hidden, //YUSE WITH CAUTION"}}
};
constexpr HelpPage message_log_help{
    {{1, "Rotakey Can Inform You Of Password Change"},
     {2, "Activity Via Private Messages.  Selecting //YON //WWill"},
     {3, "Cause Messages To Be Written In The Message Area"},
     {4, "Specified As \"Path For Message Log\". //Y PLEASE NOTE:"},
     {5, "Messages Should Be In A PRIVATE Area, Since It"},
     {6, "Lists Each Password Change, With The Passwords"},
     {7, "Hidden.  Use Msg Logging With Caution"}}
};
constexpr HelpPage log_file_help{
    {{3, "This Is The Name Of The File Rotakey"},
     {4, "Will Use As A Log File If You Select //YON"},
     {5, "For \"Text Log ON/OFF\"."}}
};
constexpr HelpPage message_area_help{
    {{3, "This Is The Path Of The Message Area"},
     {4, "Rotakey Will Send You Messages In If You Select"},
     {5, " //YON //WFor \"Sysop Message Log ON/OFF\"."}}
};
constexpr HelpPage levels_help{
    {{2, "If You Would Like To Exclude A Portion Of"},
     {3, "Your Access Levels From Rotakeying,"},
     {4, "Specify The Access Level Here."},
     {5, "Rotakey Will Not Enforce Password Changes"},
     {6, "On Any Access Levels Specified Here"}}
};

// The two message files' pages differ in their first line only.
constexpr HelpPage message_file_help(const char* first_line)
{
        return {
            {{1, first_line},
             {2, "Displayed To The Caller When A Password"},
             {3, "Change Is Required.  You Must Create This File"},
             {4, "Prior To Implementing Rotakey"},
             {5, "Consult //Yman rotakey //WFor A List Of Variables"},
             {6, "You May Use To Customize The Message"},
             {7, "For Each Individual User."}}
        };
}
constexpr HelpPage ascii_help =
    message_file_help("This Is The //YASCII //WMessage That Will Be");
constexpr HelpPage ansi_help =
    message_file_help("This Is The //YANSI //WMessage That Will Be");

constexpr const char* long_brackets =
    "[                                        ]";
constexpr PopupFrame no_chooser{};

using enum FieldKind;
using R                = ConfigRecord;
constexpr Padding none = Padding::none;
constexpr Padding kept = Padding::kept;
constexpr Padding cut  = Padding::cut_when_saved;

// Two lines a field, which the formatter cannot align.
// clang-format off
constexpr FieldSpec fields[field_count] = {
    // label, its column, row, value column, brackets, their column
    // kind, width, padding, member, chooser, help
    {"Password Change Frequency (Days)", 2,  2,  37, "[   ]",       36,
     digits, 3,  kept, &R::change_days,        no_chooser,     &days_help},
    {"COM Port",                         48, 2,  59, "[    ]",      58,
     port,   4,  none, &R::com_port,           {59, 3, 66, 6}, &port_help},
    {"Text Log ON/OFF",                  2,  4,  20, "[   ]",       19,
     on_off, 3,  none, &R::text_log_on,        {20, 5, 26, 8}, &text_log_help},
    {"Sysop Message Log ON/OFF",         40, 4,  67, "[   ]",       66,
     on_off, 3,  none, &R::message_log_on,     {67, 5, 73, 8}, &message_log_help},
    {"File For Text Logging",            2,  6,  27, long_brackets, 26,
     text,   40, cut,  &R::text_log_file,      no_chooser,     &log_file_help},
    {"Path For Message Log",             2,  8,  27, long_brackets, 26,
     text,   40, cut,  &R::message_area_path,  no_chooser,     &message_area_help},
    {"Exclude Access Levels",            2,  10, 27, long_brackets, 26,
     text,   40, kept, &R::excluded_levels,    no_chooser,     &levels_help},
    {"Message ASCII File",               2,  12, 27, long_brackets, 26,
     text,   40, cut,  &R::ascii_message_file, no_chooser,     &ascii_help},
    {"Message ANSI  File",               2,  14, 27, long_brackets, 26,
     text,   40, cut,  &R::ansi_message_file,  no_chooser,     &ansi_help},
};
// clang-format on

// The characters a member holds before its terminator; 0 for a number.
constexpr int text_width(const FieldMember& member)
{
        if (std::holds_alternative<DaysMember>(member))
                return std::tuple_size_v<platform::TextField<4>> - 1;
        if (std::holds_alternative<PathMember>(member))
                return std::tuple_size_v<platform::TextField<41>> - 1;
        return 0;
}

// The padding the save gives a field: cut for the paths it tidies, kept
// for the other texts.
constexpr Padding saved_padding(const FieldMember& member)
{
        if (const auto* path = std::get_if<PathMember>(&member))
                return is_tidied_path(*path) ? Padding::cut_when_saved
                                             : Padding::kept;
        if (std::holds_alternative<DaysMember>(member))
                return Padding::kept;
        return Padding::none;
}

// The value fills its brackets, a text kind edits a text member of its
// width, a choice kind a number, and the table says what the save does
// with the padding.
constexpr bool agrees(const FieldSpec& f)
{
        const bool framed = f.bracket_column + 1 == f.value_column &&
                            std::string_view(f.brackets).size() ==
                                static_cast<std::size_t>(f.width) + 2;
        return framed &&
               text_width(f.member) == (is_text_kind(f.kind) ? f.width : 0) &&
               f.padding == saved_padding(f.member);
}

constexpr bool all_agree()
{
        for (const FieldSpec& f : fields)
                if (!agrees(f))
                        return false;
        return true;
}
static_assert(all_agree());

// The main window's frame has its left column on screen column 1 and its
// top row on screen row 2: window column c is screen column c + 2, window
// row r screen row r + 2.
constexpr int main_window_left = 1;
constexpr int main_window_top  = 2;

} // namespace

const FieldSpec& field_spec(int field)
{
        return fields[field - 1];
}

std::optional<TextFieldView> text_field_view(ConfigRecord& record, int field)
{
        const FieldSpec& spec = field_spec(field);
        char* const text      = field_chars(record, spec);
        if (text == nullptr)
                return std::nullopt;
        return TextFieldView{text, spec.width,
                             main_window_left + 1 + spec.value_column,
                             main_window_top + spec.row};
}
