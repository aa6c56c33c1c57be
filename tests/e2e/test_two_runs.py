"""Two runs on one tree never clobber each other. Two nodes start for two
new callers at the same moment: both history records are appended, both
passwords changed, both messages posted under their own numbers. A caller's
change and the sysop's save in the editor at the same moment: the new
settings and the new history record are both kept. The test holds the
control file's lock while the runs get to it, so that they meet there."""

import os
import struct

from harness import (FIRST_PROMPT, SECOND_PROMPT, FileLock, HostTree, Pty,
                     check, dos_text, finish, reach_stage, shown, start,
                     wait_ended, wait_until, write_change_tree)

CONTROL = "GT/VORNEKA/ROTAKEY.CTL"
USERS = "GT/USER.CTL"
INDEX = "GT/MSGS/SYSOP/MESSAGE.CTL"
TEXT = "GT/MSGS/SYSOP/GTMSGS/00001.MES"


def second_node(tree, env):
    """Node 2 beside the host path GT: its own caller file (JANE DOE) and
    report buffer; USER.CTL, SYSOP.BBS and the control file are node 1's."""
    tree.write("GT2/GTUSER.BBS", dos_text(
        "01 JANE DOE SPRINGFIELD LOCAL ANSI 1 0 0 0 0\n"))
    os.makedirs(tree.path("GT2/VORNEKA"))
    for name in ("USER.CTL", "SYSOP.BBS", "VORNEKA/ROTAKEY.CTL"):
        os.symlink(tree.path("GT/" + name), tree.path("GT2/" + name))
    return dict(env, GTPATH="C:\\GT2")


def records(control):
    body = control[217:]
    return {body[i:i + 31].split(b"\0")[0]: body[i + 31:i + 52].split(b"\0")[0]
            for i in range(0, len(body), 110)}


def password_of(users, index):
    return users[index * 176 + 113:index * 176 + 134].split(b"\0")[0]


def answer(console, proc, password):
    for prompt in (FIRST_PROMPT, SECOND_PROMPT):
        if not console.read_until(prompt, 30, proc):
            return False
        console.send(password + b"\r")
    return True


# Two new callers on two nodes.
with HostTree() as tree, Pty() as one, Pty() as two:
    env = write_change_tree(tree, with_history=False)
    env_two = second_node(tree, env)
    with FileLock(tree.path(CONTROL)):
        john = start([], env, console=one)
        jane = start([], env_two, console=two)
        # Both are past the caller file and USER.CTL, at the control file.
        check(not wait_until(lambda: FIRST_PROMPT in one.output + two.output, 1),
              "two nodes: no dialogue before the control file is had")
    check(answer(one, john, b"JOHNNEW1") and answer(two, jane, b"JANENEW2"),
          "two nodes: both callers are asked", one.output + two.output)
    codes = (wait_ended(john), wait_ended(jane))
    check(codes == (0, 0), f"two nodes: both end with exit code 0 (got {codes})",
          one.output[-1500:] + two.output[-1500:])
    control = tree.read(CONTROL)
    check(len(control) == 217 + 2 * 110 and
          records(control) == {b"JOHN SMITH": b"JOHNNEW1", b"JANE DOE": b"JANENEW2"},
          "two nodes: both history records, each with its new password",
          f"{records(control)}")
    users = tree.read(USERS)
    check(password_of(users, 0) == b"JANENEW2" and
          password_of(users, 1) == b"JOHNNEW1", "two nodes: USER.CTL has both")
    index = tree.read(INDEX)
    numbers = [struct.unpack("<H", index[i + 1:i + 3])[0]
               for i in range(0, len(index), 128)]
    check(numbers == [1, 2, 3], f"two nodes: messages 2 and 3 (got {numbers})")
    check(tree.read(TEXT).count(b"\x18SOM") == 3,
          "two nodes: three message texts, none lost")


# The sysop saves in the editor while a caller's change is written.
with HostTree() as tree, Pty() as caller, Pty() as sysop:
    env = write_change_tree(tree)
    run = start([], env, console=caller)
    check(reach_stage("second prompt", caller, run), "editor: the caller is asked")
    editor = start(["CONFIG"], env, console=sysop)
    check(sysop.read_until(b"Password Change Frequency", 15, editor),
          "editor: the editor is up", sysop.output)
    with FileLock(tree.path(CONTROL)):
        caller.send(b"NEWPASS1\r")
        sysop.send(b"7")
        sysop.send(b"\x1b")
        check(wait_until(lambda: shown(sysop.output, "Configuration File?"), 15),
              "editor: the save prompt")
        sysop.send(b"y")
        check(not wait_until(lambda: run.poll() is not None or
                             editor.poll() is not None, 1),
              "editor: both wait for the control file")
    codes = (wait_ended(run), wait_ended(editor))
    check(codes == (0, 0), f"editor: both end with exit code 0 (got {codes})",
          caller.output[-1500:])
    control = tree.read(CONTROL)
    check(len(control) == 217 + 110 and b"7" in control[2:6] and
          records(control) == {b"JOHN SMITH": b"NEWPASS1"} and
          struct.unpack("<i", control[217 + 106:217 + 110])[0] != 0,
          "editor: the new setting and the caller's change are both kept",
          f"{control[:6]!r} {records(control)}")

finish()
