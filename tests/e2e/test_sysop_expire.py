"""rotakey --expire as a sysop meets it: the named user is asked at the next
call, only last_change changes, the log says so; unknown names, users
without a record and a held lock change nothing; and an expiry racing a
run's change loses neither."""

import fcntl
import os
import struct
import subprocess
import time

from harness import (BINARY, DAY, FIRST_PROMPT, SECOND_PROMPT, HostTree, Pty,
                     check, finish, history_record, reach_stage, run,
                     run_change, shown, skip, start, succeeds, text,
                     wait_ended, write_change_tree)

CONTROL = "GT/VORNEKA/ROTAKEY.CTL"
JOHN_AT, JANE_AT = 217, 217 + 110


def make_tree(tree, baud="LOCAL", john_days=5):
    """John (a caller who changed `john_days` ago: not due at 5) and Jane
    (who changed 5 days ago), both with history records."""
    env = write_change_tree(tree, baud=baud, with_history=False)
    now = int(time.time())
    control = tree.read(CONTROL)
    for name, old, days in (("JOHN SMITH", "OLDSECRET", john_days),
                            ("JANE DOE", "JANE1999", 5)):
        control += history_record(name, [old, "WINTER", "AUTUMN"],
                                  [now - days * DAY, now - 80 * DAY,
                                   now - 130 * DAY])
    tree.write(CONTROL, control, 0o600)
    return env


def expired(control, at):
    """`control` with the record at `at` expired: last_change 0."""
    return control[:at + 106] + b"\0" * 4 + control[at + 110:]


def expire(env, *name):
    return run(["--expire"] + list(name), env)


# Expired, then the next call asks although the change is 5 days old.
with HostTree() as tree:
    env = make_tree(tree)
    before = tree.read(CONTROL)
    log_before = tree.read("GT/VORNEKA/ROTAKEY.LOG")
    code, out = expire(env, "john", "smith")
    check(code == 0, f"expire: exit code 0 (got {code})", out)
    check(tree.read(CONTROL) == expired(before, JOHN_AT),
          "expire: only John's last_change became 0", out)
    log = tree.read("GT/VORNEKA/ROTAKEY.LOG")
    check(log.startswith(log_before) and log[len(log_before):].endswith(
        b"  JOHN SMITH Password Expired By The Sysop\r\n"),
        "expire: the activity log says so", repr(log))
    check(out == b"The password of JOHN SMITH is expired. The next call asks "
          b"for a new password.\n", "expire: it says so in sentences", out)
    code, out = run(["--status", "--tsv", "JOHN SMITH"], env)
    set_on = time.localtime(struct.unpack("<i", before[JOHN_AT + 52:
                                                        JOHN_AT + 56])[0])
    check(code == 0 and out.splitlines()[3] ==
          f"JOHN SMITH\t5\t{set_on.tm_mon}-{set_on.tm_mday}-"
          f"{set_on.tm_year}\tdue (expired)".encode(),
          "expire: --status shows it due (expired), with the date the "
          "password was set", out)
    code, out = expire(env, "JOHN SMITH")
    check(code == 0 and out == b"The password of JOHN SMITH was expired "
          b"already, so nothing was changed. The next call asks for a new "
          b"password.\n", "expire again: nothing to do, and said", out)
    code, out = run_change(env)
    check(code == 0 and SECOND_PROMPT in out, "expire: the next call asks",
          repr(out[-2000:]))

# A flush to disk that fails after the write: the record is expired on the
# file, and so it is logged and said, with the doubt on standard error.
if succeeds(["strace", "-o", "/dev/null", "true"]):
    with HostTree() as tree:
        env = make_tree(tree)
        before = tree.read(CONTROL)
        log_before = tree.read("GT/VORNEKA/ROTAKEY.LOG")
        # The leak check of a sanitizer build cannot run under a tracer.
        traced = dict(env, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") +
                      ":detect_leaks=0")
        proc = subprocess.run(
            ["strace", "-f", "-o", "/dev/null",
             "-e", "inject=fdatasync:error=EIO:when=1", BINARY, "--expire",
             "JOHN SMITH"], env=traced, capture_output=True)
        check(proc.returncode == 2 and proc.stdout ==
              b"The password of JOHN SMITH is expired. The next call asks "
              b"for a new password.\n" and proc.stderr ==
              b"rotakey: The expiry was written to C:\\GT\\VORNEKA\\"
              b"ROTAKEY.CTL, but the disk did not confirm it. A crash or a "
              b"power loss may still undo it.\n",
              f"expire, flush failed: said as written, exit 2 "
              f"(got {proc.returncode})", proc.stdout + proc.stderr)
        check(tree.read(CONTROL) == expired(before, JOHN_AT),
              "expire, flush failed: the record is expired on the file")
        check(tree.read("GT/VORNEKA/ROTAKEY.LOG")[len(log_before):].endswith(
            b"  JOHN SMITH Password Expired By The Sysop\r\n"),
            "expire, flush failed: the activity log says so")
else:
    skip("strace cannot trace here: the failed flush of --expire")

# Nothing changes for a name not in USER.CTL, a user without a history
# record, or while another run holds the control file's lock.
with HostTree() as tree:
    env = write_change_tree(tree, with_history=False)
    control = tree.read(CONTROL)
    code, out = expire(env, "JANE DOE")
    check(code == 0 and b"no history record" in out,
          f"expire, no history: exit 0 and said (got {code})", out)
    code, out = expire(env, "JOHN SMITHERS")
    check(code == 3, f"expire, unknown name: exit code 3 (got {code})", out)
    with open(tree.path(CONTROL), "r+b") as held:
        fcntl.lockf(held, fcntl.LOCK_EX)
        code, out = expire(env, "JOHN SMITH")
    check(code == 2 and b"ROTAKEY.CTL" in out,
          f"expire, lock held: exit code 2 naming the file (got {code})", out)
    check(tree.read(CONTROL) == control, "expire: nothing changed in the file")


# A user of an excluded level is told the truth: expired all the same, but
# asked only once the level is no longer excluded. Then the message shows
# when the password was set, not the expired record's 0.
with HostTree() as tree:
    env = write_change_tree(
        tree, with_history=False, excluded_levels="5",
        message_file="Yours was last changed on %cd, %cm %cD, %cY.\n")
    now = int(time.time())
    set_on = now - 5 * DAY
    tree.write(CONTROL, tree.read(CONTROL) + history_record(
        "JOHN SMITH", ["OLDSECRET", "WINTER", "AUTUMN"],
        [set_on, now - 80 * DAY, now - 130 * DAY]), 0o600)
    before = tree.read(CONTROL)
    code, out = expire(env, "JOHN SMITH")
    check(code == 0 and out == b"The password of JOHN SMITH is expired. The "
          b"level 5 is excluded, so no call asks for a new password while it "
          b"stays excluded; the first call after that does.\n",
          f"expire, excluded: exit 0 and it says so (got {code})", out)
    check(b"the next call asks" not in out,
          "expire, excluded: no promise of the next call", out)
    check(tree.read(CONTROL) == expired(before, JOHN_AT),
          "expire, excluded: the record is expired all the same")
    code, out = run_change(env)
    check(code == 0 and FIRST_PROMPT not in out,
          f"expire, excluded: the next call is not asked (got {code})",
          repr(out[-2000:]))

    control = bytearray(tree.read(CONTROL))
    control[94:135] = text("S", 41)
    tree.write(CONTROL, bytes(control), 0o600)
    code, out = run_change(env)
    changed = time.strftime("%A, %B %-d, %Y", time.gmtime(set_on))
    check(code == 0 and SECOND_PROMPT in out,
          f"expire, level no longer excluded: the call asks (got {code})",
          repr(out[-2000:]))
    check(shown(out, f"Yours was last changed on {changed}.") and
          b"1970" not in out,
          "expire: the message shows when the password was set",
          repr(out[-3000:]))


def race(stage):
    """A remote caller changes John's password while the sysop expires
    Jane: at the first prompt, or at the moment the change is written."""
    with HostTree() as tree, Pty() as caller:
        env = make_tree(tree, baud="2400", john_days=45)
        env["ROTAKEY_LINE"] = caller.name
        before = tree.read(CONTROL)
        proc = start([], env)
        reached = reach_stage(stage, caller, proc)
        check(reached, f"race at the {stage}: the dialogue got there",
              repr(caller.output))
        if stage == "second prompt":
            caller.send(b"NEWPASS1\r")
        sysop = start(["--expire", "JANE DOE"], env)
        if stage == "first prompt":
            check(wait_ended(sysop) == 0, f"race at the {stage}: expire exit 0")
            caller.send(b"NEWPASS1\r")
            caller.read_until(SECOND_PROMPT, 15, proc)
            caller.send(b"NEWPASS1\r")
        else:
            check(wait_ended(sysop) == 0, f"race at the {stage}: expire exit 0")
        check(wait_ended(proc, 40) == 0, f"race at the {stage}: the run exit 0")
        after = tree.read(CONTROL)
        john = after[JOHN_AT:JOHN_AT + 110]
        check(john[31:40] == b"NEWPASS1\0" and john[56:66] == b"OLDSECRET\0",
              f"race at the {stage}: John's change is there", repr(john))
        changed, = struct.unpack("<i", john[106:110])
        check(changed > 0, f"race at the {stage}: John's last change set")
        expected = expired(before, JANE_AT)
        expected = expected[:JOHN_AT] + john + expected[JOHN_AT + 110:]
        check(after == expected,
              f"race at the {stage}: Jane expired, nothing else changed",
              repr(after))


race("first prompt")
race("second prompt")

finish()
