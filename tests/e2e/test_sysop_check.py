"""rotakey --check as a sysop meets it: the demo tree is all ok, and each
set-up mistake is named as a problem, with exit code 2; nothing is ever
written."""

import os
import shutil
import struct
import subprocess

from harness import (HostTree, Pty, changed_files, check, clean_env, finish,
                     run, text, tree_files)

MAKE_TREE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                         "..", "tools", "make-sample-tree")
CONTROL = "GT/VORNEKA/ROTAKEY.CTL"
LINE = Pty()  # the caller's line of every tree


def demo_tree(tree):
    subprocess.run([MAKE_TREE, tree.dir], check=True)
    return clean_env(GTPATH="C:\\GT", ROTAKEY_DRIVE_C=tree.dir,
                     ROTAKEY_LINE=LINE.name)


def append(relative, data):
    return lambda tree, env: tree.write(relative, tree.read(relative) + data)


def remove(relative):
    def apply(tree, env):
        path = tree.path(relative)
        shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
    return apply


def setting(name, value):
    return lambda tree, env: env.__setitem__(name, value)


def log_file(tree, env):
    control = bytearray(tree.read(CONTROL))
    control[10:51] = text("C:\\GT\\NOLOG\\ROTAKEY.LOG", 41)
    tree.write(CONTROL, bytes(control), 0o600)


def first_word(tree, env):
    tree.write(CONTROL, b"\x65\x00" + tree.read(CONTROL)[2:], 0o600)


def sysop_name(tree, env):
    tree.write("GT/SYSOP.BBS", b"THE BOARD\r\n555-0100\r\nNOBODY HERE\r\n")


# What is broken, and words of the problem line that names it.
PROBLEMS = [
    ("GTPATH unset", setting("GTPATH", None), "GTPATH is not set"),
    ("GTPATH too long for the default paths",
     lambda tree, env: env.__setitem__("GTPATH", tree.path("GT")),
     "too long for the default paths"),
    ("a drive letter on no directory", setting("ROTAKEY_DRIVE_D", "/nonexistent"),
     "ROTAKEY_DRIVE_D=/nonexistent is not a directory"),
    ("no GT.CNF", remove("GT/GT.CNF"), "GT.CNF"),
    ("no control file", remove(CONTROL), "not found: start rotakey CONFIG"),
    ("a foreign control file", first_word, "first word is not 100"),
    ("a control file others may read",
     lambda tree, env: os.chmod(tree.path(CONTROL), 0o644),
     "others may read it, and it holds every caller's last three passwords"),
    ("stray bytes in the control file", append(CONTROL, b"1234567"),
     "1 history record and 7 stray bytes"),
    ("the log's folder missing", log_file, "activity log"),
    ("no ASCII message file", remove("GT/VORNEKA/ROTAKEY.BBS"),
     "ASCII message file"),
    ("no MESSAGE.CTL", remove("GT/MSGS/SYSOP/MESSAGE.CTL"), "MESSAGE.CTL"),
    ("no GTMSGS", remove("GT/MSGS/SYSOP/GTMSGS"), "GTMSGS"),
    ("no USER.CTL", remove("GT/USER.CTL"), "USER.CTL"),
    ("stray bytes in USER.CTL", append("GT/USER.CTL", b"12345"),
     "4 records and 5 stray bytes"),
    ("a stray byte in USER.CTL", append("GT/USER.CTL", b"1"),
     "4 records and 1 stray byte at its end"),
    ("the sysop not in USER.CTL", sysop_name,
     "NOBODY HERE, who is not in USER.CTL"),
    ("a regular file as the line",
     lambda tree, env: env.__setitem__("ROTAKEY_LINE", tree.path("GT/USER.CTL")),
     "USER.CTL is not a terminal device"),
    ("no line device", setting("ROTAKEY_LINE", "/nonexistent/ttyS9"),
     "/nonexistent/ttyS9 does not exist"),
    ("fd: without a number", setting("ROTAKEY_LINE", "fd:x"),
     "fd:x is not fd: and a descriptor number"),
    ("idle seconds not a whole number", setting("ROTAKEY_IDLE_SECONDS", "2s"),
     "ROTAKEY_IDLE_SECONDS=2s: Must Be A Whole Number"),
    ("telnet neither 0 nor 1", setting("ROTAKEY_TELNET", "yes"),
     "ROTAKEY_TELNET=yes: Must Be Empty, 0 Or 1"),
]


def problems(out):
    return [line for line in out.decode("utf-8", "replace").splitlines()
            if not line.startswith("ok       ")]


with HostTree() as tree:
    env = demo_tree(tree)
    before = tree_files(tree)
    code, out = run(["--check"], env)
    check(code == 0 and problems(out) == [],
          f"check, demo tree: all ok, exit 0 (got {code})", out.decode())
    check(b"4 records" in out and b"MARY SYSOP, found in USER.CTL" in out,
          "check, demo tree: the counts and the sysop", out.decode())
    check(f"ok       caller's line {LINE.name}\n".encode() in out,
          "check, demo tree: the caller's line", out.decode())
    check(changed_files(before, tree_files(tree)) == [],
          "check, demo tree: nothing written")

def check_broken(breaking):
    """--check on a demo tree that `breaking` changed: its exit code, its
    output, and the files it changed (none, ever)."""
    with HostTree() as tree:
        env = demo_tree(tree)
        breaking(tree, env)
        env = {k: v for k, v in env.items() if v is not None}
        before = tree_files(tree)
        code, out = run(["--check"], env)
        return code, out, changed_files(before, tree_files(tree))


for name, breaking, words in PROBLEMS:
    code, out, changed = check_broken(breaking)
    found = problems(out)
    check(code == 2, f"check, {name}: exit code 2 (got {code})", out.decode())
    check(any(line.startswith("problem  ") and words in line for line in found),
          f"check, {name}: the problem names {words!r}", out.decode())
    check(changed == [], f"check, {name}: nothing written")


def control_field(tree, offset, data):
    control = bytearray(tree.read(CONTROL))
    control[offset:offset + len(data)] = data
    tree.write(CONTROL, bytes(control), 0o600)


def com_port(port):
    return lambda tree, env: control_field(tree, 6, struct.pack("<h", port))


def lines_of(out, kind):
    return [line[9:] for line in out.decode("utf-8", "replace").splitlines()
            if line.startswith(kind)]


# Trees a sysop really has, and what --check says of each: its exit code
# and the start of a line it must print.
TREES = [
    ("only the ANSI message file missing", remove("GT/VORNEKA/ROTAKEY.CBS"),
     0, "note     ANSI message file C:\\GT\\VORNEKA\\ROTAKEY.CBS"),
    ("both message files missing",
     lambda tree, env: [remove(f"GT/VORNEKA/ROTAKEY.{ext}")(tree, env)
                        for ext in ("BBS", "CBS")],
     2, "problem  ANSI message file C:\\GT\\VORNEKA\\ROTAKEY.CBS"),
    ("the host path on an unmapped drive", setting("GTPATH", "D:\\GT"),
     2, "problem  GTPATH: the host path D:\\GT\\ is on drive D:, which is "
        "not mapped: set ROTAKEY_DRIVE_D"),
    ("the ANSI message file on an unmapped drive",
     lambda tree, env: control_field(tree, 176, text("Q:\\MSG.CBS", 41)),
     2, "problem  ANSI message file Q:\\MSG.CBS is on drive Q:, which is not "
        "mapped: set ROTAKEY_DRIVE_Q"),
    ("the activity log on an unmapped drive",
     lambda tree, env: control_field(tree, 10, text("E:\\RK.LOG", 41)),
     2, "problem  activity log E:\\RK.LOG is on drive E:, which is not "
        "mapped: set ROTAKEY_DRIVE_E"),
    ("the message area on an unmapped drive",
     lambda tree, env: control_field(tree, 51, text("F:\\MSGS\\", 41)),
     2, "problem  message area F:\\MSGS\\ is on drive F:, which is not "
        "mapped: set ROTAKEY_DRIVE_F"),
    ("COM1 without ROTAKEY_LINE",
     lambda tree, env: (com_port(1)(tree, env), env.pop("ROTAKEY_LINE")),
     None, "caller's line /dev/ttyS0 (COM1 at 3F8h)"),
    ("COM2 without ROTAKEY_LINE",
     lambda tree, env: (com_port(2)(tree, env), env.pop("ROTAKEY_LINE")),
     None, "caller's line /dev/ttyS1 (COM2 at 2F8h)"),
    ("another COM Port without ROTAKEY_LINE",
     lambda tree, env: (com_port(7)(tree, env), env.pop("ROTAKEY_LINE")),
     None, "caller's line /dev/ttyS1 (COM2 at 2F8h, for COM Port 7)"),
]

for name, breaking, expected_code, words in TREES:
    code, out, changed = check_broken(breaking)
    lines = out.decode("utf-8", "replace").splitlines()
    check(expected_code is None or code == expected_code,
          f"check, {name}: exit code {expected_code} (got {code})",
          out.decode())
    check(any(line.startswith(words) or
              (expected_code is None and line[9:].startswith(words))
              for line in lines),
          f"check, {name}: a line says {words!r}", out.decode())
    check(changed == [], f"check, {name}: nothing written")
    if name.startswith("the host path"):
        check(not any("not found" in line for line in lines),
              f"check, {name}: nothing is called missing behind it",
              out.decode())

# A run meets the same trees: the window keeps its words, the line on
# standard error names the setting; and without ROTAKEY_LINE the line is
# the configured COM Port's device.
RUNS = [
    ("the host path on an unmapped drive", setting("GTPATH", "D:\\GT"),
     "rotakey: Unable To Open ROTAKEY.CTL; drive D: is not mapped: set "
     "ROTAKEY_DRIVE_D\n"),
    ("COM1 without ROTAKEY_LINE",
     lambda tree, env: (com_port(1)(tree, env), env.pop("ROTAKEY_LINE")),
     "rotakey: Unable To Open /dev/ttyS0\n"),
    ("COM2 without ROTAKEY_LINE",
     lambda tree, env: (com_port(2)(tree, env), env.pop("ROTAKEY_LINE")),
     "rotakey: Unable To Open /dev/ttyS1\n"),
]

for name, breaking, stderr in RUNS:
    if os.access("/dev/ttyS0", os.R_OK | os.W_OK) and "COM" in name:
        continue  # a machine whose serial ports this user may open
    with HostTree() as tree:
        env = demo_tree(tree)
        breaking(tree, env)
        env = {k: v for k, v in env.items() if v is not None}
        code, out, err = run([], env, split_stderr=True)
        check(code == 2 and err.endswith(stderr.encode()),
              f"run, {name}: exit code 2 and {stderr!r} (got {code})",
              repr(err))

finish()
