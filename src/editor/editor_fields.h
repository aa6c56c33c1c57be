// The nine fields of the configuration editor, in screen order, each
// described once: the screen, the editing keys, the select bar, the choosers
// and the help read the same table.
#pragma once

#include "records/config_record.h"

#include <cstdint>
#include <optional>
#include <variant>

constexpr int field_count = 9;

// The text kinds take typed characters under a visible cursor; Enter on a
// choice kind opens its chooser.
enum class FieldKind {
        digits, // decimal digits and blanks, shown right-aligned
        text,   // any character, shown left-aligned
        port,   // COM1 or COM2
        on_off, // a switch
};

constexpr bool is_text_kind(FieldKind kind)
{
        return kind == FieldKind::digits || kind == FieldKind::text;
}

// What becomes of the blanks that pad a text field while the editor runs
// (it fills every text to its width).
enum class Padding {
        none,          // a choice field holds a number
        kept,          // saved as they stand: they are part of the value
        cut_when_saved // the save tidies the path (tidied_paths)
};

// The record member a field edits: a text for the text kinds, a number for
// the choice kinds. Reached only through field_chars and field_number, which
// touch nothing but that member.
using DaysMember   = platform::TextField<4> ConfigRecord::*;
using PathMember   = platform::TextField<41> ConfigRecord::*;
using NumberMember = std::int16_t ConfigRecord::*;
using FieldMember  = std::variant<DaysMember, PathMember, NumberMember>;

struct HelpPage;

// A popup's frame in screen columns and rows.
struct PopupFrame
{
        int left, top, right, bottom;
};

// Columns and rows are those of the editor's main window, as win_print takes
// them.
struct FieldSpec
{
        const char* label;
        int label_column;
        int row; // label, brackets and value share it
        int value_column;
        const char* brackets;
        int bracket_column;
        FieldKind kind;
        int width; // the value's cells; a text's characters
        Padding padding;
        FieldMember member;
        PopupFrame chooser; // a choice field's popup
        const HelpPage* help;
};

constexpr bool is_field_number(int field)
{
        return field >= 1 && field <= field_count;
}

// Field numbers 1 to 9 only.
const FieldSpec& field_spec(int field);

// The characters of a text field (exactly `width` of them while the editor
// runs), or null for a choice field.
template <class Record> // ConfigRecord, const or not
auto field_chars(Record& record, const FieldSpec& field)
    -> decltype(record.change_days.data())
{
        if (const auto* days = std::get_if<DaysMember>(&field.member))
                return (record.**days).data();
        if (const auto* path = std::get_if<PathMember>(&field.member))
                return (record.**path).data();
        return nullptr;
}

// The value of a choice field.
template <class Record> // ConfigRecord, const or not
auto field_number(Record& record, const FieldSpec& field)
    -> decltype((record.com_port))
{
        return record.*std::get<NumberMember>(field.member);
}

// A text field's characters in the record and where they lie on the screen.
struct TextFieldView
{
        char* text; // exactly `width` characters while the editor runs
        int width;
        int first_column; // screen column of the first character
        int row;          // screen row
};

// Nothing for a choice field (2, 3, 4).
std::optional<TextFieldView> text_field_view(ConfigRecord& record, int field);
