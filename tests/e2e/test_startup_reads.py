"""The files of a start-up that are there but cannot be read: the control
file and GT.CNF, met with a read error by strace's fault injection. Each
ends the run, CONFIG and the sysop's commands with "Unable To Open" and
exit code 2, the line on standard error names the Linux path and the
system's reason, and no file of the tree changes. Then the two log files
that cannot be opened, which make the caller wait once, and the hint of an
unmapped drive, shown below the screen when standard error is the
terminal."""

import os
import shutil
import subprocess
import time

from harness import (BINARY, HostTree, changed_files, check, clean_env,
                     finish, skip, tree_files, write_change_tree)
from tmux_screen import TmuxScreen


def strace_works():
    if shutil.which("strace") is None:
        return False
    return subprocess.run(["strace", "-f", "-o", "/dev/null", "true"],
                          capture_output=True).returncode == 0


def run_injected(args, env, path, syscall, error):
    """Runs the program with every `syscall` on the file `path` failing
    with `error`; (exit code, stdout, stderr)."""
    # The leak check of a sanitizer build cannot run under a tracer.
    env = dict(env, ASAN_OPTIONS=env.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
    command = ["strace", "-f", "-o", "/dev/null", "-e", f"trace={syscall}",
               "-e", f"inject={syscall}:error={error}", "-P", path,
               BINARY] + list(args)
    proc = subprocess.run(command, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120)
    return proc.returncode, proc.stdout, proc.stderr


READS = [
    # what, the file, the call, the error, the name told, the reason
    ("control file read", "GT/VORNEKA/ROTAKEY.CTL", "pread64", "EIO",
     "ROTAKEY.CTL", "Input/output error"),
    ("control file open", "GT/VORNEKA/ROTAKEY.CTL", "openat", "EACCES",
     "ROTAKEY.CTL", "Permission denied"),
    ("GT.CNF read", "GT/GT.CNF", "pread64", "EIO",
     "C:\\GT\\GT.CNF", "Input/output error"),
]
COMMANDS = [[], ["CONFIG"], ["--status"]]


def failed_read(what, relative, syscall, error, told, reason, args):
    with HostTree() as tree:
        env = write_change_tree(tree)
        tree.write("GT/GT.CNF", b"BB=C:\\GT\\BBS\r\nCM=2\r\nSM=C:\\GT\\MSGS\\SYSOP\\\r\n")
        before = tree_files(tree)
        code, out, err = run_injected(args, env, tree.path(relative),
                                      syscall, error)
        name = f"{what}, {' '.join(args) or 'a run'}"
        check(code == 2, f"{name}: exit code 2 (got {code})", err)
        # The sysop's commands name the control file by its whole path.
        shown = told if args != ["--status"] or told != "ROTAKEY.CTL" \
            else "C:\\GT\\VORNEKA\\ROTAKEY.CTL"
        line = (f"rotakey: Unable To Open {shown} "
                f"({tree.path(relative)}: {reason})\n").encode()
        check(err.endswith(line), f"{name}: standard error says {line!r}",
              repr(err))
        changed = changed_files(before, tree_files(tree))
        check(changed == [], f"{name}: no file changed, the control file "
              "byte for byte", f"changed: {changed}")
        check(b"Default" not in out, f"{name}: no first-start window", out)


def both_logs_fail():
    """The report buffer and the activity log are folders: both notices
    are told, and the caller, excluded here, waits one pause, not two."""
    with HostTree() as tree:
        env = write_change_tree(tree, excluded_levels="5")
        os.remove(tree.path("GT/VORNEKA/ROTAKEY.LOG"))
        os.makedirs(tree.path("GT/VORNEKA/ROTAKEY.LOG"))
        os.makedirs(tree.path("GT/VORNEKA/RKMSGLOG.TXT"))
        started = time.monotonic()
        proc = subprocess.run([BINARY], env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120)
        took = time.monotonic() - started
        check(proc.returncode == 0, f"both logs: exit code 0 (got "
              f"{proc.returncode})", proc.stderr)
        for log in ("RKMSGLOG.TXT", "ROTAKEY.LOG"):
            told = (f"rotakey: Unable To Rotakey Log File C:\\GT\\VORNEKA\\{log}"
                    " Logging Will Not Be Activated This Session (" +
                    tree.path("GT/VORNEKA/" + log) + ": not a regular file)")
            check(told.encode() in proc.stderr, f"both logs: {log} is told",
                  repr(proc.stderr))
        # One pause of 6.5 s and two sweeps of 0.5 s; two pauses were 14 s.
        check(7.0 <= took < 12.0, f"both logs: one pause (took {took:.1f} s)")


def drive_hint_below_screen(rows):
    """GTPATH on a drive that no setting maps, in a terminal that is also
    standard error: the window keeps its words, and once the run has left
    the screen the line below it names the setting."""
    env = clean_env(GTPATH="D:\\GT", ROTAKEY_LINE="/dev/null")
    with TmuxScreen([], env, BINARY, rows=rows) as screen:
        code = screen.wait_exit(timeout=60)
        out = subprocess.run(["tmux", "-S", screen.socket, "capture-pane",
                              "-p", "-t", screen.name],
                             capture_output=True, text=True).stdout
    lines = [line.rstrip() for line in out.split("\n") if line.strip()]
    name = f"drive hint at 80x{rows}"
    check(code == 2, f"{name}: exit code 2 (got {code})", out)
    check(any("Unable To Open" in line for line in lines[:-1]) and
          any(line.strip("│ ") == "ROTAKEY.CTL" for line in lines[:-1]),
          f"{name}: the window names ROTAKEY.CTL", out)
    check(lines and lines[-1] == "rotakey: Unable To Open ROTAKEY.CTL; drive "
          "D: is not mapped: set ROTAKEY_DRIVE_D",
          f"{name}: the hint is the last line, below the screen", out)


if strace_works():
    for read in READS:
        for args in COMMANDS:
            failed_read(*read, args)
else:
    skip("strace cannot trace here: no read errors injected")
both_logs_fail()
for rows in (26, 24):
    drive_hint_below_screen(rows)
finish()
