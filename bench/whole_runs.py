#!/usr/bin/env python3
"""Whole runs of the built program, each next to a reference process doing
the same work over the same span, interleaved in one run (program,
reference, program, reference, ...), so that a busy machine slows both
alike. Every figure prints min, median and max of both, and the ratio of the
medians next to its goal. The page cache is warm: each figure begins with
one untimed run of each.

    whole_runs.py ROTAKEY

1. not-due run on the last of 1,000,000 users (176 MB USER.CTL), start to
   exit, against `cat USER.CTL > /dev/null`;
2. due run with 100,000 history records, start to the first prompt on the
   caller's line, against `cat USER.CTL ROTAKEY.CTL > /dev/null`;
3. a 64 KiB ANSI message file (escapes and CP437 art), start of the process
   to the last byte a pseudo-terminal caller reads, against `cat` of the
   same bytes to a pseudo-terminal;
4. not-due run on a small tree, start to exit, against /bin/true, and its
   peak resident memory;
5. the CPU time of a run that waits 5 s at the first prompt;
6. `rotakey --audit` of 100,000 users with their history records and a
   word list: passwords checked per second, and its peak resident memory.
7. `--status` and `--status --tsv`, the whole list to /dev/null, on a
   sparse 2 GiB USER.CTL and on 1,000,000 users with 100,000 history
   records, against `cat USER.CTL > /dev/null`.

Each process is started with posix_spawn and timed from the spawn to its
end (or to the byte awaited), so both sides carry the same start cost.
"""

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

DAY = 86400
HOST = "C:\\GT\\"
CALLER = "JOHN SMITH"
PROMPT = b"Enter New Password:(4 - 20 Characters) :"
MESSAGE_SIZE = 64 * 1024
WAIT_SECONDS = 5.0
AUDIT_USERS = 100000

# The goal of each figure: the most its median may take, as a share of its
# reference's median (peak memory in KiB, waiting CPU in % of a core).
GOAL_LAST_OF_MILLION = 0.8
GOAL_DUE_WITH_HISTORY = 0.8
GOAL_ANSI_MESSAGE = 1.05
GOAL_SMALL_TREE = 1.15
GOAL_PEAK_KIB = 1536
GOAL_WAITING_CPU = 1.0
GOAL_STATUS_LIST = 5.0
SPARSE_USER_FILE = 2 * 1024 ** 3


# --- host trees --------------------------------------------------------------

def write(root, relative, data, mode=0o644):
    path = os.path.join(root, "GT", relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)
    return path


def users_before_caller(count):
    """`count` records of other users, the caller's after them."""
    others = b"".join(user_record("USER NUMBER %d" % i) for i in range(count))
    return others + user_record(CALLER, password="OLDPW")


def make_tree(users=0, histories=0, days_since_change=1, message=b"Hi %nf\n",
              remote=False):
    """A host tree whose caller is the last of `users` + 1 users and has the
    last of `histories` + 1 history records, changed that many days ago."""
    root = tempfile.mkdtemp(prefix="rotakey-bench-")
    now = int(time.time())
    line = ("01 JOHN SMITH TOWN 2400 1 ANSI 123456789\n" if remote else
            "01 JOHN SMITH TOWN LOCAL ANSI 1 0 0 0 0\n")
    write(root, "GTUSER.BBS", dos_text(line))
    user_file = write(root, "USER.CTL", users_before_caller(users))
    changed = now - days_since_change * DAY
    other = b"".join(history_record("USER NUMBER %d" % i, ["A1", "B2", "C3"],
                                    [changed] * 3) for i in range(histories))
    control = write(root, "VORNEKA/ROTAKEY.CTL",
                    config_record(HOST, text_log_on=0, message_log_on=0) +
                    other + history_record(CALLER, ["A1", "B2", "C3"],
                                           [changed] * 3), 0o600)
    write(root, "VORNEKA/ROTAKEY.BBS", message)
    write(root, "VORNEKA/ROTAKEY.CBS", message)
    env = {"PATH": "/usr/bin:/bin", "HOME": "/tmp", "TZ": "UTC",
           "LANG": "C.UTF-8", "TERM": "xterm", "GTPATH": HOST,
           "ROTAKEY_DRIVE_C": root}
    return root, env, user_file, control


def ansi_art(size):
    """A message file of `size` bytes as a sysop draws one: colour escapes,
    CP437 frames and shades, and text, in lines of up to 79 characters."""
    colours = [b"\x1b[1;33m", b"\x1b[0;36m", b"\x1b[1;37;44m", b"\x1b[0m",
               b"\x1b[1;31m", b"\x1b[0;32;40m"]
    rows = [
        b"\xc9" + b"\xcd" * 60 + b"\xbb\n",
        b"\xba  Time for a new password on THE BOARD       \xb0\xb1\xb2\xdb  \xba\n",
        b"\xba \xda\xc4\xc4\xc4\xbf  choose 4 to 20 characters, none of the  \xba\n",
        b"\xba \xb3\x03\x04\x05\xb3  last three; type it twice alike.     \xba\n",
        b"\xba \xc0\xc4\xc4\xc4\xd9  \xdc\xdc\xdc\xdf\xdf\xdf\xfe\xfe\xfe\xb2\xb1\xb0" +
        b"                   \xba\n",
        b"\x1b[2C\x1b[s\xc8" + b"\xcd" * 60 + b"\xbc\x1b[u\n",
    ]
    out = b""
    i = 0
    while len(out) < size:
        out += colours[i % len(colours)] + rows[i % len(rows)]
        i += 1
    return out[:size - 1] + b"\n"


# --- processes ---------------------------------------------------------------

def spawn(argv, env, stdin=None, stdout=None, stderr=None):
    """Starts `argv` with its standard descriptors on the given ones
    (/dev/null where none is given)."""
    null = os.open(os.devnull, os.O_RDWR)
    actions = [(os.POSIX_SPAWN_DUP2, fd if fd is not None else null, n)
               for n, fd in enumerate((stdin, stdout, stderr))]
    pid = os.posix_spawn(argv[0], argv, env, file_actions=actions)
    os.close(null)
    return pid


def run_to_exit(argv, env, codes=(0,)):
    """Seconds from the spawn to the end of the process, which must end
    with one of `codes`."""
    started = time.perf_counter()
    pid = spawn(argv, env)
    _, status = os.waitpid(pid, 0)
    took = time.perf_counter() - started
    if os.waitstatus_to_exitcode(status) not in codes:
        sys.exit(f"{argv} failed: {status}")
    return took


def peak_kib(argv, env, codes=(0,)):
    """Peak resident memory, read by GNU time: a child spawned from this
    Python process would count Python's own pages until its exec."""
    timed = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True)
    if timed.returncode not in codes:
        sys.exit(f"{argv} failed: {timed.returncode}")
    return int(timed.stderr.strip().splitlines()[-1])


class Pty:
    def __init__(self, raw=False):
        self.master, self.slave = os.openpty()
        self.name = os.ttyname(self.slave)
        if raw:
            tty.setraw(self.slave)

    def close(self):
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


def read_ready(fds, timeout):
    ready, _, _ = select.select(fds, [], [], timeout)
    got = {}
    for fd in ready:
        try:
            got[fd] = os.read(fd, 65536)
        except OSError:
            got[fd] = b""
    return got


def run_to_prompt(binary, env, keep_waiting=0.0):
    """Runs the program for a remote caller on a pseudo-terminal line, a
    second one its console; gives (seconds from the spawn to the last byte
    of the prompt, the bytes the line carried, CPU seconds spent in the
    `keep_waiting` seconds after)."""
    line, console = Pty(), Pty()
    env = dict(env, ROTAKEY_LINE=line.name)
    started = time.perf_counter()
    pid = spawn([binary], env, console.slave, console.slave, console.slave)
    received = b""
    deadline = started + 60
    while PROMPT not in received:
        if time.perf_counter() > deadline:
            os.kill(pid, 9)
            sys.exit("no prompt on the line: " + repr(received[-200:]))
        received += read_ready([line.master, console.master],
                               1.0).get(line.master, b"")
    took = time.perf_counter() - started
    cpu = 0.0
    if keep_waiting:
        before = cpu_seconds(pid)
        end = time.perf_counter() + keep_waiting
        while time.perf_counter() < end:
            received += read_ready([line.master, console.master],
                                   end - time.perf_counter()).get(
                                       line.master, b"")
        cpu = cpu_seconds(pid) - before
    line.close()  # the caller hangs up: the program ends
    end = time.perf_counter() + 10
    while time.perf_counter() < end:
        if os.waitpid(pid, os.WNOHANG)[0]:
            break
        read_ready([console.master], 0.05)
    else:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
    console.close()
    return took, received, cpu


def cat_to_pty(path, size):
    """Seconds from the spawn of `cat path` on a raw pseudo-terminal to the
    last of its `size` bytes read."""
    line = Pty(raw=True)
    started = time.perf_counter()
    pid = spawn(["/bin/cat", path], {}, None, line.slave, None)
    received = 0
    while received < size:
        data = read_ready([line.master], 10).get(line.master, b"")
        if not data:
            sys.exit("cat stopped short")
        received += len(data)
    took = time.perf_counter() - started
    os.waitpid(pid, 0)
    line.close()
    return took


def cpu_seconds(pid):
    """The process's CPU time so far (schedstat, in nanoseconds)."""
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0]) / 1e9


# --- figures -----------------------------------------------------------------

def interleaved(ours, reference, pairs):
    """`pairs` timings of each, taken in turn, after one untimed of each."""
    ours()
    reference()
    a, b = [], []
    for _ in range(pairs):
        a.append(ours())
        b.append(reference())
    return a, b


def report(title, ours, reference, reference_name, goal):
    ratio = statistics.median(ours) / statistics.median(reference)
    verdict = "met" if ratio <= goal else "MISSED"
    print(title)
    for name, times in (("rotakey", ours), (reference_name, reference)):
        print("  %-38s min %8.2f  median %8.2f  max %8.2f ms"
              % (name, min(times) * 1e3, statistics.median(times) * 1e3,
                 max(times) * 1e3))
    print("  median ratio %.2fx (goal %.2fx: %s; %d pairs)"
          % (ratio, goal, verdict, len(ours)))


def last_of_million_users(binary):
    root, env, user_file, _ = make_tree(users=999999)
    try:
        a, b = interleaved(lambda: run_to_exit([binary], env),
                           lambda: run_to_exit(["/bin/cat", user_file], env),
                           41)
        report("not-due run, last of 1,000,000 users (176 MB USER.CTL)", a, b,
               "cat USER.CTL > /dev/null", GOAL_LAST_OF_MILLION)
    finally:
        shutil.rmtree(root)


def due_with_history(binary):
    root, env, user_file, control = make_tree(users=999, histories=99999,
                                              days_since_change=40,
                                              remote=True)
    try:
        a, b = interleaved(
            lambda: run_to_prompt(binary, env)[0],
            lambda: run_to_exit(["/bin/cat", user_file, control], env), 41)
        report("due run, start to the first prompt, 100,000 history records",
               a, b, "cat USER.CTL ROTAKEY.CTL > /dev/null",
               GOAL_DUE_WITH_HISTORY)
    finally:
        shutil.rmtree(root)


def ansi_message(binary):
    message = ansi_art(MESSAGE_SIZE)
    root, env, _, _ = make_tree(days_since_change=40, message=message,
                                remote=True)
    try:
        # The reference sends what the program sends: the bytes its caller
        # got up to the prompt's last byte.
        line_bytes = run_to_prompt(binary, env)[1]
        sent = os.path.join(root, "on-the-line")
        with open(sent, "wb") as f:
            f.write(line_bytes)
        a, b = interleaved(lambda: run_to_prompt(binary, env)[0],
                           lambda: cat_to_pty(sent, len(line_bytes)), 41)
        report("64 KiB ANSI message file (%d bytes on the line), start to "
               "the last byte on a pty caller" % len(line_bytes), a, b,
               "cat of the same bytes to a pty", GOAL_ANSI_MESSAGE)
    finally:
        shutil.rmtree(root)


def small_tree(binary):
    root, env, _, _ = make_tree(users=3)
    try:
        a, b = interleaved(lambda: run_to_exit([binary], env),
                           lambda: run_to_exit(["/bin/true"], env), 501)
        report("not-due run, small tree, start to exit", a, b, "/bin/true",
               GOAL_SMALL_TREE)
        ours, true = interleaved(lambda: peak_kib([binary], env),
                                 lambda: peak_kib(["/bin/true"], env), 5)
        peak = statistics.median(ours)
        print("  peak resident memory: rotakey %d KiB, /bin/true %d KiB "
              "(goal %d KiB: %s)"
              % (peak, statistics.median(true), GOAL_PEAK_KIB,
                 "met" if peak <= GOAL_PEAK_KIB else "MISSED"))
    finally:
        shutil.rmtree(root)


def waiting_cpu(binary):
    root, env, _, _ = make_tree(days_since_change=40, remote=True)
    try:
        cpu = run_to_prompt(binary, env, keep_waiting=WAIT_SECONDS)[2]
        share = cpu / WAIT_SECONDS * 100
        print("waiting %.0f s at the first prompt: %.1f ms CPU, %.3f%% of a "
              "core (goal < %g%%: %s)"
              % (WAIT_SECONDS, cpu * 1e3, share, GOAL_WAITING_CPU,
                 "met" if share < GOAL_WAITING_CPU else "MISSED"))
    finally:
        shutil.rmtree(root)


def audit_passwords(i):
    """The password of user `i` of the audit, as users pick them: names and
    years, words with a digit, and random strings."""
    words = ["SUMMER", "DRAGON", "MONKEY", "SHADOW", "BASEBALL", "TIGGER"]
    kind = i % 4
    if kind == 0:
        return "USER%d" % (1950 + i % 60)
    if kind == 1:
        return "%s%d" % (words[i % len(words)], i % 100)
    if kind == 2:
        return "Q%dZ#K%dV!%d" % (i % 97, i % 89, i % 83)
    return "P@SSW0RD%d" % (i % 10)


def audit(binary):
    root, env, user_file, control = make_tree(days_since_change=1)
    now = int(time.time())
    try:
        with open(user_file, "wb") as f:
            f.write(b"".join(user_record("USER NUMBER %d" % i,
                                         password=audit_passwords(i))
                             for i in range(AUDIT_USERS)))
        with open(control, "ab") as f:
            f.write(b"".join(history_record(
                "USER NUMBER %d" % i,
                [audit_passwords(i), audit_passwords(i + 4), "OLDER%d" % i],
                [now - DAY, now - 90 * DAY, now - 180 * DAY])
                for i in range(AUDIT_USERS)))
        write(root, "VORNEKA/ROTAKEY.BAN", dos_text(
            "; the board's own words\n" +
            "".join("WORD%d\n" % n for n in range(100))))
        argv = [binary, "--audit"]
        run_to_exit(argv, env, (0, 2))
        times = [run_to_exit(argv, env, (0, 2)) for _ in range(3)]
        median = statistics.median(times)
        print("audit of %d users with their history records, start to exit"
              % AUDIT_USERS)
        print("  rotakey --audit                        min %8.2f  median "
              "%8.2f  max %8.2f ms"
              % (min(times) * 1e3, median * 1e3, max(times) * 1e3))
        print("  %.0f passwords per second; peak resident memory %d KiB"
              % (AUDIT_USERS / median, peak_kib(argv, env, (0, 2))))
    finally:
        shutil.rmtree(root)


def status_list(binary):
    sparse_root, sparse_env, sparse_users, _ = make_tree()
    with open(sparse_users, "r+b") as f:
        f.truncate(SPARSE_USER_FILE)
    root, env, user_file, _ = make_tree(users=999999, histories=99999,
                                        days_since_change=10)
    try:
        for title, tree_env, users, pairs in (
                ("sparse 2 GiB USER.CTL", sparse_env, sparse_users, 11),
                ("1,000,000 users, 100,000 history records", env, user_file,
                 21)):
            for form in ([], ["--tsv"]):
                a, b = interleaved(
                    lambda: run_to_exit([binary, "--status"] + form,
                                        tree_env),
                    lambda: run_to_exit(["/bin/cat", users], tree_env), pairs)
                report("--status %s list, %s" % ("--tsv" if form else
                                                 "aligned", title),
                       a, b, "cat USER.CTL > /dev/null", GOAL_STATUS_LIST)
    finally:
        shutil.rmtree(sparse_root)
        shutil.rmtree(root)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    print("load average before: %.2f %.2f %.2f on %d cores"
          % (os.getloadavg() + (os.cpu_count(),)))
    for figure in (last_of_million_users, due_with_history, ansi_message,
                   small_tree, waiting_cpu, audit, status_list):
        figure(binary)
    print("load average after:  %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    main()
