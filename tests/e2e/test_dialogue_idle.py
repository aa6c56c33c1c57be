"""A remote caller who is never left guessing, and a sysop who sees why a
call ended, with the program in tmux (80 x 25 and 80 x 24) as the sysop's
screen and a pseudo-terminal held by this script as the caller's line:

- the idle warning keeps what was typed: the prompt comes again with its
  stars, and the entry goes on;
- at the idle limit the caller gets one line of goodbye before the line
  drops, and the sysop a red notice;
- a lost line gives the sysop a red notice too;
- Ctrl-C on the sysop's keyboard ends a remote caller's run.
Each end but the change is exit code 4 with one log line and nothing
changed."""

import time

from harness import (BINARY, FIRST_PROMPT, SECOND_PROMPT, HostTree, Pty,
                     changed_files, check, finish, tree_files, wait_until,
                     write_change_tree)
from tmux_screen import TmuxScreen, colours_of

LOG = "GT/VORNEKA/ROTAKEY.LOG"
BUFFER = "GT/VORNEKA/RKMSGLOG.TXT"
WARNING = b"\x07\n\r\rAre You Still There?\n\r\r"
GOODBYE = b"\n\r\rNo Response, Goodbye. Your Password Was Not Changed.\n\r\r"
SAVED = b"Your New Password Has Been Saved."
YELLOW, WHITE, RED = 93, 97, 41


def shows_notice(screen, event, then):
    """The sysop's red window: the event in yellow, then "Password Not
    Changed" in white on the row below, both centred."""
    rows, cells = screen.text(), screen.cells()
    for row in range(1, len(rows) - 1):
        at = rows[row].find(event)
        below = rows[row + 1].find(then)
        if at < 0 or below < 0:
            continue
        colours = {colours_of(state) for _, state in cells[row][at:at + len(event)]}
        colours_below = {colours_of(state)
                         for _, state in cells[row + 1][below:below + len(then)]}
        return colours == {(YELLOW, RED)} and colours_below == {(WHITE, RED)}
    return False


def run_on_line(tree, line, rows, **settings):
    env = write_change_tree(tree, baud="2400")
    env.update(ROTAKEY_LINE=line.name, TERM="xterm", **settings)
    return TmuxScreen([], env, BINARY, rows=rows)


def log_lines_since(before, tree):
    after = tree.read(LOG)
    check(after.startswith(before), "the log is only appended to")
    return after[len(before):].splitlines()


def gone_with(name, tree, before, screen, event, notice=None):
    """The run has ended with exit code 4, the log line `event`, nothing
    changed and, when given, the sysop's red notice showing `notice`."""
    code = screen.wait_exit(30)
    check(code == 4, f"{name}: exit code 4 (got {code})",
          "\n".join(screen.text()))
    lines = log_lines_since(before[LOG], tree)
    check(len(lines) == 1 and lines[0].endswith(b"  " + event),
          f"{name}: one log line", lines)
    changed = changed_files(before, tree_files(tree))
    check(all(f in (LOG, BUFFER) for f in changed),
          f"{name}: nothing changed", f"changed: {changed}")
    if notice:
        check(shows_notice(screen, *notice), f"{name}: the sysop's notice",
              "\n".join(screen.text()))


def warned_and_goes_on(rows):
    name = f"idle warning with typed text, {rows} rows"
    with HostTree() as tree, Pty() as line:
        # The warning comes at half of a limit of a minute or less.
        with run_on_line(tree, line, rows, ROTAKEY_IDLE_SECONDS="8") as screen:
            check(line.read_until(FIRST_PROMPT, 20), f"{name}: the prompt",
                  line.output)
            line.send(b"ab")
            check(line.read_until(FIRST_PROMPT + b"**", 20),
                  f"{name}: the stars", line.output)
            started = time.monotonic()
            asked_again = WARNING + FIRST_PROMPT + b"**"
            check(line.read_until(asked_again, 20),
                  f"{name}: the warning, then the prompt with its stars",
                  line.output)
            waited = time.monotonic() - started
            check(3 <= waited < 7, f"{name}: warned at half of the limit "
                  f"(after {waited:.1f} s)")
            line.send(b"cd\r")
            check(line.read_until(SECOND_PROMPT, 20),
                  f"{name}: the entry went on", line.output)
            line.send(b"abcd\r")
            check(line.read_until(SAVED, 20), f"{name}: the change is made",
                  line.output)
            code = screen.wait_exit(30)
            check(code == 0, f"{name}: exit code 0 (got {code})")
            check(b"ABCD\0" in tree.read("GT/USER.CTL"),
                  f"{name}: the password typed across the warning is stored")


def idle_goodbye(rows):
    name = f"idle caller, {rows} rows"
    with HostTree() as tree, Pty() as line:
        with run_on_line(tree, line, rows, ROTAKEY_IDLE_SECONDS="2") as screen:
            check(wait_until(lambda: FIRST_PROMPT in line.output, 20),
                  f"{name}: the prompt", line.output)
            before = tree_files(tree)
            check(line.read_until(GOODBYE, 20), f"{name}: one line of goodbye",
                  line.output)
            check(line.output.endswith(WARNING + FIRST_PROMPT + GOODBYE),
                  f"{name}: warned, then told goodbye last", line.output)
            gone_with(name, tree, before, screen,
                      b"*ERROR* Caller Inactive For 2 Seconds",
                      ("Caller Inactive For 2 Seconds", "Password Not Changed"))


def line_lost(rows):
    name = f"lost line, {rows} rows"
    with HostTree() as tree, Pty() as line:
        with run_on_line(tree, line, rows) as screen:
            check(line.read_until(FIRST_PROMPT, 20), f"{name}: the prompt",
                  line.output)
            before = tree_files(tree)
            line.send(b"abc")
            line.read_until(b"***", 20)
            line.hang_up()
            gone_with(name, tree, before, screen,
                      b"*ERROR* Caller Connection Lost",
                      ("Caller Connection Lost", "Password Not Changed"))


def sysop_ctrl_c():
    name = "Ctrl-C on the sysop's keyboard, remote caller"
    with HostTree() as tree, Pty() as line:
        with run_on_line(tree, line, 26) as screen:
            check(line.read_until(FIRST_PROMPT, 20), f"{name}: the prompt",
                  line.output)
            before = tree_files(tree)
            # The caller's own Ctrl-C is no way out.
            line.send(b"\x03ab")
            check(line.read_until(FIRST_PROMPT + b"**", 20),
                  f"{name}: the caller's Ctrl-C is dropped", line.output)
            screen.keys("C-c")
            gone_with(name, tree, before, screen,
                      b"*ERROR* Stopped From The Keyboard")


for rows in (26, 24):
    warned_and_goes_on(rows)
    idle_goodbye(rows)
    line_lost(rows)
sysop_ctrl_c()
finish()
