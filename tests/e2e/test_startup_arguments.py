"""Words the program does not take, typed by a sysop at a shell: an unknown
option and a command without its operand, or with one too many, are
refused before anything is opened, while a remote caller is on record and
the caller's line is at hand. The host's own words still start a run."""

from harness import (FIRST_PROMPT, HostTree, Pty, changed_files, check,
                     finish, run, start, tree_files, wait_ended,
                     write_change_tree)

UNKNOWN = "rotakey: unknown option {}; see rotakey --help\n"

# The arguments, the exit code, and standard error as it must read.
cases = [
    (["--bogus"], 2, UNKNOWN.format("--bogus")),
    (["--stauts"], 2, UNKNOWN.format("--stauts")),
    (["--"], 2, UNKNOWN.format("--")),
    (["--config"], 2, UNKNOWN.format("--config")),
    (["--bogus", "CONFIG"], 2, UNKNOWN.format("--bogus")),
    (["--expire"], 2, "rotakey: --expire needs the user's name\n"
                      "Usage: rotakey --expire NAME\n"),
    (["--expire", ""], 2, "rotakey: --expire needs the user's name\n"
                          "Usage: rotakey --expire NAME\n"),
    (["--expire", "JOHN", "--tsv"], 2,
     "rotakey: unexpected --tsv after --expire\n"
     "Usage: rotakey --expire NAME\n"),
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

    # -h is --help.
    code, out = run(["-h"], env)
    help_code, help_out = run(["--help"], env)
    check(code == 0 and out == help_out and out.startswith(b"Usage: rotakey"),
          "-h prints the usage as --help does", out)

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

    # The host's own words are ignored as ever: the caller is asked.
    for args in (["-N1"], ["/N1"], ["-bogus"]):
        proc = start(args, env)
        check(caller.read_until(FIRST_PROMPT, 15, proc),
              f"{args}: an ageing run, as without the word", repr(caller.output))
        proc.terminate()
        wait_ended(proc)
        caller.output = b""

finish()
