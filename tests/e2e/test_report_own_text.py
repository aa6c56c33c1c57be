"""The sysop's message of a run holds that run's report lines and nothing
else, and the host's message area is safe from what the run meets there:
the editor started (and left open) while a run writes and posts its report;
a message text file of 64 GiB, sparse, which the run posts after in little
memory; and a text of ours cut off before its header, which the next run
cuts at its start, before the host could post after it."""

import os
import struct

from harness import (FIRST_PROMPT, SECOND_PROMPT, BINARY, FileLock, HostTree,
                     Pty, check, finish, message_header, run, run_change,
                     skip, start, wait_ended, wait_until, write_change_tree)
from tmux_screen import TmuxScreen

AREA = "GT/MSGS/SYSOP/"
INDEX = AREA + "MESSAGE.CTL"
TEXT = AREA + "GTMSGS/00001.MES"
BUFFER = "GT/VORNEKA/RKMSGLOG.TXT"
BOX = (b" " * 18 + b"\xda" + b"\xc4" * 39 + b"\xbf \r\n" +
       b" " * 18 + b"\xb3" + b" " * 12 + b"Rotakey Report" + b" " * 13 + b"\xb3 \r\n" +
       b" " * 18 + b"\xc0" + b"\xc4" * 39 + b"\xd9 \r\n")


def our_text(place, report):
    """A message of ours as it lies in its text file; `report` with CR LF."""
    return b"\x18SOM%d\r\n\r\n" % place + BOX + b"\r\n" + report + b"\r\n"


def numbers(index):
    return [struct.unpack("<H", index[i + 1:i + 3])[0]
            for i in range(0, len(index), 128)]


# The editor starts while a run has written its report and waits for
# MESSAGE.CTL, which the test holds: the editor's start empties the report
# buffer, and the message is still the run's.
with HostTree() as tree, Pty() as console:
    env = write_change_tree(tree)
    old_text = tree.read(TEXT)
    run_proc = start([], env, console=console)
    check(console.read_until(FIRST_PROMPT, 30, run_proc),
          "editor meanwhile: the caller is asked", console.output)
    run_report = b""
    with FileLock(tree.path(INDEX)) as held:
        console.send(b"NEWPASS1\r")
        console.read_until(SECOND_PROMPT, 30, run_proc)
        console.send(b"NEWPASS1\r")
        check(wait_until(lambda: tree.read(BUFFER).endswith(b"Rotakey 1.00"), 8),
              "editor meanwhile: the run writes its report", console.output)
        run_report = tree.read(BUFFER)
        with TmuxScreen(["CONFIG"], env, BINARY) as editor:
            shown = wait_until(lambda: "Password Change Frequency (Days)" in
                               "\n".join(editor.text()), 8)
            check(shown and tree.read(BUFFER) == b"",
                  "editor meanwhile: the editor is up and has emptied the "
                  "report buffer", "\n".join(editor.text()))
            held.release()
            code = wait_ended(run_proc, 30)
            check(code == 0, f"editor meanwhile: the run ends with 0 (got {code})",
                  console.output[-2000:])
            check(editor.wait_exit(0.1) is None,
                  "editor meanwhile: the editor is still open")
    check(run_report.startswith(b"         Rotakey Execution Completed on") and
          b"JOHN SMITH Has Changed Password" in run_report,
          "editor meanwhile: the run's report lines", repr(run_report))
    check(tree.read(TEXT) == old_text + our_text(1, run_report),
          "editor meanwhile: the message holds the run's lines, whole",
          repr(tree.read(TEXT)[len(old_text):]))
    check(numbers(tree.read(INDEX)) == [1, 2], "editor meanwhile: its header")

# A text file of 64 GiB, sparse: the run reads only its tail, and posts after
# it in little memory.
with HostTree() as tree:
    env = write_change_tree(tree)
    old_text = tree.read(TEXT)
    huge = 64 << 30
    try:
        os.truncate(tree.path(TEXT), huge)
        sparse = os.stat(tree.path(TEXT)).st_blocks * 512 < (1 << 20)
    except OSError as error:
        sparse = False
        skip(f"64 GiB text file: this file system refused it ({error})")
    if sparse:
        rss_file = tree.path("max-rss")
        code, out = run_change(env, prefix=["/usr/bin/time", "-f", "%M",
                                            "-o", rss_file])
        check(code == 0, f"64 GiB text file: the run ends with 0 (got {code})",
              out[-2000:])
        with open(rss_file) as f:
            max_rss_kib = int(f.read().split()[-1])
        check(max_rss_kib < 64 * 1024,
              f"64 GiB text file: the run stays small ({max_rss_kib} KiB)")
        with open(tree.path(TEXT), "rb") as f:
            size = os.fstat(f.fileno()).st_size
            posted = os.pread(f.fileno(), size - huge, huge)
        check(posted.startswith(b"\x18SOM1\r\n\r\n" + BOX) and
              b"JOHN SMITH Has Changed Password" in posted,
              "64 GiB text file: the message follows it", repr(posted))
        check(numbers(tree.read(INDEX)) == [1, 2], "64 GiB text file: its header")
        os.remove(tree.path(TEXT))
    elif not os.path.exists(tree.path(TEXT)) or \
            os.stat(tree.path(TEXT)).st_size == huge:
        skip("64 GiB text file: this file system does not keep it sparse")

# A text of ours cut off before its header (a run ended between the two) is
# cut at the start of the next run that may post, even one that posts
# nothing; then a host's post lands where it belongs. The editor, which
# never posts, leaves the area alone.
with HostTree() as tree:
    env = write_change_tree(tree, excluded_levels="5")  # John is excluded
    old_text = tree.read(TEXT)
    orphan = our_text(1, b" \r\n   JOHN SMITH Has Changed Password\r\n")
    tree.write(TEXT, old_text + orphan)
    code, out = run(["CONFIG"], env)
    check(tree.read(TEXT) == old_text + orphan,
          f"orphan text: the editor leaves it (exit {code})", out[-1500:])
    code, out = run([], env)
    check(code == 0, f"orphan text: the excluded caller's run ends with 0 "
          f"(got {code})", out[-1500:])
    check(tree.read(TEXT) == old_text, "orphan text: cut at the run's start",
          repr(tree.read(TEXT)))
    check(numbers(tree.read(INDEX)) == [1], "orphan text: no header made")
    # The host posts message 2 at place 1, as it would.
    host_text = b"\x18SOM1\r\nHost's second message\r\n"
    with open(tree.path(TEXT), "ab") as f:
        f.write(host_text)
    with open(tree.path(INDEX), "ab") as f:
        f.write(message_header(2, "JANE DOE", "MARY SYSOP", "Again"))
    text = tree.read(TEXT)
    check(text.count(b"\x18SOM1") == 1 and text.endswith(host_text),
          "orphan text: the host's message 2 is the only text at its place",
          repr(text))

finish()
