/*
 * Answers the two requests that need no run: the help text and the version line. Both functions
 * take nothing and return an ExitCode, which lets answer_program_option hold them in one table of
 * function pointers and call the one that matches argv[1]. They write to stdout and return done
 * whatever the write did; that value then goes through finish_standard_output before it becomes
 * the program's exit code. Both run before the console is made and before any file is opened, so
 * they must not lean on a RunState or a configuration.
 */
#include "startup/usage.h"
#include "version.h"

#include <cstdio>

namespace {

// A raw string, so the line breaks and the backslashes in C:\GT and VORNEKA\ROTAKEY.BAN stand as
// typed; a closing bracket directly followed by a double quote would end it early. The text starts
// right after the opening bracket, which avoids an empty first line. Nothing ties these words and
// figures to the code that acts on them: a change to the option table, the CONFIG words, a limit
// such as 0 to 86400 or an exit code has to be made here as well.
constexpr const char usage_text[] = R"(Usage: rotakey [CONFIG]
       rotakey --status [--tsv] [NAME]
       rotakey --expire NAME
       rotakey --check
       rotakey --help | -h | -? | --version | -v

Forced password ageing for the callers of a host BBS. Started by the host
for a caller who has just logged on, rotakey asks for a new password when
the caller's password is older than the sysop's limit. Started with CONFIG
(or /CONFIG, -CONFIG) it opens the configuration editor.

Sysop commands (plain text, never the caller's line or the PC screen):
  --status [--tsv] [NAME]
                        each user's level, last change and state of the
                        next call: due, N days left, excluded, first call or
                        no history; --tsv separates the fields by tabs.
                        Writes nothing. Exit 3 when NAME names no user.
  --expire NAME         the user is asked for a new password at the next
                        call (a user of an excluded level once the level is
                        no longer excluded); the remembered passwords are
                        kept.
  --check               checks the whole set-up without writing anything;
                        exit 0 when every check is ok, 2 otherwise.
The words after a command may come in any order; after -- each is part of
the NAME. An unknown option, a slip of a command's name (-status, /chek, a
bare status), or a command without its operand or with one too many, is
refused with exit code 2 before anything is opened. A first -- ends the
options: the words after it are the host's.

Environment:
  GTPATH                the host BBS directory (required), e.g. /srv/bbs/gt
                        or C:\GT with ROTAKEY_DRIVE_C=/srv/bbs
  ROTAKEY_DRIVE_X       the Linux directory that is the root of drive X:
  ROTAKEY_LINE          the caller's line: a serial device or pseudo-terminal
                        path, or fd:N for a descriptor handed over by the host
                        (default: the device of the configured COM Port:
                        /dev/ttyS0 for COM1, /dev/ttyS1 for COM2 and for any
                        other value)
  ROTAKEY_TELNET        1: the line is a telnet connection (empty or 0: not)
  ROTAKEY_IDLE_SECONDS  hang up on a remote caller idle this long, a whole
                        number from 0 to 86400 (default 300; 0 switches the
                        limit off); the caller is warned 30 seconds before
  ROTAKEY_STRENGTH      0 to 4 (empty or 0: off): the least zxcvbn score of a
                        new password (libzxcvbn0); set, a password is also
                        refused for odd characters, the caller's name, a word
                        of VORNEKA\ROTAKEY.BAN or a near match of a
                        remembered one, and the caller is told why
  ROTAKEY_WARN_DAYS     0 to 999 (empty or 0: off): how many days ahead the
                        caller is offered the change
  NO_COLOR              not empty: show the screen in monochrome
  COMSPEC, SHELL        the command interpreter of the editor's DOS shell

Exit codes (with a one-line reason on standard error when it is not the
terminal the screen is drawn on):
  0  the run finished (with or without a change, the caller excluded or on
     a first call), or the editor was left
  1  GTPATH is not set, or is too long; or a sysop command, --help or
     --version could not write its answer to standard output
  2  a file cannot be opened, created, read or written, a path does not fit
     its field, the estimator's library cannot be loaded,
     ROTAKEY_IDLE_SECONDS, ROTAKEY_TELNET, ROTAKEY_STRENGTH or
     ROTAKEY_WARN_DAYS has a value it cannot take, or the command line is
     not one of the above
  3  the caller has no entry in USER.CTL
  4  the caller's line dropped, the caller was idle too long, the keyboard
     input ended, or Ctrl-C was typed on the keyboard during a local
     caller's entry; nothing was changed
  6  the caller's history record is missing in the control file
)";

} // namespace

ExitCode print_usage()
{
        // fputs takes the text as it is, so a percent sign in it would be harmless, and adds no
        // newline beyond the one the text ends with.
        std::fputs(usage_text, stdout);
        return ExitCode::done;
}

ExitCode print_version()
{
        // The %s needs a null-terminated string in program_version.
        std::printf("rotakey %s\n", program_version);
        return ExitCode::done;
}
