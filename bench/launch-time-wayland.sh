#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time from launch until the frozen full-screen window is on the screen, in a headless sway
# session where the picture comes through the screenshot portal. Prints the medians of RUNS
# launches, in milliseconds: until the window is mapped, and until the compositor's own
# screenshot (grim) shows the wallpaper in the program's picture.
#
# usage: bench/launch-time-wayland.sh BUILD [RUNS]     (runs itself under scripts/with-wayland)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
runs=${2:-9}
if [ -z "${VISTREL_WAYLAND_SESSION:-}" ]; then
    exec scripts/with-wayland "$(realpath "$0")" "$build" "$runs"
fi

/usr/bin/python3 - "$build/bin/vistrel" "$runs" <<'EOF'
import io
import json
import statistics
import subprocess
import sys
import tempfile
import time

import numpy
from PIL import Image

program, runs = sys.argv[1], int(sys.argv[2])
# The picture starts below the menu and the button bar.
PICTURE_ROWS = slice(100, None)


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, timeout=30).stdout


def screen():
    return numpy.asarray(Image.open(io.BytesIO(run("grim", "-t", "ppm", "-"))).convert("RGB"))


def mapped():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Vistrel$"], capture_output=True)
    return found.returncode == 0


def until(predicate, start):
    while not predicate():
        if time.monotonic() - start > 30:
            raise SystemExit("no frozen window within 30 s")
        time.sleep(0.005)
    return (time.monotonic() - start) * 1000


mode = json.loads(run("swaymsg", "-t", "get_outputs", "-r"))[0]["current_mode"]
size = (mode["width"], mode["height"])
pixels = numpy.random.default_rng(1).integers(0, 256, (size[1], size[0], 3), dtype=numpy.uint8)
with tempfile.NamedTemporaryFile(suffix=".png") as wallpaper:
    Image.fromarray(pixels, "RGB").save(wallpaper.name)
    run("swaymsg", "output", "*", "bg", wallpaper.name, "fill")
    until(lambda: numpy.array_equal(screen(), pixels), time.monotonic())

    def frozen():
        """The program's menu over the wallpaper, and the wallpaper in its picture below."""
        shot = screen()
        below_menu = numpy.array_equal(shot[PICTURE_ROWS], pixels[PICTURE_ROWS])
        return below_menu and not numpy.array_equal(shot, pixels)

    start = time.monotonic()
    screen()
    grim_ms = (time.monotonic() - start) * 1000
    to_map, to_picture = [], []
    for _ in range(runs):
        start = time.monotonic()
        vistrel = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        to_map.append(until(mapped, start))
        to_picture.append(until(frozen, start))
        vistrel.terminate()
        vistrel.wait(timeout=10)
        until(lambda: not mapped(), time.monotonic())
print(f"launch to mapped window, median of {runs}: {statistics.median(to_map):.0f} ms; "
      f"to the frozen picture on the screen: {statistics.median(to_picture):.0f} ms "
      f"(to within one screenshot, {grim_ms:.0f} ms)")
EOF
