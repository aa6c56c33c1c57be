"""The configuration editor on a real terminal: tmux at 80x25 runs
`rotakey CONFIG` over a host tree; the test types as the sysop would, reads
the screen back, goes through the DOS shell and saves, then checks the
control file. A start without a control file shows the default window and
then the editor. At 80x24 the keys that move between and within the fields
are tried, and Esc without a change leaves at once; at 60x20 the view keeps
the select bar and its popups in sight. Under strace a save whose flush
fails says that the record was written."""

import os
import re
import shlex
import shutil
import struct
import subprocess
import time

from harness import (BINARY, HostTree, check, clean_env, config_record, finish,
                     history_record, skip)


class Tmux:
    """A tmux server of its own, one window (80x25 unless told) running one
    command."""

    def __init__(self, tree, env, args, columns=80, rows=25, prefix=()):
        self.socket = tree.path("tmux.sock")
        self.exit_file = tree.path("exit-code")
        command = " ".join(
            ["env", "-i"] + [shlex.quote(f"{k}={v}") for k, v in env.items()] +
            [shlex.quote(a) for a in prefix] +
            [shlex.quote(BINARY)] + [shlex.quote(a) for a in args])
        shell = f"{command}; echo $? > {shlex.quote(self.exit_file)}; sleep 60"
        self.rows_high = rows
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(columns),
                  "-y", str(rows), "sh", "-c", shell)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket] + list(args),
                              capture_output=True, check=False,
                              env={"PATH": "/usr/bin:/bin", "TERM": "xterm"})

    def screen(self):
        return self.tmux("capture-pane", "-p").stdout.decode("utf-8",
                                                             "replace")

    def rows(self):
        lines = self.screen().split("\n")
        return (lines + [""] * self.rows_high)[:self.rows_high]

    def cursor(self):
        """The terminal's cursor, 0-based column and row."""
        out = self.tmux("display", "-p", "-t", "0",
                        "#{cursor_x} #{cursor_y}").stdout.decode()
        return tuple(int(n) for n in out.split())

    def wait_for(self, predicate, timeout=15):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if predicate(self.screen()):
                return True
            time.sleep(0.1)
        return False

    def keys(self, *keys, literal=False):
        for key in keys:
            args = ["send-keys", "-t", "0"] + (["-l"] if literal else []) + [key]
            self.tmux(*args)
            # A lone Esc is told from a sequence by the pause after it.
            time.sleep(0.25)

    def exit_code(self, timeout=15):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(self.exit_file):
                with open(self.exit_file) as f:
                    text = f.read().strip()
                if text:
                    return int(text)
            time.sleep(0.1)
        return None

    def close(self):
        self.tmux("kill-server")


def field_texts(record):
    """The record's fields, texts up to their terminator."""
    def text(offset, width):
        raw = record[offset:offset + width]
        return raw.split(b"\0", 1)[0].decode("cp437")
    return {
        "format_id": struct.unpack_from("<H", record, 0)[0],
        "change_days": text(2, 4),
        "com_port": struct.unpack_from("<h", record, 6)[0],
        "text_log_on": struct.unpack_from("<h", record, 8)[0],
        "text_log_file": text(10, 41),
        "message_area_path": text(51, 41),
        "message_log_on": struct.unpack_from("<h", record, 92)[0],
        "excluded_levels": text(94, 41),
        "ascii_message_file": text(135, 41),
        "ansi_message_file": text(176, 41),
    }


def framed(item, screen):
    """True when a chooser's item is shown between the frame's two sides."""
    return re.search("[|\u2502]" + re.escape(item) + "[|\u2502]",
                     screen) is not None


def editor_env(tree):
    env = clean_env(GTPATH="C:\\GT", ROTAKEY_DRIVE_C=tree.dir, TERM="xterm",
                    COMSPEC="/bin/sh", PROMPT="$P$G", SHELL=None,
                    ROTAKEY_IDLE_SECONDS=None)
    # sh shows a plain prompt that the test can wait for.
    env["PS1"] = "sh$ "
    return env


# Editing, help, the shell and the save, over a control file with history.
with HostTree() as tree:
    history = history_record("FRED SMITH", ["ONE", "TWO", "THREE"],
                             [700000000, 600000000, 500000000])
    tree.write("GT/VORNEKA/ROTAKEY.CTL", config_record("C:\\GT\\") + history,
               mode=0o600)
    term = Tmux(tree, editor_env(tree), ["CONFIG"])
    try:
        shown = term.wait_for(lambda s: "Rotakey 1.00" in s and
                              "Password Change Frequency (Days)" in s)
        check(shown, "the editor comes up", term.screen())
        rows = term.rows()
        check(rows[3][38:41] == " 30" and "COM1" in rows[3],
              "field 1 and the COM port shown", term.screen())
        check("ESC EXIT" in rows[17] and "ALT D Dos Shell" in rows[17],
              "the key line on the bottom frame", term.screen())

        # 7 over the blank: 730. Then the message log OFF through its chooser.
        term.keys("7", literal=True)
        term.keys("Down", "Down", "Down", "Enter")
        check(term.wait_for(lambda s: "OFF" in s.split("\n")[6]),
              "the switch chooser opens", term.screen())
        term.keys("Down", "Enter")
        check(term.wait_for(lambda s: "[OFF]" in s.split("\n")[5]),
              "the message log shows OFF", term.screen())

        # F1 on field 4 shows its page; any key closes it.
        term.keys("F1")
        check(term.wait_for(lambda s: "Rotakey Can Inform You" in s),
              "F1 shows the field's help page", term.screen())
        term.keys("Escape")
        check(term.wait_for(lambda s: "Rotakey Can Inform You" not in s),
              "a key closes the help page", term.screen())

        # Alt-D: a shell with the reminder and the DOS prompt, then back.
        term.keys("M-d")
        check(term.wait_for(lambda s: "EXIT Returns To ROTAKEY" in s and
                            "sh$" in s),
              "Alt-D starts the shell with the reminder", term.screen())
        term.keys('echo "[$PROMPT]"', literal=True)
        term.keys("Enter")
        check(term.wait_for(lambda s: "[EXIT Returns To ROTAKEY$_$P$G]" in s),
              "the shell's PROMPT carries the reminder", term.screen())
        term.keys("exit", literal=True)
        term.keys("Enter")
        check(term.wait_for(lambda s: "Password Change Frequency" in s),
              "exit returns to the editor", term.screen())
        screen = term.screen()
        check("Rotakey 1.00" not in screen, "the title box stays away", screen)
        check("[OFF]" in term.rows()[5] and "730" in term.rows()[3],
              "the edits are still there", screen)

        # Esc, then Enter on Yes.
        term.keys("Escape")
        check(term.wait_for(lambda s: "Do You Wish To Save The" in s),
              "Esc asks to save", term.screen())
        term.keys("Enter")
        code = term.exit_code()
        check(code == 0, f"the editor ends with exit code 0 (got {code})",
              term.screen())
    finally:
        term.close()

    data = tree.read("GT/VORNEKA/ROTAKEY.CTL")
    check(len(data) == 217 + 110, f"the file keeps its length ({len(data)})")
    check(data[217:] == history, "the history record is untouched")
    saved = field_texts(data[:217])
    expected = field_texts(config_record(
        "C:\\GT\\", change_days="730", message_log_on=0,
        excluded_levels="0" + " " * 39))
    check(saved == expected, "the saved record holds the edits",
          f"{saved}\n{expected}")

# Without a control file: the default window, then the editor; Esc and N.
with HostTree() as tree:
    tree.write("GT/GT.CNF", "CM=2\r\nSM=c:\\gt\\msgs\r\n")
    term = Tmux(tree, editor_env(tree), [])
    try:
        check(term.wait_for(lambda s: "An Error Occured Reading" in s),
              "the default window comes up", term.screen())
        term.keys("Enter")
        check(term.wait_for(lambda s: "Password Change Frequency" in s and
                            "COM2" in s),
              "then the editor with the defaults", term.screen())
        term.keys("Escape", "n")
        code = term.exit_code()
        check(code == 0, f"Esc and N end with exit code 0 (got {code})",
              term.screen())
    finally:
        term.close()
    check(len(tree.read("GT/VORNEKA/ROTAKEY.CTL")) == 217,
          "the default record was saved once")

# At 80x24: the keys between and within the fields, then Esc leaves at once
# when nothing changed, and the file is untouched.
with HostTree() as tree:
    before = config_record("C:\\GT\\")
    tree.write("GT/VORNEKA/ROTAKEY.CTL", before, mode=0o600)
    term = Tmux(tree, editor_env(tree), ["CONFIG"], rows=24)
    try:
        check(term.wait_for(lambda s: "Password Change Frequency" in s),
              "the editor comes up at 80x24", term.screen())
        # The terminal shows screen rows 1 to 24: row r on line r - 1.
        for key, where, what in [
                ("PageDown", (28, 15), "PgDn goes to the last field"),
                ("End", (53, 15), "End goes behind the text"),
                ("Home", (28, 15), "Home goes to the first character"),
                ("BTab", (28, 13), "Shift-Tab goes to the previous field"),
                ("PageUp", (38, 3), "PgUp goes to the first field"),
                ("Tab", None, "Tab goes to the COM port, the cursor hidden"),
                ("Tab", None, "and on to the text log switch"),
                ("Tab", None, "and on to the message log switch"),
                ("Tab", (28, 7), "and on to the first path")]:
            term.keys(key)
            if where is None:
                continue
            check(term.wait_for(lambda s: term.cursor() == where),
                  f"{what} {where} (at {term.cursor()})", term.screen())
        term.keys("Escape")
        code = term.exit_code()
        check(code == 0, f"Esc without a change ends at once (got {code})",
              term.screen())
        check("Do You Wish To Save" not in term.screen(),
              "no save prompt", term.screen())
    finally:
        term.close()
    check(tree.read("GT/VORNEKA/ROTAKEY.CTL") == before,
          "nothing was written")

# At 60x20 the view follows the select bar and its popups, also where the
# hidden cursor stays far from them.
with HostTree() as tree:
    tree.write("GT/VORNEKA/ROTAKEY.CTL", config_record("C:\\GT\\"),
               mode=0o600)
    term = Tmux(tree, editor_env(tree), ["CONFIG"], columns=60, rows=20)
    try:
        check(term.wait_for(lambda s: "Password Change Frequency" in s),
              "the editor comes up at 60x20", term.screen())
        term.keys("Down", "Down", "Down")
        check(term.wait_for(lambda s: "Sysop Message Log ON/OFF  [ ON]" in s),
              "the message log switch is in view", term.screen())
        term.keys("Enter")
        check(term.wait_for(lambda s: framed("  ON ", s) and
                            framed(" OFF ", s)),
              "its chooser is in view whole", term.screen())
        term.keys("Down", "Enter")
        check(term.wait_for(lambda s: "Sysop Message Log ON/OFF  [OFF]" in s),
              "the switch shows OFF", term.screen())
        term.keys("Up")
        check(term.wait_for(lambda s: re.search(r"\[ ON\].*\[OFF\]", s)),
              "both switches are in view", term.screen())
        term.keys("Up", "Enter")
        check(term.wait_for(lambda s: framed(" COM1 ", s) and
                            framed(" COM2 ", s)),
              "the COM chooser is in view whole", term.screen())
        term.keys("Escape")
        check(term.wait_for(lambda s: not framed(" COM1 ", s)),
              "Esc closes the chooser", term.screen())
        term.keys("Escape")
        check(term.wait_for(lambda s: "Do You Wish To Save The" in s and
                            "No    Yes    Cancel" in s),
              "the save prompt is in view whole", term.screen())
        term.keys("Escape")
        check(term.wait_for(lambda s: "Do You Wish To Save The" not in s and
                            "[OFF]" in s),
              "Esc in the save prompt goes back to the editor", term.screen())
        term.keys("Escape")
        check(term.wait_for(lambda s: "Do You Wish To Save The" in s),
              "Esc asks again", term.screen())
        term.keys("y")
        code = term.exit_code()
        check(code == 0, f"the save ends with exit code 0 (got {code})",
              term.screen())
    finally:
        term.close()
    saved = field_texts(tree.read("GT/VORNEKA/ROTAKEY.CTL")[:217])
    check(saved["message_log_on"] == 0, "the message log was saved OFF",
          f"{saved}")

# A save whose flush the disk refuses (strace makes every fdatasync fail with
# EIO): the record is in the file, and the sysop, standard error and the log
# say it was written but not confirmed.
STRACE = shutil.which("strace")
if STRACE is None:
    skip("strace is not installed: the save with a failed flush")
else:
    with HostTree() as tree:
        tree.write("GT/VORNEKA/ROTAKEY.CTL", config_record("C:\\GT\\"),
                   mode=0o600)
        env = editor_env(tree)
        # The leak check cannot run under a tracer.
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        stderr_file = tree.path("stderr")
        # Standard error goes to a file, where its line is written.
        term = Tmux(tree, env, ["CONFIG"],
                    prefix=[STRACE, "-f", "-o", "/dev/null", "-e",
                            "trace=fdatasync", "-e",
                            "inject=fdatasync:error=EIO", "sh", "-c",
                            '"$0" "$@" 2>' + shlex.quote(stderr_file)])
        told = "ROTAKEY.CTL Was Written, But The Disk Did Not Confirm It"
        try:
            check(term.wait_for(lambda s: "Password Change Frequency" in s),
                  "the editor comes up under strace", term.screen())
            term.keys("7", literal=True)
            check(term.wait_for(lambda s: "[730]" in s), "the change shown",
                  term.screen())
            term.keys("Escape")
            check(term.wait_for(lambda s: "Do You Wish To Save The" in s),
                  "Esc asks to save", term.screen())
            term.keys("y")
            code = term.exit_code()
            check(code == 2, f"a flush the disk refused: exit code 2 (got "
                  f"{code})", term.screen())
            check(told in term.screen() and
                  "Password Change Frequency" in term.screen(),
                  "the notice says so over the editor", term.screen())
        finally:
            term.close()
        data = tree.read("GT/VORNEKA/ROTAKEY.CTL")
        check(field_texts(data[:217])["change_days"] == "730",
              "the record is in the file", f"{field_texts(data[:217])}")
        with open(stderr_file, "rb") as f:
            errors = f.read()
        check(f"rotakey: {told}\n".encode() in errors,
              "standard error says so", errors)
        log = tree.read("GT/VORNEKA/ROTAKEY.LOG")
        check(b"*ERROR* Configuration Written To "
              b"C:\\GT\\VORNEKA\\ROTAKEY.CTL, "
              b"But The Disk Did Not Confirm It\r\n" in log,
              "the activity log says so", log)

finish()
