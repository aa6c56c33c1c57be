"""Signals while the caller is in the password dialogue, and after the
change is stored.

- SIGTERM and SIGINT stop the run: one activity-log line says so, then the
  process dies of the signal, with the terminal (and a remote caller's
  line) in the modes it had before and the cursor shown again; no password
  is changed.
- SIGHUP is a hang-up: at any prompt the lost-carrier end (the log line,
  the sysop's notice, nothing changed, exit code 4); once the change is
  stored, exit code 0 with the change's log line and the sysop's message.
  The caller's line is the run's controlling terminal here, as under
  getty, so that closing it sends the kernel's SIGHUP.
- The word to the caller comes after the change is logged and posted: a
  line that takes nothing then (held by flow control) keeps neither a
  SIGTERM nor the run's own end waiting long."""

import fcntl
import os
import signal
import subprocess
import termios
import time

from harness import (BINARY, FIRST_PROMPT, SECOND_PROMPT, HostTree,
                     PausedWrite, Pty, asks_again, changed_files, check,
                     finish, reach_stage, shown, start, tree_files,
                     wait_ended, wait_until, write_change_tree)

BUFFER = "GT/VORNEKA/RKMSGLOG.TXT"  # emptied by every start-up
LOG = "GT/VORNEKA/ROTAKEY.LOG"
CONTROL = "GT/VORNEKA/ROTAKEY.CTL"
USERS = "GT/USER.CTL"
INDEX = "GT/MSGS/SYSOP/MESSAGE.CTL"
TEXT = "GT/MSGS/SYSOP/GTMSGS/00001.MES"  # the message is appended to it
SHOW_CURSOR = b"\x1b[?25h"
NORMAL_COLOURS = b"\x1b[0m"
LOST = b"*ERROR* Caller Connection Lost\r\n"
CHANGED = b"JOHN SMITH Changed Password ******** to ********\r\n"
SAVED = b"Your New Password Has Been Saved."


def new_log_lines(before, after):
    check(after.startswith(before), "the log is only appended to")
    return after[len(before):].splitlines()


def stopped_by(name, sig, stage, baud="LOCAL", with_history=True):
    """SIGTERM or SIGINT at a prompt."""
    with HostTree() as tree, Pty() as console, Pty() as line:
        env = write_change_tree(tree, baud=baud, with_history=with_history)
        env["ROTAKEY_LINE"] = line.name
        caller = console if baud == "LOCAL" else line
        before = tree_files(tree)
        console_modes, line_modes = console.modes(), line.modes()
        proc = start([], env, console=console)
        check(reach_stage(stage, caller, proc),
              f"{name}: the dialogue reaches the {stage}",
              console.output + line.output)
        check(console.modes() != console_modes, f"{name}: the console is raw")
        mark = len(console.output)
        proc.send_signal(sig)
        code = wait_ended(proc)
        check(code == -sig, f"{name}: dies of the signal (got {code})",
              console.output[mark:])
        check(console.modes() == console_modes,
              f"{name}: the console's modes are restored")
        if baud != "LOCAL":
            check(line.modes() == line_modes,
                  f"{name}: the line's modes are restored")
        Pty.settle()
        rescue = console.output[mark:]
        check(SHOW_CURSOR in rescue and NORMAL_COLOURS in rescue,
              f"{name}: the cursor and the colours are put right", rescue)
        after = tree_files(tree)
        event = f"*ERROR* Stopped By {signal.Signals(sig).name}".encode()
        lines = new_log_lines(before[LOG], after[LOG])
        check(len(lines) == 1 and lines[0].endswith(b"  " + event),
              f"{name}: one log line says the run was stopped", lines)
        changed = changed_files(before, after)
        allowed = [LOG, BUFFER] + ([] if with_history else [CONTROL])
        check(all(f in allowed for f in changed),
              f"{name}: no password changed", f"changed: {changed}")
        if not with_history:
            # The record made at the start of this run claims no change:
            # the next run asks again.
            asks_again(env, name)


def line_is_terminal(line):
    """A preexec for a run whose controlling terminal is the caller's line,
    as under getty."""
    def preexec():
        os.setsid()
        fd = os.open(line.name, os.O_RDWR)
        fcntl.ioctl(fd, termios.TIOCSCTTY, 0)
        os.close(fd)
    return preexec


def start_on_line(env, console, line, pause=None):
    if pause is not None:
        env = pause.environment(env)
    return subprocess.Popen([BINARY], env=env, stdin=console.slave,
                            stdout=console.slave, stderr=console.slave,
                            preexec_fn=line_is_terminal(line))


def hang_up(how, proc, line):
    if how == "SIGHUP":
        proc.send_signal(signal.SIGHUP)
    else:
        line.hang_up()  # the kernel's SIGHUP for the controlling terminal


def hung_up_at_prompt(how, stage, baud="2400"):
    """SIGHUP, or the line's own hang-up, at a prompt: the lost-carrier
    end."""
    name = f"{how} at the {stage}" + (", local caller" if baud == "LOCAL" else "")
    with HostTree() as tree, Pty() as console, Pty() as line:
        env = write_change_tree(tree, baud=baud)
        env["ROTAKEY_LINE"] = line.name
        before = tree_files(tree)
        console_modes = console.modes()
        proc = start_on_line(env, console, line)
        caller = console if baud == "LOCAL" else line
        check(reach_stage(stage, caller, proc),
              f"{name}: the dialogue reaches the {stage}",
              console.output + line.output)
        hang_up(how, proc, line)
        code = wait_ended(proc)
        check(code == 4, f"{name}: exit code 4 (got {code})",
              console.output[-2000:])
        Pty.settle()
        check(console.modes() == console_modes,
              f"{name}: the console's modes are restored")
        check(shown(console.output, "Caller Connection Lost") and
              shown(console.output, "Password Not Changed"),
              f"{name}: the sysop's notice", console.output[-3000:])
        after = tree_files(tree)
        lines = new_log_lines(before[LOG], after[LOG])
        check(len(lines) == 1 and lines[0].endswith(b"  " + LOST.rstrip()),
              f"{name}: one log line says the caller is lost", lines)
        changed = changed_files(before, after)
        check(all(f in (LOG, BUFFER) for f in changed),
              f"{name}: no password changed", f"changed: {changed}")


def console_hung_up(name):
    """A local caller's terminal, the run's controlling terminal, goes away:
    the kernel's SIGHUP, or the end of the keyboard input, whichever the
    program meets first; either ends the run with exit code 4."""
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
        check(code == 4, f"{name}: exit code 4 (got {code})")
        after = tree_files(tree)
        lines = new_log_lines(before[LOG], after[LOG])
        check(len(lines) == 1 and (lines[0].endswith(LOST.rstrip()) or
                                   lines[0].endswith(b"Keyboard Input Ended")),
              f"{name}: one log line says why", lines)
        changed = changed_files(before, after)
        check(all(f in (LOG, BUFFER) for f in changed),
              f"{name}: no password changed", f"changed: {changed}")


def after_the_change(how):
    """The change is being stored when the caller's line stops taking
    output (flow control): the word to the caller waits on it, outside the
    hold. Then `how` comes: SIGHUP, the line's hang-up, SIGTERM, or nothing
    (the run ends by itself within its bound)."""
    name = f"{how} on a stalled line after the change"
    with HostTree() as tree, Pty() as console, Pty() as line, \
            PausedWrite("USER.CTL", 1) as pause:
        env = write_change_tree(tree, baud="2400")
        env["ROTAKEY_LINE"] = line.name
        before = tree_files(tree)
        proc = start_on_line(env, console, line, pause)
        check(reach_stage("second prompt", line, proc),
              f"{name}: the dialogue reaches the second prompt", line.output)
        line.send(b"NEWPASS1\r")
        check(pause.wait_paused(), f"{name}: the change is being stored")
        termios.tcflow(line.slave, termios.TCOOFF)
        mark = len(line.output)
        pause.release()
        check(wait_until(lambda: CHANGED in tree.read(LOG) and
                         tree.read(INDEX) != before[INDEX]),
              f"{name}: the log line and the message come first",
              tree.read(LOG))
        started = time.monotonic()
        if how == "SIGTERM":
            proc.send_signal(signal.SIGTERM)
        elif how != "nothing":
            hang_up(how, proc, line)
        # Not wait_ended: its look at the ptys would wait on the stopped
        # line too.
        try:
            code = proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            proc.kill()
            code = proc.wait()
        took = time.monotonic() - started
        if line.master is not None:
            termios.tcflow(line.slave, termios.TCOON)
        expected = -signal.SIGTERM if how == "SIGTERM" else 0
        check(code == expected, f"{name}: exit {expected} (got {code})",
              console.output[-2000:])
        if how == "nothing":
            check(took < 20, f"{name}: the stalled word holds the end up "
                  f"for a bounded time (took {took:.1f} s)")
        elif how != "SIGTERM":
            check(took < 5, f"{name}: the hang-up ends the wait at once "
                  f"(took {took:.1f} s)")
        if line.master is not None:
            Pty.settle()
            check(SAVED not in line.output[mark:],
                  f"{name}: the stalled line got no word", line.output[mark:])
        after = tree_files(tree)
        lines = new_log_lines(before[LOG], after[LOG])
        check(len(lines) == 1 and lines[0].endswith(CHANGED.rstrip()),
              f"{name}: the change's log line", lines)
        check(b"JOHN SMITH Has Changed Password" in after[TEXT] and
              after[INDEX] != before[INDEX],
              f"{name}: the sysop's message is posted", after[TEXT])
        check(b"NEWPASS1" in after[USERS] and after[CONTROL] != before[CONTROL],
              f"{name}: the new password is stored")


for name, sig, stage in [
    ("SIGTERM at the first prompt", signal.SIGTERM, "first prompt"),
    ("SIGINT mid-entry", signal.SIGINT, "mid-entry"),
    ("SIGTERM at the second prompt", signal.SIGTERM, "second prompt"),
]:
    stopped_by(name, sig, stage)
stopped_by("SIGTERM, remote caller at the second prompt", signal.SIGTERM,
           "second prompt", baud="2400")
stopped_by("SIGINT, remote caller mid-entry", signal.SIGINT, "mid-entry",
           baud="2400")
stopped_by("SIGTERM after a new history record", signal.SIGTERM,
           "second prompt", with_history=False)

hung_up_at_prompt("SIGHUP", "first prompt")
hung_up_at_prompt("SIGHUP", "mid-entry")
hung_up_at_prompt("the line's hang-up", "second prompt")
hung_up_at_prompt("SIGHUP", "first prompt", baud="LOCAL")
console_hung_up("terminal hung up at the first prompt")

for how in ("SIGHUP", "the line's hang-up", "SIGTERM", "nothing"):
    after_the_change(how)
finish()
