"""The install as a sysop makes it: cmake --install with a prefix (and a
DESTDIR) puts the manual there naming the samples where they went; and,
where Debian's tools are, the package cpack makes holds the program, the
compressed manual and the samples, depends on what the program links, and
runs from a scratch root."""

import gzip
import os
import shutil
import subprocess
import tempfile

from harness import BINARY, check, finish, skip

BUILD = os.path.dirname(BINARY)
MANUAL = "share/man/man1/rotakey.1.gz"
SAMPLES = ("share/rotakey/ROTAKEY.BBS", "share/rotakey/ROTAKEY.CBS")


def quiet(command, **kw):
    return subprocess.run(command, capture_output=True, text=True, **kw)


def manual_names(path):
    with gzip.open(path, "rt") as f:
        return [line for line in f if "share/rotakey" in line]


def installed(root, prefix, named):
    """Checks an install of `prefix` found under `root`, whose manual is to
    name the samples under `named`."""
    where = root + prefix
    for relative in ("bin/rotakey", MANUAL) + SAMPLES:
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


def package():
    for tool in ("cpack", "dpkg-deb", "dpkg-shlibdeps"):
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
        check(files == ["./usr/bin/rotakey", "./usr/" + MANUAL] +
              ["./usr/" + s for s in SAMPLES],
              "the package holds the program, the manual and the samples",
              listed)
        depends = quiet(["dpkg-deb", "-f", deb, "Depends"]).stdout
        check("libc6" in depends,
              "its dependencies are found from what the program links",
              depends)
        # The strength estimate is loaded at run time, unseen by shlibdeps.
        check(any(d.split()[0] == "libzxcvbn0"
                  for d in depends.strip().split(", ")),
              "it depends on the estimator's library", depends)
        root = os.path.join(work, "root")
        done = quiet(["dpkg-deb", "-x", deb, root])
        check(done.returncode == 0, "the package unpacks", done.stderr)
        installed(root, "/usr", "/usr")


package()
finish()
