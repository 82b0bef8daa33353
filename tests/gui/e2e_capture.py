#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""End to end with real X input: drag a rectangle on the frozen picture, copy it through the
rectangle's popup menu, compare what the clipboard holds with the desktop behind, and close the
program as a user does. The copy outlives the program: served from the background where no
clipboard manager runs, handed to the clipboard manager where one does.

usage: e2e_capture.py VISTREL SHOW_DESKTOP_PATTERN CLIPBOARD_MANAGER [SCREENSHOT_DIR]"""

import io
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image

from e2e_support import processes_of, run, wait_for

LEFT, TOP, RIGHT, BOTTOM = 300, 300, 420, 380  # the drag, in screen pixels


def clipboard_png():
    result = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"],
                            capture_output=True, timeout=10)
    return result.stdout if result.returncode == 0 else b""


def expect_pasted(expected, when):
    wait_for(lambda: clipboard_png().startswith(b"\x89PNG"), f"the picture on the clipboard {when}")
    pasted = Image.open(io.BytesIO(clipboard_png())).convert("RGB")
    if pasted.size != expected.size:
        raise SystemExit(f"clipboard picture {when} is {pasted.size}, expected {expected.size}")
    if pasted.tobytes() != expected.tobytes():
        raise SystemExit(f"clipboard picture {when} differs from the desktop behind the rectangle")


def take_clipboard():
    """Another program owns the clipboard from now on; xclip serves it from the background."""
    subprocess.run(["xclip", "-selection", "clipboard"], input=b"taken over", stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=10, check=True)


def copy_and_exit(program, expected, copy_keys, shots=None):
    """Runs the program, copies the rectangle and closes the program; returns once it has ended."""
    with tempfile.TemporaryDirectory() as config:
        vistrel = subprocess.Popen([program], env=dict(os.environ, XDG_CONFIG_HOME=config))
        try:
            drive(copy_keys, expected, shots)
            status = vistrel.wait(timeout=30)
            if status != 0:
                raise SystemExit(f"the program ended with status {status} after closing its window")
        finally:
            if vistrel.poll() is None:
                vistrel.terminate()
                vistrel.wait(timeout=10)


def drive(copy_keys, expected, shots):
    """Copies the rectangle (by the keys, or through the popup menu) and closes the window."""
    run("xdotool", "search", "--sync", "--onlyvisible", "--name", "^Vistrel$")
    time.sleep(0.5)
    run("xdotool", "mousemove", str(LEFT), str(TOP), "mousedown", "1",
        "mousemove", str((LEFT + RIGHT) // 2), str((TOP + BOTTOM) // 2),
        "mousemove", str(RIGHT), str(BOTTOM), "mouseup", "1")
    if copy_keys:
        run("xdotool", "key", *copy_keys)
    else:
        run("xdotool", "mousemove", str(LEFT + 40), str(TOP + 30), "click", "3")
        time.sleep(0.5)
        if shots:
            run("import", "-window", "root", os.path.join(shots, "vistrel-popup.png"))
        run("xdotool", "key", "Down", "Down", "Return")
    expect_pasted(expected, "while the program runs")
    # A normal exit through the window manager's close, so that a sanitizer build checks
    # for leaks at the end (its exit status says so).
    window = run("xdotool", "search", "--onlyvisible", "--name", "^Vistrel$").split()[0]
    run("xdotool", "windowactivate", "--sync", window, "key", "--clearmodifiers", "alt+F4")


def served_after_exit(program, expected, shots):
    copy_and_exit(program, expected, None, shots)
    expect_pasted(expected, "after the program ended")
    take_clipboard()
    wait_for(lambda: not processes_of(program), "the clipboard server to end once the clipboard was taken")


def handed_to_manager(program, manager_program, expected):
    manager = subprocess.Popen([manager_program], stdout=subprocess.PIPE, text=True)
    try:
        if manager.stdout.readline().strip() != "ready":
            raise SystemExit("the clipboard manager did not start")
        copy_and_exit(program, expected, ["ctrl+c"])
        left = processes_of(program)
        if left:
            raise SystemExit(f"with a clipboard manager, processes of the program stayed: {left}")
        expect_pasted(expected, "from the clipboard manager")
    finally:
        manager.kill()
        manager.wait(timeout=10)


def main():
    program, show_pattern, manager = sys.argv[1:4]
    shots = sys.argv[4] if len(sys.argv) > 4 else None
    with tempfile.TemporaryDirectory() as folder:
        pattern_file = os.path.join(folder, "pattern.png")
        run(show_pattern, pattern_file)
        expected = Image.open(pattern_file).convert("RGB").crop((LEFT + 1, TOP + 1, RIGHT - 1, BOTTOM - 1))
        served_after_exit(program, expected, shots)
        handed_to_manager(program, manager, expected)
    print("clipboard holds the desktop region inside the rectangle, also after the program ended normally")


if __name__ == "__main__":
    main()
