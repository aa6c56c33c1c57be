"""Shared pieces of the end-to-end tests: a temporary host tree, the built
program run in a clean environment, and checks that print a log only when
they fail."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "tools"))
from hostfiles import *  # noqa: E402,F401,F403  the file images

BINARY = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None
_failures = []


def check(condition, what, log=""):
    if not condition:
        _failures.append(f"FAIL: {what}\n{log}")


def finish():
    if _failures:
        print("\n".join(_failures))
        sys.exit(1)
    print("1 passed, 0 failed")
    sys.exit(0)


class HostTree:
    """A host BBS directory of real files, removed afterwards."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="rotakey-e2e-")

    def path(self, relative):
        return os.path.join(self.dir, relative)

    def write(self, relative, data, mode=0o644):
        full = self.path(relative)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("latin-1"))
        os.chmod(full, mode)

    def read(self, relative):
        with open(self.path(relative), "rb") as f:
            return f.read()

    def exists(self, relative):
        return os.path.exists(self.path(relative))

    def cleanup(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.cleanup()


def clean_env(**settings):
    """A small, fixed environment: nothing of the developer's leaks in."""
    env = {"PATH": "/usr/bin:/bin", "HOME": "/tmp", "TZ": "UTC",
           "LANG": "C.UTF-8", "ROTAKEY_IDLE_SECONDS": "300"}
    # A sanitizer build keeps its options; faketime's preload comes before
    # the sanitizer runtime, which it must be told to accept.
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
    for key, value in settings.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return env


def run(args, env, keys=None, timeout=60, cwd=None, at=None):
    """Runs the program headless with the keys given as a list of byte
    strings, fed one by one with a pause between them (so that Esc is a
    lone Esc); `at` ("2026-12-22 10:00:00") starts its clock there.
    Returns (exit code, stdout bytes)."""
    command = [BINARY] + list(args)
    if at is not None:
        command = ["faketime", at] + command
    proc = subprocess.Popen(command, env=env, cwd=cwd,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    try:
        for key in keys or []:
            time.sleep(0.3)
            proc.stdin.write(key)
            proc.stdin.flush()
    except BrokenPipeError:
        pass
    try:
        proc.stdin.close()
    except BrokenPipeError:
        pass
    out = proc.stdout.read()
    proc.wait(timeout=timeout)
    return proc.returncode, out
