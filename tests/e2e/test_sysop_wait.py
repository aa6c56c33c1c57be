"""A start by the host holds the caller's line, so a wait for the sysop
must end: without CONFIG the default-configuration window and the editor it
opens wait at most ROTAKEY_IDLE_SECONDS for a key (each key starts the time
again), then the run ends with exit code 0 and a line in the activity log,
and nothing typed in the editor is saved. With CONFIG the sysop asked for
the editor, and it waits. No way of ending a first start leaves an empty
or half control file behind: the default record is saved before the window
waits, a refused start makes no file, and a control file that vanished
during the dialogue is not made again."""

import os
import signal

from harness import (FIRST_PROMPT, SECOND_PROMPT, HostTree, Pty, check,
                     clean_env, config_record, finish, shown, start,
                     tree_files, wait_ended, wait_until, write_change_tree)

CONTROL = "GT/VORNEKA/ROTAKEY.CTL"
LOG = "GT/VORNEKA/ROTAKEY.LOG"
WINDOW = b"ENTER To Edit The Config"
EDITOR = b"Password Change Frequency"


def first_start_tree(tree, idle="2"):
    tree.write("GT/GT.CNF", "BB=C:\\GT\\BBS\r\nCM=2\r\nSM=c:\\gt\\msgs\r\n")
    return clean_env(GTPATH="C:\\GT", ROTAKEY_DRIVE_C=tree.dir,
                     ROTAKEY_IDLE_SECONDS=idle)


DEFAULTS = config_record("C:\\GT\\", message_area_path="C:\\GT\\MSGS\\",
                         com_port=2)


def unanswered(name, keys=(), control=None):
    """Nobody answers (after `keys`, each sent once the screen shows what
    it waits for): exit code 0 after the limit, the defaults saved whole,
    the reason in the log."""
    with HostTree() as tree, Pty() as console:
        env = first_start_tree(tree)
        if control is not None:
            tree.write(CONTROL, control, 0o600)
        proc = start([], env, console=console)
        for wait_for, key in keys:
            check(console.read_until(wait_for, 15, proc),
                  f"{name}: {wait_for!r} is shown", console.output)
            console.send(key)
        code = wait_ended(proc, 60)
        check(code == 0, f"{name}: ends with exit code 0 (got {code})",
              console.output[-2000:])
        check(tree.exists(CONTROL) and tree.read(CONTROL) == DEFAULTS,
              f"{name}: the control file holds the defaults, whole")
        log = tree.read(LOG) if tree.exists(LOG) else b""
        check(b"  *ERROR* No Sysop Key For 2 Seconds\r\n" in log,
              f"{name}: the log says why", log)


unanswered("the default window")
unanswered("the editor after the window",
           keys=[(WINDOW, b"\r"), (EDITOR, b"7")])
unanswered("an empty control file of an earlier start", control=b"")
unanswered("a control file too short for its settings",
           control=b"\x64\x00" + b"\x20" * 40)


# With CONFIG the editor is what the sysop asked for: it outlasts the limit
# and ends by the sysop's keys.
with HostTree() as tree, Pty() as console:
    env = first_start_tree(tree, idle="1")
    proc = start(["CONFIG"], env, console=console)
    check(console.read_until(WINDOW, 15, proc), "CONFIG: the window is shown",
          console.output)
    check(not wait_until(lambda: proc.poll() is not None, 3),
          "CONFIG: the window waits past the limit")
    console.send(b"\r")
    check(console.read_until(EDITOR, 15, proc), "CONFIG: the editor opens")
    # A change, so that Esc asks.
    console.send(b"7")
    check(wait_until(lambda: shown(console.output, "[730]"), 15),
          "CONFIG: the change is shown", console.output)
    console.send(b"\x1b")
    check(wait_until(lambda: shown(console.output, "Configuration File?"), 15),
          "CONFIG: the save prompt", console.output)
    console.send(b"n")
    code = wait_ended(proc)
    check(code == 0, f"CONFIG: the sysop's Esc and No end it (got {code})")


# SIGTERM while the window waits: the defaults are on disk already.
with HostTree() as tree, Pty() as console:
    env = first_start_tree(tree, idle="300")
    proc = start([], env, console=console)
    check(console.read_until(WINDOW, 15, proc), "SIGTERM: the window is shown")
    proc.send_signal(signal.SIGTERM)
    code = wait_ended(proc)
    check(code == -signal.SIGTERM, f"SIGTERM: dies of it (got {code})")
    check(tree.exists(CONTROL) and tree.read(CONTROL) == DEFAULTS,
          "SIGTERM at the window: the control file holds the defaults")


# A host path too long for the default paths is refused before any file
# is made.
with HostTree() as tree:
    os.makedirs(tree.path("GT"))
    gtpath = tree.path("GT")  # "...\VORNEKA\ROTAKEY.LOG" exceeds 40
    with Pty() as console:
        proc = start([], clean_env(GTPATH=gtpath), console=console)
        code = wait_ended(proc)
        check(code == 2, f"long host path: exit code 2 (got {code})",
              console.output)
    check(os.listdir(tree.path("GT")) == [], "long host path: no file made",
          f"{os.listdir(tree.path('GT'))}")


# The control file vanishes while the caller types: it is not made again;
# the run stops with the file's name and changes nothing.
with HostTree() as tree, Pty() as console:
    env = write_change_tree(tree)
    proc = start([], env, console=console)
    check(console.read_until(FIRST_PROMPT, 15, proc), "vanished: first prompt")
    before = tree_files(tree)
    os.remove(tree.path(CONTROL))
    console.send(b"NEWPASS1\r")
    if console.read_until(SECOND_PROMPT, 15, proc):
        console.send(b"NEWPASS1\r")
    code = wait_ended(proc)
    check(code == 2, f"vanished: exit code 2 (got {code})", console.output[-2000:])
    check(shown(console.output, "Unable To Open") and
          shown(console.output, "C:\\GT\\VORNEKA\\ROTAKEY.CTL"),
          "vanished: the notice names the control file", console.output[-3000:])
    check(not tree.exists(CONTROL), "vanished: not made again")
    after = tree_files(tree)
    check(after["GT/USER.CTL"] == before["GT/USER.CTL"],
          "vanished: USER.CTL unchanged")

finish()
