"""The install as a sysop makes it: cmake --install with a prefix (and a
DESTDIR) puts the manual there naming the samples where they went; and,
where Debian's tools are, the package cpack makes holds the program, the
compressed manual, the samples, the copyright, the changelog and lintian's
overrides, names its maintainer, depends on what the program links, runs
from a scratch root, and holds a program that is stripped and hardened.
Where lintian is installed, it finds nothing to report of an optimised
build's package, and overrides only the program's own spellings."""

import gzip
import os
import re
import shutil
import subprocess
import tempfile

from harness import BINARY, check, finish, skip

BUILD = os.path.dirname(BINARY)
MANUAL = "share/man/man1/rotakey.1.gz"
SAMPLES = ("share/rotakey/ROTAKEY.BBS", "share/rotakey/ROTAKEY.CBS")
DOCS = ("share/doc/rotakey/changelog.gz", "share/doc/rotakey/copyright")
OVERRIDES = "share/lintian/overrides/rotakey"
MAINTAINER = "maintainers <maintainers@users.noreply.c-seed-72b8f64d.example>"


def quiet(command, **kw):
    return subprocess.run(command, capture_output=True, text=True, **kw)


def manual_names(path):
    with gzip.open(path, "rt") as f:
        return [line for line in f if "share/rotakey" in line]


def installed(root, prefix, named):
    """Checks an install of `prefix` found under `root`, whose manual is to
    name the samples under `named`."""
    where = root + prefix
    for relative in ("bin/rotakey", MANUAL, OVERRIDES) + SAMPLES + DOCS:
        check(os.path.isfile(os.path.join(where, relative)),
              f"install {prefix}: {relative} is there")
    if os.path.isfile(os.path.join(where, MANUAL)):
        names = manual_names(os.path.join(where, MANUAL))
        check(names == [f".IR {named}/share/rotakey .\n"],
              f"install {prefix}: the manual names {named}/share/rotakey",
              repr(names))
    version = quiet([os.path.join(where, "bin/rotakey"), "--version"])
    check(version.returncode == 0 and version.stdout == "rotakey 1.00\n",
          f"install {prefix}: the installed program runs", version.stderr)


with tempfile.TemporaryDirectory() as work:
    prefix = os.path.join(work, "opt", "rk")
    done = quiet(["cmake", "--install", BUILD, "--prefix", prefix])
    check(done.returncode == 0, "cmake --install --prefix", done.stderr)
    installed("", prefix, prefix)

    staged = os.path.join(work, "staged")
    done = quiet(["cmake", "--install", BUILD, "--prefix", "/usr/local"],
                 env=dict(os.environ, DESTDIR=staged))
    check(done.returncode == 0, "cmake --install with DESTDIR", done.stderr)
    installed(staged, "/usr/local", "/usr/local")


def cached(name):
    for line in open(os.path.join(BUILD, "CMakeCache.txt")):
        if line.startswith(name + ":"):
            return line.rstrip("\n").split("=", 1)[1]
    return ""


def optimised():
    """Whether this build makes the package a sysop would: optimised (so
    that the functions are fortified), without sanitizers."""
    return (cached("CMAKE_BUILD_TYPE") in ("Release", "RelWithDebInfo",
                                           "MinSizeRel") and
            cached("ROTAKEY_SANITIZE") != "ON")


def stripped(program):
    sections = quiet(["readelf", "-SW", program]).stdout
    check(".symtab" not in sections and ".debug_info" not in sections and
          ".comment" not in sections,
          "the packaged program is stripped, the compiler's notes too",
          sections)


def hardened(program):
    dynamic = quiet(["readelf", "-dW", program]).stdout
    segments = quiet(["readelf", "-lW", program]).stdout
    check("BIND_NOW" in dynamic and "GNU_RELRO" in segments,
          "the program's relocations are read-only and bound at start",
          dynamic + segments)
    symbols = quiet(["readelf", "--dyn-syms", "-W", program]).stdout
    check("__stack_chk_fail" in symbols and
          re.search(r"__\w+_chk@", symbols.replace("__stack_chk_fail", "")),
          "the program has the stack protector and fortified functions",
          symbols)


def lintian(deb):
    if shutil.which("lintian") is None:
        skip("lintian is not installed")
        return
    judged = quiet(["lintian", "--fail-on", "error,warning",
                    "--show-overrides", deb])
    tags = [line for line in judged.stdout.splitlines()
            if re.match(r"[EWIOP]: ", line)]
    check(judged.returncode == 0 and
          not any(line[0] in "EWIP" for line in tags),
          "lintian finds nothing to report", judged.stdout + judged.stderr)
    overridden = {line.split()[2] for line in tags if line.startswith("O:")}
    check(overridden <= {"spelling-error-in-binary"},
          "lintian's overrides are for the program's spellings alone",
          judged.stdout)


def package():
    for tool in ("cpack", "dpkg-deb", "dpkg-shlibdeps", "readelf"):
        if shutil.which(tool) is None:
            skip(f"the Debian package needs {tool}")
            return
    with tempfile.TemporaryDirectory() as work:
        made = quiet(["cpack", "-G", "DEB", "-B", work], cwd=BUILD)
        debs = [f for f in os.listdir(work) if f.endswith(".deb")]
        check(made.returncode == 0 and len(debs) == 1 and
              debs[0].startswith("rotakey_1.00_"),
              "cpack -G DEB makes one package", made.stdout + made.stderr)
        if len(debs) != 1:
            return
        deb = os.path.join(work, debs[0])
        listed = quiet(["dpkg-deb", "-c", deb]).stdout
        files = sorted(line.split()[-1] for line in listed.splitlines()
                       if not line.startswith("d"))
        check(files == sorted(["./usr/bin/rotakey", "./usr/" + MANUAL,
                               "./usr/" + OVERRIDES] +
                              ["./usr/" + f for f in SAMPLES + DOCS]),
              "the package holds the program, the manual, the samples, "
              "the copyright, the changelog and the overrides", listed)
        depends = quiet(["dpkg-deb", "-f", deb, "Depends"]).stdout
        check("libc6" in depends,
              "its dependencies are found from what the program links",
              depends)
        maintainer = quiet(["dpkg-deb", "-f", deb, "Maintainer"]).stdout
        check(maintainer == MAINTAINER + "\n", "the package's maintainer",
              maintainer)
        # The strength estimate is loaded at run time, unseen by shlibdeps.
        check(any(d.split()[0] == "libzxcvbn0"
                  for d in depends.strip().split(", ")),
              "it depends on the estimator's library", depends)
        root = os.path.join(work, "root")
        done = quiet(["dpkg-deb", "-x", deb, root])
        check(done.returncode == 0, "the package unpacks", done.stderr)
        installed(root, "/usr", "/usr")
        with gzip.open(os.path.join(root, "usr", DOCS[0]), "rt") as f:
            first = f.readline()
        check(first.startswith("rotakey (1.00) "),
              "the changelog names this version", first)
        program = os.path.join(root, "usr/bin/rotakey")
        stripped(program)
        if optimised():
            hardened(program)
            lintian(deb)
        else:
            skip("the hardening and lintian are judged in an optimised "
                 "build without sanitizers")


package()
finish()
