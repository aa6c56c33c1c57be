"""The sysop's password policy as a remote caller meets it: with
ROTAKEY_STRENGTH=2 and a word list, each password the policy refuses is
explained in one line on the caller's line and on the local screen (tmux),
in both text sets, and the caller is asked again until a good one is saved.
Nothing of a refused password is on the line, the screen, or in any file of
the tree afterwards. A word list that cannot be read and an estimator that
cannot be loaded stop the run before anything is asked."""

import os
import shutil
import tempfile

from harness import (BINARY, FIRST_PROMPT, SECOND_PROMPT, HostTree, Pty,
                     changed_files, check, dos_text, finish, run, tree_files,
                     wait_until, write_change_tree)
from tmux_screen import TmuxScreen, colours_of

# The caller JOHN SMITH, who remembers OLDSECRET, WINTER and AUTUMN.
REFUSED = [
    (b"smith77", "That Password Holds Your Name."),
    (b"tu1ip!bed", "That Password Is On The Sysop's List."),
    (b"winter1", "That Is Too Close To A Password You Used Before."),
    (b"retniw", "That Is Too Close To A Password You Used Before."),
    (b"qwerty12", "That Password Is Too Easy To Guess."),
]
GOOD = b"kv7#qp2!zx9w"
SAVED = b"Your New Password Has Been Saved."


def policy_tree(tree, ansi):
    env = write_change_tree(tree, baud="2400")
    if ansi:
        tree.write("GT/GTUSER.BBS", dos_text(
            "01 JOHN SMITH SPRINGFIELD 2400 1 ANSI 1 0 0 0 0\n"))
    tree.write("GT/VORNEKA/ROTAKEY.BAN", b"; the sysop's list\r\n\r\nTULIP\r\n")
    env["ROTAKEY_STRENGTH"] = "2"
    return env


def screen_shows(screen, text):
    return any(text in row for row in screen.text())


def reason_colour(screen, text):
    """The foreground of the first character of `text` on the screen."""
    for number, row in enumerate(screen.text()):
        at = row.find(text)
        if at >= 0:
            return colours_of(screen.cells()[number][at][1])[0]
    return None


def refused_then_saved(ansi):
    name = "ANSI" if ansi else "plain"
    red = b"\x1b[1;31m" if ansi else b""
    with HostTree() as tree, Pty() as line:
        env = policy_tree(tree, ansi)
        env["ROTAKEY_LINE"] = line.name
        env["TERM"] = "xterm"
        with TmuxScreen([], env, BINARY, rows=26) as screen:
            for entry, reason in REFUSED:
                at = len(line.output)
                check(line.read_until(FIRST_PROMPT, 30),
                      f"{name}: the first prompt before {entry!r}", line.output)
                line.send(entry + b"\r")
                check(line.read_until(SECOND_PROMPT, 30),
                      f"{name}: the second prompt", line.output[at:])
                line.send(entry + b"\r")
                wanted = red + reason.encode() + b"\n\r\r"
                check(line.read_until(wanted, 30),
                      f"{name}: {reason} on the line", line.output[at:])
                check(wait_until(lambda: screen_shows(screen, reason), 30),
                      f"{name}: {reason} on the local screen",
                      "\n".join(screen.text()))
                # Bright red as the other refusals, or the plain text's grey.
                colour = reason_colour(screen, reason)
                check(colour == (91 if ansi else None) or
                      (not ansi and colour in (37, None)),
                      f"{name}: {reason} in its colour (got {colour})")
                for row in screen.text():
                    check(entry.decode().upper() not in row.upper(),
                          f"{name}: {entry!r} is not on the screen", row)
            check(line.read_until(FIRST_PROMPT, 30),
                  f"{name}: asked again", line.output[-300:])
            line.send(GOOD + b"\r")
            check(line.read_until(SECOND_PROMPT, 30), f"{name}: again")
            line.send(GOOD + b"\r")
            check(line.read_until(SAVED, 30), f"{name}: saved",
                  line.output[-300:])
            code = screen.wait_exit(30)
            check(code == 0, f"{name}: exit 0 (got {code})",
                  "\n".join(screen.text()))
        check(tree.read("GT/USER.CTL").find(GOOD.upper()) > 0,
              f"{name}: the good password is in USER.CTL")
        everything = line.output.upper() + b"".join(
            data if isinstance(data, bytes) else data.encode()
            for data in tree_files(tree).values()).upper()
        for entry, _ in REFUSED:
            check(entry.upper() not in everything,
                  f"{name}: {entry!r} is nowhere: line, log, report, files")
        log = tree.read("GT/VORNEKA/ROTAKEY.LOG")
        check(b"JOHN SMITH Changed Password ******** to ********" in log,
              f"{name}: the change is logged without a password", log)


refused_then_saved(ansi=False)
refused_then_saved(ansi=True)


def stopped_before_asking(name, env, tree, expected):
    """The run ends with exit code 2 and `expected` on standard error;
    nothing is asked on the line and no file but the log changes."""
    with Pty() as line:
        env["ROTAKEY_LINE"] = line.name
        before = tree_files(tree)
        code, out = run([], env)
        check(code == 2, f"{name}: exit 2 (got {code})", out)
        check(expected in out, f"{name}: {expected!r} on standard error", out)
        Pty.settle()  # whatever the ended run sent has come
        check(FIRST_PROMPT not in line.output, f"{name}: nothing asked",
              line.output)
        changed = changed_files(before, tree_files(tree))
        check(all(f.endswith(("ROTAKEY.LOG", "RKMSGLOG.TXT")) for f in changed),
              f"{name}: only the log and the report buffer change",
              str(changed))


# A word list that is there but cannot be read: a folder in its place.
with HostTree() as tree:
    env = policy_tree(tree, ansi=False)
    os.remove(tree.path("GT/VORNEKA/ROTAKEY.BAN"))
    os.makedirs(tree.path("GT/VORNEKA/ROTAKEY.BAN"))
    stopped_before_asking("unreadable list", env, tree,
                          b"Unable To Open C:\\GT\\VORNEKA\\ROTAKEY.BAN")

# No word list at all is an empty one: the run asks.
with HostTree() as tree, Pty() as line:
    env = policy_tree(tree, ansi=False)
    os.remove(tree.path("GT/VORNEKA/ROTAKEY.BAN"))
    env["ROTAKEY_LINE"] = line.name
    with TmuxScreen([], env, BINARY, rows=26) as screen:
        check(line.read_until(FIRST_PROMPT, 30), "no list: the caller is asked",
              line.output)

# An estimator that cannot be loaded: a broken library found first.
with HostTree() as tree:
    env = policy_tree(tree, ansi=False)
    broken = tempfile.mkdtemp(prefix="rotakey-lib-")
    try:
        with open(os.path.join(broken, "libzxcvbn.so.0"), "wb") as f:
            f.write(b"not a library")
        env["LD_LIBRARY_PATH"] = broken
        stopped_before_asking("no estimator", env, tree,
                              b"Unable To Open libzxcvbn.so.0")
    finally:
        shutil.rmtree(broken)

finish()
