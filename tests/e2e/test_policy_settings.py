"""ROTAKEY_STRENGTH and ROTAKEY_WARN_DAYS as a sysop meets them: a value
either cannot take is refused before any file is opened (exit code 2, one
line on standard error), even before GTPATH is looked at; --check and
--status name the policy when one is set, and say nothing of it when none
is."""

import os
import shutil
import subprocess
import tempfile

from harness import (HostTree, Pty, check, clean_env, finish, run,
                     tree_files)

MAKE_TREE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                         "..", "tools", "make-sample-tree")
LINE = Pty()
POLICY = ("Password policy: least strength 2 of 4 (ROTAKEY_STRENGTH), the "
          "change offered 7 days ahead (ROTAKEY_WARN_DAYS)")


def demo_env(tree, **settings):
    settings = {"GTPATH": "C:\\GT", "ROTAKEY_DRIVE_C": tree.dir,
                "ROTAKEY_LINE": LINE.name, **settings}
    return clean_env(**settings)


# Refused before anything: with GTPATH unset the run would otherwise end
# with exit code 1, and the tree keeps every byte.
BAD = [("ROTAKEY_STRENGTH", value, "Must Be Empty Or A Whole Number From 0 To 4")
       for value in ("5", "-1", "2.0", " 2", "high")] + \
      [("ROTAKEY_WARN_DAYS", value,
        "Must Be Empty Or A Whole Number From 0 To 999")
       for value in ("1000", "7d", "+7")]
with HostTree() as tree:
    subprocess.run([MAKE_TREE, tree.dir], check=True)
    for name, value, wanted in BAD:
        for gtpath in (None, "C:\\GT"):
            env = demo_env(tree, GTPATH=gtpath, **{name: value})
            before = tree_files(tree)
            code, out, err = run([], env, split_stderr=True)
            what = f"{name}={value!r}, GTPATH {gtpath}"
            check(code == 2, f"{what}: exit code 2 (got {code})", out)
            check(err == f"rotakey: Environment Setting Not Valid "
                         f"{name}={value} {wanted}\n".encode(),
                  f"{what}: the reason on standard error", repr(err))
            check(tree_files(tree) == before, f"{what}: nothing written")
            code, out = run(["--check"], env)
            if gtpath:
                check(code == 2 and f"problem  {name}={value}: {wanted}".encode()
                      in out, f"{what}: --check names it", out.decode())

# --check and --status: nothing of the policy when none is set, one line
# when it is.
with HostTree() as tree:
    subprocess.run([MAKE_TREE, tree.dir], check=True)
    env = demo_env(tree)
    for command in (["--check"], ["--status"]):
        code, out = run(command, env)
        check(code == 0 and b"Password policy" not in out,
              f"{command[0]}, no policy: nothing said of it", out.decode())
    env.update(ROTAKEY_STRENGTH="2", ROTAKEY_WARN_DAYS="7")
    code, out = run(["--check"], env)
    lines = out.decode().splitlines()
    check(code == 0 and lines[-1] == "ok       " + POLICY +
          "; the word list C:\\GT\\VORNEKA\\ROTAKEY.BAN holds 0 words",
          f"--check, policy: its last line (got {code})", out.decode())
    code, out = run(["--status"], env)
    check(code == 0 and out.decode().splitlines()[2] == POLICY,
          "--status, policy: the third header line", out.decode())
    code, out = run(["--status", "--tsv"], env)
    check(code == 0 and out.decode().splitlines()[2] == "# " + POLICY,
          "--status --tsv, policy: a # line", out.decode())

    # A library that cannot be loaded is a problem.
    broken = tempfile.mkdtemp(prefix="rotakey-lib-")
    try:
        with open(os.path.join(broken, "libzxcvbn.so.0"), "wb") as f:
            f.write(b"not a library")
        code, out = run(["--check"], {**env, "LD_LIBRARY_PATH": broken})
        check(code == 2 and out.decode().splitlines()[-1] ==
              "problem  " + POLICY + ": libzxcvbn.so.0 cannot be loaded: "
              "install Debian's libzxcvbn0",
              f"--check, no estimator: a problem (got {code})", out.decode())
    finally:
        shutil.rmtree(broken)

finish()
