"""The sysop's message of a change is posted whatever the report buffer
file does, and the message area stays whole whatever the run meets there:
a buffer file that cannot be written (read-only, a FIFO, a symbolic link);
a host's text file that does not end in a line end, with a run killed
between our text and our header; a header the host appends while we post;
and a new text file left empty by a run killed before its text."""

import os
import signal
import subprocess
import struct
from concurrent.futures import ThreadPoolExecutor

from harness import (BINARY, HostTree, PausedWrite, Pty, check, finish,
                     message_header, run, run_change, shown, skip, succeeds,
                     tree_files, wait_ended, write_change_tree, FIRST_PROMPT,
                     SECOND_PROMPT)

AREA = "GT/MSGS/SYSOP/"
INDEX = AREA + "MESSAGE.CTL"
TEXT = AREA + "GTMSGS/00001.MES"
BUFFER = "GT/VORNEKA/RKMSGLOG.TXT"
LOG = "GT/VORNEKA/ROTAKEY.LOG"
USERS = "GT/USER.CTL"
CONTROL = "GT/VORNEKA/ROTAKEY.CTL"
BUFFER_NAME = "C:\\GT\\VORNEKA\\RKMSGLOG.TXT"
NOT_WRITTEN = b"        No Message Log Written"
BOX = (b" " * 18 + b"\xda" + b"\xc4" * 39 + b"\xbf \r\n" +
       b" " * 18 + b"\xb3" + b" " * 12 + b"Rotakey Report" + b" " * 13 + b"\xb3 \r\n" +
       b" " * 18 + b"\xc0" + b"\xc4" * 39 + b"\xd9 \r\n")


def numbers(index):
    return [struct.unpack("<H", index[i + 1:i + 3])[0]
            for i in range(0, len(index), 128)]


def our_head(place):
    return b"\x18SOM%d\r\n\r\n" % place + BOX + b"\r\n"


def posted_whole(name, text, place):
    """`text` is one message of ours at `place`, holding the change."""
    check(text.startswith(our_head(place)) and
          b"JOHN SMITH Has Changed Password From ******** to ********" in text and
          text.endswith(b"Rotakey 1.00\r\n"),
          f"{name}: the message is posted whole", repr(text))


# A report buffer file that cannot be written costs that file: the notice
# names it, the message is posted from the run's own lines, and no log line
# says that it was not.
def buffer_read_only(tree):
    tree.write(BUFFER, b"")
    if os.geteuid() != 0:
        os.chmod(tree.path(BUFFER), 0o400)
        return []
    path = tree.path(BUFFER)
    if not (succeeds(["mount", "--bind", path, path]) and
            succeeds(["mount", "-o", "remount,bind,ro", path, path])):
        succeeds(["umount", path])
        return None
    return [path]


def buffer_fifo(tree):
    os.mkfifo(tree.path(BUFFER), 0o600)
    return []


def buffer_link(tree):
    tree.write("GT/VORNEKA/SYSOP.TXT", b"the sysop's own notes\r\n")
    os.symlink(tree.path("GT/VORNEKA/SYSOP.TXT"), tree.path(BUFFER))
    return []


def buffer_fails(name, setup):
    with HostTree() as tree, Pty() as console:
        env = write_change_tree(tree)
        old_text = tree.read(TEXT)
        mounts = setup(tree)
        if mounts is None:
            skip(f"{name}: the buffer file cannot be made read-only here")
            return
        try:
            err_path = tree.path("stderr.txt")
            with open(err_path, "wb") as err:
                proc = subprocess.Popen([BINARY], env=env, stdin=console.slave,
                                        stdout=console.slave, stderr=err)
                for prompt in (FIRST_PROMPT, SECOND_PROMPT):
                    if not console.read_until(prompt, 40, proc):
                        break
                    console.send(b"NEWPASS1\r")
                code = wait_ended(proc, 60)
        finally:
            for path in mounts:
                succeeds(["umount", path])
        with open(err_path, "rb") as f:
            stderr = f.read()
        out = console.output
        check(code == 0, f"{name}: exit code 0 (got {code})", out[-2000:])
        check(shown(out, "Unable To Rotakey Log File") and shown(out, BUFFER_NAME),
              f"{name}: the notice names the buffer file", out[-2000:])
        posted_whole(name, tree.read(TEXT)[len(old_text):], 1)
        check(numbers(tree.read(INDEX)) == [1, 2], f"{name}: its header",
              repr(numbers(tree.read(INDEX))))
        check(NOT_WRITTEN not in tree.read(LOG), f"{name}: no line of a "
              "message not written", tree.read(LOG))
        link_line = (f"rotakey: {BUFFER_NAME} is a symbolic link and is not "
                     "followed").encode()
        if setup is buffer_link:
            check(tree.read("GT/VORNEKA/SYSOP.TXT") == b"the sysop's own notes\r\n",
                  f"{name}: the file it points to is untouched")
            check(os.path.islink(tree.path(BUFFER)), f"{name}: the link stays")
            check(link_line in stderr, f"{name}: standard error says why",
                  stderr.decode("latin-1"))
        else:
            check(link_line not in stderr, f"{name}: no word of a link",
                  stderr.decode("latin-1"))


# A change whose write pauses where `pause` says: the caller types the new
# password twice, and the run is left paused there, before `what`.
def paused_change(name, what, env, console, pause):
    proc = subprocess.Popen([BINARY], env=pause.environment(env),
                            stdin=console.slave, stdout=console.slave,
                            stderr=console.slave)
    for prompt in (FIRST_PROMPT, SECOND_PROMPT):
        console.read_until(prompt, 40, proc)
        console.send(b"NEWPASS1\r")
    check(pause.wait_paused(), f"{name}: the run stops before {what}",
          console.output[-2000:])
    return proc


# The same, the run killed where it paused.
def killed_at_pause(name, what, env, console, pause):
    proc = paused_change(name, what, env, console, pause)
    proc.send_signal(signal.SIGKILL)
    check(wait_ended(proc) == -signal.SIGKILL, f"{name}: killed")
    pause.release()


# The host's text file ends without a line end, or with Ctrl-Z: a run killed
# between our text and our header leaves our text after that last byte; the
# next run cuts it at its start, and the next post gives one text under one
# header.
def killed_before_header(name, last_bytes):
    with HostTree() as tree, Pty() as console, \
            PausedWrite("MESSAGE.CTL", 1) as pause:
        env = write_change_tree(tree)
        old_text = tree.read(TEXT)[:-2] + last_bytes  # no CR LF at its end
        tree.write(TEXT, old_text)
        due = {f: tree.read(f) for f in (USERS, CONTROL)}
        killed_at_pause(name, "the header", env, console, pause)
        orphan = tree.read(TEXT)[len(old_text):]
        check(tree.read(TEXT).startswith(old_text) and
              orphan.startswith(our_head(1)),
              f"{name}: our text follows the host's last byte", repr(orphan))
        check(numbers(tree.read(INDEX)) == [1], f"{name}: no header yet")
        # The next run (the caller is not due now) cuts it at its start.
        code, out = run([], env)
        check(code == 0, f"{name}: the next run ends with 0 (got {code})",
              out[-1500:])
        check(tree.read(TEXT) == old_text, f"{name}: the text is cut off",
              repr(tree.read(TEXT)[len(old_text) - 10:]))
        # Due again: the next post gives the message once, under its header.
        for f, data in due.items():
            tree.write(f, data, 0o600)
        code, out = run_change(env)
        check(code == 0, f"{name}: the next post ends with 0 (got {code})",
              out[-1500:])
        text = tree.read(TEXT)
        check(text.count(b"\x18SOM1") == 1, f"{name}: our text once",
              repr(text))
        posted_whole(name, text[len(old_text):], 1)
        check(numbers(tree.read(INDEX)) == [1, 2], f"{name}: one header",
              repr(numbers(tree.read(INDEX))))


# The host appends a header of its own (message 2) just before we write
# ours: ours never goes over it; our text is taken back and posted again as
# message 3, at its place.
def host_posts_meanwhile(name):
    with HostTree() as tree, Pty() as console, \
            PausedWrite("MESSAGE.CTL", 1) as pause:
        env = write_change_tree(tree)
        old_text = tree.read(TEXT)
        proc = paused_change(name, "the header", env, console, pause)
        host_header = message_header(2, "JANE DOE", "MARY SYSOP", "Meanwhile")
        with open(tree.path(INDEX), "ab") as f:
            f.write(host_header)
        pause.release()
        code = wait_ended(proc, 60)
        check(code == 0, f"{name}: exit code 0 (got {code})",
              console.output[-2000:])
        index = tree.read(INDEX)
        check(numbers(index) == [1, 2, 3] and index[128:256] == host_header,
              f"{name}: the host's header kept, ours after it",
              repr(numbers(index)))
        text = tree.read(TEXT)
        check(text.count(b"\x18SOM") == 2, f"{name}: our text once",
              repr(text))
        posted_whole(name, text[len(old_text):], 2)


# A run killed after it made a new text file but before its text leaves an
# empty file; the next run removes it, and the next post makes it whole.
def killed_in_new_file(name):
    with HostTree() as tree, Pty() as console, \
            PausedWrite("00002.MES", 1) as pause:
        env = write_change_tree(tree)
        tree.write(INDEX, message_header(10, "JANE DOE", "MARY SYSOP", "Ten"))
        due = {f: tree.read(f) for f in (USERS, CONTROL)}
        new_file = AREA + "GTMSGS/00002.MES"
        killed_at_pause(name, "the text", env, console, pause)
        check(tree.exists(new_file) and tree.read(new_file) == b"",
              f"{name}: the new file is there, empty")
        code, out = run([], env)
        check(code == 0, f"{name}: the next run ends with 0 (got {code})",
              out[-1500:])
        check(not tree.exists(new_file), f"{name}: the empty file is removed",
              repr(sorted(tree_files(tree))))
        for f, data in due.items():
            tree.write(f, data, 0o600)
        code, out = run_change(env)
        check(code == 0, f"{name}: the next post ends with 0 (got {code})",
              out[-1500:])
        posted_whole(name, tree.read(new_file), 0)
        check(numbers(tree.read(INDEX)) == [10, 11], f"{name}: its header",
              repr(numbers(tree.read(INDEX))))


cases = [
    (buffer_fails, "read-only buffer file", buffer_read_only),
    (buffer_fails, "buffer file a FIFO", buffer_fifo),
    (buffer_fails, "buffer file a symbolic link", buffer_link),
    (killed_before_header, "text without a final line end", b"!"),
    (killed_before_header, "text ending in Ctrl-Z", b"\r\n\x1a"),
    (host_posts_meanwhile, "host posts meanwhile"),
    (killed_in_new_file, "killed in a new text file"),
]
# Independent cases side by side: the 6.5-second notices do not add up.
with ThreadPoolExecutor(max_workers=len(cases)) as pool:
    for done in [pool.submit(case[0], *case[1:]) for case in cases]:
        done.result()
finish()
