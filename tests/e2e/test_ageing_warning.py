"""The change offered before the day, as a remote caller on a pseudo-
terminal line and the sysop's local screen meet it: with ROTAKEY_WARN_DAYS
set, a caller that many days or fewer from the limit is asked one question.
Y is the change of a due run without the message file; every other answer,
a hang-up and the idle limit leave the run as the not-due run it is, exit
code 0 and no file changed. Excluded callers, the first-call day and the
days outside the window are never asked, and with the setting off every
byte is as it was."""

import calendar
import signal
import time

from harness import (FIRST_PROMPT, SECOND_PROMPT, HostTree, Pty,
                     changed_files, check, clean_env, config_record, dos_text,
                     finish, history_record, message_header, shown, start,
                     tree_files, user_record, wait_ended, wait_until)

NOW = "2026-12-22 10:00:00"
NOW_SECONDS = calendar.timegm((2026, 12, 22, 10, 0, 0))
DAY = 86400
HOST = "C:\\GT\\"
QUESTION = b"Your Password Expires In 5 Days. Change It Now? (Y/N)"
MESSAGE = "Hello %nf, your password is due."
BUFFER = "GT/VORNEKA/RKMSGLOG.TXT"  # emptied by every start-up
LOG = "GT/VORNEKA/ROTAKEY.LOG"


def make_tree(tree, days_ago=25, level="5", first_call="1-05-93",
              now_seconds=NOW_SECONDS):
    """JOHN SMITH, a remote caller, last changed `days_ago` days before
    `now_seconds` with a limit of 30 days."""
    tree.write("GT/GTUSER.BBS",
               dos_text("01 JOHN SMITH TOWN 2400 1 TTY 1 0 0 0 0\n"))
    tree.write("GT/USER.CTL",
               user_record("JANE DOE", password="JANE99") +
               user_record("JOHN SMITH", first_call=first_call, level=level,
                           password="OLDSECRET"))
    history = history_record(
        "JOHN SMITH", ["OLDSECRET", "WINTER", "AUTUMN"],
        [now_seconds - days_ago * DAY, now_seconds - 80 * DAY,
         now_seconds - 130 * DAY])
    tree.write("GT/VORNEKA/ROTAKEY.CTL",
               config_record(HOST, excluded_levels="S") + history, 0o600)
    tree.write(LOG, dos_text("12-21-126 09:00  earlier\n"))
    tree.write("GT/VORNEKA/ROTAKEY.BBS", dos_text(MESSAGE + "\n"))
    tree.write("GT/SYSOP.BBS", dos_text("BOARD\nPHONE\nMARY SYSOP\n"))
    tree.write("GT/MSGS/MESSAGE.CTL",
               message_header(19, "JANE DOE", "MARY SYSOP", "Hi"))
    tree.write("GT/MSGS/GTMSGS/00002.MES", b"")


def call(name, warn_days, answer=None, hang_up=False, idle_seconds="300",
         send_signal=None, **tree_settings):
    """One call. `answer` is sent once the question has come (None: nothing
    is sent), and so is `send_signal` to the run; the local screen is a pty
    of its own. Returns (exit code, the caller's line, the local screen, the
    files changed, the files after the call). A run that gets a signal
    runs on the real clock: faketime would take the signal itself."""
    with HostTree() as tree, Pty() as line, Pty() as screen:
        at = None if send_signal else NOW
        if send_signal:
            tree_settings["now_seconds"] = int(time.time())
        make_tree(tree, **tree_settings)
        env = clean_env(GTPATH="C:\\GT", ROTAKEY_DRIVE_C=tree.dir,
                        ROTAKEY_LINE=line.name,
                        ROTAKEY_IDLE_SECONDS=idle_seconds,
                        ROTAKEY_WARN_DAYS=warn_days)
        before = tree_files(tree)
        proc = start([], env, console=screen, at=at)
        if answer is not None or hang_up or send_signal:
            check(line.read_until(QUESTION, 15, proc),
                  f"{name}: the caller is asked", line.output)
        if answer is not None:
            line.send(answer)
        if hang_up:
            line.hang_up()
        if send_signal:
            proc.send_signal(send_signal)
        if answer == b"y":
            for prompt in (FIRST_PROMPT, SECOND_PROMPT):
                check(line.read_until(prompt, 15, proc),
                      f"{name}: prompted", line.output)
                line.send(b"newpass1\r")
        code = wait_ended(proc, 60)
        after = tree_files(tree)
        return code, line.output, screen.output, changed_files(before, after), after


def not_changed(name, warn_days, days_left=5, **settings):
    code, on_line, on_screen, changed, _ = call(name, warn_days, **settings)
    check(code == 0, f"{name}: exit code 0 (got {code})", on_screen)
    check([f for f in changed if f != BUFFER] == [],
          f"{name}: no file changed", repr(changed))
    check(shown(on_screen, f"Has {days_left} days"),
          f"{name}: the days-left window on the local screen", on_screen)
    return on_line, on_screen


# Yes: the change sequence of a due run, the message file not shown.
code, on_line, on_screen, changed, _ = call("yes", "5", answer=b"y")
check(code == 0, f"yes: exit code 0 (got {code})", on_line)
check(QUESTION + b"Y\n" in on_line, "yes: the answer is shown", on_line)
check(QUESTION in on_screen, "yes: the question on the local screen too",
      on_screen)
check(b"Hello" not in on_line and b"Hello" not in on_screen,
      "yes: the message file is not shown", on_line)
check(b"Your New Password Has Been Saved." in on_line,
      "yes: the caller is told the password is saved", on_line)
check(sorted(changed) == sorted([
    "GT/USER.CTL", "GT/VORNEKA/ROTAKEY.CTL", LOG, BUFFER,
    "GT/MSGS/MESSAGE.CTL", "GT/MSGS/GTMSGS/00002.MES"]),
    "yes: USER.CTL, the history, the log and the report", repr(changed))

# Yes under the sysop's policy: a change taken early is checked as a due one.
with HostTree() as tree, Pty() as line, Pty() as screen:
    make_tree(tree)
    env = clean_env(GTPATH="C:\\GT", ROTAKEY_DRIVE_C=tree.dir,
                    ROTAKEY_LINE=line.name, ROTAKEY_WARN_DAYS="5",
                    ROTAKEY_STRENGTH="2")
    proc = start([], env, console=screen, at=NOW)
    check(line.read_until(QUESTION, 15, proc), "policy: the caller is asked",
          line.output)
    line.send(b"Y")
    # The n-th time each prompt comes, its entry: the name refused after
    # confirmation, then a password of no name.
    for prompt, n, entry in [(FIRST_PROMPT, 1, b"johnsmith7"),
                             (SECOND_PROMPT, 1, b"johnsmith7"),
                             (FIRST_PROMPT, 2, b"Tq8vLm2pXr"),
                             (SECOND_PROMPT, 2, b"Tq8vLm2pXr")]:
        check(wait_until(lambda: line.output.count(prompt) >= n, 15),
              f"policy: prompted for {entry!r}", line.output)
        line.send(entry + b"\r")
    code = wait_ended(proc, 60)
    check(code == 0 and b"That Password Holds Your Name." in line.output and
          b"Your New Password Has Been Saved." in line.output,
          f"policy: the name refused, then a strong password saved "
          f"(got {code})", line.output)

# Anything else is no: the not-due run, asked first.
for name, answer in [("N", b"N"), ("n", b"n"), ("Enter", b"\r"),
                     ("Esc", b"\x1b"), ("another key", b"q")]:
    on_line, on_screen = not_changed(name, "5", answer=answer)
    check(on_line.endswith(QUESTION + b"N\n\r\r"),
          f"{name}: taken as no", on_line)
    check(QUESTION in on_screen, f"{name}: the question on the local screen",
          on_screen)
not_changed("hang-up", "5", hang_up=True)
not_changed("SIGHUP", "5", send_signal=signal.SIGHUP)

# A stop while the caller is asked: its log line, then the end by the signal.
code, _, _, changed, after = call("SIGTERM", "5", send_signal=signal.SIGTERM)
check(code == -signal.SIGTERM, f"SIGTERM: ended by the signal (got {code})")
check([f for f in changed if f != BUFFER] == [LOG],
      "SIGTERM: only the log changed", repr(changed))
check(after[LOG].endswith(b"  *ERROR* Stopped By SIGTERM\r\n"),
      "SIGTERM: the log line says so", repr(after[LOG]))
on_line, _ = not_changed("idle limit", "5", idle_seconds="2")
check(on_line.endswith(QUESTION + b"N\n\r\r"), "idle limit: taken as no",
      on_line)

# The window's edge: 5 days left is in a window of 5; 6 days left is not.
on_line, _ = not_changed("one day more than the window", "5", days_left=6,
                         days_ago=24)
check(on_line == b"", "one day more than the window: not asked", on_line)

# Never asked: an excluded level, the first-call day.
for name, settings in [("excluded", {"level": "S"}),
                       ("first call", {"first_call": "12-22-126"})]:
    code, on_line, on_screen, changed, _ = call(name, "999", **settings)
    check(code == 0 and on_line == b"" and QUESTION not in on_screen,
          f"{name}: exit code 0 and not asked (got {code})", on_line)
    check([f for f in changed if f != BUFFER] == [],
          f"{name}: no file changed", repr(changed))

# Off: unset, empty and 0 draw the same bytes, and the line is not touched.
screens = []
for value in (None, "", "0"):
    on_line, on_screen = not_changed(f"ROTAKEY_WARN_DAYS={value!r}", value)
    check(on_line == b"", f"ROTAKEY_WARN_DAYS={value!r}: not asked", on_line)
    screens.append(on_screen)
check(screens[0] == screens[1] == screens[2],
      "off: the local screen's bytes are the same", repr(screens))

finish()
