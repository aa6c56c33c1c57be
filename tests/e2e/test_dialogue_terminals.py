"""Callers and sysops on today's terminals: what a caller's terminal sends
for Backspace and Enter, and bytes that are no password characters; Ctrl-C
on the local keyboard; the view of a terminal smaller than 80 x 25; the
one-line reason on standard error of a headless run; refused settings."""

import time

from harness import (BINARY, HostTree, check, clean_env, finish, run,
                     tree_files)
from test_dialogue_line import (PLAIN_AGAIN, PLAIN_FIRST, Session, log_events,
                                make_tree, snapshot)
from tmux_screen import TmuxScreen


def typed_on_the_line():
    """Each entry typed twice alike; the password stored and the echo."""
    cases = [
        ("DEL is Backspace", b"abcdX\x7fe\r", b"*****\x08 \x08*"),
        ("BS is Backspace", b"abcdX\x08e\r", b"*****\x08 \x08*"),
        ("control bytes and Esc are dropped", b"ab\x01\x1b\x04c\x03\x1cde\r",
         b"*****"),
        ("a bare LF is Enter", b"abcde\n", b"*****"),
        ("CR LF is one Enter", b"abcde\r\n", b"*****"),
        ("CR NUL is one Enter", b"abcde\r\x00", b"*****"),
    ]
    for name, entry, echo in cases:
        with HostTree() as tree:
            make_tree(tree, ansi=False)
            session = Session(tree)
            session.wait_for(PLAIN_FIRST)
            session.type(entry)
            shown = session.wait_for(PLAIN_AGAIN)
            check(shown == echo + b"\n\r\r" + PLAIN_AGAIN,
                  f"{name}: the echo on the line", repr(shown))
            session.type(entry)
            code, out = session.finish()
            check(code == 0, f"{name}: exit code 0 (got {code})", out)
            # The old SECRET's tail is not left behind the shorter one.
            field = tree.read("GT/USER.CTL")[113:134]
            check(field == b"ABCDE".ljust(21, b"\0"),
                  f"{name}: ABCDE stored, the rest of the field zero",
                  repr(field))


def ctrl_c_from_the_keyboard():
    with HostTree() as tree:
        make_tree(tree, local=True)
        before = snapshot(tree)
        session = Session(tree, keys=[b"ab", b"\x03"])
        code, out = session.finish()
        check(code == 4, f"Ctrl-C: exit code 4 (got {code})", out)
        check(log_events(tree)[-1:] == ["*ERROR* Stopped From The Keyboard"],
              "Ctrl-C: the log line", repr(log_events(tree)))
        check(snapshot(tree) == before, "Ctrl-C: nothing changed")
        check(b"rotakey: Stopped From The Keyboard\n" in out,
              "Ctrl-C: the reason on standard error", out)


def small_terminals():
    """A local caller's prompt on row 25 is in view on 80 x 24 and 60 x 20."""
    message = "".join(f"Line {n} of the sysop's message\n" for n in range(30))
    for columns, rows in ((80, 24), (60, 20)):
        name = f"{columns}x{rows}"
        with HostTree() as tree:
            make_tree(tree, local=True, ascii_text=message,
                      ansi_text=message)
            env = clean_env(GTPATH="C:\\GT", ROTAKEY_DRIVE_C=tree.dir,
                            TERM="xterm", FAKETIME=None)
            with TmuxScreen([], env, BINARY, rows=rows,
                            columns=columns) as screen:
                deadline = time.time() + 30
                last = ""
                while time.time() < deadline:
                    last = screen.text()[rows]
                    if "Enter New Password" in last:
                        break
                    time.sleep(0.1)
                screen.keys("abc")
                deadline = time.time() + 30
                while time.time() < deadline and "***" not in last:
                    last = screen.text()[rows]
                    time.sleep(0.1)
                view = "\n".join(screen.text()[1:rows + 1])
                check(last.startswith("Enter New Password:(4 - 20 Characters)"
                                      " :***"),
                      f"{name}: the prompt and the stars on the last row",
                      view)
                check("Line 29 of the sysop's message" in view and
                      "Line 0 of" not in view,
                      f"{name}: the rows above the cursor shown", view)
                check("rotakey:" not in view,
                      f"{name}: no standard-error line on the screen", view)
                screen.keys(("C-c",))
                code = screen.wait_exit()
                check(code == 4, f"{name}: Ctrl-C ends it (got {code})", view)


def headless_reasons():
    """Standard error of a headless run: one line per failure; standard
    output has none of it."""
    with HostTree() as tree:
        make_tree(tree, ansi=False)
        tree.write("GT/USER.CTL", b"")
        base = dict(GTPATH="C:\\GT", ROTAKEY_DRIVE_C=tree.dir)
        cases = [
            ("GTPATH not set", dict(GTPATH=None), 1,
             "GTPATH Environment Variable Has Not Been Set"),
            ("no USER.CTL entry", {}, 3,
             "Unable To Locate USER.CTL Entry For JOHN SMITH"),
        ]
        for value in ("abc", "-5", "2s", "1.5", "86401", ""):
            cases.append((f"ROTAKEY_IDLE_SECONDS={value!r}",
                          dict(ROTAKEY_IDLE_SECONDS=value, GTPATH=None), 2,
                          "Environment Setting Not Valid "
                          f"ROTAKEY_IDLE_SECONDS={value} "
                          "Must Be A Whole Number From 0 To 86400"))
        for value in ("yes", "2"):
            cases.append((f"ROTAKEY_TELNET={value!r}",
                          dict(ROTAKEY_TELNET=value), 2,
                          "Environment Setting Not Valid "
                          f"ROTAKEY_TELNET={value} Must Be Empty, 0 Or 1"))
        for name, settings, expected_code, reason in cases:
            env = clean_env(**{**base, **settings})
            before = tree_files(tree)
            code, out, err = run([], env, at="2026-12-22 10:00:00",
                                 split_stderr=True)
            check(code == expected_code,
                  f"{name}: exit code {expected_code} (got {code})", out)
            check(err == f"rotakey: {reason}\n".encode(),
                  f"{name}: the reason on standard error", repr(err))
            check(b"rotakey:" not in out, f"{name}: standard output keeps "
                  "its bytes", out)
            if expected_code == 2:
                check(tree_files(tree) == before,
                      f"{name}: refused before any file is opened")

    with HostTree() as tree:
        make_tree(tree, ansi=False)
        env = clean_env(GTPATH="C:\\GT", ROTAKEY_DRIVE_C=tree.dir,
                        ROTAKEY_LINE="/dev/ttyNONE")
        code, out, err = run([], env, at="2026-12-22 10:00:00",
                             split_stderr=True)
        check(code == 2, f"no line: exit code 2 (got {code})", out)
        check(err == b"rotakey: Unable To Open /dev/ttyNONE"
              b" (No such file or directory)\n",
              "no line: the reason on standard error", repr(err))


def main():
    typed_on_the_line()
    ctrl_c_from_the_keyboard()
    headless_reasons()
    small_terminals()
    finish()


if __name__ == "__main__":
    main()
