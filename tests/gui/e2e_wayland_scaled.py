#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""End to end on scaled Wayland outputs (run it through scripts/with-wayland with a bar, whose text
sway draws in the output's own pixels): the command line's region, a copy and a save from the
window all hold exactly the pixels the compositor has for the rectangle, as grim takes them.

usage: e2e_wayland_scaled.py VISTREL [--two-outputs] [SCREENSHOT_DIR]

With --two-outputs a second output at scale 2 stands right of the first at scale 1: the region
spans both; the window covers the first one, its rectangle ends next to the border."""

import io
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image

from e2e_support import run, wait_for
from e2e_wayland import clipboard_png, visible_windows

# The bar along the bottom is this high in logical pixels at least; the rectangles reach into it.
BAR_ROWS = 16


def screen():
    """The compositor's picture as the portal gives it: a PNG from grim. Where an output at scale 1
    meets one at scale 2, the column scaled up is partly transparent; its colour is the output's."""
    return Image.open(io.BytesIO(run("grim", "-t", "png", "-"))).convert("RGB")


def root_size():
    info = run("xwininfo", "-root").decode()
    value = {line.split(":")[0].strip(): int(line.split(":")[1]) for line in info.splitlines()
             if line.strip().startswith(("Width", "Height"))}
    return value["Width"], value["Height"]


def native_rect(rect, picture, desktop):
    """The picture's pixels for a rectangle of the desktop (left, top, right, bottom): each edge
    the nearest picture edge, halves rounded up."""
    def edge(value, axis):
        return (2 * value * picture[axis] + desktop[axis]) // (2 * desktop[axis])
    left, top, right, bottom = rect
    return edge(left, 0), edge(top, 1), edge(right, 0), edge(bottom, 1)


def expect_same(what, got, reference, rect, desktop):
    wanted = reference.crop(native_rect(rect, reference.size, desktop))
    got = got.convert("RGB")
    if got.size != wanted.size:
        raise SystemExit(f"{what}: {got.size[0]}x{got.size[1]} pixels, the screen has {wanted.size[0]}x{wanted.size[1]}")
    if got.tobytes() != wanted.tobytes():
        raise SystemExit(f"{what}: other pixels than the screen's")


def check_command_line(program, folder, reference, rect, desktop):
    left, top, right, bottom = rect
    output = os.path.join(folder, "region.png")
    region = f"{left},{top},{right - left},{bottom - top}"
    subprocess.run([program, "--capture", "--region", region, "--output", output], check=True, timeout=60,
                   env=dict(os.environ, XDG_CONFIG_HOME=folder))
    expect_same("--capture --region", Image.open(output), reference, rect, desktop)
    whole = os.path.join(folder, "whole.png")
    subprocess.run([program, "--capture", "--output", whole], check=True, timeout=60,
                   env=dict(os.environ, XDG_CONFIG_HOME=folder))
    expect_same("--capture", Image.open(whole), reference, (0, 0) + desktop, desktop)


def drag(rect):
    """A rectangle whose inside is `rect`: the outline lies one pixel round it."""
    left, top, right, bottom = rect
    run("xdotool", "mousemove", str(left - 1), str(top - 1), "mousedown", "1",
        "mousemove", str((left + right) // 2), str((top + bottom) // 2),
        "mousemove", str(right + 1), str(bottom + 1), "mouseup", "1")


def check_copy(reference, rect, desktop):
    drag(rect)
    run("xdotool", "key", "ctrl+c")
    wait_for(lambda: clipboard_png().startswith(b"\x89PNG"), "the picture on the clipboard")
    expect_same("the copy", Image.open(io.BytesIO(clipboard_png())), reference, rect, desktop)


def check_save(vistrel, folder, reference, rect, desktop):
    """The rectangle is still there: Ctrl+S, a typed name, Enter."""
    others = visible_windows(vistrel.pid)
    run("xdotool", "key", "ctrl+s")
    wait_for(lambda: visible_windows(vistrel.pid) - others, "the save dialog")
    time.sleep(0.5)
    output = os.path.join(folder, "saved.png")
    run("xdotool", "type", "--delay", "20", output)
    run("xdotool", "key", "Return")
    wait_for(lambda: os.path.exists(output) and not visible_windows(vistrel.pid) - others, "the saved file")
    expect_same("the save", Image.open(output), reference, rect, desktop)


def add_second_output():
    run("swaymsg", "create_output")
    run("swaymsg", "output", "HEADLESS-1", "scale", "1")
    run("swaymsg", "output", "HEADLESS-2", "scale", "2", "position", "1280", "0")
    time.sleep(1)


def main():
    program = sys.argv[1]
    two_outputs = "--two-outputs" in sys.argv[2:]
    rest = [arg for arg in sys.argv[2:] if arg != "--two-outputs"]
    shots = rest[0] if rest else None
    if two_outputs:
        add_second_output()
    desktop = root_size()
    width, height = desktop
    wait_for(lambda: screen().tobytes() == screen().tobytes(), "the bar drawn and still")
    reference = screen()
    if shots:
        reference.save(os.path.join(shots, "wayland-scaled-grim.png"))
    print(f"desktop {width}x{height}, the compositor's picture {reference.size[0]}x{reference.size[1]}")
    if two_outputs:
        # The region across the outputs' border, down into the bar; the window covers the first
        # output only, and its rectangle, outline included, ends at the border.
        region = (1280 - 61, height - 3 * BAR_ROWS, 1280 + 47, height - 3)
        rect = (1280 - 61, height - 3 * BAR_ROWS, 1280 - 2, height - 3)
    else:
        # Odd edges, down into the bar's text.
        region = rect = (width // 3 + 1, height - 3 * BAR_ROWS + 1, width - 9, height - 4)
    with tempfile.TemporaryDirectory() as folder:
        check_command_line(program, folder, reference, region, desktop)
        vistrel = subprocess.Popen([program], env=dict(os.environ, XDG_CONFIG_HOME=folder))
        try:
            found = run("xdotool", "search", "--sync", "--onlyvisible", "--name", "^Vistrel$")
            window = found.split()[0].decode()
            wait_for(lambda: run("xdotool", "getactivewindow").strip().decode() == window, "the window's focus")
            check_copy(reference, rect, desktop)
            if shots:
                screen().save(os.path.join(shots, "wayland-scaled-window.png"))
            check_save(vistrel, folder, reference, rect, desktop)
        finally:
            vistrel.terminate()
            vistrel.wait(timeout=10)
    print("region, whole desktop, copy and save: the compositor's own pixels")


if __name__ == "__main__":
    main()
