// Putting the terminal right when a signal ends the process.
#pragma once

#include <termios.h>

#include <string_view>

namespace platform {

// Handlers for the signals that end the process (SIGHUP, SIGINT, SIGQUIT,
// SIGTERM and the crash signals): each silences the speaker, writes the
// rescue bytes, restores the terminal modes and those of the caller's line,
// and then lets the signal take its former course. Signals the parent set to be
// ignored stay ignored. SIGPIPE is ignored: a reader of standard output or a
// caller's connection that goes away gives a failed write, never a death
// half-way through writing the host's files. SIGWINCH is noted for
// take_resize().
void install_terminal_signals();
// The former actions back (before a child process is started, which would
// inherit an ignored SIGPIPE), and the rescue forgotten.
void remove_terminal_signals();

// What a rescue does; each may be changed at any time.
void set_rescue_modes(int fd, const termios& modes);
void set_rescue_bytes(int fd, std::string_view bytes);
void set_rescue_speaker(int fd);

// True once after the terminal has changed its size.
bool take_resize();

} // namespace platform
