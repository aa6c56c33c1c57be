#!/usr/bin/env python3
"""Whole-process time and peak memory of a "not yet due" run on a small
sample tree, next to /bin/true, both measured here in the same run.

    process_run.py ROTAKEY
"""

import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from hostfiles import config_record, history_record  # noqa: E402

RUNS = 300


def measure(command, env):
    """Best wall time in ms over RUNS starts, and the peak resident memory
    in KiB. The memory is read by GNU time: a child forked from this Python
    process would count Python's own pages as its peak."""
    best = 1e9
    for _ in range(RUNS):
        start = time.perf_counter()
        code = subprocess.call(command, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        best = min(best, (time.perf_counter() - start) * 1000)
        if code != 0:
            sys.exit(f"{command[0]} failed")
    timed = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True, check=True)
    return best, int(timed.stderr.strip().splitlines()[-1])


def main():
    binary = sys.argv[1]
    tree = tempfile.mkdtemp(prefix="rotakey-bench-")
    subprocess.run([os.path.join(HERE, "..", "tools", "make-sample-tree"), tree],
                   check=True)
    now = int(time.time())
    control = os.path.join(tree, "GT", "VORNEKA", "ROTAKEY.CTL")
    with open(control, "rb") as f:
        header = f.read(217)
    with open(control, "wb") as f:
        f.write(header + history_record("JOHN SMITH", ["A", "B", "C"],
                                        [now - 86400] * 3))
    env = {"PATH": "/usr/bin:/bin", "ROTAKEY_DRIVE_C": tree, "GTPATH": "C:\\GT"}
    ours, ours_kb = measure([binary], env)
    true, true_kb = measure(["/bin/true"], env)
    print("%-44s %8.2f ms   true %6.2f ms   ratio %5.2f  (goal <= 4.00)"
          % ("not-yet-due run, start to exit", ours, true, ours / true))
    print("%-44s %8.0f KiB  true %6.0f KiB               (goal < 4096 KiB)"
          % ("not-yet-due run, peak resident memory", ours_kb, true_kb))
    subprocess.run(["rm", "-rf", tree])


main()
