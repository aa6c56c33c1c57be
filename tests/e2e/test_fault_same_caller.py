"""Two runs for one caller at once, as when he is logged in on two lines:
both are due and both confirm a new password. Whichever way their changes
meet, USER.CTL holds the password of the run that stored last, and the
history holds both new passwords, the later in the first slot, the earlier
below it, and his old password below them: no password is lost."""

import re
import struct
import time

from harness import (FIRST_PROMPT, SECOND_PROMPT, HostTree, PausedWrite, Pty,
                     check, finish, start, tree_files,
                     user_record, wait_ended, write_change_tree)

LOG = "GT/VORNEKA/ROTAKEY.LOG"
CONTROL = "GT/VORNEKA/ROTAKEY.CTL"
USERS = "GT/USER.CTL"
INDEX = "GT/MSGS/SYSOP/MESSAGE.CTL"
TEXT = "GT/MSGS/SYSOP/GTMSGS/00001.MES"
JOHN = 217  # his history record follows the configuration record
LOG_LINE = re.compile(rb"\d+-\d\d-\d+ \d\d:\d\d  JOHN SMITH Changed Password "
                      rb"\*{8} to \*{8}\r\n")


def users_with(password):
    return b"".join([
        user_record("JANE DOE", "4-12-99", "Springfield", "JANE1999", "5"),
        user_record("JOHN SMITH", "1-05-93", "Springfield", password, "5"),
        user_record("SYSOP", "1-01-93", "The Board", "SYSOP1", "S"),
    ])


def history(control):
    """His history record's meaning: the three passwords with the time each
    was set, and the last change. The bytes after a text's terminator carry
    none."""
    record = control[JOHN:JOHN + 110].ljust(110, b"\0")
    slots = [(record[o:o + 21].split(b"\0")[0],
              struct.unpack("<i", record[o + 21:o + 25])[0])
             for o in (31, 56, 81)]
    return slots, struct.unpack("<i", record[106:110])[0]


def to_second_prompt(name, caller, proc, password):
    ok = caller.read_until(FIRST_PROMPT, 15, proc)
    if ok:
        caller.send(password + b"\r")
        ok = caller.read_until(SECOND_PROMPT, 15, proc)
    check(ok, f"{name}: the run reaches the second prompt", caller.output)


def judge(name, before, after, window, first, last):
    """`first` stored its password before `last` did."""
    check(after[USERS] == users_with(last.decode()),
          f"{name}: USER.CTL holds the password stored last", after[USERS])
    # The two changes' times as recorded; each within the runs' time.
    slots, _ = history(after[CONTROL])
    at_last, at_first = slots[0][1], slots[1][1]
    start, end = window
    check(start <= at_first <= at_last <= end,
          f"{name}: the changes' times in order, within the run "
          f"({at_first}, {at_last})")
    old = history(before[CONTROL])[0][0]
    check(history(after[CONTROL]) ==
          ([(last, at_last), (first, at_first), old], at_last) and
          after[CONTROL][:JOHN] == before[CONTROL][:JOHN] and
          after[CONTROL][JOHN:JOHN + 31] == before[CONTROL][JOHN:JOHN + 31] and
          len(after[CONTROL]) == len(before[CONTROL]),
          f"{name}: the history holds both new passwords and the old one",
          after[CONTROL][JOHN:])
    added = after[LOG][len(before[LOG]):]
    check(after[LOG].startswith(before[LOG]) and
          LOG_LINE.fullmatch(added[:len(added) // 2]) is not None and
          LOG_LINE.fullmatch(added[len(added) // 2:]) is not None,
          f"{name}: the log has both changes' lines", added)
    numbers = [struct.unpack("<H", after[INDEX][o + 1:o + 3])[0]
               for o in range(0, len(after[INDEX]), 128)]
    text = after[TEXT]
    check(numbers == [1, 2, 3] and after[INDEX][:128] == before[INDEX] and
          text.startswith(before[TEXT]) and text.count(b"\x18SOM1\r\n") == 1 and
          text.count(b"\x18SOM2\r\n") == 1 and
          text.count(b"JOHN SMITH Has Changed Password") == 2,
          f"{name}: both reports posted", f"{numbers} {text!r}")


def both_change(name, commit_a_inside):
    """Runs A and B both reach the second prompt. With `commit_a_inside`
    A is stopped within its change, holding both locks, and B confirms
    and waits for them; else B stores its change while A waits at the
    second prompt, and A confirms afterwards."""
    a_password, b_password = b"APRIL1", b"BRIGHT2"
    with HostTree() as tree, Pty() as line_a, Pty() as line_b, \
            PausedWrite("USER.CTL", 1) as pause_a, \
            PausedWrite(busy="ROTAKEY.CTL") as busy_b:
        env = write_change_tree(tree)
        before = tree_files(tree)
        started = int(time.time())
        env_a = pause_a.environment(env) if commit_a_inside else env
        run_a = start([], env_a, console=line_a)
        run_b = start([], busy_b.environment(env), console=line_b)
        to_second_prompt(f"{name}, A", line_a, run_a, a_password)
        to_second_prompt(f"{name}, B", line_b, run_b, b_password)
        if commit_a_inside:
            line_a.send(a_password + b"\r")
            check(pause_a.wait_paused(), f"{name}: A stops within its change",
                  line_a.output)
            line_b.send(b_password + b"\r")
            check(busy_b.wait_busy(), f"{name}: B waits for A's lock",
                  line_b.output)
            pause_a.release()
            first, last = a_password, b_password
        else:
            line_b.send(b_password + b"\r")
            code_b = wait_ended(run_b)
            check(code_b == 0, f"{name}: B ends first (got {code_b})",
                  line_b.output)
            line_a.send(a_password + b"\r")
            first, last = b_password, a_password
        codes = [wait_ended(run_a), wait_ended(run_b)]
        check(codes == [0, 0], f"{name}: both end with exit code 0 (got {codes})",
              line_a.output[-1500:] + line_b.output[-1500:])
        judge(name, before, tree_files(tree), (started, int(time.time())),
              first, last)


both_change("B waits for A's change", commit_a_inside=True)
both_change("B changes while A waits at the second prompt",
            commit_a_inside=False)
finish()
