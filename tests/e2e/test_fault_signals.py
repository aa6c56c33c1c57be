"""SIGTERM and SIGHUP while the caller is in the password dialogue: the
process dies of the signal, the terminal (and a remote caller's line) is
left in the modes it had before, the cursor is shown again, and no
password is changed: USER.CTL, the control file, the activity log and the
message area are byte for byte as before. A hang-up of the controlling
terminal ends the run the same way."""

import fcntl
import os
import signal
import subprocess
import termios

from harness import (BINARY, FIRST_PROMPT, HostTree, Pty, asks_again,
                     changed_files,
                     check, finish, reach_stage, start, tree_files,
                     wait_ended, write_change_tree)

BUFFER = "GT/VORNEKA/RKMSGLOG.TXT"  # emptied by every start-up
SHOW_CURSOR = b"\x1b[?25h"
NORMAL_COLOURS = b"\x1b[0m"


def signalled(name, sig, stage, baud="LOCAL", with_history=True):
    with HostTree() as tree, Pty() as console, Pty() as line:
        env = write_change_tree(tree, baud=baud, with_history=with_history)
        env["ROTAKEY_LINE"] = line.name
        caller = console if baud == "LOCAL" else line
        before = tree_files(tree)
        console_modes, line_modes = console.modes(), line.modes()
        proc = start([], env, console=console)
        reached = reach_stage(stage, caller, proc)
        check(reached, f"{name}: the dialogue reaches the {stage}",
              console.output + line.output)
        check(console.modes() != console_modes, f"{name}: the console is raw")
        mark = len(console.output)
        proc.send_signal(sig)
        code = wait_ended(proc)
        check(code == -sig, f"{name}: dies of the signal (got {code})",
              console.output[mark:])
        check(console.modes() == console_modes,
              f"{name}: the console's modes are restored",
              f"{console_modes}\n{console.modes()}")
        if baud != "LOCAL":
            check(line.modes() == line_modes,
                  f"{name}: the line's modes are restored",
                  f"{line_modes}\n{line.modes()}")
        rescue = console.output[mark:]
        check(SHOW_CURSOR in rescue and NORMAL_COLOURS in rescue,
              f"{name}: the cursor and the colours are put right", rescue)
        changed = changed_files(before, tree_files(tree))
        allowed = [BUFFER] if with_history else [BUFFER, "GT/VORNEKA/ROTAKEY.CTL"]
        check(all(f in allowed for f in changed),
              f"{name}: no file changed", f"changed: {changed}")
        if not with_history:
            # The record made at the start of this run claims no change:
            # the next run asks again.
            asks_again(env, name)


def hung_up(name):
    """The controlling terminal goes away: the kernel's SIGHUP (or the end
    of the keyboard input, whichever the program meets first)."""
    with HostTree() as tree, Pty() as console:
        env = write_change_tree(tree)
        before = tree_files(tree)

        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        proc = subprocess.Popen([BINARY], env=env, stdin=console.slave,
                                stdout=console.slave, stderr=console.slave,
                                preexec_fn=controlling_terminal)
        check(console.read_until(FIRST_PROMPT, 15, proc),
              f"{name}: the dialogue starts", console.output)
        console.hang_up()
        code = wait_ended(proc)
        check(code in (-signal.SIGHUP, 4), f"{name}: ends for the hang-up (got {code})")
        changed = changed_files(before, tree_files(tree))
        log = tree.read("GT/VORNEKA/ROTAKEY.LOG")
        check(changed in ([BUFFER], [BUFFER, "GT/VORNEKA/ROTAKEY.LOG"]) and
              b"Changed Password" not in log,
              f"{name}: no password changed", f"changed: {changed}\n{log!r}")


cases = [
    ("SIGTERM at the first prompt", signal.SIGTERM, "first prompt"),
    ("SIGHUP at the first prompt", signal.SIGHUP, "first prompt"),
    ("SIGTERM mid-entry", signal.SIGTERM, "mid-entry"),
    ("SIGHUP at the second prompt", signal.SIGHUP, "second prompt"),
]
for name, sig, stage in cases:
    signalled(name, sig, stage)
signalled("SIGTERM, remote caller at the second prompt", signal.SIGTERM,
          "second prompt", baud="2400")
signalled("SIGHUP, remote caller mid-entry", signal.SIGHUP, "mid-entry", baud="2400")
signalled("SIGTERM after a new history record", signal.SIGTERM, "second prompt",
          with_history=False)
hung_up("terminal hung up at the first prompt")
finish()
