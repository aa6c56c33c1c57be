"""A full disk under each file that a password change writes: the activity
log, the report buffer, the control file, USER.CTL and the message area.
Every failed write must be met by the program's failure path (the notice,
the exit code, the log lines where the log still works); nothing written
in part may pass for success, and no file may be left worse than before.

The disk is a small tmpfs (when this machine lets the test mount one) whose
free pages are all taken: a write that needs a new page fails, part-way
when it begins in the last page of its file; a file with a hole fails in
the middle of a record. /dev/full in a file's place is a device, which the
program refuses at the open as it refuses every file that is not a regular
one: the same failure path."""

import collections
import os
from concurrent.futures import ThreadPoolExecutor

from harness import (FIRST_PROMPT, HostTree, SmallDisk, changed_files, check,
                     dos_text, finish, history_record, message_header,
                     run_change, shown, skip, succeeds, tree_files,
                     user_record, write_change_tree)

PAGE = SmallDisk.PAGE
LOG = "GT/VORNEKA/ROTAKEY.LOG"
BUFFER = "GT/VORNEKA/RKMSGLOG.TXT"
CONTROL = "GT/VORNEKA/ROTAKEY.CTL"
USERS = "GT/USER.CTL"
INDEX = "GT/MSGS/SYSOP/MESSAGE.CTL"
TEXT = "GT/MSGS/SYSOP/GTMSGS/00001.MES"
LOG_FAILED = "Unable To Rotakey Log File"
NEW = b"NEWPASS1"
LOG_NAME = "C:\\GT\\VORNEKA\\ROTAKEY.LOG"
BUFFER_NAME = "C:\\GT\\VORNEKA\\RKMSGLOG.TXT"
CONTROL_NAME = "C:\\GT\\VORNEKA\\ROTAKEY.CTL"
USERS_NAME = "C:\\GT\\USER.CTL"
TEXT_NAME = "C:\\GT\\MSGS\\SYSOP\\GTMSGS\\00001.MES"
INDEX_NAME = "C:\\GT\\MSGS\\SYSOP\\MESSAGE.CTL"


def to_disk(tree, disk, relative, data=None, length=None):
    """Puts the tree's file (or `data`) on the small disk, grown with a hole
    to `length` when given, and leaves a symbolic link in its place."""
    data = tree.read(relative) if data is None else data
    target = disk.path(relative.replace("/", "_"))
    with open(target, "wb") as f:
        f.write(data)
        if length is not None:
            f.truncate(length)
    os.remove(tree.path(relative))
    os.symlink(target, tree.path(relative))
    return target


def to_dev_full(tree, relative):
    os.remove(tree.path(relative))
    os.symlink("/dev/full", tree.path(relative))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def log_of(size):
    """An activity log of exactly `size` bytes of whole lines."""
    first = dos_text("12-21-126 09:00  earlier line\n")
    stamp = b"12-21-126 09:30  "
    return first + stamp + b"x" * (size - len(first) - len(stamp) - 2) + b"\r\n"


def fill(disk):
    if disk is not None:
        disk.fill()


def password_in(users, record_number):
    start = record_number * 176 + 113
    return users[start:start + 21].split(b"\0")[0]


def changed(name, before, after, allowed):
    extra = [f for f in changed_files(before, after) if f not in allowed]
    check(not extra, f"{name}: nothing but {allowed} changed", f"changed: {extra}")


Outcome = collections.namedtuple("Outcome", "code out before after kept")


def run_on_full_disk(setup, disk, with_history=True):
    """A password change with the disk full after `setup` put its files on
    it: the exit code, the output, the tree's files before and after, and
    for each file that setup placed its bytes before and after the run."""
    with HostTree() as tree:
        env = write_change_tree(tree, with_history=with_history)
        places = setup(tree, disk)
        if places is None:
            return None
        fill(disk)
        before = tree_files(tree)
        on_disk = {p: read(p) for p in places}
        code, out = run_change(env)
        after = tree_files(tree)
        kept = {p: (data, read(p)) for p, data in on_disk.items()}
        for bound in getattr(disk, "binds", []):
            succeeds(["umount", bound])
    return Outcome(code, out, before, after, kept)


def log_failed(name, setup, disk, failed_file):
    """A log or the report buffer fails mid-run: the notice names it, and
    the run goes on. The password is changed, the failed file is as before,
    and the report is posted from the run's own lines, whatever the report
    buffer does."""
    outcome = run_on_full_disk(setup, disk)
    if outcome is None:
        skip(f"{name}: the file on the small disk cannot be mounted in place")
        return
    code, out, before, after, kept = outcome
    check(code == 0, f"{name}: exit code 0 (got {code})", out)
    check(shown(out, LOG_FAILED) and shown(out, failed_file),
          f"{name}: the log notice names the file", out)
    check(password_in(after[USERS], 1) == NEW,
          f"{name}: the password is changed", after[USERS])
    for was, now in kept.values():
        check(now == was, f"{name}: the file is as before",
              f"{was[-60:]!r} -> {now[-60:]!r}")
    if failed_file == BUFFER_NAME:
        changed(name, before, after, [USERS, CONTROL, LOG, BUFFER, INDEX, TEXT])
        check(after[LOG].endswith(b"JOHN SMITH Changed Password ******** "
                                  b"to ********\r\n"),
              f"{name}: the change is logged", after[LOG])
        posted = after[TEXT][len(before[TEXT]):]
        check(b"   JOHN SMITH Has Changed Password From ******** to ********"
              in posted and posted.endswith(b"Rotakey 1.00\r\n") and
              len(after[INDEX]) == len(before[INDEX]) + 128,
              f"{name}: the report is posted, whole", repr(posted))
    else:
        check(INDEX in changed_files(before, after),
              f"{name}: the report is posted", out)


def log_at_page_end(tree, disk):
    tree.write(LOG, log_of(PAGE))
    return [to_disk(tree, disk, LOG)]


def log_ending_mid_page(tree, disk):
    tree.write(LOG, log_of(PAGE - 10))
    return [to_disk(tree, disk, LOG)]


def log_on_dev_full(tree, disk):
    to_dev_full(tree, LOG)
    return []


def buffer_on_disk(tree, disk):
    # A symbolic link in the buffer's place is never followed: the file on
    # the small disk is mounted over it instead, and taken off after the run.
    tree.write(BUFFER, b"")
    target = disk.path("RKMSGLOG.TXT")
    open(target, "wb").close()
    if not succeeds(["mount", "--bind", target, tree.path(BUFFER)]):
        return None
    disk.binds = [tree.path(BUFFER)]
    return [target]


def buffer_on_dev_full(tree, disk):
    tree.write(BUFFER, b"")
    to_dev_full(tree, BUFFER)
    return []


def stopped(name, setup, disk, failed_file, asked):
    """A record cannot be written: the notice, exit code 2 and the log
    line; no password is changed and nothing but the log and the report
    buffer differ from before. The caller is asked first (`asked`) when the
    record is one that is written after the dialogue; the new record is
    made before it."""
    code, out, before, after, kept = run_on_full_disk(setup, disk, with_history=asked)
    check(code == 2, f"{name}: exit code 2 (got {code})", out)
    check(shown(out, "Unable To Open") and shown(out, failed_file),
          f"{name}: the notice names the file", out)
    check(after[LOG].endswith(dos_text(f"*ERROR* Unable To Open {failed_file}\n")),
          f"{name}: the log names the file", after[LOG])
    check((FIRST_PROMPT in out) == asked,
          f"{name}: the caller is {'' if asked else 'not '}asked", out)
    changed(name, before, after, [LOG, BUFFER])
    for place, (was, now) in kept.items():
        check(now == was, f"{name}: {os.path.basename(place)} as before",
              f"{len(was)} bytes -> {len(now)} bytes")


def others(count):
    return b"".join(history_record(f"USER {i}", ["A1B2"] * 3, [1] * 3)
                    for i in range(count))


def appended_record(tree, disk):
    # 217 + 35 x 110 bytes end 29 bytes before the page does: the new
    # record is cut after 29 bytes.
    control = tree.read(CONTROL) + others(35)
    return [to_disk(tree, disk, CONTROL, control)]


def rewritten_record(tree, disk):
    # The caller's record begins 29 bytes before a page boundary, behind
    # which lies a hole: its name reads, the rest reads as zeros (a change
    # is due), and writing it back fails after 29 bytes.
    control = tree.read(CONTROL)
    config, own = control[:217], control[217:]
    data = config + others(35) + own[:PAGE - 217 - 35 * 110]
    return [to_disk(tree, disk, CONTROL, data, 217 + 36 * 110)]


def user_in_hole(tree, disk):
    # Records 0 to 22 and the caller's name and first-call date in the
    # first page, the rest of his record (the password) in a hole; the
    # write of the new password needs a page.
    users = b"".join(user_record(f"USER {i}", "1-01-93", "", "A1B2")
                     for i in range(23))
    john = user_record("JOHN SMITH", "1-05-93", "Springfield", "OLDSECRET", "5")
    data = users + john[:PAGE - len(users)]
    return [to_disk(tree, disk, USERS, data, 24 * 176)]


def area_failed(name, setup, disk, failed_file):
    """The report cannot be posted: the red window, the two log lines,
    exit code 0 with the password changed, and the message area as before."""
    code, out, before, after, kept = run_on_full_disk(setup, disk)
    check(code == 0, f"{name}: exit code 0 (got {code})", out)
    check(shown(out, "Unable To Open") and shown(out, failed_file),
          f"{name}: the window names the file", out)
    lines = after[LOG].split(b"\r\n")[-3:]
    check([line[17:] for line in lines] ==
          [f"*ERROR* Unable To Open {failed_file}".encode(),
           b"        No Message Log Written", b""],
          f"{name}: the two log lines", after[LOG])
    check(password_in(after[USERS], 1) == NEW, f"{name}: the password is changed")
    changed(name, before, after, [USERS, CONTROL, LOG, BUFFER])
    for place, (was, now) in kept.items():
        check(now == was, f"{name}: {os.path.basename(place)} as before",
              f"{len(was)} bytes -> {len(now)} bytes")


def text_ending_mid_page(tree, disk):
    text = tree.read(TEXT)
    tree.write(TEXT, text + b"\r\n" * ((PAGE - 10 - len(text)) // 2))
    return [to_disk(tree, disk, TEXT)]


def text_on_dev_full(tree, disk):
    to_dev_full(tree, TEXT)
    return []


def index_at_page_end(tree, disk):
    # 32 headers fill the page: the new one needs another.
    tree.write(INDEX, b"".join(message_header(n, "JANE DOE", "MARY SYSOP", "Hi")
                               for n in range(1, 33)))
    return [to_disk(tree, disk, INDEX)]


def index_on_dev_full(tree, disk):
    to_dev_full(tree, INDEX)
    return []


# Each case: its runner, its name, the setup and the runner's own
# arguments. A setup that puts files on a small disk gets one of its own.
on_dev_full = [
    (log_failed, "log on /dev/full", log_on_dev_full, LOG_NAME),
    (log_failed, "report buffer on /dev/full", buffer_on_dev_full, BUFFER_NAME),
    (area_failed, "message text on /dev/full", text_on_dev_full, TEXT_NAME),
    (area_failed, "MESSAGE.CTL on /dev/full", index_on_dev_full, INDEX_NAME),
]
on_small_disk = [
    (log_failed, "log full at a page end", log_at_page_end, LOG_NAME),
    (log_failed, "log full mid-page", log_ending_mid_page, LOG_NAME),
    (log_failed, "report buffer full", buffer_on_disk, BUFFER_NAME),
    (stopped, "new history record cut", appended_record, CONTROL_NAME, False),
    (stopped, "history record rewrite cut", rewritten_record, CONTROL_NAME, True),
    (stopped, "USER.CTL write fails", user_in_hole, USERS_NAME, True),
    (area_failed, "message text cut", text_ending_mid_page, TEXT_NAME),
    (area_failed, "MESSAGE.CTL full", index_at_page_end, INDEX_NAME),
]


def run_case(case, with_disk):
    runner, name, setup, *rest = case
    if not with_disk:
        runner(name, setup, None, *rest)
        return
    disk = SmallDisk.mount()
    if disk is None:
        skip(f"{name}: no small tmpfs can be mounted here (needs root)")
        return
    try:
        runner(name, setup, disk, *rest)
    finally:
        disk.unmount()


# The cases are independent; run side by side, their 6.5-second notices
# do not add up.
cases = [(c, False) for c in on_dev_full] + [(c, True) for c in on_small_disk]
with ThreadPoolExecutor(max_workers=len(cases)) as pool:
    for done in [pool.submit(run_case, *c) for c in cases]:
        done.result()
finish()
