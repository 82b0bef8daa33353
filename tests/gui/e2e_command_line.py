#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The capture command line against a patterned desktop: every format's file holds exactly the
desktop region, the clipboard serves it to another program, every wrong command line writes
nothing and says why, and --last-region repeats the region last grabbed in the window.

usage: e2e_command_line.py VISTREL SHOW_DESKTOP_PATTERN DESKTOP_ENTRY"""

import configparser
import io
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops, ImageStat

REGION = (37, 53, 113, 57)  # x, y, width, height: odd sizes catch row alignment
SMALL = (301, 207, 16, 16)  # at most 256 pixels, so GIF keeps every colour
JPEG_TOLERANCE = 12  # mean difference of a channel at quality 75 on this pattern, where every pixel differs
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


def region_arg(region):
    return ",".join(str(n) for n in region)


def crop(pattern, region):
    x, y, w, h = region
    return pattern.crop((x, y, x + w, y + h))


def mean_difference(a, b):
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3


class Vistrel:
    def __init__(self, program, config):
        self.program = program
        runtime = os.path.join(config, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        # With a runtime folder as a session has one, Qt has nothing to say on stderr. The checks
        # read the English texts, whatever the caller's locale.
        self.env = dict(os.environ, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime, LANG="en_US.UTF-8", LANGUAGE="",
                        LC_ALL="", LC_MESSAGES="")

    def run(self, *args, lang=None):
        env = self.env if lang is None else dict(self.env, LANG=lang)
        return subprocess.run([self.program, *args], capture_output=True, text=True, encoding="utf-8", timeout=30,
                              env=env)


def formats(vistrel, pattern, folder):
    rows = [("bmp", REGION, 0), ("gif", SMALL, 0), ("jpg", REGION, JPEG_TOLERANCE),
            ("JPEG", REGION, JPEG_TOLERANCE), ("pcx", REGION, 0), ("tga", REGION, 0),
            ("png", REGION, 0)]
    for extension, region, tolerance in rows:
        output = os.path.join(folder, "shot." + extension)
        result = vistrel.run("--capture", "--region", region_arg(region), "--output", output)
        check(result.returncode == 0, f"{extension}: exit {result.returncode}, {result.stderr!r}")
        if result.returncode != 0:
            continue
        have = Image.open(output).convert("RGB")
        want = crop(pattern, region)
        check(have.size == want.size, f"{extension}: size {have.size}, want {want.size}")
        if have.size == want.size:
            difference = mean_difference(have, want)
            check(difference <= tolerance, f"{extension}: differs by {difference:.2f}, allowed {tolerance}")


def whole_desktop(vistrel, pattern, folder):
    output = os.path.join(folder, "desktop.tga")
    result = vistrel.run("--capture", "--output", output)
    check(result.returncode == 0, f"whole desktop: exit {result.returncode}, {result.stderr!r}")
    if result.returncode == 0:
        check(Image.open(output).convert("RGB").tobytes() == pattern.tobytes(), "whole desktop differs")


def delay(vistrel, folder):
    output = os.path.join(folder, "delayed.bmp")
    start = time.monotonic()
    result = vistrel.run("--capture", "--delay", "1", "--region", region_arg(SMALL), "--output", output)
    took = time.monotonic() - start
    check(result.returncode == 0 and os.path.exists(output), f"--delay 1: exit {result.returncode}")
    check(took >= 1.0, f"--delay 1 returned after {took:.2f} s")


def remembered_format_settings(vistrel, config, folder):
    # 8 bits with a palette, as the BMP settings dialog stores it.
    with open(os.path.join(config, "vistrel", "vistrel.ini"), "a") as ini:
        ini.write("[bmp]\nPixelFormat=3\n")
    output = os.path.join(folder, "remembered.bmp")
    result = vistrel.run("--capture", "--region", region_arg(SMALL), "--output", output)
    check(result.returncode == 0, f"remembered settings: exit {result.returncode}")
    if result.returncode == 0:
        check(Image.open(output).mode == "P", "the BMP was not written with the remembered 8 bits")


def clipboard_png():
    result = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"],
                            capture_output=True, timeout=10)
    return result.stdout if result.returncode == 0 else b""


def take_clipboard():
    """Another program owns the clipboard from now on. xclip serves it from the background: away
    from our output, which ctest reads to its end."""
    subprocess.run(["xclip", "-selection", "clipboard"], input=b"taken over", stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=10, check=True)


def servers(program):
    """Processes running the program, found through /proc."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink(f"/proc/{pid}/exe") == os.path.realpath(program):
                found.append(pid)
        except OSError:
            pass
    return found


def wait_for(predicate, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return False


def clipboard(vistrel, pattern):
    # Output pipes that the caller reads to their end: the command returns only when the
    # background server has let go of them too (the timeout of run() catches a hang).
    result = vistrel.run("--capture", "--region", region_arg(REGION), "--clipboard")
    check(result.returncode == 0, f"--clipboard: exit {result.returncode}, {result.stderr!r}")
    data = clipboard_png()
    check(data.startswith(b"\x89PNG"), "nothing pasted from the clipboard")
    if data.startswith(b"\x89PNG"):
        pasted = Image.open(io.BytesIO(data)).convert("RGB")
        check(pasted.tobytes() == crop(pattern, REGION).tobytes(), "the pasted picture differs from the region")
    take_clipboard()
    check(wait_for(lambda: not servers(vistrel.program), 30), "the clipboard server outlived losing the clipboard")


def desktop_action(vistrel, pattern, entry):
    desktop = configparser.ConfigParser(interpolation=None)
    desktop.read(entry, encoding="utf-8")
    check("capture-screen-to-clipboard" in desktop["Desktop Entry"]["Actions"], "the action is not listed")
    action = desktop["Desktop Action capture-screen-to-clipboard"]
    check(action["Name"] == "Capture the whole screen to the clipboard", f"the action is named {action['Name']!r}")
    command, *args = action["Exec"].split()
    check(command == "vistrel", f"the action runs {command!r}")
    result = vistrel.run(*args)
    check(result.returncode == 0, f"the action: exit {result.returncode}, {result.stderr!r}")
    data = clipboard_png()
    check(data.startswith(b"\x89PNG") and Image.open(io.BytesIO(data)).convert("RGB").tobytes() == pattern.tobytes(),
          "the action did not put the whole desktop on the clipboard")
    take_clipboard()
    check(wait_for(lambda: not servers(vistrel.program), 30), "the clipboard server outlived losing the clipboard")


def errors(vistrel, folder, width, height):
    out = os.path.join(folder, "error.bmp")
    rows = [
        (1, "not wholly on the desktop", ["--region", f"{width - 10},0,20,20", "--output", out]),
        (1, "not wholly on the desktop", ["--region", "-1,0,20,20", "--output", out]),
        (1, "above zero", ["--region", "0,0,0,10", "--output", out]),
        (1, "above zero", ["--region", "0,0,10,-5", "--output", out]),
        (1, "X,Y,WIDTH,HEIGHT", ["--region", "1,2,3", "--output", out]),
        (1, "X,Y,WIDTH,HEIGHT", ["--region", "a,b,c,d", "--output", out]),
        (1, "extension", ["--output", os.path.join(folder, "error.tiff")]),
        (1, "extension", ["--output", os.path.join(folder, "error")]),
        (1, "error.bmp", ["--output", os.path.join(folder, "missing", "error.bmp")]),
        (1, "--delay", ["--delay", "soon", "--output", out]),
        (1, "--delay", ["--delay", "-1", "--output", out]),
        (1, "no region", ["--last-region", "--output", out]),
        (1, "not wholly on the desktop", ["--region", f"0,0,{width},{height + 1}", "--clipboard"]),
        (2, "--output", ["--output"]),
        (2, "--output FILE or --clipboard", []),
        (2, "--output FILE or --clipboard", ["--output", out, "--clipboard"]),
        (2, "--region or --last-region", ["--region", "0,0,5,5", "--last-region", "--output", out]),
        (2, "Unknown option", ["--bogus", "--output", out]),
        (2, "Unexpected argument", ["--output", out, "stray"]),
    ]
    for code, says, args in rows:
        for before in (None, b"earlier file"):
            if before is None:
                if os.path.exists(out):
                    os.remove(out)
            else:
                with open(out, "wb") as earlier:
                    earlier.write(before)
            result = vistrel.run("--capture", *args)
            case = f"--capture {' '.join(args)}"
            check(result.returncode == code, f"{case}: exit {result.returncode}, want {code}")
            lines = result.stderr.splitlines()
            check(len(lines) == 1 and says in lines[0], f"{case}: said {result.stderr!r}, want {says!r}")
            have = open(out, "rb").read() if os.path.exists(out) else None
            check(have == before, f"{case}: {out} is {have!r}, want {before!r}")
    # Without a display Qt would abort the program.
    if os.path.exists(out):
        os.remove(out)
    for target in (["--output", out], ["--clipboard"]):
        result = subprocess.run([vistrel.program, "--capture", *target], capture_output=True, text=True, timeout=30,
                                env={k: v for k, v in vistrel.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")})
        check(result.returncode == 1 and result.stderr.count("\n") == 1 and "no X display" in result.stderr,
              f"no display, {target}: exit {result.returncode}, {result.stderr!r}")
        check(not os.path.exists(out), f"no display, {target}: {out} written")
    for args in (["--region", "0,0,5,5"], ["--clipboard"]):
        result = vistrel.run(*args)
        check(result.returncode == 2 and "needs --capture" in result.stderr, f"{args}: {result.stderr!r}")


def languages(vistrel):
    """The command line speaks the window's language: Russian under a Russian or the C locale,
    English under any other; Qt's parser's errors too."""
    russian = ("Неизвестный параметр «bogus»; см. vistrel --help", "Нет значения после «--region»; см. vistrel --help",
               "Показать эту справку.")
    english = ("Unknown option 'bogus'; see vistrel --help", "Missing value after '--region'; see vistrel --help",
               "Show this help.")
    for lang, (unknown, missing, help_line) in (("ru_RU.UTF-8", russian), ("C", russian), ("C.UTF-8", russian),
                                                ("en_US.UTF-8", english), ("de_DE.UTF-8", english)):
        for args, says in ((["--bogus"], unknown), (["--capture", "--clipboard", "--region"], missing)):
            result = vistrel.run(*args, lang=lang)
            check(result.returncode == 2 and result.stderr == f"vistrel: {says}\n",
                  f"LANG={lang} {' '.join(args)}: said {result.stderr!r}, want {says!r}")
        shown = vistrel.run("--help", lang=lang).stdout
        check(help_line in shown and ("Usage:" in shown) == (help_line == english[2]),
              f"LANG={lang} --help: {shown!r}")


def active_window():
    result = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True, timeout=10)
    return result.stdout.strip()


def last_region(vistrel, pattern, folder):
    left, top, right, bottom = 300, 300, 420, 380  # the drag, in screen pixels
    window = subprocess.Popen([vistrel.program], env=vistrel.env)
    try:
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Vistrel$"], check=True,
                               capture_output=True, text=True, timeout=30)
        window_id = found.stdout.split()[0]
        # The drag goes to the window once it has the focus and its place, however busy the machine.
        check(wait_for(lambda: active_window() == window_id, 30), "the window never had the focus")
        time.sleep(0.5)
        subprocess.run(["xdotool", "mousemove", str(left), str(top), "mousedown", "1", "mousemove", "360", "340",
                        "mousemove", str(right), str(bottom), "mouseup", "1", "key", "ctrl+c"],
                       check=True, capture_output=True, timeout=30)
        ini = os.path.join(vistrel.env["XDG_CONFIG_HOME"], "vistrel", "vistrel.ini")
        check(wait_for(lambda: os.path.exists(ini) and "LastRegion" in open(ini).read()), "no region remembered")
    finally:
        window.terminate()
        window.wait(timeout=10)
    output = os.path.join(folder, "last.bmp")
    result = vistrel.run("--capture", "--last-region", "--output", output)
    check(result.returncode == 0, f"--last-region: exit {result.returncode}, {result.stderr!r}")
    if result.returncode == 0:
        inside = (left + 1, top + 1, right - left - 2, bottom - top - 2)
        check(Image.open(output).convert("RGB").tobytes() == crop(pattern, inside).tobytes(),
              "--last-region took another region than the window's")


def main():
    program, show_pattern, entry = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as folder:
        pattern_file = os.path.join(folder, "pattern.png")
        subprocess.run([show_pattern, pattern_file], check=True, timeout=30)
        pattern = Image.open(pattern_file).convert("RGB")
        config = os.path.join(folder, "config")
        os.makedirs(os.path.join(config, "vistrel"))
        vistrel = Vistrel(program, config)
        help_text = vistrel.run("--help")
        check(help_text.returncode == 0 and "--capture" in help_text.stdout, "--help does not describe --capture")
        check(vistrel.run("--version").stdout.startswith("vistrel "), "--version prints no version")
        errors(vistrel, folder, *pattern.size)
        languages(vistrel)
        formats(vistrel, pattern, folder)
        whole_desktop(vistrel, pattern, folder)
        delay(vistrel, folder)
        clipboard(vistrel, pattern)
        desktop_action(vistrel, pattern, entry)
        last_region(vistrel, pattern, folder)
        remembered_format_settings(vistrel, config, folder)
    if FAILURES:
        raise SystemExit(f"{len(FAILURES)} failures")
    print("the capture command line writes exactly the desktop region")


if __name__ == "__main__":
    main()
