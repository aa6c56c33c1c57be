"""SIGTERM and SIGKILL at each write of a password change and of the
sysop's message. The test holds the lock of the file that the program is
to write next, sees on disk that the writes before it are done, and sends
the signal while the program waits for the lock:

- SIGTERM waits until the change (history, USER.CTL, their flush) or the
  message (text, header) is whole, then ends the process;
- SIGKILL leaves the old state, or one in which the next run asks the
  caller again; never a history that records a change USER.CTL lacks, and
  never a message text without its header.

Every file is compared byte for byte. A post cut off between the text and
its header (a crash there) is cut off from the text file by the next post."""

import os
import signal
import struct

from harness import (FileLock, asks_again, HostTree, Pty, changed_files,
                     check, dos_text, finish, history_record, reach_stage,
                     start, tree_files, user_record, wait_ended, wait_until,
                     write_change_tree, run_change)

BUFFER = "GT/VORNEKA/RKMSGLOG.TXT"
LOG = "GT/VORNEKA/ROTAKEY.LOG"
CONTROL = "GT/VORNEKA/ROTAKEY.CTL"
USERS = "GT/USER.CTL"
INDEX = "GT/MSGS/SYSOP/MESSAGE.CTL"
TEXT = "GT/MSGS/SYSOP/GTMSGS/00001.MES"
NEW = b"NEWPASS1"
JOHN = 217  # his history record follows the configuration record


def field(data, offset, width):
    return data[offset:offset + width].split(b"\0")[0]


def last_change(tree):
    return struct.unpack("<i", tree.read(CONTROL)[JOHN + 106:JOHN + 110])[0]


def users_password(tree):
    return field(tree.read(USERS), 176 + 113, 21)


def history_password(tree):
    return field(tree.read(CONTROL), JOHN + 31, 21)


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


# What each stage waits for: the file whose lock the test holds when the
# caller confirms, and the writes that must be on disk before the signal.
STAGES = {
    "before the first write": CONTROL,
    "after the history is marked": USERS,
    "after USER.CTL": USERS,  # then the control file, see below
    "before the message": INDEX,
}


def holds_open(proc, path):
    """Whether the program has the file open: it opens MESSAGE.CTL only
    once the signals that can wait are held for the post."""
    fds = f"/proc/{proc.pid}/fd"
    try:
        return any(os.path.realpath(os.path.join(fds, fd)) ==
                   os.path.realpath(path) for fd in os.listdir(fds))
    except OSError:
        return False  # the program has ended


def signalled(name, sig, stage):
    with HostTree() as tree, Pty() as console:
        env = write_change_tree(tree)
        before = tree_files(tree)
        proc = start([], env, console=console)
        check(reach_stage("second prompt", console, proc),
              f"{name}: the dialogue reaches the second prompt", console.output)
        hold = FileLock(tree.path(STAGES[stage]))
        console.send(NEW + b"\r")
        reached = True
        if stage == "after the history is marked":
            reached = wait_until(lambda: last_change(tree) == 0)
        elif stage == "after USER.CTL":
            reached = wait_until(lambda: last_change(tree) == 0)
            # The program lets the control file go once the mark is
            # flushed; the test takes it before USER.CTL is let go.
            second = FileLock(tree.path(CONTROL))
            hold.release()
            hold = second
            reached = reached and wait_until(lambda: users_password(tree) == NEW)
        elif stage == "before the message":
            reached = wait_until(lambda: history_password(tree) == NEW and
                                 last_change(tree) != 0 and
                                 holds_open(proc, tree.path(INDEX)))
        check(reached, f"{name}: the writes before the stage are done",
              console.output)
        proc.send_signal(sig)
        if sig == signal.SIGKILL:
            code = wait_ended(proc)
            hold.release()
        else:
            hold.release()  # the held signal waits for the writes
            code = wait_ended(proc)
        check(code == -sig, f"{name}: dies of the signal (got {code})",
              console.output[-2000:])
        after = tree_files(tree)
        judge(name, sig, stage, env, before, after)


def judge(name, sig, stage, env, before, after):
    changed = changed_files(before, after)
    whole_change = (after[USERS] == new_users() and
                    after[CONTROL] == changed_history(
                        before[CONTROL],
                        struct.unpack("<i", after[CONTROL][JOHN + 52:JOHN + 56])[0]))
    area = [INDEX, TEXT]
    area_as_before = all(after[f] == before[f] for f in area)
    if sig == signal.SIGKILL and stage == "before the first write":
        check(changed == [BUFFER], f"{name}: nothing changed", f"{changed}")
    elif sig == signal.SIGKILL and stage == "after the history is marked":
        check(set(changed) == {BUFFER, CONTROL} and
              after[CONTROL] == marked_due(before[CONTROL]),
              f"{name}: only the history's last change is cleared", f"{changed}")
        asks_again(env, name)
    elif sig == signal.SIGKILL and stage == "after USER.CTL":
        check(set(changed) == {BUFFER, CONTROL, USERS} and
              after[CONTROL] == marked_due(before[CONTROL]) and
              after[USERS] == new_users(),
              f"{name}: USER.CTL changed, the history marked due", f"{changed}")
        asks_again(env, name)
    elif sig == signal.SIGKILL:
        check(whole_change and area_as_before,
              f"{name}: the change is whole, the message area as before",
              f"{changed}")
    elif stage == "before the message":
        index, text = after[INDEX], after[TEXT]
        check(whole_change and len(index) == 256 and index[:128] == before[INDEX]
              and text.startswith(before[TEXT]) and text.count(b"\x18SOM") == 2,
              f"{name}: the change and the message are whole", f"{changed}")
    elif stage == "before the first write":
        # The signal may have come before the change began.
        check(whole_change or changed == [BUFFER],
              f"{name}: the change is whole or not begun", f"{changed}")
    else:
        check(whole_change and area_as_before and
              b"Changed Password" not in after[LOG],
              f"{name}: the change is whole, then the run ends", f"{changed}")


for sig in (signal.SIGTERM, signal.SIGKILL):
    for stage in STAGES:
        signalled(f"{signal.Signals(sig).name} {stage}", sig, stage)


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
