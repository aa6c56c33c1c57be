"""Runs the built program in a real terminal, tmux, and reads back the
screen it drew: its text, and each cell's colours.

The terminal is 26 rows high by default: the program leaves the cursor on
the line below its 80 x 25 screen when it ends, which on a terminal of
exactly 25 rows scrolls the screen up by one."""

import os
import re
import shlex
import subprocess
import time
import uuid

# The PC colours as tmux reports the 16 ANSI colours (bright foregrounds as
# 90-97) or, in 24-bit mode, as the VGA palette.
SGR = re.compile(r"\x1b\[([0-9;]*)m")


class TmuxScreen:
    def __init__(self, args, env, binary, rows=26, columns=80):
        self.name = "rotakey-" + uuid.uuid4().hex[:8]
        self.socket = "/tmp/" + self.name + ".sock"
        self.status_file = "/tmp/" + self.name + ".status"
        exports = " ".join(f"{k}={shlex.quote(v)}" for k, v in env.items())
        command = (f"env -i {exports} {shlex.quote(binary)} "
                   + " ".join(shlex.quote(a) for a in args)
                   + f"; echo $? > {self.status_file}; sleep 600")
        subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null",
                        "new-session", "-d", "-s", self.name, "-x", str(columns),
                        "-y", str(rows), "sh", "-c", command], check=True)

    def keys(self, *keys):
        for key in keys:
            subprocess.run(["tmux", "-S", self.socket, "send-keys", "-t",
                            self.name] + list(key if isinstance(key, tuple) else (key,)),
                           check=True)
            time.sleep(0.3)

    def wait_exit(self, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(self.status_file):
                with open(self.status_file) as f:
                    content = f.read().strip()
                if content:
                    time.sleep(0.2)
                    return int(content)
            time.sleep(0.1)
        return None

    def text(self):
        """The screen's rows as plain text, indexed from 1 as the PC's."""
        out = subprocess.run(["tmux", "-S", self.socket, "capture-pane", "-p",
                              "-t", self.name], capture_output=True, text=True)
        rows = out.stdout.split("\n")[:25]
        return [" " * 80] + [r.ljust(80) for r in rows] + [" " * 80] * (25 - len(rows))

    def cells(self):
        """Each row (indexed from 1) as a list of (character, sgr-state)
        pairs, indexed from 0, the state being the SGR parameters in force."""
        out = subprocess.run(["tmux", "-S", self.socket, "capture-pane", "-p",
                              "-e", "-t", self.name], capture_output=True,
                             text=True)
        rows = [[]]
        for line in out.stdout.split("\n")[:25]:
            state, cells, pos = [], [], 0
            while pos < len(line):
                m = SGR.match(line, pos)
                if m:
                    params = m.group(1).split(";") if m.group(1) else ["0"]
                    if "0" in params or params == [""]:
                        state = []
                    state = state + [p for p in params if p not in ("0", "")]
                    pos = m.end()
                    continue
                cells.append((line[pos], tuple(state)))
                pos += 1
            rows.append(cells)
        return rows

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"],
                       capture_output=True)
        for path in (self.socket, self.status_file):
            if os.path.exists(path):
                os.remove(path)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def colours_of(state):
    """(foreground, background) as the last SGR codes set them: ANSI numbers
    30-37/90-97 and 40-47/100-107, or 38;2;r;g;b / 48;2;r;g;b tuples."""
    fg = bg = None
    params = list(state)
    i = 0
    while i < len(params):
        p = int(params[i])
        if p in (38, 48) and i + 4 < len(params) and params[i + 1] == "2":
            rgb = tuple(int(x) for x in params[i + 2:i + 5])
            if p == 38:
                fg = rgb
            else:
                bg = rgb
            i += 5
            continue
        if 30 <= p <= 37 or 90 <= p <= 97:
            fg = p
        elif 40 <= p <= 47 or 100 <= p <= 107:
            bg = p
        i += 1
    return fg, bg
