"""The notice for an unset GTPATH as the sysop sees it: the program runs in
a tmux pane of 80 x 25, and the pane's cells are read back with their
colours after the program has ended."""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time

from harness import BINARY, check, clean_env, finish

SGR = re.compile(r"\x1b\[([0-9;]*)m")
ANSI_NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan",
              "grey"]
BRIGHT_NAMES = ["dark grey", "light red", "light green", "yellow",
                "light blue", "light magenta", "light cyan", "white"]
# The VGA palette, for terminals that are sent 24-bit colour.
VGA = {(0, 0, 0): "black", (170, 0, 0): "red", (170, 170, 170): "grey",
       (255, 255, 255): "white", (85, 85, 85): "dark grey",
       (255, 255, 85): "yellow"}


def colour_256(n):
    if n < 8:
        return ANSI_NAMES[n]
    if n < 16:
        return BRIGHT_NAMES[n - 8]
    return f"256:{n}"


def parse_sgr(params, fg, bg, bold):
    codes = [int(p) if p else 0 for p in params.split(";")]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            fg, bg, bold = "default", "default", False
        elif c == 1:
            bold = True
        elif c == 22:
            bold = False
        elif 30 <= c <= 37:
            fg = ANSI_NAMES[c - 30]
        elif 90 <= c <= 97:
            fg = BRIGHT_NAMES[c - 90]
        elif 40 <= c <= 47:
            bg = ANSI_NAMES[c - 40]
        elif 100 <= c <= 107:
            bg = BRIGHT_NAMES[c - 100]
        elif c == 39:
            fg = "default"
        elif c == 49:
            bg = "default"
        elif c in (38, 48) and i + 1 < len(codes):
            if codes[i + 1] == 5 and i + 2 < len(codes):
                name = colour_256(codes[i + 2])
                i += 2
            elif codes[i + 1] == 2 and i + 4 < len(codes):
                rgb = tuple(codes[i + 2:i + 5])
                name = VGA.get(rgb, f"rgb:{rgb}")
                i += 4
            else:
                name = "?"
            if c == 38:
                fg = name
            else:
                bg = name
        i += 1
    return fg, bg, bold


def brightened(fg, bold):
    """Bold with one of the eight colours is its bright half; bold on the
    terminal's own colours is how a colourless screen shows white."""
    if not bold:
        return fg
    if fg in ANSI_NAMES:
        return BRIGHT_NAMES[ANSI_NAMES.index(fg)]
    return "bright default" if fg == "default" else fg


def cells_of(capture):
    """The pane as rows of (character, foreground, background)."""
    rows = []
    fg, bg, bold = "default", "default", False
    for line in capture.split("\n"):
        row = []
        pos = 0
        for match in SGR.finditer(line):
            for ch in line[pos:match.start()]:
                row.append((ch, fg, bg, bold))
            fg, bg, bold = parse_sgr(match.group(1), fg, bg, bold)
            pos = match.end()
        for ch in line[pos:]:
            row.append((ch, fg, bg, bold))
        rows.append([(ch, brightened(f, bold), b) for ch, f, b, bold in row])
    return rows


def run_in_tmux(extra_env):
    """Runs the program alone in a fresh 80 x 25 tmux server; gives the exit
    code, the terminal modes before and after, and the captured pane."""
    work = tempfile.mkdtemp(prefix="rotakey-tmux-")
    server = f"rotakey-e2e-{os.path.basename(work)}"
    env = clean_env(GTPATH=None, TERM="xterm-256color", **extra_env)
    env_args = " ".join(shlex.quote(f"{k}={v}") for k, v in env.items())
    code_file = os.path.join(work, "code")
    script = (f"stty -g > {work}/before; "
              f"env -i {env_args} {shlex.quote(BINARY)}; "
              f"echo $? > {code_file}.tmp; stty -g > {work}/after; "
              f"mv {code_file}.tmp {code_file}; sleep 60")
    tmux = ["tmux", "-L", server, "-f", "/dev/null"]
    try:
        subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25",
                               "sh", "-c", script], check=True,
                       env={"PATH": "/usr/bin:/bin", "TERM": "xterm-256color"})
        deadline = time.monotonic() + 30
        while not os.path.exists(code_file) and time.monotonic() < deadline:
            time.sleep(0.1)
        capture = subprocess.run(tmux + ["capture-pane", "-p", "-e"],
                                 capture_output=True, text=True).stdout
        code = (int(open(code_file).read()) if os.path.exists(code_file)
                else None)

        def read(name):
            path = os.path.join(work, name)
            return open(path).read() if os.path.exists(path) else None
        return code, read("before"), read("after"), capture
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True)
        shutil.rmtree(work, ignore_errors=True)


def cell(rows, row, column):
    """The cell at 1-based row and column; tmux leaves out trailing blanks."""
    line = rows[row - 1] if row - 1 < len(rows) else []
    return line[column - 1] if column - 1 < len(line) else (" ", "default",
                                                             "default")


def text_at(rows, row, first, last):
    return "".join(cell(rows, row, c)[0] for c in range(first, last + 1))


def colours_at(rows, row, first, last):
    return {cell(rows, row, c)[1:] for c in range(first, last + 1)}


def frame_top(rows):
    """The pane row of the notice's top-left corner. A terminal of exactly
    25 rows is scrolled up once at the end, so that the shell's prompt goes
    below the last screen instead of over its bottom row."""
    for row in (10, 9):
        if cell(rows, row, 5)[0] == "\u250c":
            return row
    return None


# The window is 5,10 to 77,15; its lines are centred in text columns 6 to
# 76: window row 2 from column 28, window row 3 from column 34.
LINES = ((2, 28, "GTPATH Environment Variable"), (3, 34, "Has Not Been Set"))
CASES = (
    ("colour", {}, {"white"}, {"red"}),
    ("NO_COLOR", {"NO_COLOR": "1"}, {"white", "bright default"},
     {"black", "default"}),
    # An empty NO_COLOR asks for nothing.
    ("NO_COLOR empty", {"NO_COLOR": ""}, {"white"}, {"red"}),
)

for what, extra, foreground, background in CASES:
    code, before, after, capture = run_in_tmux(extra)
    log = capture.replace("\x1b", "\\e")
    rows = cells_of(capture)
    check(code == 1, f"{what}: exit code 1 (got {code})", log)
    check(before is not None and before == after,
          f"{what}: the terminal modes are restored",
          f"before {before!r}\nafter  {after!r}")
    top = frame_top(rows)
    check(top is not None, f"{what}: the notice stays on the screen", log)
    if top is None:
        continue
    check(text_at(rows, top, 77, 77) == "\u2510" and
          text_at(rows, top + 5, 5, 5) == "\u2514" and
          text_at(rows, top + 5, 77, 77) == "\u2518",
          f"{what}: the frame from column 5 to 77, six rows high", log)
    for window_row, first, text in LINES:
        row = top + window_row
        last = first + len(text) - 1
        check(text_at(rows, row, 6, 76).strip() == text and
              text_at(rows, row, first, last) == text,
              f"{what}: '{text}' centred at columns {first} to {last}", log)
        fg = {f for f, b in colours_at(rows, row, first, last)}
        bg = {b for f, b in colours_at(rows, row, 5, 77)}
        check(fg <= foreground, f"{what}: '{text}' in white (got {fg})", log)
        check(bg <= background,
              f"{what}: window background {background} (got {bg})", log)
    # The grey shadow (light grey on black, the characters kept) is not
    # coloured like the window.
    shadow = {b for f, b in colours_at(rows, top + 2, 78, 79)}
    check(shadow <= {"black", "default"},
          f"{what}: the shadow right of the window (got {shadow})", log)

finish()
