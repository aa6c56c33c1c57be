// Bytes the terminal gets from the configuration editor: the first screen,
// one character typed into a text field, one move of the select bar,
// between the short fields 1 and 2 and between two 40-character paths, and
// opening and closing the help page of a field.
// The editor runs on an in-memory screen and keyboard that render, before
// each key they hand over, everything that changed since the last one.
#include "editor/config_editor.h"
#include "platform/console/console.h"
#include "platform/console/terminal_console.h"
#include "platform/console/terminal_renderer.h"
#include "platform/console/text_screen.h"
#include "run/run_state.h"
#include "run/sysop_console.h"
#include "screen/keys.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

using platform::Cell;
using platform::TextScreen;

class MeasuredConsole : public platform::Screen, public platform::Keyboard
{
public:
        MeasuredConsole(platform::TerminalTraits traits, std::deque<int> keys)
            : renderer_(traits), keys_(std::move(keys))
        {
                platform::clear_screen(screen_, 0x07);
        }

        // Bytes rendered before each key was handed over, in order; the last
        // entry is the screen left when the keys ran out.
        const std::vector<std::size_t>& bytes_per_key() const { return sent_; }

        platform::ScreenInfo query() override
        {
                return {3, platform::screen_width, platform::screen_height};
        }
        bool read_rect(int l, int t, int r, int b, Cell* out) override
        {
                return platform::read_rect(screen_, l, t, r, b, out);
        }
        bool write_rect(int l, int t, int r, int b, const Cell* in) override
        {
                return platform::write_rect(screen_, l, t, r, b, in);
        }
        void clear_screen() override { platform::clear_screen(screen_, 0x07); }
        void move_cursor(int column, int row) override
        {
                screen_.cursor_column = column;
                screen_.cursor_row    = row;
        }
        void cursor_shape(int shape) override { screen_.cursor_shape = shape; }
        void reset_output_area() override {}
        void delay(int) override {}
        int read_key() override
        {
                std::string out;
                renderer_.render(screen_, out);
                sent_.push_back(out.size());
                if (keys_.empty())
                        return platform::key_input_ended;
                const int key = keys_.front();
                keys_.pop_front();
                return key;
        }
        bool key_waiting() override { return !keys_.empty(); }
        int read_char() override { return read_key(); }
        bool keyboard_ended() override { return keys_.empty(); }
        int key_fd() override { return -1; }

private:
        TextScreen screen_;
        platform::TerminalRenderer renderer_;
        std::deque<int> keys_;
        std::vector<std::size_t> sent_;
};

ConfigRecord sample_record()
{
        ConfigRecord r;
        r.format_id = CONFIG_FORMAT_ID;
        platform::set_field_text(r.change_days, " 30");
        r.com_port    = 1;
        r.text_log_on = 1;
        platform::set_field_text(r.text_log_file,
                                 "C:\\GT\\VORNEKA\\ROTAKEY.LOG");
        platform::set_field_text(r.message_area_path, "C:\\GT\\MSGS\\");
        r.message_log_on = 1;
        platform::set_field_text(r.excluded_levels, "0");
        platform::set_field_text(r.ascii_message_file,
                                 "C:\\GT\\VORNEKA\\ROTAKEY.BBS");
        platform::set_field_text(r.ansi_message_file,
                                 "C:\\GT\\VORNEKA\\ROTAKEY.CBS");
        return r;
}

// Four moves down to "File For Text Logging" (the first from field 1 to
// field 2), one character typed there, one move down to "Path For Message
// Log", then its help page opened (F1) and closed (any key).
std::deque<int> measured_keys()
{
        return {key_down, key_down, key_down, key_down,
                0x2D78,   key_down, key_f1,   key_esc};
}

} // namespace

int main()
{
        struct Depth
        {
                const char* name;
                platform::TerminalTraits traits;
        };
        const Depth depths[] = {
            {"16 colours", {true, platform::ColourDepth::ansi16, true}   },
            {"24-bit",     {true, platform::ColourDepth::truecolor, true}},
            {"mono",       {true, platform::ColourDepth::mono, true}     },
        };
        // The rest of the console: standard error, no sound, no shell.
        const auto rest = platform::make_headless_console();
        RunState state;
        state.host_path = "C:\\GT\\"; // nothing is saved
        std::printf("%-12s %12s %15s %16s %16s %10s %10s\n", "terminal",
                    "first screen", "typed character", "bar move 1 to 2",
                    "bar move 5 to 6", "help open", "help close");
        int status = 0;
        for (const Depth& depth : depths) {
                MeasuredConsole console(depth.traits, measured_keys());
                const SysopConsole told{console, *rest, *rest};
                state.console       = &told;
                ConfigRecord record = sample_record();
                // The keys run out: the editor ends there.
                (void)config_editor(record, state, console, *rest,
                                    LocalKeys{console});
                // Renders: first screen, after each of four moves, after the
                // character, after the last move, with the help page open,
                // after it closed.
                const auto& sent = console.bytes_per_key();
                if (sent.size() != 9) {
                        std::fprintf(stderr, "%s: %zu renders, not 9\n",
                                     depth.name, sent.size());
                        status = 1;
                        continue;
                }
                std::printf("%-12s %12zu %15zu %16zu %16zu %10zu %10zu\n",
                            depth.name, sent[0], sent[5], sent[1], sent[6],
                            sent[7], sent[8]);
        }
        return status;
}
