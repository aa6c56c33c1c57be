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
its header (a crash there) is cut off from the text file by the next post.

Then the put-back: a flush fails (the preload's FAIL_SYNC), and the run is
killed before each call it then makes on USER.CTL and the control file.
Whatever the moment, the two files are in one of the change's four states
(A old and as found, B old and marked due, C new and marked due, D new and
changed), each no further on than the one before, and a state marked due
asks again at the next call. Two failures, the second in the put-back:
the caller is told which password is in effect."""

import os
import signal
import struct
import time

from harness import (HostTree, PausedWrite, Pty, asks_again, changed_files,
                     check, dos_text, finish, history_record, locked_by_other,
                     message_header, reach_stage, run_change, shown, start,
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

def state_of(files, before, window):
    """Which of the four states USER.CTL and the control file are in, or
    "?" for any other."""
    users, control = files.get(USERS, b""), files.get(CONTROL, b"")
    old, new = users == before[USERS], users == new_users()
    if control == before[CONTROL]:
        return "A" if old else "?"
    if control == marked_due(before[CONTROL]):
        return "B" if old else "C" if new else "?"
    at = struct.unpack("<i", control[JOHN + 52:JOHN + 56].ljust(4, b"\0"))[0]
    if window[0] <= at <= window[1] and \
            control == changed_history(before[CONTROL], at):
        return "D" if new else "?"
    return "?"


def failing_run(failures, pause_at=None):
    """A change in which the flushes `failures` (the preload's FAIL_SYNC)
    fail; with `pause_at`, killed before that call of the put-back. Gives
    the exit code, the console's output, the tree before and after, the
    run's time window, the number of the put-back's calls and the
    environment of the tree."""
    with HostTree() as tree, Pty() as console, \
            PausedWrite("ROTAKEY.CTL,USER.CTL") as pause:
        env = write_change_tree(tree)
        before = tree_files(tree)
        started = int(time.time())
        run_env = dict(pause.environment(env), FAIL_SYNC=failures,
                       PAUSE_AT_CALL=str(pause_at or 1_000_000))
        proc = start([], run_env, console=console)
        reached = reach_stage("second prompt", console, proc)
        check(reached, f"{failures}: the dialogue reaches the second prompt",
              console.output)
        console.send(NEW + b"\r")
        if pause_at:
            paused = pause.wait_paused()
            check(paused, f"{failures}: stopped before call {pause_at}",
                  console.output[-2000:])
            proc.send_signal(signal.SIGKILL)
            code = wait_ended(proc)
        else:
            code = wait_ended(proc)
        after = tree_files(tree)
        calls_file = os.path.join(pause.dir, "calls")
        calls = 0
        if os.path.exists(calls_file):
            with open(calls_file) as f:
                calls = int(f.read())
        window = (started, int(time.time()))
        state = state_of(after, before, window)
        if state in "BC":
            asks_again(env, f"{failures}, call {pause_at}, state {state}")
        return code, console.output, before, after, state, calls


# Each flush whose failure starts a put-back, and the way back it takes.
PUT_BACKS = [
    ("ROTAKEY.CTL:1", "the mark not flushed", "BA"),
    ("USER.CTL:1", "the password not flushed", "CBA"),
    ("ROTAKEY.CTL:2", "the new history not flushed", "DCBA"),
]
for failures, name, way in PUT_BACKS:
    code, out, before, after, state, calls = failing_run(failures)
    check(code == 2 and state == "A",
          f"{name}: put back whole, exit code 2 (got {code}, state {state})",
          out[-2000:])
    log = after[LOG][len(before[LOG]):]
    check(b"*ERROR* Unable To Open" in log and b"Changed Password" not in log,
          f"{name}: the log tells the failure, not a change", log)
    check(not shown(out, "Your New Password Has Been Saved.") and
          not shown(out, "Could Not Be Saved"),
          f"{name}: the caller is told nothing of a change", out[-2000:])
    check(calls > 4, f"{name}: the put-back's calls counted ({calls})")
    seen = []
    for at in range(1, calls + 1):
        code, out, before, after, state, _ = failing_run(failures, at)
        check(code == -signal.SIGKILL,
              f"{name}, call {at}: killed (got {code})", out[-2000:])
        check(state in way and (not seen or way.index(state) >=
                                way.index(seen[-1])),
              f"{name}, call {at}: state {state} after {seen}")
        seen.append(state)
    check(set(seen) == set(way),
          f"{name}: the kills met every state of the way back ({seen})")


# Two failures, the second in the put-back: the end state, the exit code,
# what the caller is told and what the log says.
TOLD = [
    ("ROTAKEY.CTL:2,USER.CTL:2", "the old password not flushed back", "B", 2,
     "Your New Password Could Not Be Saved, Your Old Password Stays In "
     "Effect.", False),
    ("ROTAKEY.CTL:2,ROTAKEY.CTL:3", "the mark not flushed back", "C", 0,
     "Your New Password Has Been Saved.", True),
]
for failures, name, want, want_code, told, logged in TOLD:
    code, out, before, after, state, _ = failing_run(failures)
    check(state == want and code == want_code,
          f"{name}: state {want}, exit code {want_code} (got {state}, {code})",
          out[-2000:])
    check(shown(out, told), f"{name}: the caller is told {told!r}",
          out[-2000:])
    log = after[LOG][len(before[LOG]):]
    check(b"*ERROR* Unable To Open C:\\GT\\VORNEKA\\ROTAKEY.CTL" in log,
          f"{name}: the log names the control file", log)
    check((b"JOHN SMITH Changed Password" in log) == logged and
          (len(after[INDEX]) > len(before[INDEX])) == logged,
          f"{name}: a change logged and posted exactly when USER.CTL holds "
          "it", log)


def same_password_at_once():
    """Two runs of the caller at once choose the same password: A stops
    within its change, holding the locks, B confirms and waits for them.
    The history then holds the password once, above the two before it, as
    after one change."""
    name = "one password from two runs at once"
    with HostTree() as tree, Pty() as line_a, Pty() as line_b, \
            PausedWrite("USER.CTL", 1) as pause_a, \
            PausedWrite(busy="ROTAKEY.CTL") as busy_b:
        env = write_change_tree(tree)
        before = tree_files(tree)
        started = int(time.time())
        run_a = start([], pause_a.environment(env), console=line_a)
        run_b = start([], busy_b.environment(env), console=line_b)
        check(reach_stage("second prompt", line_a, run_a) and
              reach_stage("second prompt", line_b, run_b),
              f"{name}: both reach the second prompt",
              line_a.output[-1500:] + line_b.output[-1500:])
        line_a.send(NEW + b"\r")
        check(pause_a.wait_paused(), f"{name}: A stops within its change")
        line_b.send(NEW + b"\r")
        check(busy_b.wait_busy(), f"{name}: B waits for A's lock")
        pause_a.release()
        codes = [wait_ended(run_a), wait_ended(run_b)]
        check(codes == [0, 0], f"{name}: both end with 0 (got {codes})",
              line_a.output[-1500:] + line_b.output[-1500:])
        after = tree_files(tree)
        at = struct.unpack("<i", after[CONTROL][JOHN + 52:JOHN + 56])[0]
        check(started <= at <= int(time.time()) and
              after[CONTROL] == changed_history(before[CONTROL], at) and
              after[USERS] == new_users(),
              f"{name}: remembered once, the two before it kept",
              after[CONTROL][JOHN:])


same_password_at_once()

finish()
