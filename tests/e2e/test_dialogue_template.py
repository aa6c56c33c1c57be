"""The sysop's message file as the caller on the line receives it: every
variable, the sequences that stay literal, text mode (CR dropped, Ctrl-Z
ends the file), and the choice between the ANSI and the ASCII file."""

from harness import HostTree, check, finish
from test_dialogue_line import (ANSI_FIRST, PLAIN_FIRST, Session, log_events,
                                make_tree, snapshot)

# The clock stands at Tuesday 22 December 2026, 9:05; the last change was
# on Thursday 12 November 2026 at 10:00.
AT = "2026-12-22 09:05:00"

CASES = [
    # (name, message file, bytes on the line)
    ("the example", "Hello %nf, your password %p0 dates from %cM-%cD-%cY.",
     b"Hello JOHN, your password SECRET dates from 11-12-2026."),
    ("the date and time now", "%D|%M|%Y|%T|%d|%m",
     b"22|12|2026|9:5|Tuesday|December"),
    ("the last change", "%cT|%cd|%cm", b"10:0|Thursday|November"),
    ("the records", "%cf|%h|%na|%nf|%nl|%p0|%p1|%p2|%p3",
     b"30|A\n\r\rB|JOHN SMITH|JOHN|SMITH|SECRET|SECRET|OLDER|OLDEST"),
    ("literal sequences", "%% %x %nz %p4 %cq %C %Nf",
     b"%% %x %nz %p4 %cq %C %Nf"),
    ("CR dropped, LF then CR", "one\r\ntwo\r\n", b"one\n\rtwo\n\r"),
    ("Ctrl-Z ends the file", "shown\x1a%nf not shown", b"shown"),
    ("a percent sign at the end", "100%", b"100%"),
    ("%c at the end", "%c", b"%c"),
    ("ANSI sequences unchanged", "\x1b[1;31mred\x1b[0m", b"\x1b[1;31mred\x1b[0m"),
]


def message_on_line(tree, ansi=True):
    """The bytes the caller receives before the first prompt, and how the
    run ended (its exit code and local screen) for a failure to show."""
    session = Session(tree, at=AT)
    first = ANSI_FIRST if ansi else PLAIN_FIRST
    chunk = session.wait_for(first)
    session.hang_up()
    ended = session.finish()
    return (None if chunk is None else chunk[:-len(first)]), ended


for name, text, expected in CASES:
    with HostTree() as tree:
        make_tree(tree, h_text="A\nB", ascii_text="the ASCII file",
                  ansi_text=text)
        got, ended = message_on_line(tree)
        check(got == expected, f"message file, {name}",
              f"got {got!r}\nexpected {expected!r}\nthe run: {ended!r}")

# Which file: ANSI for an ANSI caller, falling back to ASCII; ASCII for a
# plain caller, even when only the ANSI file exists.
for name, ansi, ansi_text, expected in (
        ("an ANSI caller without ANSI file", True, None, b"ascii %%nf JOHN"),
        ("a plain caller", False, "ansi", b"ascii %%nf JOHN")):
    with HostTree() as tree:
        make_tree(tree, ansi=ansi, ascii_text="ascii %%nf %nf",
                  ansi_text=ansi_text)
        got, ended = message_on_line(tree, ansi)
        check(got == expected, f"message file: {name}",
              f"got {got!r}\nexpected {expected!r}\nthe run: {ended!r}")

with HostTree() as tree:
    make_tree(tree, ansi=False, ascii_text=None, ansi_text="ansi")
    before = snapshot(tree)
    session = Session(tree, at=AT)
    code, out = session.finish()
    check(code == 2, f"no ASCII file for a plain caller: exit code 2 (got {code})",
          out)
    check(session.received == b"", "no ASCII file: nothing on the line",
          repr(session.received))
    check(log_events(tree) == [], "no ASCII file: nothing logged",
          repr(log_events(tree)))
    check(snapshot(tree)["USER.CTL"] == before["USER.CTL"],
          "no ASCII file: USER.CTL unchanged")

finish()
