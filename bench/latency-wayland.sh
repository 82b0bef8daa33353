#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# In a headless sway session of 1920x1080 (the picture comes through the screenshot portal): start
# to the frozen picture on the screen, beside the portal's round trip alone (one snapshot, read as
# the program reads it: bench_snapshot), and beside `grim`, the compositor's own screenshot. Rows
# of bench/latency.sh's table. Only one Wayland session may run at a time: this one waits for
# /tmp/vistrel-wayland.lock.
#
# usage: bench/latency-wayland.sh BUILD
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
tools=$(realpath "${VISTREL_LATENCY_TOOLS:-$build}")
rounds=${VISTREL_LATENCY_ROUNDS:-9}
if [ -z "${VISTREL_WAYLAND_SESSION:-}" ]; then
    exec flock /tmp/vistrel-wayland.lock env VISTREL_WAYLAND_MODE=1920x1080 \
        scripts/with-wayland "$(realpath "$0")" "$build"
fi

/usr/bin/python3 - "$build/bin/vistrel" "$tools/bench/bench_snapshot" "$rounds" <<'PYTHON'
import io
import json
import statistics
import subprocess
import sys
import tempfile
import time

import numpy
from PIL import Image

program, snapshot, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
# The picture starts below the menu and the button bar.
PICTURE_ROWS = slice(100, None)


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, timeout=60).stdout


def screen():
    return numpy.asarray(Image.open(io.BytesIO(run("grim", "-t", "ppm", "-"))).convert("RGB"))


def mapped():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Vistrel$"], capture_output=True)
    return found.returncode == 0


def until(predicate, start):
    while not predicate():
        if time.monotonic() - start > 30:
            raise SystemExit("latency-wayland.sh: no frozen window within 30 s")
        time.sleep(0.005)
    return (time.monotonic() - start) * 1000


def portal_ms():
    report = json.loads(run(snapshot, "--benchmark_min_time=0", "--benchmark_format=json"))
    return report["benchmarks"][0]["real_time"]


def grim_ms():
    start = time.monotonic()
    screen()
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

    ours, portal, grim = [], [], []
    portal_ms()  # the portal's backend starts on the first request
    for _ in range(rounds):
        start = time.monotonic()
        vistrel = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        until(mapped, start)
        ours.append(until(frozen, start))
        vistrel.terminate()
        vistrel.wait(timeout=10)
        until(lambda: not mapped(), time.monotonic())
        portal.append(portal_ms())
        grim.append(grim_ms())
v, p, g = (statistics.median(f) for f in (ours, portal, grim))
name = f"Wayland {size[0]}x{size[1]}: start to frozen picture (within one grim screenshot)"
print(f"| {name} | {v:.0f} ms | portal round trip {p:.0f} ms; goal {p + 150:.0f} | {v / p:.2f} |")
print(f"| Wayland {size[0]}x{size[1]}: one screenshot | portal {p:.0f} ms | `grim` {g:.0f} ms | {p / g:.2f} |")
PYTHON
