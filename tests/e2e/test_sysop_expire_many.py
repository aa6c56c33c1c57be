"""rotakey --expire --level L and --expire --all as a sysop meets them after
a leak, on a tree of users of several levels: what they print, their exit
codes, the one log line, and the control file before and after. Only the
last_change of the records a run would take for the chosen users becomes
0; users without a record, of an excluded level or expired already are
counted and left alone."""

import fcntl
import os
import subprocess
import time

from harness import (BINARY, DAY, HostTree, check, finish, history_record,
                     run, skip, succeeds, user_record, write_change_tree)

CONTROL = "GT/VORNEKA/ROTAKEY.CTL"
LOG = "GT/VORNEKA/ROTAKEY.LOG"

# The users of USER.CTL in file order: name, level, and the days since the
# last change of their history record (None: no record; 0: expired).
USERS = [
    ("JANE DOE", "5", 5),
    ("JOHN SMITH", "5", 45),
    ("BOB BROWN", "5", None),
    ("CAROL KING", "5", 0),
    ("ANN LEE", "7", 3),
    ("SYSOP", "S", 10),
    # A second record of a name is never the user a run finds.
    ("John Smith", "7", None),
]


def make_tree(tree):
    """The users above, levels 5, 7 and S (excluded), and a second history
    record of JANE DOE behind the others, which no run reads. Gives the
    environment and each history record's offset by name."""
    env = write_change_tree(tree, with_history=False, excluded_levels="S")
    tree.write("GT/USER.CTL", b"".join(
        user_record(name, password="PASS" + level, level=level)
        for name, level, _ in USERS))
    now = int(time.time())
    control = tree.read(CONTROL)
    offsets = {}
    for name, _, days in USERS + [("JANE DOE", "5", 1)]:
        if days is None:
            continue
        offsets.setdefault(name, len(control))
        control += history_record(name, ["OLD" + name[:4], "WINTER", "AUTUMN"],
                                  [now - max(days, 1) * DAY, now - 80 * DAY,
                                   now - 130 * DAY],
                                  last_change=0 if days == 0 else None)
    tree.write(CONTROL, control, 0o600)
    return env, offsets


def expired(control, offsets, names):
    """`control` with the records of `names` expired: last_change 0."""
    out = bytearray(control)
    for name in names:
        at = offsets[name] + 106
        out[at:at + 4] = b"\0" * 4
    return bytes(out)


def counts(marked, never, skipped, already):
    plural = lambda n: f"{n} user" if n == 1 else f"{n} users"  # noqa: E731
    return (f"Expired: {plural(marked)} (asked for a new password at the "
            f"next call)\n"
            f"Never seen: {plural(never)} (no history record: due at the "
            f"next call already)\n"
            f"Skipped as excluded: {plural(skipped)} (nothing written)\n"
            f"Expired already: {plural(already)} (nothing written)\n").encode()


# Each sweep on a fresh tree: its words, what it prints, whom it expires,
# and the log line's text (none when nothing was written).
SWEEPS = [
    (["--level", "5"], counts(2, 1, 0, 1), ["JANE DOE", "JOHN SMITH"],
     b"Passwords Of Level 5 Expired By The Sysop (2 Users)"),
    (["--all"], counts(3, 1, 1, 1), ["JANE DOE", "JOHN SMITH", "ANN LEE"],
     b"All Passwords Expired By The Sysop (3 Users)"),
    (["--level", "7"], counts(1, 0, 0, 0), ["ANN LEE"],
     b"Passwords Of Level 7 Expired By The Sysop (1 User)"),
    (["--level", "S"], counts(0, 0, 1, 0), [], None),
    (["--level", "9"], counts(0, 0, 0, 0), [], None),
    # The words in any order.
    (["--level", "7", "--"], counts(1, 0, 0, 0), ["ANN LEE"],
     b"Passwords Of Level 7 Expired By The Sysop (1 User)"),
]

for words, printed, names, logged in SWEEPS:
    with HostTree() as tree:
        env, offsets = make_tree(tree)
        before, log_before = tree.read(CONTROL), tree.read(LOG)
        code, out, err = run(["--expire"] + words, env, split_stderr=True)
        check(code == 0 and out == printed and err == b"",
              f"{words}: exit 0 and the counts (got {code})", out + err)
        check(tree.read(CONTROL) == expired(before, offsets, names),
              f"{words}: only the last_change of {names} became 0")
        log = tree.read(LOG)
        added = log[len(log_before):]
        if logged is None:
            check(log == log_before, f"{words}: nothing logged", added)
        else:
            check(log.startswith(log_before) and added.count(b"\r\n") == 1
                  and added.endswith(b"  " + logged + b"\r\n"),
                  f"{words}: one log line", added)

# Afterwards --status shows each of them due (expired), and a second sweep
# finds them expired already and writes nothing.
with HostTree() as tree:
    env, offsets = make_tree(tree)
    code, _ = run(["--expire", "--level", "5"], env)
    code, out = run(["--status", "--tsv"], env)
    states = {line.split(b"\t")[0]: line.split(b"\t")[-1]
              for line in out.splitlines() if b"\t" in line}
    check(code == 0 and states[b"JANE DOE"] == b"due (expired)" and
          states[b"JOHN SMITH"] == b"due (expired)" and
          states[b"ANN LEE"].endswith(b"days left"),
          "after the sweep: --status shows level 5 due (expired)", out)
    after, log_after = tree.read(CONTROL), tree.read(LOG)
    code, out = run(["--expire", "--level", "5"], env)
    check(code == 0 and out == counts(0, 1, 0, 3),
          f"a second sweep: all expired already (got {code})", out)
    check(tree.read(CONTROL) == after and tree.read(LOG) == log_after,
          "a second sweep: nothing written, nothing logged")

# While a run holds the control file's lock nothing changes.
with HostTree() as tree:
    env, _ = make_tree(tree)
    before = tree.read(CONTROL)
    with open(tree.path(CONTROL), "r+b") as held:
        fcntl.lockf(held, fcntl.LOCK_EX)
        code, out, err = run(["--expire", "--all"], env, split_stderr=True)
    check(code == 2 and out == b"" and err ==
          b"rotakey: C:\\GT\\VORNEKA\\ROTAKEY.CTL is held by another run. "
          b"Nothing was changed; try again.\n",
          f"--all, lock held: exit 2 naming the file (got {code})", out + err)
    check(tree.read(CONTROL) == before, "--all, lock held: nothing changed")

# A flush to disk that fails: the records are expired on the file, so the
# counts are printed and the line logged, with the doubt on standard error.
if succeeds(["strace", "-o", "/dev/null", "true"]):
    with HostTree() as tree:
        env, offsets = make_tree(tree)
        before, log_before = tree.read(CONTROL), tree.read(LOG)
        traced = dict(env, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") +
                      ":detect_leaks=0")
        proc = subprocess.run(
            ["strace", "-f", "-o", "/dev/null",
             "-e", "inject=fdatasync:error=EIO:when=1", BINARY, "--expire",
             "--all"], env=traced, capture_output=True)
        check(proc.returncode == 2 and proc.stdout == counts(3, 1, 1, 1) and
              proc.stderr == b"rotakey: The expiry was written to C:\\GT\\"
              b"VORNEKA\\ROTAKEY.CTL, but the disk did not confirm it. A "
              b"crash or a power loss may still undo it.\n",
              f"--all, flush failed: said as written, exit 2 "
              f"(got {proc.returncode})", proc.stdout + proc.stderr)
        check(tree.read(CONTROL) == expired(
            before, offsets, ["JANE DOE", "JOHN SMITH", "ANN LEE"]),
            "--all, flush failed: the records are expired on the file")
        check(tree.read(LOG)[len(log_before):].endswith(
            b"  All Passwords Expired By The Sysop (3 Users)\r\n"),
            "--all, flush failed: the activity log says so")
else:
    skip("strace cannot trace here: the failed flush of --expire --all")

finish()
