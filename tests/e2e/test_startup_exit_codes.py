"""The start-up as the host and the sysop meet it: --help and --version,
an unset GTPATH, a first start without a control file, a foreign control
file."""

import os
import stat

from harness import HostTree, check, clean_env, config_record, finish, run

# --help and --version touch no file, even with a host tree at hand.
with HostTree() as tree:
    env = clean_env(GTPATH=tree.dir)
    for arg, expected in (("--help", b"Usage: rotakey"), ("--version", b"rotakey 1.00")):
        code, out = run([arg], env)
        check(code == 0 and expected in out, f"{arg} prints and exits 0", out)
    check(os.listdir(tree.dir) == [], "--help and --version create nothing")

# GTPATH unset: exit code 1, with or without CONFIG.
for args in ([], ["CONFIG"]):
    code, out = run(args, clean_env())
    check(code == 1, f"unset GTPATH {args} gives exit code 1 (got {code})", out)

# A first start makes the control file from GT.CNF, then the editor opens;
# Esc and No leave it without a second save. Drive C: keeps the paths short.
with HostTree() as tree:
    tree.write("GT/GT.CNF", "BB=C:\\GT\\BBS\r\nCM=2\r\nSM=c:\\gt\\msgs\r\n")
    env = clean_env(GTPATH="C:\\GT", ROTAKEY_DRIVE_C=tree.dir)
    code, out = run([], env, keys=[b"\r", b"\x1b", b"n"])
    check(code == 0, f"first start ends with exit code 0 (got {code})", out)
    ctl = tree.path("GT/VORNEKA/ROTAKEY.CTL")
    check(os.path.exists(ctl), "the control file is made", out)
    if os.path.exists(ctl):
        data = tree.read("GT/VORNEKA/ROTAKEY.CTL")
        expected = config_record("C:\\GT\\", message_area_path="C:\\GT\\MSGS\\",
                                 com_port=2)
        check(data == expected, "217 bytes of defaults from GT.CNF",
              f"{data!r}\n{expected!r}")
        check(stat.S_IMODE(os.stat(ctl).st_mode) == 0o600, "mode 0600")

# A control file whose first word is not 100 is left alone, with CONFIG too.
with HostTree() as tree:
    foreign = b"\x65\x00" + bytes(range(215))
    tree.write("VORNEKA/ROTAKEY.CTL", foreign)
    for args in ([], ["CONFIG"]):
        code, out = run(args, clean_env(GTPATH=tree.dir))
        check(code == 0, f"foreign control file {args} gives exit code 0", out)
        check(tree.read("VORNEKA/ROTAKEY.CTL") == foreign, "and stays unchanged")

finish()
