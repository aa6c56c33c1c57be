"""rotakey --check as a sysop meets it: the demo tree has no problem, each
set-up mistake is named as a problem with exit code 2, what is sound but
worth knowing is a note; every line fits 80 columns and a summary ends the
check; nothing is ever written. Run as an unprivileged host user, it tries
what that user's runs would meet."""

import os
import pwd
import shutil
import struct
import subprocess

from harness import (HostTree, Pty, changed_files, check, clean_env, finish,
                     message_header, run, run_change, skip, succeeds, text,
                     tree_files, BINARY)

MAKE_TREE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                         "..", "tools", "make-sample-tree")
CONTROL = "GT/VORNEKA/ROTAKEY.CTL"
INDENT = " " * 9
REMOTE_CALLER = b"01 JOHN SMITH SPRINGFIELD 2400 1 ANSI 1 0 0 0 0\r\n"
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


def control_field(tree, offset, data):
    control = bytearray(tree.read(CONTROL))
    control[offset:offset + len(data)] = data
    tree.write(CONTROL, bytes(control), 0o600)


def com_port(port):
    return lambda tree, env: control_field(tree, 6, struct.pack("<h", port))


def frequency(days):
    return lambda tree, env: control_field(tree, 2, text(days, 4))


def remote_caller(tree, env):
    tree.write("GT/GTUSER.BBS", REMOTE_CALLER)


def first_word(tree, env):
    tree.write(CONTROL, b"\x65\x00" + tree.read(CONTROL)[2:], 0o600)


def sysop_name(tree, env):
    tree.write("GT/SYSOP.BBS", b"THE BOARD\r\n555-0100\r\nNOBODY HERE\r\n")


def log_file(tree, env):
    control_field(tree, 10, text("C:\\GT\\NOLOG\\ROTAKEY.LOG", 41))


def both(*changes):
    return lambda tree, env: [change(tree, env) for change in changes]


def verdicts(out):
    """The verdicts of a check, each on one line: a line indented under the
    text goes on the one before it. The summary is the last."""
    joined = []
    for line in out.decode("utf-8", "replace").splitlines():
        if line.startswith(INDENT) and joined:
            joined[-1] += " " + line[len(INDENT):]
        else:
            joined.append(line)
    return joined


def problems(out):
    return [v for v in verdicts(out) if v.startswith("problem  ")]


def too_wide(out):
    return [line for line in out.decode("utf-8", "replace").splitlines()
            if len(line) > 80]


def check_broken(breaking, prefix=(), tree_for=None, in_tree=False):
    """--check on a demo tree that `breaking` changed, run with `prefix`
    (a command that drops privileges) on a tree that `tree_for` readies for
    its user, in the tree's directory or else in /: the exit code, the
    output, the files it changed (none, ever), and the tree's directory."""
    with HostTree() as tree:
        env = demo_tree(tree)
        if tree_for:
            tree_for(tree)
        breaking(tree, env)
        env = {k: v for k, v in env.items() if v is not None}
        before = tree_files(tree)
        proc = subprocess.run(list(prefix) + [BINARY, "--check"], env=env,
                              cwd=tree.dir if in_tree else "/", stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=60)
        return proc.returncode, proc.stdout, changed_files(
            before, tree_files(tree)), tree.dir


with HostTree() as tree:
    env = demo_tree(tree)
    before = tree_files(tree)
    code, out = run(["--check"], env)
    found = verdicts(out)
    check(code == 0 and problems(out) == [],
          f"check, demo tree: no problem, exit 0 (got {code})", out.decode())
    check(found[-1:] == ["no problems, 2 notes"],
          "check, demo tree: the summary counts the notes", out.decode())
    check(too_wide(out) == [], "check, demo tree: every line fits 80 columns",
          out.decode())
    check(any("4 records" in v for v in found) and
          any("MARY SYSOP, found in USER.CTL" in v for v in found),
          "check, demo tree: the counts and the sysop", out.decode())
    check(any(v.startswith("ok       GTUSER.BBS") and
              "names the caller JOHN SMITH, local" in v for v in found),
          "check, demo tree: the caller, local", out.decode())
    check(f"note     caller's line {LINE.name} goes unused: GTUSER.BBS names "
          "a local caller, whom a run meets on this console alone" in found,
          "check, demo tree: a local caller leaves the line unused",
          out.decode())
    check(any(v.startswith("note     USER.CTL") and "others may read it" in v
              and "it is the host's file" in v for v in found),
          "check, demo tree: USER.CTL readable by others is a note",
          out.decode())
    check(changed_files(before, tree_files(tree)) == [],
          "check, demo tree: nothing written")


# What is broken, and words of the problem verdict that names it.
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
    ("a blank change frequency", frequency("   "),
     "password change frequency is blank, so a run counts 30 days"),
    ("the log's folder missing", log_file,
     "activity log C:\\GT\\NOLOG\\ROTAKEY.LOG"),
    ("no ASCII message file", remove("GT/VORNEKA/ROTAKEY.BBS"),
     "ASCII message file"),
    ("no MESSAGE.CTL", remove("GT/MSGS/SYSOP/MESSAGE.CTL"), "MESSAGE.CTL"),
    ("no GTMSGS", remove("GT/MSGS/SYSOP/GTMSGS"), "GTMSGS"),
    ("no USER.CTL", remove("GT/USER.CTL"), "USER.CTL"),
    ("stray bytes in USER.CTL", append("GT/USER.CTL", b"12345"),
     "4 records and 5 stray bytes"),
    ("a stray byte in USER.CTL", append("GT/USER.CTL", b"1"),
     "4 records and 1 stray byte at its end"),
    ("a caller not in USER.CTL",
     lambda tree, env: tree.write("GT/GTUSER.BBS",
                                  b"01 NO BODY THERE LOCAL ANSI\r\n"),
     "names the caller NO BODY, local (met on this console), who is not in "
     "USER.CTL"),
    ("the sysop not in USER.CTL", sysop_name,
     "NOBODY HERE, who is not in USER.CTL"),
    ("a regular file as the line",
     lambda tree, env: env.__setitem__("ROTAKEY_LINE", tree.path("GT/USER.CTL")),
     "USER.CTL is not a terminal device"),
    ("no line device", setting("ROTAKEY_LINE", "/nonexistent/ttyS9"),
     "/nonexistent/ttyS9 does not exist"),
    ("fd: without a number", setting("ROTAKEY_LINE", "fd:x"),
     "fd:x is not fd: and a descriptor number"),
    ("/dev/null as the line", setting("ROTAKEY_LINE", "/dev/null"),
     "caller's line /dev/null is a device, but not a terminal (a serial port "
     "or a pseudo-terminal), so a remote caller's run stops with \"Unable To "
     "Open /dev/null\""),
    ("/dev/zero as the line", setting("ROTAKEY_LINE", "/dev/zero"),
     "caller's line /dev/zero is a device, but not a terminal"),
    ("idle seconds not a whole number", setting("ROTAKEY_IDLE_SECONDS", "2s"),
     "ROTAKEY_IDLE_SECONDS=2s: Must Be A Whole Number"),
    ("telnet neither 0 nor 1", setting("ROTAKEY_TELNET", "yes"),
     "ROTAKEY_TELNET=yes: Must Be Empty, 0 Or 1"),
]

for name, breaking, words in PROBLEMS:
    code, out, changed, place = check_broken(breaking)
    check(code == 2, f"check, {name}: exit code 2 (got {code})", out.decode())
    check(any(words in v for v in problems(out)),
          f"check, {name}: the problem names {words!r}", out.decode())
    summary = verdicts(out)[-1]
    check(summary.endswith("problems") or " problem" in summary,
          f"check, {name}: the summary counts the problems", out.decode())
    check(too_wide(out) == [], f"check, {name}: every line fits 80 columns",
          out.decode())
    check(changed == [], f"check, {name}: nothing written")


# Trees a sysop really has, and what --check says of each: its exit code
# (None: the machine's serial ports decide) and the start of a verdict it
# must give.
TREES = [
    ("only the ANSI message file missing", remove("GT/VORNEKA/ROTAKEY.CBS"),
     0, "note     ANSI message file C:\\GT\\VORNEKA\\ROTAKEY.CBS"),
    ("both message files missing",
     both(remove("GT/VORNEKA/ROTAKEY.BBS"), remove("GT/VORNEKA/ROTAKEY.CBS")),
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
    ("a change frequency of 0", frequency("  0"),
     0, "note     password change frequency 0 days: every call asks for a "
        "new password"),
    ("a COM Port other than GT.CNF's", com_port(1),
     0, "note     COM Port 1 (COM1) differs from GT.CNF's CM=2: a run talks "
        "on COM1 unless ROTAKEY_LINE names the line"),
    ("a remote caller", remote_caller,
     0, "ok       GTUSER.BBS C:\\GT\\GTUSER.BBS"),
    ("a remote caller on the line", remote_caller,
     0, f"ok       caller's line {LINE.name}"),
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
    code, out, changed, place = check_broken(breaking)
    found = verdicts(out)
    check(expected_code is None or code == expected_code,
          f"check, {name}: exit code {expected_code} (got {code})",
          out.decode())
    check(any(v.startswith(words) or
              (expected_code is None and v[9:].startswith(words))
              for v in found),
          f"check, {name}: a verdict says {words!r}", out.decode())
    check(too_wide(out) == [], f"check, {name}: every line fits 80 columns",
          out.decode())
    check(changed == [], f"check, {name}: nothing written")
    if name.startswith("the host path"):
        check(not any("not found" in v for v in found),
              f"check, {name}: nothing is called missing behind it",
              out.decode())
    if name == "a remote caller":
        check(any("names the caller JOHN SMITH, remote at 2400 (met on the "
                  "caller's line), found in USER.CTL" in v for v in found),
              f"check, {name}: named remote, with the line's speed",
              out.decode())
        check(not any("goes unused" in v for v in found),
              f"check, {name}: the line is not called unused", out.decode())

# A relative GTPATH is taken from the directory the check starts in, as a
# run's is from the one the host starts it in.
code, out, changed, place = check_broken(setting("GTPATH", "GT"), in_tree=True)
check(code == 0 and "note     GTPATH: the host path GT\\ is relative: from "
      f"this directory it is {place}/GT/, and from another a run finds another "
      "place" in verdicts(out),
      f"check, a relative GTPATH: a note names where it leads (got {code})",
      out.decode())
check(changed == [], "check, a relative GTPATH: nothing written")

# A run meets the same trees: the window keeps its words, the line on
# standard error names the setting; without ROTAKEY_LINE the line is the
# configured COM Port's device; a line the check refuses is refused by a
# remote caller's run.
RUNS = [
    ("the host path on an unmapped drive", setting("GTPATH", "D:\\GT"),
     "rotakey: Unable To Open ROTAKEY.CTL; drive D: is not mapped: set "
     "ROTAKEY_DRIVE_D\n"),
    ("COM1 without ROTAKEY_LINE",
     both(remote_caller, com_port(1), lambda tree, env: env.pop("ROTAKEY_LINE")),
     "rotakey: Unable To Open /dev/ttyS0"),
    ("COM2 without ROTAKEY_LINE",
     both(remote_caller, com_port(2), lambda tree, env: env.pop("ROTAKEY_LINE")),
     "rotakey: Unable To Open /dev/ttyS1"),
    ("/dev/null as a remote caller's line",
     both(remote_caller, setting("ROTAKEY_LINE", "/dev/null")),
     "rotakey: Unable To Open /dev/null"),
    ("/dev/zero as a remote caller's line",
     both(remote_caller, setting("ROTAKEY_LINE", "/dev/zero")),
     "rotakey: Unable To Open /dev/zero"),
]

for name, breaking, stderr in RUNS:
    if os.access("/dev/ttyS0", os.R_OK | os.W_OK) and "COM" in name:
        continue  # a machine whose serial ports this user may open
    with HostTree() as tree:
        env = demo_tree(tree)
        breaking(tree, env)
        env = {k: v for k, v in env.items() if v is not None}
        code, out, err = run([], env, split_stderr=True)
        check(code == 2 and stderr.encode() in err,
              f"run, {name}: exit code 2 and {stderr!r} (got {code})",
              repr(err))


# As the host's own user, who is not root: the tree is that user's, and
# each kind of tree that a run of that user would fail on is a problem
# naming the file and the access that user lacks.
AS_NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def owned_by_nobody(tree):
    user = pwd.getpwnam("nobody")
    for root, dirs, files in os.walk(tree.dir):
        os.chown(root, user.pw_uid, user.pw_gid)
        for name in files:
            os.chown(os.path.join(root, name), user.pw_uid, user.pw_gid)


def mode(relative, bits):
    return lambda tree, env: os.chmod(tree.path(relative), bits)


def new_text_file_due(tree, env):
    """Message 10 is the newest: message 11 goes into a new 00002.MES."""
    tree.write("GT/MSGS/SYSOP/MESSAGE.CTL", message_header(10, "JANE DOE"))


AREA = "C:\\GT\\MSGS\\SYSOP\\"
UNPRIVILEGED = [
    ("a sound tree", lambda tree, env: None, 0, []),
    ("GTMSGS writable but not readable, a new .MES file due",
     both(new_text_file_due, mode("GT/MSGS/SYSOP/GTMSGS", 0o300)), 2,
     [f"problem  message area: {AREA}GTMSGS\\00002.MES",
      f"is not there yet, and its folder {AREA}GTMSGS\\",
      "gives this user no read access; a run makes the file there"]),
    ("VORNEKA not writable, no log or buffer made yet",
     mode("GT/VORNEKA", 0o500), 2,
     ["problem  report buffer C:\\GT\\VORNEKA\\RKMSGLOG.TXT",
      "problem  activity log C:\\GT\\VORNEKA\\ROTAKEY.LOG",
      "is not there yet, and its folder C:\\GT\\VORNEKA\\",
      "gives this user no write access"]),
    ("RKMSGLOG.TXT read-only",
     both(lambda tree, env: tree.write("GT/VORNEKA/RKMSGLOG.TXT", b""),
          lambda tree, env: owned_by_nobody(tree),
          mode("GT/VORNEKA/RKMSGLOG.TXT", 0o400)), 2,
     ["problem  report buffer C:\\GT\\VORNEKA\\RKMSGLOG.TXT",
      "RKMSGLOG.TXT): no write access for this user; a run empties and "
      "writes it"]),
    ("ROTAKEY.LOG read-only",
     both(lambda tree, env: tree.write("GT/VORNEKA/ROTAKEY.LOG", b""),
          lambda tree, env: owned_by_nobody(tree),
          mode("GT/VORNEKA/ROTAKEY.LOG", 0o400)), 2,
     ["problem  activity log C:\\GT\\VORNEKA\\ROTAKEY.LOG",
      "ROTAKEY.LOG): no write access for this user; a run appends to it"]),
    ("the last .MES file read-only",
     mode("GT/MSGS/SYSOP/GTMSGS/00001.MES", 0o444), 2,
     [f"problem  message area: {AREA}GTMSGS\\00001.MES",
      "00001.MES): no write access for this user; a run reads it and "
      "appends the report to it"]),
]

try:
    pwd.getpwnam("nobody")
    nobody = succeeds(AS_NOBODY + ["true"])
except KeyError:
    nobody = False
if not nobody:
    skip("--check as an unprivileged user: no user nobody that setpriv can "
         "switch to here")
else:
    user = pwd.getpwnam("nobody")
    os.chown(LINE.name, user.pw_uid, -1)  # the host user's line
    for name, breaking, expected_code, words in UNPRIVILEGED:
        code, out, changed, place = check_broken(breaking, AS_NOBODY, owned_by_nobody)
        found = verdicts(out)
        check(code == expected_code,
              f"check as nobody, {name}: exit code {expected_code} (got "
              f"{code})", out.decode())
        if not words:
            check(problems(out) == [],
                  f"check as nobody, {name}: no problem", out.decode())
        for part in words:
            check(any(part in v for v in problems(out)),
                  f"check as nobody, {name}: a problem says {part!r}",
                  out.decode())
        check(too_wide(out) == [],
              f"check as nobody, {name}: every line fits 80 columns",
              out.decode())
        check(changed == [], f"check as nobody, {name}: nothing left behind")

    # What the check finds sound for this user, a run of this user bears
    # out: the change is made, logged and posted.
    with HostTree() as tree:
        env = demo_tree(tree)
        owned_by_nobody(tree)
        proc = subprocess.run(AS_NOBODY + [BINARY, "--check"], env=env,
                              cwd="/", stdout=subprocess.PIPE, timeout=60)
        index = tree.read("GT/MSGS/SYSOP/MESSAGE.CTL")
        code, output = run_change(env, prefix=AS_NOBODY)
        check(proc.returncode == 0 and code == 0,
              f"run as nobody after a sound check: exit 0 (got "
              f"{proc.returncode}, {code})", repr(output))
        check(b"Changed Password" in tree.read("GT/VORNEKA/ROTAKEY.LOG"),
              "run as nobody after a sound check: the change is logged")
        check(len(tree.read("GT/MSGS/SYSOP/MESSAGE.CTL")) == len(index) + 128,
              "run as nobody after a sound check: the report is posted")

finish()
