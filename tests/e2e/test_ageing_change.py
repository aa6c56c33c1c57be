"""A full password change as the host, the caller and the sysop meet it:
a local caller typing on the keyboard and a remote caller on a pseudo-
terminal line, and afterwards USER.CTL, the history record, the activity
log, the report buffer, MESSAGE.CTL and the message text, byte for byte."""

import calendar
import os
import struct
import threading
import time

from harness import (HostTree, check, clean_env, config_record, dos_text,
                     finish, history_record, message_header, run,
                     user_record)

NOW = "2026-12-22 10:00:00"
NOW_SECONDS = calendar.timegm((2026, 12, 22, 10, 0, 0))
DAY = 86400
HOST = "C:\\GT\\"

JANE = user_record("JANE DOE", password="JANE99")
JOHN = user_record("JOHN SMITH", first_call="1-05-93", h_text="TOWN",
                   password="OLDSECRET")
OLD_TIMES = [NOW_SECONDS - 45 * DAY, NOW_SECONDS - 80 * DAY,
             NOW_SECONDS - 130 * DAY]
JOHN_HISTORY = history_record("JOHN SMITH", ["OLDSECRET", "WINTER", "AUTUMN"],
                              OLD_TIMES)

REPORT = ("         Rotakey Execution Completed on 12-22-2026 at 10:00\n\n"
          "    JOHN SMITH Has Changed Password From ******** to ********\n\n"
          " \n     Sincerely,\n\n     Rotakey 1.00")


def make_tree(tree, gtuser, history=JOHN_HISTORY, last_number=19,
              message_ctl=True, **config):
    tree.write("GT/GTUSER.BBS", dos_text(gtuser))
    tree.write("GT/USER.CTL", JANE + JOHN)
    tree.write("GT/VORNEKA/ROTAKEY.CTL", config_record(HOST, **config) + history,
               0o600)
    tree.write("GT/VORNEKA/ROTAKEY.LOG", dos_text("12-21-126 09:00  earlier\n"))
    tree.write("GT/VORNEKA/ROTAKEY.BBS", dos_text("Hello %nf, choose anew.\n"))
    tree.write("GT/SYSOP.BBS", dos_text("BOARD\nPHONE\nMARY SYSOP\n"))
    if message_ctl:
        tree.write("GT/MSGS/MESSAGE.CTL",
                   message_header(last_number, "JANE DOE", "MARY SYSOP", "Hi"))
    os.makedirs(tree.path("GT/MSGS/GTMSGS"), exist_ok=True)


def env_for(tree, **more):
    return clean_env(GTPATH="C:\\GT", ROTAKEY_DRIVE_C=tree.dir, **more)


def check_changed(name, tree, new_password, old_history=JOHN_HISTORY,
                  last_number=19, report=True):
    """USER.CTL, the history record and the log after a change."""
    users = tree.read("GT/USER.CTL")
    expected = bytearray(JANE + JOHN)
    field = new_password.encode().ljust(21, b"\0")
    expected[176 + 113:176 + 113 + 21] = field
    check(users == bytes(expected), f"{name}: only John's password changed",
          repr(users))

    control = tree.read("GT/VORNEKA/ROTAKEY.CTL")
    check(len(control) == 217 + 110, f"{name}: one history record",
          str(len(control)))
    record = control[217:327]
    old = old_history
    check(record[0:31] == old[0:31], f"{name}: history name")
    # The new text and its zero byte over the old slot: the bytes after the
    # terminator are carried through.
    slot = bytearray(old[31:52])
    slot[:len(new_password) + 1] = new_password.encode() + b"\0"
    check(record[31:52] == bytes(slot), f"{name}: password_1 new",
          repr(record[31:52]))
    set_on_1, = struct.unpack("<i", record[52:56])
    last_change, = struct.unpack("<i", record[106:110])
    check(NOW_SECONDS <= set_on_1 <= NOW_SECONDS + 60 and set_on_1 == last_change,
          f"{name}: set_on_1 and last_change now", f"{set_on_1} {last_change}")
    check(record[56:81] == old[31:56], f"{name}: slot 2 takes slot 1 with its time")
    check(record[81:106] == old[56:81], f"{name}: slot 3 takes slot 2 with its time")

    log = tree.read("GT/VORNEKA/ROTAKEY.LOG")
    check(log == dos_text("12-21-126 09:00  earlier\n"
                          "12-22-126 10:00  JOHN SMITH Changed Password "
                          "******** to ********\n"),
          f"{name}: the log line, no password in it", repr(log))
    if not report:
        return
    check(tree.read("GT/VORNEKA/RKMSGLOG.TXT") == dos_text(REPORT),
          f"{name}: the report buffer", repr(tree.read("GT/VORNEKA/RKMSGLOG.TXT")))

    index = tree.read("GT/MSGS/MESSAGE.CTL")
    check(len(index) == 256, f"{name}: one header appended", str(len(index)))
    header = index[128:]
    number = (last_number + 1) % 65536
    check(header[0] == 0 and header[1:3] == struct.pack("<H", number),
          f"{name}: message number {number}")
    check(header[3:11] == b"Rotakey\0" and header[34:45] == b"MARY SYSOP\0"
          and header[65:80] == b"Rotakey Report\0", f"{name}: from, to, subject",
          repr(header))
    check(header[96:105] == b"12-22-126" and header[107:113] == b"10:00\0",
          f"{name}: date and time", repr(header[96:113]))
    check(header[113] == 2 and header[116:120] == b"\x03\x00\x01\x00"
          and header[120:128] == bytes(8), f"{name}: weekday and flags")
    check(header[11:34] == index[11:34], f"{name}: bytes not set are copied")

    file_number, place = last_number // 10 + 1, last_number % 10
    body = tree.read("GT/MSGS/GTMSGS/%05d.MES" % file_number)
    box = (" " * 18 + "\xda" + "\xc4" * 39 + "\xbf \n" +
           " " * 18 + "\xb3" + " " * 12 + "Rotakey Report" + " " * 13 + "\xb3 \n" +
           " " * 18 + "\xc0" + "\xc4" * 39 + "\xd9 \n")
    expected_body = ("\x18SOM%d\n\n" % place + box + "\n" + REPORT + "\n")
    check(body == expected_body.replace("\n", "\r\n").encode("latin-1"),
          f"{name}: the message text", repr(body))


# A local caller types on the keyboard.
with HostTree() as tree:
    make_tree(tree, "01 JOHN SMITH TOWN LOCAL ANSI 123456789\n",
              ansi_message_file=HOST + "VORNEKA\\NONE.CBS")
    code, out = run([], env_for(tree, ROTAKEY_LINE="/nonexistent/line"), at=NOW,
                    keys=[b"newpass1\r", b"newpass1\r"])
    check(code == 0, f"local change exits 0 (got {code})", out)
    check(b"Hello JOHN, choose anew." in out, "the ASCII file as fallback", out)
    check(b"newpass1" not in out.lower(), "the typed password is not shown", out)
    check_changed("local", tree, "NEWPASS1")


def remote_caller(master, entries, seen):
    """Answers each prompt on the line with the next entry."""
    buffer = b""
    deadline = time.time() + 30
    while entries and time.time() < deadline:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        buffer += chunk
        seen.append(chunk)
        if buffer.rstrip().endswith(b":"):
            time.sleep(0.1)
            os.write(master, entries.pop(0))
            buffer = b""
    try:
        while True:
            chunk = os.read(master, 4096)
            if not chunk:
                break
            seen.append(chunk)
    except OSError:
        pass


def remote_change(name, tree, entries, **env):
    master, slave = os.openpty()
    seen = []
    caller = threading.Thread(target=remote_caller, args=(master, entries, seen))
    caller.start()
    code, out = run([], env_for(tree, ROTAKEY_LINE=os.ttyname(slave), **env), at=NOW)
    os.close(slave)
    caller.join(timeout=10)
    os.close(master)
    return code, out, b"".join(seen)


# A remote plain caller on a pseudo-terminal: prompts and masked echo on the
# line, the reuse and mismatch texts, then the change.
with HostTree() as tree:
    make_tree(tree, "01 JOHN SMITH TOWN 2400 1 MONO 123456789\n")
    code, out, line = remote_change(
        "remote", tree, [b"autumn\r", b"abc\r", b"newpass2\r", b"newpass3\r",
                         b"newpass2\r", b"newpass2\r"])
    check(code == 0, f"remote change exits 0 (got {code})", out)
    expected_line = [
        b"Hello JOHN, choose anew.\n\r",
        b"Enter New Password:(4 - 20 Characters) :******\n\r\r",
        b"\n\r\rI'm Sorry You Used This Password On 8-14-2026, "
        b"Pleae Select A Different One.\n\r\r\n\r\r",
        b"Password is too short!  Must be 4 - 20 characters.\n\r\r",
        b"Again For Password Verification Please :********\n\r\r",
        b"Passwords Don't Match! Please Try Again.\n\r\r",
    ]
    for piece in expected_line:
        check(piece in line, f"remote: the line carries {piece!r}", repr(line))
    check(b"newpass" not in line.lower(), "remote: no password on the line", repr(line))
    check_changed("remote", tree, "NEWPASS2")

# No history record yet: it is made and the change is forced at once; the
# message numbers wrap from 65535 to 0 (file 6554, place 5).
with HostTree() as tree:
    make_tree(tree, "01 JOHN SMITH TOWN LOCAL MONO 1\n", history=b"",
              last_number=65535)
    code, out = run([], env_for(tree), at=NOW, keys=[b"fresh1\r", b"fresh1\r"])
    check(code == 0, f"first record: exit 0 (got {code})", out)
    # The record was made when the run got there, on a loaded machine a
    # second or more after its start: slot 2 keeps that time.
    made_at, = struct.unpack("<i", tree.read("GT/VORNEKA/ROTAKEY.CTL")[294:298])
    check(NOW_SECONDS <= made_at <= NOW_SECONDS + 60,
          "first record: made at the run's start", str(made_at))
    made = history_record("JOHN SMITH", ["OLDSECRET"] * 3, [made_at] * 3)
    check_changed("first record", tree, "FRESH1", old_history=made,
                  last_number=65535)

# A control file that others could read is private again after a change:
# it holds every caller's last three passwords.
with HostTree() as tree:
    make_tree(tree, "01 JOHN SMITH TOWN LOCAL MONO 1\n")
    os.chmod(tree.path("GT/VORNEKA/ROTAKEY.CTL"), 0o644)
    code, out = run([], env_for(tree), at=NOW, keys=[b"tight1\r", b"tight1\r"])
    check(code == 0, f"private: exit 0 (got {code})", out)
    check_changed("private", tree, "TIGHT1")
    mode = os.stat(tree.path("GT/VORNEKA/ROTAKEY.CTL")).st_mode & 0o777
    check(mode == 0o600, f"private: the control file is 0600 (got {mode:o})")

# Due at exactly 30 days, and every call with a frequency of 0.
for name, times, days in (("exactly 30 days", [NOW_SECONDS - 30 * DAY] * 3, " 30"),
                          ("frequency 0", [NOW_SECONDS - 3600] * 3, "  0")):
    with HostTree() as tree:
        history = history_record("JOHN SMITH", ["A1", "B1", "C1"], times)
        make_tree(tree, "01 JOHN SMITH TOWN LOCAL MONO 1\n", history=history,
                  change_days=days)
        code, out = run([], env_for(tree), at=NOW, keys=[b"due123\r", b"due123\r"])
        check(code == 0, f"{name}: exit 0 (got {code})", out)
        check_changed(name, tree, "DUE123", old_history=history)

# No MESSAGE.CTL: the change stands, the report is dropped with two log lines
# and nothing in the message area changes.
with HostTree() as tree:
    make_tree(tree, "01 JOHN SMITH TOWN LOCAL MONO 1\n", message_ctl=False)
    code, out = run([], env_for(tree), at=NOW, keys=[b"lost12\r", b"lost12\r"])
    check(code == 0, f"no MESSAGE.CTL: exit 0 (got {code})", out)
    log = tree.read("GT/VORNEKA/ROTAKEY.LOG")
    check(log.endswith(b"*ERROR* Unable To Open C:\\GT\\MSGS\\MESSAGE.CTL\r\n"
                       b"12-22-126 10:00          No Message Log Written\r\n"),
          "no MESSAGE.CTL: the two log lines", repr(log))
    told = ("rotakey: Unable To Open C:\\GT\\MSGS\\MESSAGE.CTL ("
            + tree.path("GT/MSGS/MESSAGE.CTL") + ": No such file or directory)\n")
    check(told.encode() in out, "no MESSAGE.CTL: the standard-error line",
          out[-1500:])
    check(os.listdir(tree.path("GT/MSGS/GTMSGS")) == [] and
          not tree.exists("GT/MSGS/MESSAGE.CTL"), "no MESSAGE.CTL: area unchanged")

finish()
