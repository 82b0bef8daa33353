#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Runs Vistrel's command and a peer's in turn, round by round, and prints one row of the latency
table: | measure | Vistrel | peer | ratio |, with the medians.

Each command is a shell-free word list. By default a run's figure is its wall time; with --printed
it is the number the command prints (a time the command measured itself, in ms); with --memory
it is the command's peak resident memory, in MB.

usage: alternate.py [--printed | --memory] ROUNDS MEASURE PEER_NAME -- VISTREL... -- PEER...
"""
import os
import statistics
import subprocess
import sys
import time


def run(command, printed, memory):
    start = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    output = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = (time.monotonic() - start) * 1000
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"alternate.py: {' '.join(command)} failed")
    if printed:
        return float(output.split()[-1])
    return usage.ru_maxrss / 1024 if memory else elapsed


def main(argv):
    printed = "--printed" in argv
    memory = "--memory" in argv
    argv = [a for a in argv if a not in ("--printed", "--memory")]
    rounds, measure, peer_name = int(argv[0]), argv[1], argv[2]
    split = argv.index("--", 4)
    ours, theirs = argv[4:split], argv[split + 1:]
    figures = ([], [])
    for _ in range(rounds):
        figures[0].append(run(ours, printed, memory))
        figures[1].append(run(theirs, printed, memory))
    vistrel, peer = (statistics.median(f) for f in figures)
    unit = "MB" if memory else "ms"
    print(f"| {measure} | {vistrel:.0f} {unit} | {peer_name} {peer:.0f} {unit} | {vistrel / peer:.2f} |", flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
