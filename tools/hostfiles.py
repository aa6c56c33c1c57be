"""Byte images of the host's and rotakey's files, for the sample tree and
the end-to-end tests. Layouts: USER.CTL records of 176 bytes, the control
file's 217-byte configuration record and 110-byte history records, and
MESSAGE.CTL headers of 128 bytes; integers little-endian, text fields
zero-padded."""

import struct
import time


def text(value, width):
    raw = value.encode("cp437")[:width]
    return raw + b"\0" * (width - len(raw))


def dos_text(s):
    return s.replace("\n", "\r\n").encode("cp437")


def user_record(name, first_call="1-05-93", h_text="", password="SECRET",
                level="5"):
    record = bytearray(176)
    record[1:32] = text(name, 31)
    record[32:71] = text(first_call, 39)
    record[71:113] = text(h_text, 42)
    record[113:134] = text(password, 21)
    record[134] = ord(level)
    return bytes(record)


def config_record(host, **overrides):
    """The configuration record for the host path `host` (ending in a
    backslash) with the usual defaults; keyword arguments override fields."""
    fields = {
        "change_days": " 30", "com_port": 1, "text_log_on": 1,
        "text_log_file": host + "VORNEKA\\ROTAKEY.LOG",
        "message_area_path": host + "MSGS\\", "message_log_on": 1,
        "excluded_levels": "0",
        "ascii_message_file": host + "VORNEKA\\ROTAKEY.BBS",
        "ansi_message_file": host + "VORNEKA\\ROTAKEY.CBS",
    }
    fields.update(overrides)
    record = (struct.pack("<H", 100) + text(fields["change_days"], 4) +
              struct.pack("<hh", fields["com_port"], fields["text_log_on"]) +
              text(fields["text_log_file"], 41) +
              text(fields["message_area_path"], 41) +
              struct.pack("<h", fields["message_log_on"]) +
              text(fields["excluded_levels"], 41) +
              text(fields["ascii_message_file"], 41) +
              text(fields["ansi_message_file"], 41))
    assert len(record) == 217
    return record


def history_record(name, passwords, times, last_change=None):
    record = text(name, 31)
    for password, when in zip(passwords, times):
        record += text(password, 21) + struct.pack("<i", when)
    record += struct.pack("<i", times[0] if last_change is None else last_change)
    assert len(record) == 110
    return record


def message_header(number, sender="", to="", subject="", when=None):
    t = time.localtime(when)
    header = bytearray(128)
    header[1:3] = struct.pack("<H", number)
    header[3:34] = text(sender, 31)
    header[34:65] = text(to, 31)
    header[65:96] = text(subject, 31)
    header[96:105] = text("%2d-%02d-%2d" % (t.tm_mon, t.tm_mday,
                                           t.tm_year - 1900), 9)
    header[107:113] = text("%2d:%02d" % (t.tm_hour, t.tm_min), 6)
    header[113] = (t.tm_wday + 1) % 7
    header[116:118] = struct.pack("<H", 3)
    header[118] = 1
    return bytes(header)
