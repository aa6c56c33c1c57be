"""Words the program does not take, typed by a sysop at a shell: an unknown
option, a slip of a command's name (-status, /chek, a bare status) and a
command without its operand, or with one too many, are refused before
anything is opened, while a remote caller is on record and the caller's
line is at hand. The host's own words, and "--" before them, still start a
run."""

import subprocess

from harness import (BINARY, FIRST_PROMPT, HostTree, Pty, changed_files,
                     check, finish, run, start, tree_files, wait_ended,
                     write_change_tree)

UNKNOWN = "rotakey: unknown option {}; see rotakey --help\n"
EXPIRE_USAGE = ("Usage: rotakey --expire NAME\n"
                "       rotakey --expire --level L\n"
                "       rotakey --expire --all\n")
NEEDS = "rotakey: --expire needs the user's name, --level L or --all\n"
ONE_OF = "rotakey: --expire takes one of NAME, --level L and --all\n"
LEVEL = "rotakey: --level needs an access level, one character\n"
AUDIT_USAGE = "Usage: rotakey --audit [--tsv] [--expire]\n"
MEANT = "rotakey: unknown option {}; did you mean --{}?\n"

# The arguments, the exit code, and standard error as it must read.
cases = [
    (["--bogus"], 2, UNKNOWN.format("--bogus")),
    (["--stauts"], 2, UNKNOWN.format("--stauts")),
    (["--config"], 2, UNKNOWN.format("--config")),
    (["--bogus", "CONFIG"], 2, UNKNOWN.format("--bogus")),
    (["--chek"], 2, MEANT.format("--chek", "check")),
    (["-status"], 2, MEANT.format("-status", "status")),
    (["/chek"], 2, MEANT.format("/chek", "check")),
    (["-expire", "JOHN"], 2, MEANT.format("-expire", "expire")),
    (["/STATUS"], 2, MEANT.format("/STATUS", "status")),
    (["/hlp"], 2, MEANT.format("/hlp", "help")),
    (["-versions"], 2, MEANT.format("-versions", "version")),
    (["status"], 2, MEANT.format("status", "status")),
    (["check"], 2, MEANT.format("check", "check")),
    (["expire", "JOHN", "SMITH"], 2, MEANT.format("expire", "expire")),
    (["help"], 2, MEANT.format("help", "help")),
    (["Version"], 2, MEANT.format("Version", "version")),
    (["--expire"], 2, NEEDS + EXPIRE_USAGE),
    (["--expire", ""], 2, NEEDS + EXPIRE_USAGE),
    (["--expire", "JOHN", "--tsv"], 2,
     "rotakey: unexpected --tsv after --expire\n" + EXPIRE_USAGE),
    # The words of the sweeps and the audit, each where it belongs.
    (["--level", "5"], 2, "rotakey: --level goes after --expire; see "
                          "rotakey --help\n"),
    (["--all"], 2, "rotakey: --all goes after --expire; see rotakey --help\n"),
    (["--tsv"], 2, "rotakey: --tsv goes after --status or --audit; see "
                   "rotakey --help\n"),
    (["--expire", "--level"], 2, LEVEL + EXPIRE_USAGE),
    (["--expire", "--level", "57"], 2, LEVEL + EXPIRE_USAGE),
    (["--expire", "--level", ""], 2, LEVEL + EXPIRE_USAGE),
    (["--expire", "--level", "5", "--level", "7"], 2,
     "rotakey: unexpected --level after --expire\n" + EXPIRE_USAGE),
    (["--expire", "--all", "--all"], 2,
     "rotakey: unexpected --all after --expire\n" + EXPIRE_USAGE),
    (["--expire", "--all", "--level", "5"], 2, ONE_OF + EXPIRE_USAGE),
    (["--expire", "JOHN", "--all"], 2, ONE_OF + EXPIRE_USAGE),
    (["--expire", "--level", "5", "JOHN"], 2, ONE_OF + EXPIRE_USAGE),
    (["--expire", "--expire", "JOHN"], 2,
     "rotakey: unexpected --expire after --expire\n" + EXPIRE_USAGE),
    (["--status", "--level", "5"], 2,
     "rotakey: unexpected --level after --status\n"
     "Usage: rotakey --status [--tsv] [NAME]\n"),
    (["--status", "--expire"], 2,
     "rotakey: unexpected --expire after --status\n"
     "Usage: rotakey --status [--tsv] [NAME]\n"),
    (["--audit", "JOHN"], 2, "rotakey: --audit takes nothing after it\n" +
     AUDIT_USAGE),
    (["--audit", "--all"], 2, "rotakey: unexpected --all after --audit\n" +
     AUDIT_USAGE),
    (["--audit", "--expire", "--level", "5"], 2,
     "rotakey: unexpected --level after --audit\n" + AUDIT_USAGE),
    (["--audit", "--tsv", "--tsv"], 2,
     "rotakey: unexpected --tsv after --audit\n" + AUDIT_USAGE),
    (["-audit"], 2, MEANT.format("-audit", "audit")),
    (["/audt"], 2, MEANT.format("/audt", "audit")),
    (["audit"], 2, MEANT.format("audit", "audit")),
    (["--status", "--tsv", "--tsv"], 2,
     "rotakey: unexpected --tsv after --status\n"
     "Usage: rotakey --status [--tsv] [NAME]\n"),
    (["--check", "now"], 2, "rotakey: --check takes nothing after it\n"
                            "Usage: rotakey --check\n"),
    (["--help", "me"], 2, "rotakey: --help takes nothing after it\n"
                          "Usage: rotakey --help\n"),
    (["-h", "me"], 2, "rotakey: -h takes nothing after it\n"
                      "Usage: rotakey -h\n"),
    (["--version", "2"], 2, "rotakey: --version takes nothing after it\n"
                            "Usage: rotakey --version\n"),
    (["-V", "2"], 2, "rotakey: -V takes nothing after it\n"
                     "Usage: rotakey -V\n"),
    (["--expire", "--"], 2, NEEDS + EXPIRE_USAGE),
    (["--status", "JOHN", "--bogus"], 2,
     "rotakey: unexpected --bogus after --status\n"
     "Usage: rotakey --status [--tsv] [NAME]\n"),
]

with HostTree() as tree, Pty() as caller:
    env = write_change_tree(tree, baud="2400")
    env["ROTAKEY_LINE"] = caller.name
    before = tree_files(tree)
    for args, code, err in cases:
        got, out, errors = run(args, env, split_stderr=True)
        check(got == code and errors == err.encode() and out == b"",
              f"{args}: exit {code} and the reason on standard error "
              f"(got {got})", repr(out + errors))
    Pty.settle()
    check(caller.output == b"", "nothing went down the caller's line",
          repr(caller.output))
    check(changed_files(before, tree_files(tree)) == [],
          "no file was touched", repr(changed_files(before, tree_files(tree))))

    # -h, -? and /? are --help; -v and -V are --version.
    help_code, help_out = run(["--help"], env)
    version_code, version_out = run(["--version"], env)
    check(help_code == 0 and help_out.startswith(b"Usage: rotakey"),
          "--help prints the usage", help_out)
    check(version_code == 0 and version_out.startswith(b"rotakey 1."),
          "--version prints the version", version_out)
    for args, same in ((["-h"], help_out), (["-?"], help_out),
                       (["/?"], help_out), (["-v"], version_out),
                       (["-V"], version_out)):
        code, out = run(args, env)
        check(code == 0 and out == same, f"{args} answers as its long form",
              out)
    out = help_out

    # Every description of a command or a setting in --help begins in one
    # column, the 25th.
    for line in out.decode().split("Exit codes")[0].splitlines():
        if line.startswith("  ") and not line.startswith("   ") and \
                "  " in line.strip():
            name, _, _ = line[2:].partition("  ")
            check(line.index(line[2 + len(name):].lstrip()) == 24,
                  "--help: the description of an entry begins in column 25",
                  line)
        elif line.startswith("   ") and not line.startswith("     "):
            check(line.startswith(" " * 24) and line[24] != " ",
                  "--help: a continued description stays in column 25", line)

    # An answer that cannot be written is an error.
    with open("/dev/full", "wb") as full:
        for args in (["--help"], ["--version"]):
            proc = subprocess.run([BINARY] + args, env=env, stdout=full,
                                  stderr=subprocess.PIPE)
            check(proc.returncode == 1 and proc.stderr ==
                  b"rotakey: Unable To Write the standard output "
                  b"(No space left on device)\n",
                  f"{args} to a full disk: exit 1 and the reason "
                  f"(got {proc.returncode})", proc.stderr)

    # The host's own words are ignored as ever, and "--" before any words
    # ends the options: the caller is asked.
    for args in (["-N1"], ["/N1"], ["-bogus"], ["-x"], ["statu"], ["--"],
                 ["--", "-status"]):
        proc = start(args, env)
        check(caller.read_until(FIRST_PROMPT, 15, proc),
              f"{args}: an ageing run, as without the word", repr(caller.output))
        proc.terminate()
        wait_ended(proc)
        caller.output = b""

finish()
