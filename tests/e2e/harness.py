"""Shared pieces of the end-to-end tests: a temporary host tree, the built
program run in a clean environment, and checks that print a log only when
they fail."""

import fcntl
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "tools"))
from hostfiles import *  # noqa: E402,F401,F403  the file images

BINARY = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None
# The preload that stops the program before a chosen write (PausedWrite).
PAUSE_LIBRARY = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
_failures = []
_skipped = []


def check(condition, what, log=""):
    if not condition:
        _failures.append(f"FAIL: {what}\n{log}")


def finish():
    for reason in _skipped:
        print(f"SKIPPED: {reason}")
    if _failures:
        print("\n".join(_failures))
        sys.exit(1)
    print("1 passed, 0 failed")
    sys.exit(0)


class HostTree:
    """A host BBS directory of real files, removed afterwards."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="rotakey-e2e-")

    def path(self, relative):
        return os.path.join(self.dir, relative)

    def write(self, relative, data, mode=0o644):
        full = self.path(relative)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("latin-1"))
        os.chmod(full, mode)

    def read(self, relative):
        with open(self.path(relative), "rb") as f:
            return f.read()

    def exists(self, relative):
        return os.path.exists(self.path(relative))

    def cleanup(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.cleanup()


def clean_env(**settings):
    """A small, fixed environment: nothing of the developer's leaks in."""
    env = {"PATH": "/usr/bin:/bin", "HOME": "/tmp", "TZ": "UTC",
           "LANG": "C.UTF-8", "ROTAKEY_IDLE_SECONDS": "300"}
    # A sanitizer build keeps its options; faketime's preload comes before
    # the sanitizer runtime, which it must be told to accept.
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
    for key, value in settings.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return env


def run(args, env, keys=None, timeout=60, cwd=None, at=None,
        split_stderr=False):
    """Runs the program headless with the keys given as a list of byte
    strings, fed one by one with a pause between them (so that Esc is a
    lone Esc); `at` ("2026-12-22 10:00:00") starts its clock there.
    Returns (exit code, stdout bytes), standard error among them, or with
    `split_stderr` (exit code, stdout bytes, stderr bytes)."""
    command = [BINARY] + list(args)
    if at is not None:
        command = ["faketime", at] + command
    proc = subprocess.Popen(command, env=env, cwd=cwd,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE if split_stderr
                            else subprocess.STDOUT)
    try:
        for key in keys or []:
            time.sleep(0.3)
            proc.stdin.write(key)
            proc.stdin.flush()
    except BrokenPipeError:
        pass
    try:
        proc.stdin.close()
    except BrokenPipeError:
        pass
    proc.stdin = None  # closed above: communicate() only reads
    out, err = proc.communicate(timeout=timeout)
    if split_stderr:
        return proc.returncode, out, err
    return proc.returncode, out


class Pty:
    """A pseudo-terminal of 80x25 held by the test: the program gets the
    slave's name or descriptor, the test reads and writes the master.
    Waiting on one pty reads every pty the thread has open, so that a
    program writing to two of them is never held up by the other."""

    _open = threading.local()

    def __init__(self):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ,
                    struct.pack("HHHH", 25, 80, 0, 0))
        self.name = os.ttyname(self.slave)
        self.output = b""
        Pty._thread_ptys().append(self)

    @staticmethod
    def _thread_ptys():
        if not hasattr(Pty._open, "ptys"):
            Pty._open.ptys = []
        return Pty._open.ptys

    @staticmethod
    def _read_ready(timeout):
        """Reads what has come on any open pty within `timeout` seconds."""
        ptys = [p for p in Pty._thread_ptys() if p.master is not None]
        if not ptys:
            return
        ready, _, _ = select.select([p.master for p in ptys], [], [], timeout)
        for pty in ptys:
            if pty.master in ready:
                try:
                    pty.output += os.read(pty.master, 65536)
                except OSError:
                    pass  # the slave side is closed: nothing more comes

    def modes(self):
        return termios.tcgetattr(self.slave)

    def read_until(self, marker, timeout=15, proc=None):
        """Collects output until `marker` has come (True), or the time is
        up, the master is closed or the process `proc` has ended without
        it (False)."""
        deadline = time.monotonic() + timeout
        while marker not in self.output:
            left = deadline - time.monotonic()
            if left <= 0 or self.master is None:
                return False
            if proc is not None and proc.poll() is not None:
                Pty.settle()
                return marker in self.output
            Pty._read_ready(min(left, 0.1))
        return True

    SETTLED = b"<e2e: all read>"

    @staticmethod
    def settle(timeout=30):
        """Reads every open pty until all that its slave side was given so
        far has come. The kernel hands a pty's output to the master side
        later, on a busy machine much later, so an ended program's last
        bytes may still be on the way: a mark written to the slave behind
        them comes in order after them, and is taken out again."""
        waiting = []
        for pty in Pty._thread_ptys():
            if pty.master is None or pty.slave is None:
                continue
            try:
                os.write(pty.slave, Pty.SETTLED)
                waiting.append(pty)
            except OSError:
                pass  # the slave side is hung up: nothing more comes
        deadline = time.monotonic() + timeout
        while any(Pty.SETTLED not in p.output for p in waiting) and \
                time.monotonic() < deadline:
            Pty._read_ready(0.1)
        for pty in waiting:
            pty.output = pty.output.replace(Pty.SETTLED, b"", 1)

    def send(self, data):
        os.write(self.master, data)

    def hang_up(self):
        """Closes the master: the slave side sees the line drop."""
        if self.master is not None:
            os.close(self.master)
            self.master = None

    def close(self):
        self.hang_up()
        if self.slave is not None:
            os.close(self.slave)
            self.slave = None
        if self in Pty._thread_ptys():
            Pty._thread_ptys().remove(self)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def start(args, env, console=None, at=None, out_file=None, prefix=()):
    """Starts the program without waiting for it. With a `console` Pty the
    pty is its terminal (standard input, output and error); else standard
    input is a pipe the test never writes and the output goes to
    `out_file` (a file object), so that a full pipe never stops it.
    `prefix` is a command that runs it (ReadOnly.prefix)."""
    command = [BINARY] + list(args)
    if at is not None:
        command = ["faketime", at] + command
    command = list(prefix) + command
    if console is not None:
        return subprocess.Popen(command, env=env, stdin=console.slave,
                                stdout=console.slave, stderr=console.slave)
    return subprocess.Popen(command, env=env, stdin=subprocess.PIPE,
                            stdout=out_file or subprocess.DEVNULL,
                            stderr=subprocess.STDOUT)


def wait_ended(proc, timeout=30):
    """Waits for the end of a started program, reading the open ptys
    meanwhile; the exit code (negative: the signal that ended it), or None
    when it did not end in time (it is then killed)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            Pty.settle()
            return proc.returncode
        Pty._read_ready(0.05)
    proc.kill()
    proc.wait()
    return None


def wait_until(condition, timeout=30):
    """Polls `condition` until it is true (True) or the time is up (False),
    reading the open ptys meanwhile."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() >= deadline:
            return False
        Pty._read_ready(0.02)
    return True


class FileLock:
    """An exclusive whole-file lock on an open file description, of the
    kind the program takes: while the test holds it, a run that wants the
    file waits. Taken at once or waited for; let go by release() or at the
    end of the block."""

    def __init__(self, path):
        self.fd = os.open(path, os.O_RDWR)
        # struct flock: l_type, l_whence, l_start, l_len, l_pid (0 for an
        # open file description lock), padded as the C library lays it out.
        fcntl.fcntl(self.fd, fcntl.F_OFD_SETLKW,
                    struct.pack("hhqqixxxx", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0))

    def release(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.release()


class PausedWrite:
    """Stops a run just before its `write`-th write to the file named
    `file` (the last part of its path, any case), until release(). With
    `busy` it tells when the run is refused the lock of the file of that
    name: the run then waits for another one's lock. The run is started
    with environment(env)."""

    def __init__(self, file=None, write=1, busy=None):
        self.dir = tempfile.mkdtemp(prefix="rotakey-pause-")
        self.file, self.write, self.busy_file = file, write, busy

    def environment(self, env):
        env = dict(env, LD_PRELOAD=PAUSE_LIBRARY, PAUSE_DIR=self.dir)
        if self.file:
            env.update(PAUSE_AT_FILE=self.file, PAUSE_AT_WRITE=str(self.write))
        if self.busy_file:
            env["BUSY_FILE"] = self.busy_file
        return env

    def _made(self, name):
        return os.path.exists(os.path.join(self.dir, name))

    def wait_paused(self, timeout=30):
        """True once the run stands before the write."""
        return wait_until(lambda: self._made("paused"), timeout)

    def wait_busy(self, timeout=30):
        """True once the run has been refused the lock of `busy`."""
        return wait_until(lambda: self._made("busy"), timeout)

    def release(self):
        open(os.path.join(self.dir, "release"), "wb").close()

    def cleanup(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.release()
        self.cleanup()


def locked_by_other(path):
    """Whether some other open file holds a lock on the file `path`."""
    fd = os.open(path, os.O_RDWR)
    try:
        fcntl.fcntl(fd, fcntl.F_OFD_SETLK,
                    struct.pack("hhqqixxxx", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0))
        return False
    except OSError:
        return True
    finally:
        os.close(fd)


def succeeds(command):
    """Runs a helper command quietly: True when it exists and succeeds."""
    try:
        return subprocess.run(command, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, check=False).returncode == 0
    except OSError:
        return False


class SmallDisk:
    """A tmpfs of a few 4 KiB pages mounted for the test; mount() gives None
    where that is not possible (not root, no tmpfs, other pages)."""

    PAGE = 4096

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="rotakey-disk-")

    @classmethod
    def mount(cls, pages=16):
        if os.sysconf("SC_PAGE_SIZE") != cls.PAGE:
            return None
        disk = cls()
        if not succeeds(["mount", "-t", "tmpfs", "-o",
                         f"size={pages * cls.PAGE},mode=0755", "tmpfs", disk.dir]):
            os.rmdir(disk.dir)
            return None
        return disk

    def path(self, name):
        return os.path.join(self.dir, name)

    def fill(self):
        """Takes every free page, so that any write needing a new page
        fails with ENOSPC; writes within pages already held still work."""
        fd = os.open(self.path("FILLER"), os.O_WRONLY | os.O_CREAT | os.O_APPEND)
        try:
            while True:
                os.write(fd, b"\xAA" * self.PAGE)
        except OSError:
            pass
        finally:
            os.close(fd)

    def unmount(self):
        succeeds(["umount", self.dir])
        os.rmdir(self.dir)


def skip(reason):
    """Notes a part of a script that cannot run on this machine; finish()
    names it."""
    _skipped.append(reason)


DAY = 86400
FIRST_PROMPT = b"Enter New Password:(4 - 20 Characters) :"
SECOND_PROMPT = b"Again For Password Verification Please :"
MISMATCH = b"Passwords Don't Match! Please Try Again."


def reach_stage(stage, caller, proc):
    """Brings the dialogue to `stage` by answering on `caller` (a Pty): the
    "first prompt", "mid-entry" (part of an entry typed), the "second
    prompt", or the first prompt again "after a mismatch". True when it got
    there."""
    if not caller.read_until(FIRST_PROMPT, 15, proc):
        return False
    if stage == "first prompt":
        return True
    if stage == "mid-entry":
        caller.send(b"NEW")
        return caller.read_until(b"***", 15, proc)
    caller.send(b"NEWPASS1\r")
    if not caller.read_until(SECOND_PROMPT, 15, proc):
        return False
    if stage == "second prompt":
        return True
    caller.send(b"NEWPASS2\r")
    return caller.read_until(MISMATCH, 15, proc) and \
        caller.read_until(FIRST_PROMPT, 15, proc)


def write_change_tree(tree, baud="LOCAL", with_history=True,
                      message_file="\n  Hello %nf, please choose a new password.\n\n",
                      **config):
    """A host tree (drive C:, host C:\\GT) in which the caller JOHN SMITH is
    due for a change: USER.CTL of three users, his history record last
    changed 45 days ago (or none), a control file whose message area is
    C:\\GT\\MSGS\\SYSOP\\ with one message, an activity log with one line, and
    the message files. A `baud` other than LOCAL makes him a remote caller
    with a plain terminal. Returns the environment to run it in."""
    now = int(time.time())
    line = "LOCAL ANSI" if baud == "LOCAL" else f"{baud} 1 TTY"
    tree.write("GT/GTUSER.BBS", dos_text(
        f"01 JOHN SMITH SPRINGFIELD {line} 1 0 0 0 0\n"))
    tree.write("GT/USER.CTL", b"".join([
        user_record("JANE DOE", "4-12-99", "Springfield", "JANE1999", "5"),
        user_record("JOHN SMITH", "1-05-93", "Springfield", "OLDSECRET", "5"),
        user_record("SYSOP", "1-01-93", "The Board", "SYSOP1", "S"),
    ]))
    tree.write("GT/SYSOP.BBS", dos_text("THE BOARD\n555-0100\nMARY SYSOP\n"))
    tree.write("GT/MSGS/SYSOP/MESSAGE.CTL",
               message_header(1, "JANE DOE", "MARY SYSOP", "Hello", now - 3 * DAY))
    tree.write("GT/MSGS/SYSOP/GTMSGS/00001.MES",
               b"\x18" + dos_text("SOM0\n\nWelcome to the new board, Mary!\n"))
    settings = {"com_port": 2, "message_area_path": "C:\\GT\\MSGS\\SYSOP\\",
                "excluded_levels": "S"}
    settings.update(config)
    history = history_record("JOHN SMITH", ["OLDSECRET", "WINTER", "AUTUMN"],
                             [now - 45 * DAY, now - 80 * DAY, now - 130 * DAY])
    tree.write("GT/VORNEKA/ROTAKEY.CTL", config_record("C:\\GT\\", **settings) +
               (history if with_history else b""), 0o600)
    tree.write("GT/VORNEKA/ROTAKEY.LOG", dos_text("12-21-126 09:00  earlier line\n"),
               0o600)
    tree.write("GT/VORNEKA/ROTAKEY.BBS", dos_text(message_file))
    tree.write("GT/VORNEKA/ROTAKEY.CBS", dos_text(message_file))
    return clean_env(GTPATH="C:\\GT", ROTAKEY_DRIVE_C=tree.dir)


def tree_files(tree):
    """Every file of the tree by its relative name, with its bytes (a
    symbolic link with where it points)."""
    files = {}
    for root, _, names in os.walk(tree.dir):
        for name in names:
            full = os.path.join(root, name)
            if os.path.islink(full):
                files[os.path.relpath(full, tree.dir)] = "-> " + os.readlink(full)
                continue
            with open(full, "rb") as f:
                files[os.path.relpath(full, tree.dir)] = f.read()
    return files


def changed_files(before, after):
    """The names of files added, removed or changed between two
    tree_files() snapshots."""
    return sorted(name for name in set(before) | set(after)
                  if before.get(name) != after.get(name))


class ReadOnly:
    """Makes directories read-only to the program while the block runs, as
    a write-protected disk would be. Not root: their write bits go. Root,
    whom the bits do not stop: a read-only bind mount, or else the program
    runs as nobody (start() with `prefix`), with the tree readable and the
    `writable` directories open to all. `how` names the means; None when
    none works here."""

    AS_NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]

    def __init__(self, dirs, writable=(), tree=None):
        self.dirs, self.writable, self.tree = list(dirs), list(writable), tree
        self.prefix, self.how = [], None
        self._mounted, self._modes = [], {}

    def _chmod(self, top, change):
        """Applies change(mode, is_directory) to `top` and all below it."""
        for root, _, files in os.walk(top):
            for path in [root] + [os.path.join(root, f) for f in files]:
                if not os.path.islink(path):
                    mode = os.stat(path).st_mode & 0o7777
                    self._modes.setdefault(path, mode)
                    os.chmod(path, change(mode, os.path.isdir(path)))

    def _bind_read_only(self):
        for path in self.dirs:
            if not succeeds(["mount", "--bind", path, path]):
                return False
            self._mounted.append(path)
            if not succeeds(["mount", "-o", "remount,bind,ro", path, path]):
                return False
        return True

    def _nobody_works(self):
        return succeeds(self.AS_NOBODY + ["true"])

    def __enter__(self):
        if os.geteuid() != 0:
            for path in self.dirs:
                self._chmod(path, lambda mode, _: mode & ~0o222)
            self.how = "write bits removed"
        elif self._bind_read_only():
            self.how = "read-only bind mount"
        elif self._nobody_works():
            self._unmount()
            self._chmod(self.tree.dir, lambda mode, is_dir:
                        mode | (0o555 if is_dir else 0o444))
            for path in self.writable:
                self._chmod(path, lambda mode, is_dir:
                            mode | (0o777 if is_dir else 0o666))
            for path in self.dirs:
                self._chmod(path, lambda mode, _: mode & ~0o222)
            self.prefix = self.AS_NOBODY
            self.how = "run as nobody"
        else:
            self._unmount()
        return self

    def _unmount(self):
        for path in reversed(self._mounted):
            succeeds(["umount", path])
        self._mounted = []

    def __exit__(self, *exc):
        self._unmount()
        for path, mode in self._modes.items():
            if os.path.exists(path):
                os.chmod(path, mode)


_CONTROL = re.compile(r"\x1b\[([0-9;?]*)[ -/]*([@-~])|\x1b.|[\r\n\x08]")


def rows_shown(output):
    """Plays a terminal's output on an 80x25 text screen (cursor moves,
    erase, text) and gives the text of every row as it stood each time the
    cursor left it, and at the end. Windows drawn one over another redraw
    only the cells that differ; this finds each of them whole."""
    rows = [[" "] * 80 for _ in range(26)]
    row, column, seen = 1, 1, set()

    def leave():
        seen.add("".join(rows[row]).strip())

    text = output.decode("utf-8", "replace")
    pos = 0
    while pos < len(text):
        match = _CONTROL.match(text, pos)
        if not match:
            if 1 <= row <= 25 and 1 <= column <= 80:
                rows[row][column - 1] = text[pos]
            column += 1
            pos += 1
            continue
        pos = match.end()
        final, params = match.group(2), match.group(1) or ""
        numbers = [int(p) if p.isdigit() else 0 for p in params.split(";")]
        if final == "H":
            leave()
            row = max(numbers[0], 1)
            column = max(numbers[1], 1) if len(numbers) > 1 else 1
        elif final == "C":
            column += max(numbers[0], 1)
        elif final == "J" and numbers[0] == 2:
            leave()
            rows = [[" "] * 80 for _ in range(26)]
        elif match.group(0) == "\r":
            column = 1
        elif match.group(0) == "\n":
            leave()
            row = min(row + 1, 25)
    for row in range(1, 26):
        leave()
    return seen


def shown(output, text):
    """True when some row of the screen held `text` at some moment."""
    return any(text in row for row in rows_shown(output))


def asks_again(env, name):
    """Checks that the next run for the tree's caller asks for a new
    password, then ends it."""
    with Pty() as again:
        proc = start([], env, console=again)
        check(again.read_until(FIRST_PROMPT, 15, proc),
              f"{name}: the next run asks again", again.output)
        proc.kill()
        proc.wait()


def run_change(env, password=b"NEWPASS1", timeout=40, prefix=()):
    """Runs a local caller's dialogue on a pty console, answering both
    prompts with `password`. Returns (exit code, terminal output); the
    output so far when a prompt does not come."""
    with Pty() as console:
        proc = start([], env, console=console, prefix=prefix)
        for prompt in (FIRST_PROMPT, SECOND_PROMPT):
            if not console.read_until(prompt, timeout, proc):
                break
            console.send(password + b"\r")
        code = wait_ended(proc, timeout)
        return code, console.output


def listening(port):
    """Whether something listens on the loopback port (from /proc, so that
    no connection is spent on finding out)."""
    with open("/proc/net/tcp") as table:
        for row in table.readlines()[1:]:
            local, state = row.split()[1], row.split()[3]
            if state == "0A" and int(local.split(":")[1], 16) == port:
                return True
    return False
