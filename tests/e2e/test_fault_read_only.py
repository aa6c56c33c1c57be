"""A read-only host directory, as a write-protected disk: the whole host
tree, the host tree with the activity log on another drive, and the
sysop's message area alone. Each failure is met by its failure path (the
notices, exit code 2 or the dropped report, the log lines where the log can
be written), no password is changed without being recorded, and no file
is touched."""

import os
from concurrent.futures import ThreadPoolExecutor

from harness import (FIRST_PROMPT, HostTree, ReadOnly, changed_files, check,
                     dos_text, finish, run_change, shown, skip, tree_files,
                     write_change_tree)

LOG_FAILED = "Unable To Rotakey Log File"
CONTROL_NAME = "C:\\GT\\VORNEKA\\ROTAKEY.CTL"
INDEX_NAME = "C:\\GT\\MSGS\\SYSOP\\MESSAGE.CTL"
USERS = "GT/USER.CTL"


def password_of_john(users):
    return users[176 + 113:176 + 134].split(b"\0")[0]


def whole_tree(tree):
    """Nothing can be written: both log notices, then the control file
    cannot be opened for the history: exit code 2 before the caller is
    asked."""
    env = write_change_tree(tree)
    before = tree_files(tree)
    with ReadOnly([tree.path("GT")], tree=tree) as guard:
        if guard.how is None:
            return skip("whole tree: no means to make a directory read-only here")
        code, out = run_change(env, prefix=guard.prefix)
    name = f"whole tree read-only ({guard.how})"
    check(code == 2, f"{name}: exit code 2 (got {code})", out)
    check(shown(out, LOG_FAILED) and shown(out, "C:\\GT\\VORNEKA\\RKMSGLOG.TXT")
          and shown(out, "C:\\GT\\VORNEKA\\ROTAKEY.LOG"),
          f"{name}: a notice for each log", out)
    check(shown(out, "Unable To Open") and shown(out, CONTROL_NAME),
          f"{name}: the notice names the control file", out)
    check(b"<prompt>" not in out, f"{name}: the caller is not asked", out)
    changed = changed_files(before, tree_files(tree))
    check(not changed, f"{name}: no file changed", f"changed: {changed}")


def log_elsewhere(tree):
    """The host is read-only but the log lies on a writable drive D: the
    log tells why the run stopped."""
    env = write_change_tree(tree, text_log_file="D:\\LOGS\\ROTAKEY.LOG",
                            message_log_on=0)
    env["ROTAKEY_DRIVE_D"] = tree.path("D")
    tree.write("D/LOGS/ROTAKEY.LOG", dos_text("12-21-126 09:00  earlier line\n"))
    before = tree_files(tree)
    with ReadOnly([tree.path("GT")], writable=[tree.path("D")], tree=tree) as guard:
        if guard.how is None:
            return skip("log elsewhere: no means to make a directory read-only here")
        code, out = run_change(env, prefix=guard.prefix)
    name = f"host read-only, log on D: ({guard.how})"
    after = tree_files(tree)
    check(code == 2, f"{name}: exit code 2 (got {code})", out)
    added = after["D/LOGS/ROTAKEY.LOG"][len(before["D/LOGS/ROTAKEY.LOG"]):]
    check(added.endswith(f"  *ERROR* Unable To Open {CONTROL_NAME}\r\n".encode())
          and added.count(b"\r\n") == 1, f"{name}: one log line names the file", added)
    changed = changed_files(before, after)
    check(changed == ["D/LOGS/ROTAKEY.LOG"], f"{name}: nothing else changed",
          f"changed: {changed}")


def message_area(tree):
    """Only the sysop's message area is write-protected: the password is
    changed and logged, the report is dropped with its window and two log
    lines, and the area is as before."""
    env = write_change_tree(tree)
    before = tree_files(tree)
    area = tree.path("GT/MSGS/SYSOP")
    with ReadOnly([area], writable=[tree.path("GT")], tree=tree) as guard:
        if guard.how is None:
            return skip("message area: no means to make a directory read-only here")
        code, out = run_change(env, prefix=guard.prefix)
    name = f"message area read-only ({guard.how})"
    after = tree_files(tree)
    check(code == 0, f"{name}: exit code 0 (got {code})", out)
    check(shown(out, "Unable To Open") and shown(out, INDEX_NAME),
          f"{name}: the window names MESSAGE.CTL", out)
    check(password_of_john(after[USERS]) == b"NEWPASS1",
          f"{name}: the password is changed", after[USERS])
    lines = [line[17:] for line in after["GT/VORNEKA/ROTAKEY.LOG"].split(b"\r\n")[-4:]]
    check(lines == [b"JOHN SMITH Changed Password ******** to ********",
                    f"*ERROR* Unable To Open {INDEX_NAME}".encode(),
                    b"        No Message Log Written", b""],
          f"{name}: the change and the dropped report are logged",
          after["GT/VORNEKA/ROTAKEY.LOG"])
    changed = [f for f in changed_files(before, after)
               if not f.startswith("GT/VORNEKA/") and f != USERS]
    check(not changed, f"{name}: the message area is as before", f"changed: {changed}")


def in_own_tree(case):
    with HostTree() as tree:
        os.chmod(tree.dir, 0o755)
        case(tree)


# Side by side, the notices' pauses do not add up.
with ThreadPoolExecutor(max_workers=3) as pool:
    for done in [pool.submit(in_own_tree, c)
                 for c in (whole_tree, log_elsewhere, message_area)]:
        done.result()
finish()
