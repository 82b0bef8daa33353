#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""End to end in a Wayland session (run it through scripts/with-wayland): the capture command line
takes a region of a wallpaper that only the compositor can see; the program, started as
a desktop starts it, freezes a wallpaper that only the compositor can see, copies a dragged
rectangle of it, takes a new picture when it is activated again, comes back from a dialog ready for
the next key, and tells the user when the screenshot portal is gone.

usage: e2e_wayland.py VISTREL [SCREENSHOT_DIR]"""

import io
import json
import os
import subprocess
import sys
import tempfile
import time

import numpy
from PIL import Image

from e2e_support import run, wait_for

LEFT, TOP, RIGHT, BOTTOM = 300, 300, 420, 380  # the drag, in screen pixels
# The menu and the button bar lie over the top of the picture; below them it shows the desktop.
MAX_CHROME_ROWS = 100
# sway may draw a title bar and a border round the window once it is shown again.
MAX_FRAME = 4
# Nothing shows when swaybg has drawn a new wallpaper under the program's window.
WALLPAPER_SETTLE_S = 2


def output_size():
    outputs = json.loads(run("swaymsg", "-t", "get_outputs", "-r"))
    mode = outputs[0]["current_mode"]
    return mode["width"], mode["height"]


def make_pattern(size, seed, path):
    """Noise in which no two neighbours are equal: the top bit of red alternates along a row and
    that of green down a column, so a picture off by one pixel anywhere differs."""
    width, height = size
    pixels = numpy.random.default_rng(seed).integers(0, 256, (height, width, 3), dtype=numpy.uint8)
    odd_column = (numpy.arange(width) & 1).astype(numpy.uint8)
    odd_row = (numpy.arange(height) & 1).astype(numpy.uint8)
    pixels[:, :, 0] = (pixels[:, :, 0] & 0x7F) | (odd_column << 7)
    pixels[:, :, 1] = (pixels[:, :, 1] & 0x7F) | (odd_row << 7)[:, None]
    image = Image.fromarray(pixels, "RGB")
    image.save(path)
    return image


def set_wallpaper(path):
    run("swaymsg", "output", "*", "bg", path, "fill")


def screen():
    """The compositor's own picture of the output."""
    return Image.open(io.BytesIO(run("grim", "-t", "ppm", "-"))).convert("RGB")


def first_matching_row(shot, pattern):
    """The first row from which down every row of the shot is the pattern's (the height if the
    last one differs)."""
    same = numpy.all(numpy.asarray(shot) == numpy.asarray(pattern), axis=(1, 2))
    differing = numpy.flatnonzero(~same)
    return 0 if differing.size == 0 else int(differing[-1]) + 1


def client_rect(window):
    """The window's inside, in screen pixels: left, top, right, bottom."""
    info = run("xwininfo", "-id", window).decode()
    value = {line.split(":")[0].strip(): int(line.split(":")[1]) for line in info.splitlines()
             if line.strip().startswith(("Absolute", "Width", "Height"))}
    left, top = value["Absolute upper-left X"], value["Absolute upper-left Y"]
    return left, top, left + value["Width"], top + value["Height"]


def shows_frozen(pattern, window):
    """The program's window covers the output, and below its menu each pixel of its picture is the
    pattern's pixel at the same place on the screen."""
    width, height = pattern.size
    left, top, right, bottom = client_rect(window)
    left, top, right, bottom = max(left, 0), max(top, 0), min(right, width), min(bottom, height)
    if left > MAX_FRAME or right < width - MAX_FRAME or bottom < height - MAX_FRAME or top > MAX_CHROME_ROWS:
        return False
    inside = (left, top, right, bottom)
    shot = screen()
    return shot.size == pattern.size and \
        0 < first_matching_row(shot.crop(inside), pattern.crop(inside)) <= MAX_CHROME_ROWS


def save_screen(shots, name):
    if shots:
        screen().save(os.path.join(shots, name))


def clipboard_png():
    result = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"],
                            capture_output=True, timeout=10)
    return result.stdout if result.returncode == 0 else b""


def windows_named_vistrel(pid):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "^Vistrel$"],
                            capture_output=True, text=True, timeout=10)
    return set(result.stdout.split())


def chrome_shows_wallpaper(pattern, window):
    """Whether a row of the menu or the button bar is the wallpaper's row: the bar left unpainted."""
    left, top, right, bottom = client_rect(window)
    inside = (max(left, 0), max(top, 0), min(right, pattern.width), min(bottom, pattern.height))
    shot, wanted = numpy.asarray(screen().crop(inside)), numpy.asarray(pattern.crop(inside))
    chrome = first_matching_row(Image.fromarray(shot), Image.fromarray(wanted))
    return bool(numpy.any(numpy.all(shot[:chrome] == wanted[:chrome], axis=(1, 2))))


def check_frozen_picture(pattern, window, shots):
    wait_for(lambda: shows_frozen(pattern, window), "the frozen picture of the wallpaper over the output")
    save_screen(shots, "wayland-frozen.png")
    if chrome_shows_wallpaper(pattern, window):
        raise SystemExit("the menu or the button bar shows the wallpaper through it")


def drag_rectangle():
    run("xdotool", "mousemove", str(LEFT), str(TOP), "mousedown", "1",
        "mousemove", str((LEFT + RIGHT) // 2), str((TOP + BOTTOM) // 2),
        "mousemove", str(RIGHT), str(BOTTOM), "mouseup", "1")


def check_copy(pattern):
    drag_rectangle()
    run("xdotool", "key", "ctrl+c")
    wait_for(lambda: clipboard_png().startswith(b"\x89PNG"), "the picture on the clipboard")
    pasted = Image.open(io.BytesIO(clipboard_png())).convert("RGB")
    expected = pattern.crop((LEFT + 1, TOP + 1, RIGHT - 1, BOTTOM - 1))
    if pasted.size != expected.size:
        raise SystemExit(f"clipboard picture is {pasted.size}, expected {expected.size}")
    if pasted.tobytes() != expected.tobytes():
        raise SystemExit("clipboard picture differs from the wallpaper inside the rectangle")
    # A click without moving removes the outline, which would lie over the next picture.
    run("xdotool", "mousemove", str(RIGHT + 100), str(BOTTOM + 100), "click", "1")


def check_command_line_capture(program, pattern, folder):
    output = os.path.join(folder, "capture.bmp")
    region = f"{LEFT},{TOP},{RIGHT - LEFT},{BOTTOM - TOP}"
    result = subprocess.run([program, "--capture", "--region", region, "--output", output], capture_output=True,
                            text=True, timeout=60, env=dict(os.environ, XDG_CONFIG_HOME=folder))
    if result.returncode != 0:
        raise SystemExit(f"--capture ended with {result.returncode}: {result.stderr}")
    if Image.open(output).convert("RGB").tobytes() != pattern.crop((LEFT, TOP, RIGHT, BOTTOM)).tobytes():
        raise SystemExit("--capture took other pixels than the wallpaper's inside the region")


def away_and_back(while_away):
    """Another window takes the focus; when it closes, sway gives it back to the program."""
    other = subprocess.Popen(["xmessage", "-geometry", "+40+40", "another window"], stderr=subprocess.DEVNULL)
    try:
        window = run("xdotool", "search", "--sync", "--onlyvisible", "--class", "Xmessage").split()[0]
        wait_for(lambda: run("xdotool", "getactivewindow").strip() == window, "the other window's focus")
        while_away()
    finally:
        other.terminate()
        other.wait(timeout=10)


def visible_windows(pid):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                            capture_output=True, text=True, timeout=10)
    return set(result.stdout.split())


def check_back_after_dialog(vistrel, main_window, pattern_file, pattern):
    """The wallpaper changes under the print settings, closed then with Escape: the window takes a
    new picture, comes back with the focus, and does what was typed meanwhile on the new picture."""
    drag_rectangle()
    others = visible_windows(vistrel.pid)
    run("xdotool", "key", "ctrl+p")
    wait_for(lambda: visible_windows(vistrel.pid) - others, "the print settings")
    dialog = sorted(visible_windows(vistrel.pid) - others)[0]
    wait_for(lambda: run("xdotool", "getactivewindow").strip().decode() == dialog, "the print settings' focus")
    set_wallpaper(pattern_file)
    time.sleep(WALLPAPER_SETTLE_S)
    run("xdotool", "key", "Escape")
    closed = time.monotonic()
    # sway draws the window transparent while the portal takes the desktop: the window keeps its
    # place and the focus, and a key typed meanwhile is done once the new picture is in.
    wait_for(lambda: screen().tobytes() == pattern.tobytes(), "the window drawn transparent for its snapshot")
    run("xdotool", "key", "ctrl+c")
    if run("xdotool", "getactivewindow").strip().decode() != main_window:
        raise SystemExit("the window lost the focus while it was transparent")
    wait_for(lambda: screen().tobytes() != pattern.tobytes(), "the window back after the print settings")
    print(f"back {time.monotonic() - closed:.2f} s after the print settings closed")
    expected = pattern.crop((LEFT + 1, TOP + 1, RIGHT - 1, BOTTOM - 1)).tobytes()

    def copied():
        png = clipboard_png()
        return png.startswith(b"\x89PNG") and Image.open(io.BytesIO(png)).convert("RGB").tobytes() == expected

    wait_for(copied, "the copy typed while the window was transparent")
    run("xdotool", "mousemove", str(RIGHT + 100), str(BOTTOM + 100), "click", "1")
    wait_for(lambda: shows_frozen(pattern, main_window), "the new picture after the print settings")


def check_new_snapshot(pattern_file, pattern, window, shots):
    def change_wallpaper():
        set_wallpaper(pattern_file)
        time.sleep(WALLPAPER_SETTLE_S)

    away_and_back(change_wallpaper)
    wait_for(lambda: shows_frozen(pattern, window), "the new picture after the program was activated again")
    save_screen(shots, "wayland-reactivated.png")


def check_portal_stopped(vistrel, main_window, pattern, shots):
    control = os.environ["VISTREL_WAYLAND_CONTROL"]
    run(control, "portal", "stop")
    try:
        away_and_back(lambda: None)
        wait_for(lambda: windows_named_vistrel(vistrel.pid) - {main_window}, "a message box titled Vistrel")
        save_screen(shots, "wayland-no-portal.png")
        if vistrel.poll() is not None:
            raise SystemExit(f"the program ended ({vistrel.returncode}) without its portal")
        (box,) = windows_named_vistrel(vistrel.pid) - {main_window}
        # sway only marks a window urgent when an X11 client asks to activate it; and it knows the
        # window only a moment after X11 shows it.
        wait_for(lambda: subprocess.run(["swaymsg", f"[id={box}] focus"], capture_output=True).returncode == 0,
                 "sway to know the message box")
        wait_for(lambda: run("xdotool", "getactivewindow").strip().decode() == box, "the message box's focus")
        run("xdotool", "key", "Return")
        wait_for(lambda: not windows_named_vistrel(vistrel.pid) - {main_window}, "the message box to close")
        if vistrel.poll() is not None:
            raise SystemExit(f"the program ended ({vistrel.returncode}) after its message")
        wait_for(lambda: shows_frozen(pattern, main_window), "the picture before after the failed snapshot")
    finally:
        run(control, "portal", "start")


def main():
    program = sys.argv[1]
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    with tempfile.TemporaryDirectory() as folder:
        size = output_size()
        first_file, second_file = (os.path.join(folder, name) for name in ("first.png", "second.png"))
        first, second = make_pattern(size, 1, first_file), make_pattern(size, 2, second_file)
        set_wallpaper(first_file)
        wait_for(lambda: screen().tobytes() == first.tobytes(), "the wallpaper on the output")

        check_command_line_capture(program, first, folder)
        vistrel = subprocess.Popen([program])
        try:
            found = run("xdotool", "search", "--sync", "--onlyvisible", "--name", "^Vistrel$")
            main_window = found.split()[0].decode()
            check_frozen_picture(first, main_window, shots)
            check_copy(first)
            check_new_snapshot(second_file, second, main_window, shots)
            check_back_after_dialog(vistrel, main_window, first_file, first)
            check_portal_stopped(vistrel, main_window, first, shots)
        except BaseException:
            save_screen(shots, "wayland-failure.png")
            raise
        finally:
            vistrel.terminate()
            vistrel.wait(timeout=10)
    print("command-line capture, frozen wallpaper, clipboard, new picture on activation, back after a dialog, "
          "message without the portal: as expected")


if __name__ == "__main__":
    main()
