"""The README's commands on one copy of the tree, one after the other in
both orders: the package build in build/, then the builds of
tools/run-tests, then the package build and the plain build with its
install again. Each works after the other, none prints a warning, and
each leaves the settings of the others' folders as they were."""

import os
import re
import shutil
import subprocess
import tempfile

from harness import check, finish, skip

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
README = os.path.join(TOP, "README.md")
# Build folders, caches and the fuzzers' findings are no part of a clone.
NOT_CLONED = shutil.ignore_patterns("build*", ".git", ".cache",
                                    "__pycache__", "compile_commands.json")


def commands(first):
    """The README's indented command block whose first line begins so, each
    command without its comment."""
    lines = open(README).read().splitlines()
    start = next(i for i, line in enumerate(lines)
                 if line.startswith("    " + first))
    block = []
    for line in lines[start:]:
        if not line.startswith("    "):
            break
        block.append(re.sub(r"\s+#.*", "", line[4:]))
    return block


def run_shell(command, tree, env):
    done = subprocess.run(["sh", "-c", command], cwd=tree, env=env,
                          capture_output=True, text=True, timeout=1500)
    return done.returncode, done.stdout + done.stderr


def warnings(output):
    return [line for line in output.splitlines()
            if re.search(r"warning\b", line, re.I)]


def cached(tree, folder, name):
    path = os.path.join(tree, folder, "CMakeCache.txt")
    for line in open(path):
        if line.startswith(name + ":"):
            return line.rstrip("\n").split("=", 1)[1]
    return None


def step(what, command, tree, env):
    code, output = run_shell(command, tree, env)
    check(code == 0, f"{what}: works", output[-4000:])
    check(warnings(output) == [], f"{what}: no warning",
          "\n".join(warnings(output)[:20]))


def orders():
    if shutil.which("cpack") is None or shutil.which("dpkg-deb") is None:
        skip("the package build needs cpack and dpkg-deb")
        return
    # The package build and the plain one, without the lines that install
    # as root.
    package = " && ".join(commands("cmake -S . -B build -DCMAKE_BUILD_TYPE")
                          [:2])
    plain = commands("cmake -S . -B build && cmake --build build")
    check(len(plain) == 2 and "cpack -G DEB" in package,
          "the README's build commands are found", package + repr(plain))
    jobs = os.environ.get("ROTAKEY_JOBS", "4")
    env = dict(os.environ, ROTAKEY_JOBS=jobs,
               CMAKE_BUILD_PARALLEL_LEVEL=jobs)
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "DESTDIR"):
        env.pop(name, None)
    with tempfile.TemporaryDirectory(prefix="rotakey-orders-") as work:
        tree = os.path.join(work, "rotakey")
        shutil.copytree(TOP, tree, ignore=NOT_CLONED, symlinks=True)
        deb = os.path.join(tree, "build", "rotakey_1.00_amd64.deb")

        step("the package build first", package, tree, env)
        check(os.path.isfile(deb), "the package build makes the package")
        step("tools/run-tests after it", "tools/run-tests --build-only",
             tree, env)
        check(cached(tree, "build", "CMAKE_BUILD_TYPE") == "Release" and
              cached(tree, "build", "ROTAKEY_WERROR") != "ON",
              "tools/run-tests leaves build/ as it was")
        os.remove(deb)
        step("the package build after tools/run-tests", package, tree, env)
        check(os.path.isfile(deb), "the package is made again")
        prefix = os.path.join(work, "usr-local")
        step("the plain build and its install",
             plain[0] + " && " + plain[1].replace("/usr/local", prefix),
             tree, env)
        check(os.access(os.path.join(prefix, "bin", "rotakey"), os.X_OK),
              "the install holds the program")
        for folder, kind in (("build-test", "RelWithDebInfo"),
                             ("build-sanitize", "Debug")):
            check(cached(tree, folder, "CMAKE_BUILD_TYPE") == kind and
                  cached(tree, folder, "ROTAKEY_WERROR") == "ON",
                  f"{folder} keeps the settings of tools/run-tests")


orders()
finish()
