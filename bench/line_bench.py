#!/usr/bin/env python3
"""Benchmarks of the caller's line, against the built program:

1. the CPU time the program uses while it waits 5 s at the first prompt
   (goal: under 1% of a core);
2. the time to send a 64 KiB message file to a pseudo-terminal line, next to
   `cat` of the same file to the same kind of line (goal: within 2x).

The program runs for a remote caller of a temporary host tree, with a
pseudo-terminal as its line and another as its console, both read by this
script as fast as they come.

Usage: python3 bench/line_bench.py path/to/rotakey [repetitions]
"""

import calendar
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import tty

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tools"))
from hostfiles import config_record, dos_text, history_record, user_record  # noqa: E402

PROMPT = b"Enter New Password:(4 - 20 Characters) :"
WAIT_SECONDS = 5.0
MESSAGE_SIZE = 64 * 1024


def message_text(size):
    """Lines of 63 characters and a LF, `size` bytes in all."""
    line = (b"The sysop asks you to choose a new password for this board. " +
            b"..")[:63] + b"\n"
    return (line * (size // len(line) + 1))[:size]


def make_tree(root, message):
    now = int(time.time())
    host = "C:\\GT\\"

    def write(relative, data, mode=0o644):
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, mode)

    write("GT/GTUSER.BBS",
          dos_text("01 JOHN SMITH TOWN 2400 1 ANSI 123456789\n"))
    write("GT/USER.CTL", user_record("JOHN SMITH"))
    write("GT/VORNEKA/ROTAKEY.CTL",
          config_record(host, text_log_on=0, message_log_on=0) +
          history_record("JOHN SMITH", ["A1", "B2", "C3"],
                         [now - 40 * 86400] * 3), 0o600)
    write("GT/VORNEKA/ROTAKEY.BBS", message)
    write("GT/VORNEKA/ROTAKEY.CBS", message)


class Pty:
    def __init__(self):
        self.master, self.slave = os.openpty()
        self.name = os.ttyname(self.slave)

    def close(self):
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


def read_some(fds, timeout):
    """Reads what is ready on the descriptors; gives {fd: bytes}."""
    got = {}
    ready, _, _ = select.select(fds, [], [], timeout)
    for fd in ready:
        try:
            got[fd] = os.read(fd, 65536)
        except OSError:
            got[fd] = b""
    return got


def cpu_seconds(pid):
    """The process's CPU time so far: from schedstat (nanoseconds) where the
    kernel keeps it, else from stat (clock ticks)."""
    try:
        with open(f"/proc/{pid}/schedstat") as f:
            return int(f.read().split()[0]) / 1e9
    except (OSError, ValueError, IndexError):
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])
        return ticks / os.sysconf("SC_CLK_TCK")


class Run:
    """The program for the caller of a fresh host tree."""

    def __init__(self, binary, message):
        self.root = tempfile.mkdtemp(prefix="rotakey-bench-")
        make_tree(self.root, message)
        self.line = Pty()
        self.console = Pty()
        env = {"PATH": "/usr/bin:/bin", "HOME": "/tmp", "TZ": "UTC",
               "LANG": "C.UTF-8", "TERM": "xterm", "GTPATH": "C:\\GT",
               "ROTAKEY_DRIVE_C": self.root, "ROTAKEY_LINE": self.line.name}
        self.started = time.perf_counter()
        self.proc = subprocess.Popen([binary], env=env, stdin=self.console.slave,
                                     stdout=self.console.slave,
                                     stderr=self.console.slave)
        self.received = b""
        self.first_byte = None

    def pump(self, timeout):
        got = read_some([self.line.master, self.console.master], timeout)
        data = got.get(self.line.master, b"")
        if data and self.first_byte is None:
            self.first_byte = time.perf_counter()
        self.received += data
        return data

    def wait_for_prompt(self, timeout=30):
        end = time.perf_counter() + timeout
        while PROMPT not in self.received:
            if time.perf_counter() > end or self.proc.poll() is not None:
                raise RuntimeError("no prompt on the line: " +
                                   repr(self.received[-200:]))
            self.pump(0.1)
        return time.perf_counter()

    def end(self):
        """Hangs up the line: the program ends with exit code 4."""
        self.line.close()
        end = time.perf_counter() + 10
        while self.proc.poll() is None and time.perf_counter() < end:
            read_some([self.console.master], 0.05)
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self.console.close()
        shutil.rmtree(self.root, ignore_errors=True)


def cpu_while_waiting(binary):
    run = Run(binary, b"Hello %nf\n")
    try:
        run.wait_for_prompt()
        before = cpu_seconds(run.proc.pid)
        end = time.perf_counter() + WAIT_SECONDS
        while time.perf_counter() < end:
            run.pump(end - time.perf_counter())
        return cpu_seconds(run.proc.pid) - before
    finally:
        run.end()


def program_send(binary, message):
    """(first byte to prompt, start to prompt) in seconds."""
    run = Run(binary, message)
    try:
        prompt_at = run.wait_for_prompt()
        return prompt_at - run.first_byte, prompt_at - run.started
    finally:
        run.end()


def cat_send(path, size):
    """(first byte to last byte, start to last byte) of `cat` to a line in
    the same raw mode as the program's."""
    line = Pty()
    tty.setraw(line.slave)
    with open(line.name, "wb") as out:
        started = time.perf_counter()
        proc = subprocess.Popen(["cat", path], stdout=out)
    received = 0
    first = None
    while received < size:
        data = read_some([line.master], 10).get(line.master, b"")
        if not data:
            break
        if first is None:
            first = time.perf_counter()
        received += len(data)
    last = time.perf_counter()
    proc.wait()
    line.close()
    return last - first, last - started


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5

    cpu = cpu_while_waiting(binary)
    share = cpu / WAIT_SECONDS * 100
    print(f"waiting {WAIT_SECONDS:.0f} s at the first prompt: "
          f"{cpu * 1000:.1f} ms CPU, {share:.3f}% of a core "
          f"(goal < 1%: {'met' if share < 1 else 'MISSED'})")

    message = message_text(MESSAGE_SIZE)
    with tempfile.NamedTemporaryFile(prefix="rotakey-bench-") as f:
        f.write(message.replace(b"\n", b"\n\r"))  # the bytes the line carries
        f.flush()
        line_bytes = len(message.replace(b"\n", b"\n\r"))
        ours = [program_send(binary, message) for _ in range(repetitions)]
        cats = [cat_send(f.name, line_bytes) for _ in range(repetitions)]
    ours_span = statistics.median(t[0] for t in ours)
    ours_total = statistics.median(t[1] for t in ours)
    cat_span = statistics.median(t[0] for t in cats)
    cat_total = statistics.median(t[1] for t in cats)
    ratio = ours_span / cat_span
    print(f"64 KiB message file ({line_bytes} bytes on the line), "
          f"median of {repetitions}:")
    print(f"  rotakey: {ours_span * 1000:.2f} ms first to last byte, "
          f"{ours_total * 1000:.2f} ms from the start")
    print(f"  cat:     {cat_span * 1000:.2f} ms first to last byte, "
          f"{cat_total * 1000:.2f} ms from the start")
    print(f"  ratio {ratio:.2f}x (goal within 2x: "
          f"{'met' if ratio <= 2 else 'MISSED'})")


if __name__ == "__main__":
    main()
