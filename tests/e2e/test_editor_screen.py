"""The configuration editor on a real terminal: tmux at 80x25 runs
`rotakey CONFIG` over a host tree; the test types as the sysop would, reads
the screen back, goes through the DOS shell and saves, then checks the
control file. A start without a control file shows the default window and
then the editor."""

import os
import shlex
import struct
import subprocess
import time

from harness import (BINARY, HostTree, check, clean_env, config_record, finish,
                     history_record)


class Tmux:
    """A tmux server of its own, one 80x25 window running one command."""

    def __init__(self, tree, env, args):
        self.socket = tree.path("tmux.sock")
        self.exit_file = tree.path("exit-code")
        command = " ".join(
            ["env", "-i"] + [shlex.quote(f"{k}={v}") for k, v in env.items()] +
            [shlex.quote(BINARY)] + [shlex.quote(a) for a in args])
        shell = f"{command}; echo $? > {shlex.quote(self.exit_file)}; sleep 60"
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", "80", "-y",
                  "25", "sh", "-c", shell)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket] + list(args),
                              capture_output=True, check=False,
                              env={"PATH": "/usr/bin:/bin", "TERM": "xterm"})

    def screen(self):
        return self.tmux("capture-pane", "-p").stdout.decode("utf-8",
                                                             "replace")

    def rows(self):
        lines = self.screen().split("\n")
        return (lines + [""] * 25)[:25]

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

finish()
