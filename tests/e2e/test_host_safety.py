"""What a host may hand the program: closed standard descriptors, core dumps
switched on, files of the wrong kind, a wrong ROTAKEY_LINE. No secret lands
where it does not belong, nothing blocks or loops, and every refusal names
what it refused.

- A closed descriptor 0, 1 or 2 is opened on /dev/null: no file the program
  opens becomes standard output, so the caller's screen (old passwords
  included) never reaches the report buffer or the sysop's message.
- SIGQUIT with core dumps switched on ends the process with that signal
  and leaves no core file.
- Every host file and every file of the program's own must be a regular
  file: a device, a FIFO or a socket takes that file's "Unable To Open"
  path, without blocking on the open.
- ROTAKEY_LINE must name a terminal, or fd:N a terminal, socket or pipe."""

import os
import resource
import signal
import socket
import subprocess
from concurrent.futures import ThreadPoolExecutor

from harness import (BINARY, FIRST_PROMPT, SECOND_PROMPT, HostTree, Pty,
                     changed_files, check, finish, reach_stage, run_change,
                     shown, start, tree_files, wait_ended, write_change_tree)

USERS = "GT/USER.CTL"
CONTROL = "GT/VORNEKA/ROTAKEY.CTL"
INDEX = "GT/MSGS/SYSOP/MESSAGE.CTL"
SECRETS = (b"NEWPASS1", b"OLDSECRET", b"WINTER", b"AUTUMN")


def closed_descriptor(fd):
    """A remote caller changes the password; the host started the program
    with descriptor `fd` closed."""
    name = f"descriptor {fd} closed"
    with HostTree() as tree, Pty() as line:
        # The sysop's message file shows the caller the old passwords.
        env = write_change_tree(
            tree, baud="2400",
            message_file="\n  Hello %nf, you had %p1, %p2 and %p3.\n\n")
        env["ROTAKEY_LINE"] = line.name
        streams = {"stdin": subprocess.PIPE, "stdout": subprocess.DEVNULL,
                   "stderr": subprocess.DEVNULL}
        proc = subprocess.Popen([BINARY], env=env, preexec_fn=lambda: os.close(fd),
                                **streams)
        for prompt in (FIRST_PROMPT, SECOND_PROMPT):
            check(line.read_until(prompt, 15, proc), f"{name}: {prompt!r}",
                  line.output)
            line.send(b"NEWPASS1\r")
        code = wait_ended(proc)
        check(code == 0, f"{name}: exit code 0 (got {code})", line.output[-1500:])
        for relative, data in tree_files(tree).items():
            if relative in (USERS, CONTROL, "GT/VORNEKA/ROTAKEY.BBS",
                            "GT/VORNEKA/ROTAKEY.CBS"):
                continue
            leaked = [s for s in SECRETS if s in data]
            check(not leaked and b"Enter New Password" not in data,
                  f"{name}: {relative} holds no password and no screen",
                  f"{leaked} {data[:400]!r}")


for fd in (0, 1, 2):
    closed_descriptor(fd)


# SIGQUIT with core dumps on: the process dies of it, and no core file
# holds the passwords it remembers.
with HostTree() as tree, Pty() as console:
    env = write_change_tree(tree)
    cwd = tree.path("cwd")
    os.makedirs(cwd)

    def cores_on():
        resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY,
                                                  resource.RLIM_INFINITY))

    proc = subprocess.Popen([BINARY], env=env, cwd=cwd, stdin=console.slave,
                            stdout=console.slave, stderr=console.slave,
                            preexec_fn=cores_on)
    check(reach_stage("second prompt", console, proc), "SIGQUIT: second prompt")
    with open(f"/proc/{proc.pid}/limits") as f:
        limits = [l for l in f if l.startswith("Max core file size")]
    check(limits and limits[0].split()[4:6] == ["0", "0"],
          "SIGQUIT: core dumps are off for the run", f"{limits}")
    proc.send_signal(signal.SIGQUIT)
    code = wait_ended(proc)
    check(code == -signal.SIGQUIT, f"SIGQUIT: dies of it (got {code})")
    check(os.listdir(cwd) == [], "SIGQUIT: no core file", f"{os.listdir(cwd)}")


def fifo(path):
    os.mkfifo(path)


def device(path):
    os.symlink("/dev/zero", path)


def bound_socket(path):
    s = socket.socket(socket.AF_UNIX)
    s.bind(path)
    s.close()  # the socket file stays


def refused(name, files, make, code, shows=None, after=None):
    """`files` replaced by `make`: the run ends with `code` in time, shows
    `shows` (the refused name), and `after(tree, out)` holds."""
    with HostTree() as tree:
        env = write_change_tree(tree)
        for relative in files:
            if tree.exists(relative):
                os.remove(tree.path(relative))
            make(tree.path(relative))
        got, out = run_change(env, timeout=40)
        check(got == code, f"{name}: exit code {code} (got {got})", out[-2000:])
        if shows is not None:
            check(shown(out, "Unable To Open") and shown(out, shows),
                  f"{name}: says it cannot open {shows}", out[-3000:])
        if after is not None:
            after(name, tree)


def changed(name, tree):
    users = tree.read(USERS)
    check(b"NEWPASS1" in users, f"{name}: the password is changed")


def sysop_is_default(name, tree):
    changed(name, tree)
    check(tree.read(INDEX)[128 + 34:128 + 40] == b"Sysop\0",
          f"{name}: the message goes to Sysop")


C = "C:\\GT\\"
cases = [
    ("GT.CNF a device", ["GT/GT.CNF"], device, 2, C + "GT.CNF", None),
    ("GT.CNF a FIFO", ["GT/GT.CNF"], fifo, 2, C + "GT.CNF", None),
    ("GTUSER.BBS a FIFO", ["GT/GTUSER.BBS"], fifo, 2, C + "GTUSER.BBS", None),
    ("USER.CTL a FIFO", [USERS], fifo, 2, C + "USER.CTL", None),
    ("USER.CTL a socket", [USERS], bound_socket, 2, C + "USER.CTL", None),
    ("USER.CTL a device", [USERS], device, 2, C + "USER.CTL", None),
    ("control file a FIFO", [CONTROL], fifo, 2, "ROTAKEY.CTL", None),
    ("message files FIFOs", ["GT/VORNEKA/ROTAKEY.BBS", "GT/VORNEKA/ROTAKEY.CBS"],
     fifo, 2, C + "VORNEKA\\ROTAKEY.BBS", None),
    ("activity log a FIFO", ["GT/VORNEKA/ROTAKEY.LOG"], fifo, 0, None, changed),
    ("MESSAGE.CTL a FIFO", [INDEX], fifo, 0, C + "MSGS\\SYSOP\\MESSAGE.CTL",
     changed),
    ("message text a FIFO", ["GT/MSGS/SYSOP/GTMSGS/00001.MES"], fifo, 0,
     C + "MSGS\\SYSOP\\GTMSGS\\00001.MES", changed),
    ("SYSOP.BBS a FIFO", ["GT/SYSOP.BBS"], fifo, 0, None, sysop_is_default),
]
# Side by side: the notices' pauses do not add up.
with ThreadPoolExecutor(max_workers=len(cases)) as pool:
    for done in [pool.submit(refused, *c) for c in cases]:
        done.result()


def line_refused(name, make_line):
    """ROTAKEY_LINE of the wrong kind: the line's "Unable To Open" stop,
    exit code 2, no password changed, and nothing written to the thing
    named."""
    with HostTree() as tree, Pty() as console:
        env = write_change_tree(tree, baud="2400")
        value, keep_fd, probe = make_line(tree)
        env["ROTAKEY_LINE"] = value
        before = tree_files(tree)
        proc = subprocess.Popen([BINARY], env=env, stdin=console.slave,
                                stdout=console.slave, stderr=console.slave,
                                pass_fds=keep_fd)
        code = wait_ended(proc)
        check(code == 2, f"{name}: exit code 2 (got {code})", console.output[-2000:])
        check(shown(console.output, "Unable To Open") and
              shown(console.output, value),
              f"{name}: the stop names the line", console.output[-3000:])
        after = tree_files(tree)
        check(after[USERS] == before[USERS] and probe(after),
              f"{name}: nothing changed, nothing written to it",
              f"{changed_files(before, after)}")
        for fd in keep_fd:
            os.close(fd)
        if os.path.exists(tree.dir + ".line"):
            os.remove(tree.dir + ".line")


def regular_file(tree):
    tree.write("line.txt", b"NEWPASS1\rNEWPASS1\r")
    return (tree.path("line.txt"), (),
            lambda after: after["line.txt"] == b"NEWPASS1\rNEWPASS1\r")


def handed_regular_file(tree):
    tree.write("line.txt", b"NEWPASS1\rNEWPASS1\r")
    fd = os.open(tree.path("line.txt"), os.O_RDWR)
    return (f"fd:{fd}", (fd,),
            lambda after: after["line.txt"] == b"NEWPASS1\rNEWPASS1\r")


def null_device(tree):
    return "/dev/null", (), lambda after: True


def line_fifo(tree):
    # Beside the tree, whose files the test reads.
    path = tree.dir + ".line"
    os.mkfifo(path)
    return path, (), lambda after: True


for name, make_line in (("a regular file as the line", regular_file),
                        ("fd:N of a regular file", handed_regular_file),
                        ("/dev/null as the line", null_device),
                        ("a FIFO as the line", line_fifo)):
    line_refused(name, make_line)

finish()
