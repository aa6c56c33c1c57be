// Little-endian integers and zero-terminated text fields in DOS records.
// Records are read and written field by field at their offsets through these
// helpers: never a packed struct laid over the bytes, never a pointer cast.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

inline std::uint16_t get_le16(const std::uint8_t* p)
{
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline void put_le16(std::uint8_t* p, std::uint16_t value)
{
        p[0] = static_cast<std::uint8_t>(value & 0xFF);
        p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline std::uint32_t get_le32(const std::uint8_t* p)
{
        return static_cast<std::uint32_t>(p[0]) |
               (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) |
               (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void put_le32(std::uint8_t* p, std::uint32_t value)
{
        for (int i = 0; i < 4; ++i)
                p[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

// A fixed character array holding zero-terminated text. The bytes after the
// terminator mean nothing but are carried through unchanged.
template <std::size_t N>
using TextField = std::array<char, N>;

// The text up to the terminator (or the whole field when it has none).
template <std::size_t N>
std::string field_text(const TextField<N>& field)
{
        const auto end = std::find(field.begin(), field.end(), '\0');
        return std::string(field.begin(), end);
}

// Puts `text`, cut to N - 1 characters, and its terminator at the start of
// the field; the bytes after the terminator keep their values.
template <std::size_t N>
void set_field_text(TextField<N>& field, std::string_view text)
{
        const std::size_t length = std::min(text.size(), N - 1);
        std::copy_n(text.begin(), length, field.begin());
        field[length] = '\0';
}

template <std::size_t N>
void get_field(const std::uint8_t* record, std::size_t offset,
               TextField<N>& field)
{
        std::memcpy(field.data(), record + offset, N);
}

template <std::size_t N>
void put_field(std::uint8_t* record, std::size_t offset,
               const TextField<N>& field)
{
        std::memcpy(record + offset, field.data(), N);
}

} // namespace platform
