"""rotakey --audit as a sysop meets it: the stored passwords of USER.CTL
run through the new-password checks, on a tree of users of several
levels with a word list and remembered passwords. What it lists (never a
password), its exit codes, that it writes nothing, and that it runs while
a caller is at the prompt; with --expire, the failing users marked due."""

import time

from harness import (DAY, HostTree, Pty, changed_files, check, dos_text,
                     finish, history_record, reach_stage, run, start,
                     tree_files, user_record, wait_ended, write_change_tree)

CONTROL = "GT/VORNEKA/ROTAKEY.CTL"
STRONG = "K7#VQ2M9XW!P"

# name, level, stored password, remembered passwords (None: no history
# record; a first one of "": expired), and the reasons it fails.
USERS = [
    ("JANE DOE", "5", "JANE1999", ["JANE1999", "JANE1998", "JANE1997"],
     "holds the user's name, too close to a password used before, too easy "
     "to guess"),
    ("JOHN SMITH", "5", STRONG, [STRONG, "WINTER", "AUTUMN"], None),
    ("BOB BROWN", "7", "P@SSW0RD", None,
     "on the sysop's list, too easy to guess"),
    ("ANN LEE", "7", "VQ#8MZ4KP2026", ["VQ#8MZ4KP2026", "VQ#8MZ4KP2025",
                                          "AUTUMNS"],
     "too close to a password used before"),
    ("CAROL KING", "5", " XR4#TN8QWZ", ["", "OLD", "OLDER"],
     "a character the log-on cannot take"),
    ("DAN FOX", "S", "DRAGON", ["DRAGON", "WINTERS", "AUTUMNS"],
     "on the sysop's list, too easy to guess"),
    ("SYSOP", "S", "Q9!ZT3#MW7LX", ["Q9!ZT3#MW7LX", "WINTERS", "AUTUMNS"],
     None),
]
PASSWORDS = [u[2].strip().encode() for u in USERS]


def make_tree(tree, users=USERS):
    env = write_change_tree(tree, with_history=False, excluded_levels="S")
    tree.write("GT/USER.CTL", b"".join(
        user_record(name, password=password, level=level)
        for name, level, password, _, _ in users))
    tree.write("GT/VORNEKA/ROTAKEY.BAN",
               dos_text("; words no password may hold\n\nPASSWORD\ndragon\n"))
    now = int(time.time())
    control = tree.read(CONTROL)
    offsets = {}
    for name, _, _, remembered, _ in users:
        if remembered is None:
            continue
        offsets[name] = len(control)
        control += history_record(
            name, [p or "GONE" for p in remembered],
            [now - 5 * DAY, now - 80 * DAY, now - 130 * DAY],
            last_change=0 if remembered[0] == "" else None)
    tree.write(CONTROL, control, 0o600)
    return env, offsets


def listing(users=USERS, strength=2, tsv=False):
    failing = [u for u in users if u[4] is not None]
    note = "# " if tsv else ""
    width = max([4] + [len(u[0]) for u in failing])
    row = (lambda n, l, r: f"{n}\t{l}\t{r}") if tsv else \
        (lambda n, l, r: f"{n:<{width}}  {l:<5}  {r}")
    lines = [f"{note}Least strength: {strength} of 4",
             row("Name", "Level", "Reasons")]
    lines += [row(u[0], u[1], u[4]) for u in failing]
    lines.append(f"{note}{len(failing)} of {len(users)} users fail the checks")
    return ("\n".join(lines) + "\n").encode()


def never_shown(out, what):
    for password in PASSWORDS:
        check(password not in out, f"{what}: no password shown", out)


# The list, plain and tab-separated, exit 2; nothing in the tree changes.
with HostTree() as tree:
    env, _ = make_tree(tree)
    before = tree_files(tree)
    for words, expected in ((["--audit"], listing()),
                            (["--audit", "--tsv"], listing(tsv=True))):
        code, out, err = run(words, env, split_stderr=True)
        check(code == 2 and out == expected and err == b"",
              f"{words}: the failing users and their reasons, exit 2 "
              f"(got {code})", out + err)
        never_shown(out + err, words)
    code, out = run(["--audit"], dict(env, ROTAKEY_STRENGTH="3"))
    check(code == 2 and out.startswith(b"Least strength: 3 of 4\n"),
          f"ROTAKEY_STRENGTH=3: the audit checks at 3 (got {code})", out)
    check(changed_files(before, tree_files(tree)) == [],
          "--audit: no file written",
          repr(changed_files(before, tree_files(tree))))

# When every stored password passes: the empty list, exit 0.
with HostTree() as tree:
    passing = [u for u in USERS if u[4] is None]
    env, _ = make_tree(tree, passing)
    code, out = run(["--audit"], env)
    check(code == 0 and out == listing(passing),
          f"all pass: exit 0 (got {code})", out)

# With --expire the failing users are marked as --expire --all marks them:
# JANE DOE and ANN LEE expired, BOB BROWN never seen, CAROL KING expired
# already, DAN FOX excluded; one log line.
with HostTree() as tree:
    env, offsets = make_tree(tree)
    before = tree.read(CONTROL)
    log_before = tree.read("GT/VORNEKA/ROTAKEY.LOG")
    code, out, err = run(["--audit", "--expire"], env, split_stderr=True)
    check(code == 2 and err == b"" and out == listing() + (
        b"Expired: 2 users (asked for a new password at the next call)\n"
        b"Never seen: 1 user (no history record: due at the next call "
        b"already)\n"
        b"Skipped as excluded: 1 user (nothing written)\n"
        b"Expired already: 1 user (nothing written)\n"),
        f"--audit --expire: the list and the counts, exit 2 (got {code})",
        out + err)
    expected = bytearray(before)
    for name in ("JANE DOE", "ANN LEE"):
        at = offsets[name] + 106
        expected[at:at + 4] = b"\0" * 4
    check(tree.read(CONTROL) == bytes(expected),
          "--audit --expire: only the failing users' last_change became 0")
    check(tree.read("GT/VORNEKA/ROTAKEY.LOG")[len(log_before):].endswith(
        b"  Passwords That Fail The Audit Expired By The Sysop (2 Users)\r\n"),
        "--audit --expire: one log line")
    never_shown(out + err + tree.read("GT/VORNEKA/ROTAKEY.LOG"),
                "--audit --expire")

# A strength it cannot take is refused before any file is opened: even
# without GTPATH it is the setting that is named.
with HostTree() as tree:
    env, _ = make_tree(tree)
    del env["GTPATH"]
    for value in ("5", "two", "-1"):
        code, out, err = run(["--audit"], dict(env, ROTAKEY_STRENGTH=value),
                             split_stderr=True)
        check(code == 2 and out == b"" and err.startswith(
            f"rotakey: ROTAKEY_STRENGTH={value}: ".encode()),
            f"ROTAKEY_STRENGTH={value}: refused, exit 2 (got {code})", err)

# While a remote caller sits at the first prompt the audit runs, and the
# caller's change goes on.
with HostTree() as tree, Pty() as caller:
    env, _ = make_tree(tree)
    tree.write("GT/GTUSER.BBS", dos_text(
        "01 JOHN SMITH SPRINGFIELD 2400 1 TTY 1 0 0 0 0\n"))
    control = bytearray(tree.read(CONTROL))
    # JOHN SMITH's change is due.
    john = control.index(b"JOHN SMITH\0")
    control[john + 106:john + 110] = (int(time.time()) - 45 * DAY).to_bytes(
        4, "little", signed=True)
    tree.write(CONTROL, bytes(control), 0o600)
    env["ROTAKEY_LINE"] = caller.name
    proc = start([], env)
    check(reach_stage("first prompt", caller, proc),
          "audit while calling: the caller is asked", repr(caller.output))
    code, out = run(["--audit"], env)
    check(code == 2 and out == listing(),
          f"audit while calling: the whole list (got {code})", out)
    caller.send(b"ZX8#QW3MV!7K\r")
    caller.read_until(b"Again", 15, proc)
    caller.send(b"ZX8#QW3MV!7K\r")
    check(wait_ended(proc, 40) == 0, "audit while calling: the run ends 0")

finish()
