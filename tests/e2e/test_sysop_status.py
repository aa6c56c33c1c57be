"""rotakey --status as a sysop meets it: every state of a table of users on
a fixed date, the same decision a run makes, the settings as the sysop gave
them, its words in any order, and no file written."""

import calendar
import os
import resource
import subprocess

from harness import (BINARY, DAY, HostTree, changed_files, check, clean_env,
                     config_record, finish, history_record, run, tree_files,
                     user_record)

NOW = "2026-12-22 10:00:00"
NOW_SECONDS = calendar.timegm((2026, 12, 22, 10, 0, 0))
HOST = "C:\\GT\\"

# name, level, first call, last change (None: no history record), the row
# --status --tsv prints for it.
USERS = [
    ("DUE USER", "5", "1-05-93", NOW_SECONDS - 45 * DAY,
     "DUE USER\t5\t11-7-2026\tdue"),
    ("YOUNG USER", "5", "1-05-93", NOW_SECONDS - (29 * DAY + 23 * 3600),
     "YOUNG USER\t5\t11-22-2026\t1 day left"),
    ("SYSOP", "S", "1-05-93", NOW_SECONDS - 90 * DAY,
     "SYSOP\tS\t9-23-2026\texcluded"),
    ("NEW CALLER", "5", "12-22-126", None, "NEW CALLER\t5\tnever\tfirst call"),
    ("NO HISTORY", "5", "1-05-93", None, "NO HISTORY\t5\tnever\tno history"),
    ("CLOCK AHEAD", "5", "1-05-93", NOW_SECONDS + 36 * 3600,
     "CLOCK AHEAD\t5\t12-23-2026\t31 days left (last change in the future)"),
    # Expired: the date is the one its password was set on.
    ("EXPIRED USER", "5", "1-05-93", 0,
     "EXPIRED USER\t5\t9-13-2026\tdue (expired)"),
]


def make_tree(tree, control=None, excluded_levels="S", users=USERS):
    tree.write("GT/USER.CTL", b"".join(
        user_record(name, first_call=first, level=level)
        for name, level, first, _, _ in users))
    history = b"".join(
        history_record(name, ["A1", "B2", "C3"], [NOW_SECONDS - 100 * DAY] * 3,
                       last_change=last)
        for name, _, _, last, _ in users if last is not None)
    if control is None:
        control = config_record(HOST, excluded_levels=excluded_levels) + \
            history
    tree.write("GT/VORNEKA/ROTAKEY.CTL", control, 0o600)
    return clean_env(GTPATH="C:\\GT", ROTAKEY_DRIVE_C=tree.dir)


def status(env, *args):
    code, out = run(["--status"] + list(args), env, at=NOW)
    return code, out.decode("utf-8", "replace")


with HostTree() as tree:
    env = make_tree(tree)
    before = tree_files(tree)
    code, out = status(env, "--tsv")
    check(code == 0, "status: exit code 0", out)
    lines = out.splitlines()
    check(lines[:3] == ["# Password change frequency: 30 days",
                        "# Excluded access levels: \"S\"",
                        "Name\tLevel\tLast Change\tState"],
          "status: the header names the frequency and the levels", out)
    check(lines[3:-1] == [row for *_, row in USERS],
          "status: one row per user in file order, each in its state", out)
    check(lines[-1] == "# 7 users: 1 excluded, 1 first call, 1 no history, "
          "2 with days left, 2 due", "status: the counts end it", out)

    code, out = status(env)
    rows = out.splitlines()[2:-1]
    column = rows[0].index("Last Change")
    check(code == 0 and all(row[column - 2:column] == "  " and row[column] != " "
                            for row in rows),
          "status: the columns line up", out)

    # The name and --tsv in any order, "--" before a name.
    for args in (["--tsv", "expired", "user"], ["expired", "user", "--tsv"],
                 ["expired", "--tsv", "user"], ["--tsv", "--", "expired user"]):
        code, out = status(env, *args)
        check(code == 0 and out.splitlines()[3:-1] == [USERS[-1][-1]],
              f"status {args}: only that user, matched without regard to "
              f"case", out)
        check(out.splitlines()[-1] == "# 1 user: 0 excluded, 0 first call, "
              "0 no history, 0 with days left, 1 due",
              f"status {args}: one user, counted in the singular", out)
    code, out = status(env, "NOBODY")
    check(code == 3, f"status NAME of no user: exit code 3 (got {code})", out)
    code, out = status(env, "--", "--tsv")
    check(code == 3 and out == "rotakey: Unable To Locate --tsv in "
          "C:\\GT\\USER.CTL\n",
          f"status -- --tsv: --tsv is a name (got {code})", out)

    # An answer that does not reach standard output is an error.
    with open("/dev/full", "wb") as full:
        proc = subprocess.run(["faketime", NOW, BINARY, "--status"], env=env,
                              stdout=full, stderr=subprocess.PIPE)
    check(proc.returncode == 1 and proc.stderr ==
          b"rotakey: Unable To Write the standard output "
          b"(No space left on device)\n",
          f"status to a full disk: exit 1 and the reason "
          f"(got {proc.returncode})", proc.stderr)
    check(changed_files(before, tree_files(tree)) == [],
          "status writes nothing", repr(changed_files(before, tree_files(tree))))

# The warning window: the users whom the next call offers the change. The
# list marks them, the counts say how many, and --tsv keeps its fields and
# adds one at the end; off (unset, empty or 0), the bytes are as without it.
with HostTree() as tree:
    env = make_tree(tree)
    code, plain = status(env, "--tsv")
    for value in ("", "0"):
        check(status(dict(env, ROTAKEY_WARN_DAYS=value), "--tsv") == (code, plain),
              f"status, ROTAKEY_WARN_DAYS={value!r}: as without it")
    code, out = status(dict(env, ROTAKEY_WARN_DAYS="1"), "--tsv")
    lines = [line for line in out.splitlines() if not line.startswith("#")]
    check(code == 0 and lines[0] == "Name\tLevel\tLast Change\tState\tWarned",
          "status, warning window: the header adds Warned at the end", out)
    check(lines[1:] == [row + ("\tyes" if name == "YOUNG USER" else "\tno")
                        for name, *_, row in USERS],
          "status, warning window: the user with a day left is warned, the "
          "rest not", out)
    check(out.splitlines()[-1] == "# 7 users: 1 excluded, 1 first call, "
          "1 no history, 2 with days left (1 warned), 2 due",
          "status, warning window: the count of those warned", out)
    code, out = status(dict(env, ROTAKEY_WARN_DAYS="31"))
    rows = out.splitlines()
    check(code == 0 and
          any(r.startswith("YOUNG USER") and r.endswith("warned (1 day left)")
              for r in rows) and
          any(r.startswith("CLOCK AHEAD") and r.endswith(
              "warned (31 days left) (last change in the future)")
              for r in rows) and
          rows[-1].endswith("2 with days left (2 warned), 2 due"),
          "status, a window of 31 days: both with days left are warned", out)

# A longer list, each row with its own history record in file order, and a
# name that fills its field amid the rows: the aligned columns follow it.
FULL_NAME = "F" * 31
LONGER = [(f"{name} {n}", level, first, last,
           row.replace(name, f"{name} {n}", 1))
          for n in range(6) for name, level, first, last, row in USERS]
LONGER.insert(20, (FULL_NAME, "5", "1-05-93", None,
                   FULL_NAME + "\t5\tnever\tno history"))
with HostTree() as tree:
    env = make_tree(tree, users=LONGER)
    code, out = status(env, "--tsv")
    check(code == 0 and out.splitlines()[3:-1] == [r[-1] for r in LONGER],
          "status of a longer list: each row in its state, in file order", out)
    code, out = status(env)
    rows = out.splitlines()[2:-1]
    check(code == 0 and len(rows) == len(LONGER) + 1 and
          all(row[31:33] == "  " and row[33] != " " for row in rows),
          "status of a longer list: aligned to the name that fills its field",
          out)

# A long USER.CTL is read as a run reads it, never held whole: a million
# records (a sparse file of 176 MB) are listed in the memory of a few.
with HostTree() as tree:
    env = make_tree(tree)
    with open(tree.path("GT/USER.CTL"), "r+b") as users:
        users.truncate(176 * 1000000)
        users.seek(0, os.SEEK_END)
        users.write(user_record("LAST USER", level="5"))
    proc = subprocess.run([BINARY, "--status", "--tsv"], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    lines = proc.stdout.splitlines()
    check(proc.returncode == 0 and len(lines) == 1000005 and
          lines[-2] == b"LAST USER\t5\tnever\tno history",
          f"status of a million users: each listed (got {proc.returncode})",
          proc.stderr + b"".join(lines[-3:]))
    check(peak_kib < 64 * 1024,
          f"status of a million users: in little memory ({peak_kib} KiB)")

# The levels as the sysop typed them, without the blanks that pad the field;
# a blank among them excludes a blank level, and is named.
for levels, shown in [("S" + " " * 39, '"S" and the blank'),
                      ("S 9", '"S 9"'), (" " * 40, "the blank only"),
                      ("", '""')]:
    with HostTree() as tree:
        env = make_tree(tree, excluded_levels=levels)
        code, out = status(env)
        check(code == 0 and out.splitlines()[1] ==
              "Excluded access levels: " + shown,
              f"status, excluded levels {levels!r}: shown as {shown}", out)

for name, control in [("missing", None), ("short", b"\x64\x00" + b"\0" * 100),
                      ("foreign", b"\x65\x00" + b"\0" * 215)]:
    with HostTree() as tree:
        env = make_tree(tree, control or b"")
        if control is None:
            os.remove(tree.path("GT/VORNEKA/ROTAKEY.CTL"))
        before = tree_files(tree)
        code, out = status(env)
        check(code == 2, f"status, control file {name}: exit code 2 (got {code})",
              out)
        check("ROTAKEY.CTL" in out, f"status, control file {name}: named", out)
        check(changed_files(before, tree_files(tree)) == [],
              f"status, control file {name}: nothing written or made")

finish()
