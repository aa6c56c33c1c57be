"""The caller's line as a telnet connection: the opening offers, the
answers to the client's requests, CR LF and CR NUL as one CR, FFh doubled
on the way out and IAC IAC as one FFh on the way in, and a caller who
closes the connection. Then a real telnet client, reaching the program
through a loopback listener, types a new password in a tmux pane."""

import os
import re
import shutil
import socket
import subprocess
import tempfile
import time

from harness import (BINARY, HostTree, check, clean_env, finish, listening,
                     skip)
from test_dialogue_line import (ANSI_AGAIN, ANSI_FIRST, ANSI_SAVED, NOW,
                                Session,
                                log_events, make_tree, snapshot)

IAC, DONT, DO, WONT, WILL = 255, 254, 253, 252, 251
BINARY_OPTION, ECHO, SGA, TTYPE, NAWS = 0, 1, 3, 24, 31
OPENING = bytes([IAC, WILL, ECHO, IAC, WILL, SGA, IAC, WILL, BINARY_OPTION,
                 IAC, DO, BINARY_OPTION])


def telnet_session(tree):
    ours, theirs = socket.socketpair()
    return ours, Session(tree, sock=(ours, theirs))


def emulated_client():
    with HostTree() as tree:
        make_tree(tree, ansi_text="\xffHello %nf\n")
        ours, session = telnet_session(tree)
        opening = session.wait_for(OPENING)
        check(opening == OPENING, "telnet: the offers come first",
              repr(session.received))
        # The client agrees, and asks for options the program has not.
        session.type(bytes([IAC, DO, ECHO, IAC, DO, SGA, IAC, DO, BINARY_OPTION,
                            IAC, WILL, BINARY_OPTION, IAC, DO, TTYPE,
                            IAC, WILL, NAWS]))
        message = session.wait_for(ANSI_FIRST)
        check(message == b"\xff\xffHello JOHN\n\r" + ANSI_FIRST,
              "telnet: FFh doubled in the message", repr(message))
        # An FFh (IAC IAC) is no password character; the first entry ends
        # in CR LF, the second in CR NUL.
        session.type(b"ab\xff\xffcd\r\n")
        echo = session.wait_for(ANSI_AGAIN)
        refusals = bytes([IAC, WONT, TTYPE, IAC, DONT, NAWS])
        check(echo is not None and echo.replace(refusals, b"") ==
              b"****\n\r\r" + ANSI_AGAIN and refusals in echo,
              "telnet: CR LF is one CR; the requests refused", repr(echo))
        session.type(b"AB\xff\xffCD\r\x00")
        code, out = session.finish()
        check(code == 0, f"telnet: exit code 0 (got {code})", out)
        check(session.received.endswith(b"****\n\r\r" + ANSI_SAVED),
              "telnet: CR NUL is one CR", repr(session.received))
        stored = tree.read("GT/USER.CTL")[113:118]
        check(stored == b"ABCD\0", "telnet: IAC IAC typed is one FFh, "
              "which no password holds", repr(stored))
        ours.close()

    # The client closes the connection at the prompt.
    with HostTree() as tree:
        make_tree(tree)
        before = snapshot(tree)
        ours, session = telnet_session(tree)
        session.wait_for(ANSI_FIRST)
        ours.shutdown(socket.SHUT_RDWR)
        ours.close()
        session.master = None
        code, out = session.finish()
        check(code == 4, f"telnet hang-up: exit code 4 (got {code})", out)
        check(log_events(tree)[-1:] == ["*ERROR* Caller Connection Lost"],
              "telnet hang-up: the log line", repr(log_events(tree)))
        check(snapshot(tree) == before, "telnet hang-up: nothing changed")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Tmux:
    """A tmux server of this test alone, with one pane running `command`;
    the pane stays readable after the command has ended."""

    def __init__(self, command):
        self.socket = f"rotakey-telnet-{os.getpid()}"
        subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null",
                        "new-session", "-d", "-x", "100", "-y", "30", command,
                        ";", "set-option", "-g", "remain-on-exit", "on"],
                       check=True, env=clean_env(TERM="xterm"))

    def screen(self):
        return subprocess.run(["tmux", "-L", self.socket, "capture-pane", "-p",
                               "-e"], capture_output=True, text=True).stdout

    def wait_for(self, text, timeout=15):
        end = time.time() + timeout
        while time.time() < end:
            if text in self.screen():
                return True
            time.sleep(0.1)
        return False

    def keys(self, *keys):
        subprocess.run(["tmux", "-L", self.socket, "send-keys"] + list(keys),
                       check=True)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"],
                       stderr=subprocess.DEVNULL, check=False)


def real_client():
    for tool in ("telnet", "socat", "tmux", "faketime"):
        if shutil.which(tool) is None:
            skip(f"the real telnet client needs {tool}")
            return
    with HostTree() as tree, tempfile.TemporaryDirectory() as work:
        make_tree(tree)
        port = free_port()
        code_file = os.path.join(work, "code")
        env = clean_env(GTPATH="C:\\GT", ROTAKEY_DRIVE_C=tree.dir,
                        ROTAKEY_LINE="fd:3", ROTAKEY_TELNET="1")
        # A script, so that no quoting has to pass through socat.
        script = os.path.join(work, "caller.sh")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\nfaketime '{NOW}' '{BINARY}' >/dev/null 2>&1\n"
                    f"echo $? > '{code_file}'\n")
        os.chmod(script, 0o700)
        listener = subprocess.Popen(
            ["socat", f"TCP-LISTEN:{port},bind=127.0.0.1,reuseaddr",
             f"EXEC:{script},fdin=3,fdout=3"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        end = time.time() + 10
        while not listening(port) and time.time() < end:
            time.sleep(0.05)
        pane = Tmux(f"telnet 127.0.0.1 {port}")
        try:
            shown = pane.wait_for("Enter New Password:(4 - 20 Characters) :")
            check(shown, "real telnet: the first prompt", pane.screen())
            check("\x1b[1;37m" in pane.screen() or "\x1b[1m" in pane.screen(),
                  "real telnet: the prompt in colour", pane.screen())
            # A mistyped last character, erased with Backspace (DEL).
            pane.keys("newpx", "BSpace", "w", "Enter")
            check(pane.wait_for("Again For Password Verification Please :"),
                  "real telnet: the second prompt", pane.screen())
            plain = re.sub(r"\x1b\[[0-9;]*m", "", pane.screen())
            check(re.search(r"Characters\) :\*{5} *$", plain, re.M) and
                  "newpw" not in plain,
                  "real telnet: the entry shows masked, the erased star gone",
                  pane.screen())
            pane.keys("newpw", "Enter")
            check(pane.wait_for("Your New Password Has Been Saved."),
                  "real telnet: the caller is told", pane.screen())
            try:
                listener.wait(timeout=20)
            except subprocess.TimeoutExpired:
                listener.kill()
                listener.wait()
            code = open(code_file).read().strip() if os.path.exists(code_file) \
                else "none"
            check(code == "0", f"real telnet: exit code 0 (got {code})",
                  pane.screen())
            stored = tree.read("GT/USER.CTL")[113:134]
            check(stored == b"NEWPW".ljust(21, b"\0"),
                  "real telnet: the new password stored", repr(stored))
        finally:
            pane.close()
            if listener.poll() is None:
                listener.kill()
                listener.wait()


emulated_client()
real_client()
finish()
