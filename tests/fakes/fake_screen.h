// A text screen for tests, in memory; the waits on it are only added up.
#pragma once

#include "platform/console/console.h"

#include <functional>
#include <string>

namespace fakes {

class FakeScreen : public platform::Screen
{
public:
        FakeScreen();
        FakeScreen(const FakeScreen&)            = delete;
        FakeScreen& operator=(const FakeScreen&) = delete;

        platform::ScreenInfo query() override;
        bool read_rect(int left, int top, int right, int bottom,
                       platform::Cell* out) override;
        bool write_rect(int left, int top, int right, int bottom,
                        const platform::Cell* in) override;
        void clear_screen() override;
        void move_cursor(int column, int row) override;
        void cursor_shape(int shape) override;
        void keep_in_view(std::optional<platform::ScreenArea> area) override;
        void reset_output_area() override {}
        void delay(int milliseconds) override
        {
                if (on_delay)
                        on_delay(milliseconds);
                delayed_ms += milliseconds;
        }

        // The text of one screen row, columns from..to (1-based, inclusive).
        std::string row_text(int row, int from = 1, int to = 80) const;

        platform::TextScreen screen;
        int mode        = 3;
        long delayed_ms = 0;
        // Called with each delay, before it is added up.
        std::function<void(int)> on_delay;
};

} // namespace fakes
