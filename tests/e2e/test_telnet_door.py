"""The README's telnet door, run as it stands there on the sample tree that
tools/make-sample-tree makes for a remote caller: socat listens on the
loopback interface and hands the accepted socket to the program as fd:3,
the sysop's screen in one tmux pane, the caller's telnet client in another.
The caller is asked for a new password, and types arrow and function keys
into it; none of their bytes is stored."""

import os
import re
import shutil
import socket
import subprocess
import time
import uuid

from harness import (BINARY, FIRST_PROMPT, SECOND_PROMPT, HostTree, check,
                     clean_env, finish, listening, skip)

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
README = os.path.join(TOP, "README.md")
MANUAL = os.path.join(TOP, "man", "rotakey.1")
SAVED = "Your New Password Has Been Saved."


def recipe(text):
    """The socat command line of a README or manual text, its continuation
    lines joined."""
    lines = text.splitlines()
    first = next(i for i, line in enumerate(lines)
                 if line.lstrip().startswith("ROTAKEY_LINE=fd:3 "))
    command = ""
    for line in lines[first:]:
        command += line.strip()
        if not command.endswith("\\"):
            return command
        command = command[:-1]


def block(text, first):
    """The indented command block of the README that holds a line beginning
    so, from that line on, as a shell script."""
    lines = text.splitlines()
    start = next(i for i, line in enumerate(lines)
                 if line.startswith("    " + first))
    script = []
    for line in lines[start:]:
        if not line.startswith("    "):
            break
        script.append(line[4:])
    return "\n".join(script) + "\n"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Panes:
    """A tmux server of this test alone, one session per terminal; each
    stays readable after its command has ended."""

    def __init__(self):
        self.socket = "/tmp/rotakey-door-" + uuid.uuid4().hex[:8] + ".sock"
        self.started = False

    def tmux(self, *args, **kw):
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null"]
                              + list(args), **kw)

    def open(self, name, command, env, rows=25, columns=80):
        exports = ["env", "-i"] + [f"{k}={v}" for k, v in env.items()]
        self.tmux("new-session", "-d", "-s", name, "-x", str(columns),
                  "-y", str(rows), "-c", TOP, *exports, "sh", "-c", command,
                  check=True)
        if not self.started:
            self.tmux("set-option", "-g", "remain-on-exit", "on", check=True)
        self.started = True

    def screen(self, name):
        return self.tmux("capture-pane", "-p", "-t", name,
                         capture_output=True, text=True).stdout

    def wait_for(self, name, text, timeout=20):
        end = time.time() + timeout
        while time.time() < end:
            if text in self.screen(name):
                return True
            time.sleep(0.1)
        return False

    def keys(self, name, *keys):
        self.tmux("send-keys", "-t", name, *keys, check=True)

    def close(self):
        self.tmux("kill-server", stderr=subprocess.DEVNULL, check=False)


def door():
    for tool in ("telnet", "socat", "tmux"):
        if shutil.which(tool) is None:
            skip(f"the telnet door needs {tool}")
            return
    readme = open(README).read()
    command = recipe(readme)
    manual = open(MANUAL).read().replace("\\e", "\\").replace("\\-", "-")
    check(recipe(manual) == command, "the manual gives the same recipe",
          recipe(manual))
    check("ROTAKEY_TELNET=1 socat" in command and
          "bind=127.0.0.1" in command, "the README's recipe is found", command)
    door_script = block(readme, "tools/make-sample-tree --remote ")
    caller_script = block(readme, "telnet 127.0.0.1 ")
    check(door_script.rstrip().endswith("nofork") and
          "ROTAKEY_DRIVE_C=/tmp/door" in door_script and
          caller_script == "telnet 127.0.0.1 2323\n",
          "the README's recipe starts from the sample tree",
          door_script + caller_script)
    port = str(free_port())
    with HostTree() as tree:
        # The README's own lines, with this test's tree, port and build.
        door_script = (door_script.replace("/tmp/door", tree.dir)
                       .replace("2323", port)
                       .replace("$PWD/build", os.path.dirname(BINARY)))
        env = clean_env(TERM="xterm")
        panes = Panes()
        try:
            panes.open("sysop", door_script, env)
            end = time.time() + 20
            while not listening(int(port)) and time.time() < end:
                time.sleep(0.05)
            panes.open("caller", caller_script.replace("2323", port),
                       {"PATH": "/usr/bin:/bin", "TERM": "xterm"})
            first = FIRST_PROMPT.decode()
            check(panes.wait_for("caller", first),
                  "door: the caller is asked", panes.screen("caller"))
            check(panes.wait_for("sysop", first),
                  "door: the sysop's screen shows it too",
                  panes.screen("sysop"))
            # new, Up, Left, pass, F1, 1, Home, End: only the letters count.
            panes.keys("caller", "new", "Up", "Left", "pass", "F1", "1",
                       "Home", "End", "Enter")
            check(panes.wait_for("caller", SECOND_PROMPT.decode()),
                  "door: the second prompt", panes.screen("caller"))
            plain = panes.screen("caller")
            check(re.search(r"Characters\) :\*{8} *$", plain, re.M),
                  "door: eight stars for eight letters, none for the keys",
                  plain)
            panes.keys("caller", "NEWPASS1", "Enter")
            check(panes.wait_for("caller", SAVED),
                  "door: the new password is saved", panes.screen("caller"))
            stored = tree.read("GT/USER.CTL")[176 + 113:176 + 134]
            check(stored == b"NEWPASS1".ljust(21, b"\0"),
                  "door: USER.CTL holds the letters alone", repr(stored))
        finally:
            panes.close()


door()
finish()
