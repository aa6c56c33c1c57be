"""SIGTERM and SIGKILL at each write of a password change and of the
sysop's message. The program is stopped just before the write (the
PausedWrite preload); the test sees on disk that the writes before it are
done, sends the signal and lets the program go on:

- SIGTERM waits: the change (history, USER.CTL) is whole, the log has its
  "Changed Password" line and the message (text and header) is posted,
  then the process dies of the signal;
- SIGKILL leaves the old state, or one in which the next run asks the
  caller again; never a history that records a change USER.CTL lacks, and
  never a message text without its header once the next post is made.

Every file is compared byte for byte. A post cut off between the text and
its header (a crash there) is cut off from the text file by the next post."""

import os
import signal
import struct
import time

from harness import (HostTree, PausedWrite, Pty, asks_again, changed_files,
                     check, dos_text, finish, history_record, locked_by_other,
                     message_header, reach_stage, run_change, start,
                     tree_files, user_record, wait_ended, write_change_tree)

os.environ["TZ"] = "UTC"  # the program's clock, for the expected stamps
time.tzset()

BUFFER = "GT/VORNEKA/RKMSGLOG.TXT"
LOG = "GT/VORNEKA/ROTAKEY.LOG"
CONTROL = "GT/VORNEKA/ROTAKEY.CTL"
USERS = "GT/USER.CTL"
INDEX = "GT/MSGS/SYSOP/MESSAGE.CTL"
TEXT = "GT/MSGS/SYSOP/GTMSGS/00001.MES"
NEW = b"NEWPASS1"
JOHN = 217  # his history record follows the configuration record


def marked_due(control):
    return control[:JOHN + 106] + b"\0" * 4 + control[JOHN + 110:]


def changed_history(control, at):
    """The control file after the change at `at`: the slots moved down."""
    old = control[JOHN:JOHN + 110]
    times = [struct.unpack("<i", old[o:o + 4])[0] for o in (52, 77)]
    record = history_record("JOHN SMITH", ["NEWPASS1", "OLDSECRET", "WINTER"],
                            [at] + times, last_change=at)
    return control[:JOHN] + record + control[JOHN + 110:]


def new_users():
    return b"".join([
        user_record("JANE DOE", "4-12-99", "Springfield", "JANE1999", "5"),
        user_record("JOHN SMITH", "1-05-93", "Springfield", "NEWPASS1", "5"),
        user_record("SYSOP", "1-01-93", "The Board", "SYSOP1", "S"),
    ])


def log_line(at):
    t = time.gmtime(at)
    return dos_text(f"{t.tm_mon}-{t.tm_mday:02}-{t.tm_year - 1900} "
                    f"{t.tm_hour:02}:{t.tm_min:02}  JOHN SMITH Changed "
                    "Password ******** to ********\n")


def report(at):
    t = time.gmtime(at)
    return dos_text(f"         Rotakey Execution Completed on {t.tm_mon}-"
                    f"{t.tm_mday:02}-{t.tm_year} at {t.tm_hour}:{t.tm_min:02}"
                    "\n\n    JOHN SMITH Has Changed Password From ******** to "
                    "********\n\n \n     Sincerely,\n\n     Rotakey 1.00")


def message_text(at):
    box = " " * 18
    return b"\x18" + dos_text(
        "SOM1\n\n" + box + "┌" + "─" * 39 + "┐ \n" + box + "│" + " " * 12 +
        "Rotakey Report" + " " * 13 + "│ \n" + box + "└" + "─" * 39 + "┘ \n\n"
    ) + report(at) + b"\r\n"


def header(at):
    return message_header(2, "Rotakey", "MARY SYSOP", "Rotakey Report", at)


def stamped(actual, make, window):
    """make(t) for the time t of the run's `window` (start, end) that
    gives `actual`; for the start when none does."""
    start, end = window
    for at in range(start - start % 60, end + 1, 60):
        if make(at) == actual:
            return actual
    return make(start)


# The steps of a change and its post in their order, each by the write the
# run is stopped before: the file and which write to it.
STAGES = [
    ("before the history is marked", "ROTAKEY.CTL", 1),
    ("before USER.CTL", "USER.CTL", 1),
    ("before the history is rotated", "ROTAKEY.CTL", 2),
    ("before the log line", "ROTAKEY.LOG", 1),
    ("before the message text", "00001.MES", 1),
    ("before the message header", "MESSAGE.CTL", 1),
]
WHOLE = len(STAGES)  # every step made


def expected(done, before, after, window):
    """The tree once the first `done` steps of STAGES are made: every file
    not named is as it was, the report buffer empty as each start leaves it
    until the report is written after the log line. Times are taken from
    `after` where they lie within the run's `window` (start, end)."""
    def got(name):
        return after.get(name, b"")

    files = dict(before)
    files[BUFFER] = b""
    if done >= 1:
        files[CONTROL] = marked_due(before[CONTROL])
    if done >= 2:
        files[USERS] = new_users()
    if done >= 3:
        slot = got(CONTROL)[JOHN + 52:JOHN + 56].ljust(4, b"\0")
        at = struct.unpack("<i", slot)[0]
        files[CONTROL] = changed_history(
            before[CONTROL], at if window[0] <= at <= window[1] else window[0])
    if done >= 4:
        files[LOG] = before[LOG] + stamped(got(LOG)[len(before[LOG]):],
                                           log_line, window)
        files[BUFFER] = stamped(got(BUFFER), report, window)
    if done >= 5:
        files[TEXT] = before[TEXT] + stamped(got(TEXT)[len(before[TEXT]):],
                                             message_text, window)
    if done >= 6:
        files[INDEX] = before[INDEX] + stamped(got(INDEX)[len(before[INDEX]):],
                                               header, window)
    return files


def same_files(name, want, got):
    """Checks two trees byte for byte, naming the files that differ."""
    wrong = changed_files(want, got)
    check(not wrong, f"{name}: every file as expected",
          "\n".join(f"{f}:\n  want {want.get(f)!r}\n  got  {got.get(f)!r}"
                    for f in wrong))


def signalled(name, sig, done, file, write):
    with HostTree() as tree, Pty() as console, \
            PausedWrite(file, write) as pause:
        env = write_change_tree(tree)
        before = tree_files(tree)
        started = int(time.time())
        proc = start([], pause.environment(env), console=console)
        check(reach_stage("second prompt", console, proc),
              f"{name}: the dialogue reaches the second prompt", console.output)
        console.send(NEW + b"\r")
        check(pause.wait_paused(), f"{name}: the run stops before the write",
              console.output[-2000:])
        at_pause = tree_files(tree)
        same_files(f"{name}, stopped", expected(
            done, before, at_pause, (started, int(time.time()))), at_pause)
        check(locked_by_other(tree.path(CONTROL)) == (done < 3) and
              locked_by_other(tree.path(USERS)) == (done < 3),
              f"{name}: both files locked from before the first write to "
              "the end of the change")
        proc.send_signal(sig)
        if sig == signal.SIGKILL:
            code = wait_ended(proc)
            pause.release()
        else:
            pause.release()  # the held signal waits for the writes
            code = wait_ended(proc)
        check(code == -sig, f"{name}: dies of the signal (got {code})",
              console.output[-2000:])
        after = tree_files(tree)
        window = (started, int(time.time()))
        same_files(name, expected(done if sig == signal.SIGKILL else WHOLE,
                                  before, after, window), after)
        if sig == signal.SIGKILL and done < 3:
            asks_again(env, name)
        if sig == signal.SIGKILL and done == 5:
            next_post_cuts_off(name, tree, env, before)


def next_post_cuts_off(name, tree, env, before):
    """The text that a SIGKILL left without its header is cut off by the
    next post, which takes its place: the caller is made due again."""
    tree.write(USERS, before[USERS])
    tree.write(CONTROL, before[CONTROL], 0o600)
    started = int(time.time())
    code, out = run_change(env)
    check(code == 0, f"{name}, next post: exit code 0 (got {code})", out)
    after = tree_files(tree)
    window = (started, int(time.time()))
    want = expected(WHOLE, before, after, window)
    same_files(f"{name}, next post", {f: want[f] for f in (TEXT, INDEX)},
               {f: after[f] for f in (TEXT, INDEX)})


for sig in (signal.SIGTERM, signal.SIGKILL):
    for done, (stage, file, write) in enumerate(STAGES):
        signalled(f"{signal.Signals(sig).name} {stage}", sig, done, file, write)


def unfinished_post():
    """The text of a message of ours that no header names, as a crash
    between the text and its header leaves it: the next post cuts it off
    and puts its own message there."""
    with HostTree() as tree:
        env = write_change_tree(tree)
        text = tree.read(TEXT)
        cut_off = (b"\x18" + dos_text(
            "SOM1\n\n" + " " * 18 + "┌" + "─" * 39 + "┐ \n" +
            " " * 18 + "│" + " " * 12 + "Rotakey Report" + " " * 13 +
            "│ \n" + " " * 18 + "└" + "─" * 39 + "┘ \n\n" +
            "  an earlier run's report\n"))
        tree.write(TEXT, text + cut_off)
        code, out = run_change(env)
        check(code == 0, f"unfinished post: exit code 0 (got {code})", out)
        after = tree.read(TEXT)
        check(after.startswith(text) and after.count(b"\x18SOM1") == 1 and
              b"an earlier run's report" not in after and
              b"Has Changed Password" in after[len(text):],
              "unfinished post: cut off, the new message in its place", after)
        check(len(tree.read(INDEX)) == 256, "unfinished post: one new header")


unfinished_post()
finish()
