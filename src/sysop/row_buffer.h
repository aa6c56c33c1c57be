// The lines of a long list, gathered into large writes to stdout. A list of
// every user puts a few short pieces per row; here each costs a copy into
// the buffer and a bounds test, nothing more.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

class RowBuffer
{
public:
        RowBuffer() : at_(start_.get()) {}
        RowBuffer(const RowBuffer&)            = delete;
        RowBuffer& operator=(const RowBuffer&) = delete;

        void put(std::string_view text)
        {
                if (text.size() > room())
                        return put_in_parts(text);
                at_ = std::copy(text.begin(), text.end(), at_);
        }

        void put(char c)
        {
                if (room() == 0)
                        flush();
                *at_++ = c;
        }

        void put_blanks(std::size_t count)
        {
                for (std::size_t part; count > 0; count -= part) {
                        if (room() == 0)
                                flush();
                        part = std::min(count, room());
                        std::memset(at_, ' ', part);
                        at_ += part;
                }
        }

        // Hands what is gathered to stdout.
        void flush()
        {
                std::fwrite(start_.get(), 1, used(), stdout);
                at_ = start_.get();
        }

private:
        static constexpr std::size_t size = std::size_t{1} << 16;

        std::size_t used() const
        {
                return static_cast<std::size_t>(at_ - start_.get());
        }
        std::size_t room() const { return size - used(); }

        // Up to the end of the buffer, and the rest after a flush.
        void put_in_parts(std::string_view text)
        {
                while (!text.empty()) {
                        if (room() == 0)
                                flush();
                        const std::size_t part = std::min(text.size(), room());
                        at_ = std::copy_n(text.begin(), part, at_);
                        text.remove_prefix(part);
                }
        }

        // In this order: at_ starts where start_ points.
        std::unique_ptr<char[]> start_ = std::make_unique<char[]>(size);
        char* at_;
};
