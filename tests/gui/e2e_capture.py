#!/usr/bin/python3
"""End to end with real X input: drag a rectangle on the frozen picture, copy it through the
rectangle's popup menu, compare what the clipboard holds with the desktop behind, and close the
program as a user does.

usage: e2e_capture.py VISTREL SHOW_DESKTOP_PATTERN [SCREENSHOT_DIR]"""

import io
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image

from e2e_support import run, wait_for

LEFT, TOP, RIGHT, BOTTOM = 300, 300, 420, 380  # the drag, in screen pixels


def main():
    program, show_pattern = sys.argv[1:3]
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    with tempfile.TemporaryDirectory() as folder:
        pattern_file = os.path.join(folder, "pattern.png")
        run(show_pattern, pattern_file)
        pattern = Image.open(pattern_file).convert("RGB")

        vistrel = subprocess.Popen([program])
        try:
            run("xdotool", "search", "--sync", "--onlyvisible", "--name", "^Vistrel$")
            time.sleep(0.5)
            run("xdotool", "mousemove", str(LEFT), str(TOP), "mousedown", "1",
                "mousemove", str((LEFT + RIGHT) // 2), str((TOP + BOTTOM) // 2),
                "mousemove", str(RIGHT), str(BOTTOM), "mouseup", "1")
            run("xdotool", "mousemove", str(LEFT + 40), str(TOP + 30), "click", "3")
            time.sleep(0.5)
            if shots:
                run("import", "-window", "root", os.path.join(shots, "vistrel-popup.png"))
            run("xdotool", "key", "Down", "Down", "Return")

            def clipboard_png():
                result = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"],
                                        capture_output=True, timeout=10)
                return result.stdout if result.returncode == 0 else b""

            wait_for(lambda: clipboard_png().startswith(b"\x89PNG"), "the picture on the clipboard")
            pasted = Image.open(io.BytesIO(clipboard_png())).convert("RGB")
            expected = pattern.crop((LEFT + 1, TOP + 1, RIGHT - 1, BOTTOM - 1))
            if pasted.size != expected.size:
                raise SystemExit(f"clipboard picture is {pasted.size}, expected {expected.size}")
            if pasted.tobytes() != expected.tobytes():
                raise SystemExit("clipboard picture differs from the desktop behind the rectangle")
            # A normal exit through the window manager's close, so that a sanitizer build checks
            # for leaks at the end (its exit status says so).
            window = run("xdotool", "search", "--onlyvisible", "--name", "^Vistrel$").split()[0]
            run("xdotool", "windowactivate", "--sync", window, "key", "--clearmodifiers", "alt+F4")
            status = vistrel.wait(timeout=30)
            if status != 0:
                raise SystemExit(f"the program ended with status {status} after closing its window")
        finally:
            if vistrel.poll() is None:
                vistrel.terminate()
                vistrel.wait(timeout=10)
    print("clipboard holds the desktop region inside the rectangle; the program ended normally")


if __name__ == "__main__":
    main()
