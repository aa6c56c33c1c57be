"""The windows of the ageing run on a real terminal (tmux): what the sysop
sees on the local screen for each outcome, where it stands and in which
colours."""

import time

from harness import (BINARY, HostTree, check, clean_env, config_record,
                     dos_text, finish, history_record, user_record)
from tmux_screen import TmuxScreen, colours_of

HOST = "C:\\GT\\"
WHITE, YELLOW, RED_BG, BLUE_BG = 97, 93, 41, 44


def screen_of(name, users, history=b"", keys=(), gtuser="2400 1 ANSI 1",
              expected_code=0, **config):
    with HostTree() as tree:
        tree.write("GT/GTUSER.BBS", dos_text(f"01 JOHN SMITH TOWN {gtuser}\n"))
        if users is not None:
            tree.write("GT/USER.CTL", b"".join(users))
        tree.write("GT/VORNEKA/ROTAKEY.CTL", config_record(HOST, **config) + history,
                   0o600)
        tree.write("GT/VORNEKA/ROTAKEY.BBS", dos_text("Hello\n"))
        env = clean_env(GTPATH="C:\\GT", ROTAKEY_DRIVE_C=tree.dir, TERM="xterm")
        with TmuxScreen([], env, BINARY) as screen:
            time.sleep(0.5)
            screen.keys(*keys)
            code = screen.wait_exit()
            check(code == expected_code, f"{name}: exit code {expected_code} "
                  f"(got {code})", "\n".join(screen.text()))
            return screen.text(), screen.cells()


def shows(name, rows, cells, row, column, words, fg, bg):
    """`words` at screen `row`, `column` (1-based) in the colours given."""
    got = rows[row][column - 1:column - 1 + len(words)]
    check(got == words, f"{name}: {words!r} at {column},{row}",
          "\n".join(rows))
    if got == words:
        colours = {colours_of(c[1]) for c in cells[row][column - 1:column - 1 + len(words)]}
        check(colours == {(fg, bg)}, f"{name}: {words!r} in {fg} on {bg}",
              repr(colours))


def centred(text, left=20, right=60):
    """The screen column where a centred line of a window starts (the first
    character is not counted)."""
    inside = right - left - 1
    return left + 1 + max(0, (inside - 1) // 2 - (len(text) - 1) // 2)


now = int(time.time())
john = user_record("JOHN SMITH", level="5")

rows, cells = screen_of("excluded", [user_record("JOHN SMITH", level="0")])
for row, words, fg in ((11, "JOHN SMITH", WHITE), (12, "Has An Access Level", YELLOW),
                       (13, "That Is Excluded From", YELLOW),
                       (14, "Forced Password Change", YELLOW)):
    shows("excluded", rows, cells, row, centred(words), words, fg, BLUE_BG)
check(rows[10][19:23] == "┌───" and rows[16][23:61] == "█" * 38,
      "excluded: the frame at 20,10 and its shadow on row 16", "\n".join(rows))

recent = history_record("JOHN SMITH", ["A", "B", "C"], [now - 29 * 86400 - 23 * 3600] * 3)
rows, cells = screen_of("not yet due", [john], recent)
shows("not yet due", rows, cells, 12, 36, "Has ", YELLOW, BLUE_BG)
shows("not yet due", rows, cells, 12, 40, "1", WHITE, BLUE_BG)
shows("not yet due", rows, cells, 12, 42, "days", YELLOW, BLUE_BG)
shows("not yet due", rows, cells, 13, centred("Left Before Password Change"),
      "Left Before Password Change", YELLOW, BLUE_BG)

today = time.gmtime(now)
first = "%d-%d-%d" % (today.tm_mon, today.tm_mday, today.tm_year - 1900)
rows, cells = screen_of("first call", [user_record("JOHN SMITH", first_call=first)])
for row, words, fg in ((11, "Today Is The First Call For", WHITE),
                       (12, "JOHN SMITH", YELLOW),
                       (13, "No Need To Change Passwords", WHITE)):
    shows("first call", rows, cells, row, centred(words, 5, 77), words, fg, RED_BG)

rows, cells = screen_of("not in USER.CTL", [user_record("JANE DOE")], expected_code=3)
for row, words, fg in ((12, "Unable To Locate USER.CTL Entry For", YELLOW),
                       (13, "JOHN SMITH", WHITE)):
    shows("not in USER.CTL", rows, cells, row, centred(words, 5, 77), words, fg, RED_BG)

rows, cells = screen_of("no USER.CTL", None, expected_code=2)
shows("no USER.CTL", rows, cells, 12, centred("Unable To Open", 5, 77),
      "Unable To Open", YELLOW, RED_BG)

# A change whose report cannot be posted (no MESSAGE.CTL): the failure window
# stays over the dialogue's output when the run ends.
rows, cells = screen_of("report dropped", [john], gtuser="LOCAL MONO 1",
                        keys=("abcd", "Enter", "abcd", "Enter"))
shows("report dropped", rows, cells, 12, centred("Unable To Open", 5, 77),
      "Unable To Open", YELLOW, RED_BG)
path = HOST + "MSGS\\MESSAGE.CTL"
shows("report dropped", rows, cells, 13, centred(path, 5, 77), path, WHITE, RED_BG)

finish()
