"""The new-password dialogue as a caller on a pseudo-terminal line meets it:
the exact bytes on the line, both text sets, the refusals, the masked echo,
Backspace and the 20-character limit; a hang-up and an idle caller (exit
code 4, nothing changed); a local caller, for whom nothing reaches the line.

The other end of the line is held by this script. The pieces at the top are
shared with the telnet and message-file tests."""

import calendar
import os
import select
import subprocess
import time

from harness import (BINARY, HostTree, changed_files, check, clean_env,
                     config_record, dos_text, finish, history_record,
                     tree_files, user_record)

NOW = "2026-12-22 10:00:00"
NOW_SECONDS = calendar.timegm((2026, 12, 22, 10, 0, 0))
HOST = "C:\\GT\\"
DAY = 86400
# The three remembered passwords and when each was set: 7-4-2026,
# 3-1-2026 and 11-14-2025.
REMEMBERED = ["SECRET", "OLDER", "OLDEST"]
SET_ON = [calendar.timegm((2026, 7, 4, 12, 0, 0)),
          calendar.timegm((2026, 3, 1, 12, 0, 0)),
          calendar.timegm((2025, 11, 14, 12, 0, 0))]

PLAIN_FIRST = b"Enter New Password:(4 - 20 Characters) :"
PLAIN_AGAIN = b"Again For Password Verification Please :"
ANSI_FIRST = b"\x1b[1;37mEnter New Password:(4 - 20 Characters) :\x1b[1;36m"
ANSI_AGAIN = b"\x1b[1;37mAgain For Password Verification Please :\x1b[1;36m"
PLAIN_SAVED = b"\n\r\rYour New Password Has Been Saved.\n\r\r"
ANSI_SAVED = b"\x1b[1;37m" + PLAIN_SAVED + b"\x1b[0m"


def make_tree(tree, ansi=True, local=False, history=True, h_text="",
              ascii_text="Hello %nf\n", ansi_text="\x1b[1mHello %nf\n",
              **config):
    """A host tree whose caller JOHN SMITH (password SECRET) is due for a
    change: his history record is 40 days old, or there is none. The sysop
    report is off: its message area is another test's matter."""
    config.setdefault("message_log_on", 0)
    speed = "LOCAL" if local else "2400 1"
    mode = "ANSI" if ansi else "TTY"
    tree.write("GT/GTUSER.BBS",
               dos_text(f"01 JOHN SMITH TOWN {speed} {mode} 123456789\n"))
    tree.write("GT/USER.CTL", user_record("JOHN SMITH", h_text=h_text) +
               user_record("JANE DOE", password="JANE"))
    records = b""
    if history:
        records = history_record("JOHN SMITH", REMEMBERED, SET_ON,
                                 last_change=NOW_SECONDS - 40 * DAY)
    tree.write("GT/VORNEKA/ROTAKEY.CTL",
               config_record(HOST, **config) + records, 0o600)
    tree.write("GT/VORNEKA/ROTAKEY.LOG", dos_text("12-21-126 09:00  earlier\n"))
    if ascii_text is not None:
        tree.write("GT/VORNEKA/ROTAKEY.BBS", ascii_text)
    if ansi_text is not None:
        tree.write("GT/VORNEKA/ROTAKEY.CBS", ansi_text)


def snapshot(tree):
    return {name: tree.read("GT/" + name)
            for name in ("USER.CTL", "VORNEKA/ROTAKEY.CTL")}


def log_events(tree):
    lines = tree.read("GT/VORNEKA/ROTAKEY.LOG").decode("cp437").split("\r\n")
    return [line[17:] for line in lines[1:] if line]


class Session:
    """The program run for the caller of a host tree. The line is a
    pseudo-terminal (this script holds the master side) or, given `sock`,
    a socket handed over as fd:N. The keyboard is /dev/null unless `keys`
    are given, which are fed one by one on a pipe."""

    def __init__(self, tree, sock=None, keys=None, at=NOW, **settings):
        env = clean_env(GTPATH="C:\\GT", ROTAKEY_DRIVE_C=tree.dir, **settings)
        self.slave = None
        pass_fds = ()
        if sock is None:
            self.master, self.slave = os.openpty()
            env["ROTAKEY_LINE"] = os.ttyname(self.slave)
        else:
            self.master = sock[0].fileno()
            pass_fds = (sock[1].fileno(),)
            env["ROTAKEY_LINE"] = f"fd:{sock[1].fileno()}"
            env["ROTAKEY_TELNET"] = "1"
        self.received = b""
        self.seen = 0
        command = [BINARY] if at is None else ["faketime", at, BINARY]
        self.proc = subprocess.Popen(
            command, env=env, pass_fds=pass_fds,
            stdin=subprocess.PIPE if keys else subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if sock is not None:
            sock[1].close()
        if keys:
            for key in keys:
                time.sleep(0.2)
                self.proc.stdin.write(key)
                self.proc.stdin.flush()
            self.proc.stdin.close()

    def _read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:  # the program has closed the line
            data = b""
        if not data:
            time.sleep(min(timeout, 0.05))  # the line has ended: no spin
            return False
        self.received += data
        return True

    def wait_for(self, marker, timeout=30):
        """Reads the line until `marker` has come after what was seen
        before; gives the bytes up to and including it."""
        end = time.time() + timeout
        while marker not in self.received[self.seen:] and time.time() < end:
            self._read(0.05)
        at = self.received.find(marker, self.seen)
        if at < 0:
            return None
        chunk = self.received[self.seen:at + len(marker)]
        self.seen = at + len(marker)
        return chunk

    def type(self, data):
        os.write(self.master, data)

    def hang_up(self):
        os.close(self.master)
        self.master = None
        if self.slave is not None:
            os.close(self.slave)
            self.slave = None

    def finish(self, timeout=20):
        """Waits for the end; gives the exit code and the standard output.
        The line is read to its end first."""
        end = time.time() + timeout
        while self.master is not None and self.proc.poll() is None \
                and time.time() < end:
            self._read(0.05)
        try:
            self.proc.wait(timeout=max(1, end - time.time()))
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        # With the program ended and this side's slave closed too, the line
        # gives everything it still holds and then its end, however late
        # a busy machine delivers it.
        if self.slave is not None:
            os.close(self.slave)
            self.slave = None
        while self.master is not None and self._read(30):
            pass
        out = self.proc.stdout.read()
        return self.proc.returncode, out


def run_dialogue(name, tree, entries, first, again, settings=None):
    """Types each entry after the prompt that asks for it; gives the line's
    bytes, the exit code and the standard output."""
    session = Session(tree, **(settings or {}))
    prompt = first
    for entry, next_prompt in entries:
        if session.wait_for(prompt) is None:
            check(False, f"{name}: prompt {prompt!r}", session.received)
            break
        session.type(entry)
        prompt = next_prompt
    code, out = session.finish()
    return session.received, code, out


def stars(count, local=False):
    return b"*" * count + (b"\n\r" if local else b"\n\r\r")


def main():
    # An ANSI caller through every refusal: too short, a remembered
    # password, a mismatch; Backspace; then the change.
    with HostTree() as tree:
        make_tree(tree, h_text="A\nB", ascii_text="plain\n",
                  ansi_text="\x1b[1mHello %nf\r\n%h|\n")
        before = snapshot(tree)
        too_short = (b"\x1b[1;31mPassword is too short!  Must be \x1b[37m4 - 20"
                     b"\x1b[31m characters.\n\r\r")
        reuse = (b"\n\r\r\x1b[1;31mI'm Sorry You Used This Password On "
                 b"\x1b[37m3-1-2026\x1b[31m, Please Select A Different One."
                 b"\n\r\r\n\r\r")
        mismatch = b"\x1b[1;31mPasswords Don't Match! Please Try Again.\n\r\r"
        line, code, out = run_dialogue("ANSI caller", tree, [
            (b"abc\r", ANSI_FIRST),
            (b"older\r", ANSI_FIRST),
            (b"abcde\r", ANSI_AGAIN),
            (b"abcdx\r", ANSI_FIRST),
            (b"neww\x08pw\r", ANSI_AGAIN),
            (b"NewPw\r", None),
        ], ANSI_FIRST, ANSI_AGAIN)
        expected = (b"\x1b[1mHello JOHN\n\rA\n\r\rB|\n\r" +
                    ANSI_FIRST + stars(3) + too_short +
                    ANSI_FIRST + stars(5) + reuse +
                    ANSI_FIRST + stars(5) + ANSI_AGAIN + stars(5) + mismatch +
                    ANSI_FIRST + b"****\x08 \x08**" + b"\n\r\r" +
                    ANSI_AGAIN + stars(5) + ANSI_SAVED)
        check(line == expected, "ANSI caller: the bytes on the line",
              f"got      {line!r}\nexpected {expected!r}")
        check(code == 0, f"ANSI caller: exit code 0 (got {code})", out)
        check(b"Passwords Don't Match!  Please Try Again.\r\n" in out,
              "ANSI caller: two blanks in the local copy of the mismatch", out)
        check(b"****\x08 \x08**" in out,
              "ANSI caller: BS blank BS on the local screen", out)
        after = snapshot(tree)
        users = after["USER.CTL"]
        check(users[113:119] == b"NEWPW\0", "ANSI caller: new password stored",
              repr(users[113:134]))
        check(users[176:] == before["USER.CTL"][176:],
              "ANSI caller: the other user is untouched")
        check(b"SECRET" in after["VORNEKA/ROTAKEY.CTL"][217 + 56:217 + 77],
              "ANSI caller: the old password moved to the second slot",
              repr(after["VORNEKA/ROTAKEY.CTL"][217:]))

    # A plain caller: each remembered password, the 20-character limit.
    with HostTree() as tree:
        make_tree(tree, ansi=False, ansi_text="\x1b[1mnot for a plain caller\n")
        reuse = b"\n\r\rI'm Sorry You Used This Password On "
        please = b", Please Select A Different One.\n\r\r\n\r\r"
        long_entry = b"abcdefghijklmnopqrstuvwxyz"
        line, code, out = run_dialogue("plain caller", tree, [
            (b"Secret\r", PLAIN_FIRST),
            (b"older\r", PLAIN_FIRST),
            (b"OLDEST\r", PLAIN_FIRST),
            (long_entry + b"\x08z\r", PLAIN_AGAIN),
            (b"abcdefghijklmnopqrsz\r", None),
        ], PLAIN_FIRST, PLAIN_AGAIN)
        expected = (b"Hello JOHN\n\r" +
                    PLAIN_FIRST + stars(6) + reuse + b"7-4-2026" + please +
                    PLAIN_FIRST + stars(5) + reuse + b"3-1-2026" + please +
                    PLAIN_FIRST + stars(6) + reuse + b"11-14-2025" +
                    b", Pleae Select A Different One.\n\r\r\n\r\r" +
                    PLAIN_FIRST + b"*" * 20 + b"\x08 \x08*\n\r\r" +
                    PLAIN_AGAIN + stars(20) + PLAIN_SAVED)
        check(line == expected, "plain caller: the bytes on the line",
              f"got      {line!r}\nexpected {expected!r}")
        check(code == 0, f"plain caller: exit code 0 (got {code})", out)
        check(tree.read("GT/USER.CTL")[113:134] ==
              b"ABCDEFGHIJKLMNOPQRSZ\0", "plain caller: 20 characters stored",
              repr(tree.read("GT/USER.CTL")[113:134]))

    # A hang-up at the prompt ends the run at once: exit code 4, nothing
    # changed; with the history record made in this very run, the caller
    # is asked again at the next call.
    for history in (True, False):
        name = "hang-up" + ("" if history else " with a new history record")
        with HostTree() as tree:
            make_tree(tree, history=history)
            before = snapshot(tree)
            session = Session(tree)
            check(session.wait_for(ANSI_FIRST) is not None,
                  f"{name}: the prompt", session.received)
            session.type(b"abc")
            session.wait_for(b"***")
            started = time.time()
            session.hang_up()
            code, out = session.finish()
            check(code == 4, f"{name}: exit code 4 (got {code})", out)
            check(time.time() - started < 5, f"{name}: the run ends promptly")
            check(log_events(tree)[-1:] == ["*ERROR* Caller Connection Lost"],
                  f"{name}: the log line", repr(log_events(tree)))
            after = snapshot(tree)
            check(after["USER.CTL"] == before["USER.CTL"],
                  f"{name}: USER.CTL unchanged")
            if history:
                check(after == before, f"{name}: the control file unchanged")
            again = Session(tree)
            check(again.wait_for(ANSI_FIRST) is not None,
                  f"{name}: asked again at the next call", again.received)
            again.hang_up()
            again.finish()

    # An idle caller: exit code 4 after the limit, nothing changed.
    with HostTree() as tree:
        make_tree(tree)
        before = snapshot(tree)
        session = Session(tree, ROTAKEY_IDLE_SECONDS="1")
        session.wait_for(ANSI_FIRST)
        session.type(b"ab")
        code, out = session.finish()
        check(code == 4, f"idle caller: exit code 4 (got {code})", out)
        check(log_events(tree)[-1:] == ["*ERROR* Caller Inactive For 1 Seconds"],
              "idle caller: the log line", repr(log_events(tree)))
        check(snapshot(tree) == before, "idle caller: nothing changed")

    # A local caller types on the keyboard; nothing reaches the line.
    with HostTree() as tree:
        make_tree(tree, local=True)
        session = Session(tree, keys=[b"newpw\r", b"newpw\r"])
        code, out = session.finish()
        check(code == 0, f"local caller: exit code 0 (got {code})", out)
        check(session.received == b"", "local caller: nothing on the line",
              repr(session.received))
        check(b"Hello JOHN\r\n" + ANSI_FIRST + b"*****\r\n\r" in out,
              "local caller: the dialogue on the local screen", out)
        check(tree.read("GT/USER.CTL")[113:119] == b"NEWPW\0",
              "local caller: new password stored")

    # A local caller whose keyboard input ends before the change.
    with HostTree() as tree:
        make_tree(tree, local=True)
        before = snapshot(tree)
        session = Session(tree, keys=[b"newpw\r"])
        code, out = session.finish()
        check(code == 4, f"keyboard ended: exit code 4 (got {code})", out)
        check(log_events(tree)[-1:] == ["*ERROR* Keyboard Input Ended"],
              "keyboard ended: the log line", repr(log_events(tree)))
        check(snapshot(tree) == before, "keyboard ended: nothing changed")

    # A line that cannot be opened: the fatal stop with its name, before
    # any file is changed, also for a new caller who has no history
    # record yet. Only the log gains its line.
    for name, history in (("no line", True), ("no line, new caller", False)):
        with HostTree() as tree:
            make_tree(tree, history=history)
            before = tree_files(tree)
            env = clean_env(GTPATH="C:\\GT", ROTAKEY_DRIVE_C=tree.dir,
                            ROTAKEY_LINE="/nonexistent/ttyS1")
            proc = subprocess.run(["faketime", NOW, BINARY], env=env,
                                  stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=60)
            check(proc.returncode == 2,
                  f"{name}: exit code 2 (got {proc.returncode})", proc.stdout)
            after = tree_files(tree)
            log = "GT/VORNEKA/ROTAKEY.LOG"
            check(after[log].startswith(before[log]) and
                  after[log].count(b"\r\n") == before[log].count(b"\r\n") + 1
                  and log_events(tree)[-1:] ==
                  ["*ERROR* Unable To Open /nonexistent/ttyS1"],
                  f"{name}: the log line", after[log])
            check(changed_files(before, after) == [log],
                  f"{name}: no other file changed",
                  repr(changed_files(before, after)))

    finish()


if __name__ == "__main__":
    main()
