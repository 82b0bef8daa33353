# SPDX-License-Identifier: MIT
"""What the end-to-end scripts share: running a tool and waiting for what the screen shows."""

import os
import subprocess
import time


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, timeout=30, **kwargs).stdout


def wait_for(predicate, what, seconds=15):
    end = time.time() + seconds
    while time.time() < end:
        if predicate():
            return
        time.sleep(0.05)
    raise SystemExit(f"timed out waiting for {what}")


def processes_of(program):
    """The processes running the program, found through /proc."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink(f"/proc/{pid}/exe") == os.path.realpath(program):
                found.append(int(pid))
        except OSError:
            pass
    return found
