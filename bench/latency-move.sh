#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The CPU time of each pointer move while the rectangle is moved by its body, for Vistrel and,
# side by side on the same private X server, for `flameshot gui`: real pointer moves through
# xdotool (XTest), paced as a mouse of 60 Hz sends them, over a desktop of windows and text at
# 1920x1080 and at 3840x2160. Both programs are started anew each round and alternate round by
# round; the rows give the medians of the rounds, with the X server's own CPU per move beside.
#
# usage: bench/latency-move.sh BUILD [ROUNDS]     (runs itself under scripts/with-display)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
rounds=${2:-5}
here=$PWD

if [ -z "${VISTREL_MOVE_SCREEN:-}" ]; then
    . scripts/deps.sh
    vistrel_install_packages flameshot xdotool xvfb openbox x11-utils imagemagick python3-pil python3-numpy
    data=$(mktemp -d)
    trap 'rm -rf "$data"' EXIT
    /usr/bin/python3 bench/make-inputs.py "$data" --only ui-1080,ui-2160 >/dev/null
    echo "| measure | Vistrel | peer | ratio |"
    echo "|---|---|---|---|"
    for size in 1920x1080:ui-1080 3840x2160:ui-2160; do
        VISTREL_MOVE_SCREEN=${size%%:*} VISTREL_MOVE_DESKTOP="$data/${size#*:}.ppm" \
            VISTREL_SCREEN=${size%%:*}x24 scripts/with-display "$0" "$build" "$rounds"
    done
    exit 0
fi

# Each program with settings of its own, as on a first start.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$XDG_CONFIG_HOME}
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
display -window root "$VISTREL_MOVE_DESKTOP" >/dev/null 2>&1 || true
width=${VISTREL_MOVE_SCREEN%x*}
height=${VISTREL_MOVE_SCREEN#*x}
moves=200

# Nanoseconds on the CPU of the processes given and of every thread of theirs.
cpu_ns() {
    local pid total=0 task
    for pid in "$@"; do
        for task in /proc/"$pid"/task/*/schedstat; do
            [ -r "$task" ] && total=$((total + $(cut -d' ' -f1 "$task" 2>/dev/null || echo 0)))
        done
    done
    echo "$total"
}

# Waits until the processes have been idle for a tenth of a second.
settle() {
    local before after
    after=$(cpu_ns "$@")
    for _ in $(seq 100); do
        sleep 0.1
        before=$after
        after=$(cpu_ns "$@")
        [ $((after - before)) -lt 2000000 ] && return 0
    done
}

# A process and its children (flameshot may hand its window to one).
family() { echo "$1" $(pgrep -P "$1" || true); }

# Prints the CPU microseconds per move of the program and of the X server, as "program server".
measure() {
    local class=$1
    shift
    "$@" >/dev/null 2>&1 &
    local pid=$!
    until xdotool search --onlyvisible --class "$class" >/dev/null 2>&1; do sleep 0.05; done
    local server
    # Ours: scripts/with-display started it beside this script.
    server=$(pgrep -x -P "$PPID" Xvfb)
    settle $(family "$pid")
    # A rectangle of a third of the screen each way, then held by its body's middle.
    local x1=$((width / 3)) y1=$((height / 3)) x2=$((2 * width / 3)) y2=$((2 * height / 3))
    local cx=$((width / 2)) cy=$((height / 2))
    xdotool mousemove "$x1" "$y1" mousedown 1 mousemove $((x1 + 40)) $((y1 + 40)) sleep 0.1 \
        mousemove "$x2" "$y2" sleep 0.1 mouseup 1 sleep 0.2 mousemove "$cx" "$cy" sleep 0.2 mousedown 1
    settle $(family "$pid")
    local procs=$(family "$pid")
    local start serverStart
    start=$(cpu_ns $procs)
    serverStart=$(cpu_ns "$server")
    # To and fro by 9 pixels, as a quick hand moves it.
    local path=() i offset
    for ((i = 0; i < moves; i++)); do
        offset=$(((i % 40 < 20 ? 1 : -1) * 9))
        path+=(mousemove_relative -- "$offset" $((offset / 3)) sleep 0.016)
    done
    xdotool "${path[@]}"
    settle $procs
    # What was measured, to look at: the rectangle must have moved with the pointer.
    if [ -n "${VISTREL_MOVE_SHOTS:-}" ]; then import -window root "$VISTREL_MOVE_SHOTS/$class-$width.png"; fi
    local used serverUsed
    used=$(($(cpu_ns $procs) - start))
    serverUsed=$(($(cpu_ns "$server") - serverStart))
    xdotool mouseup 1
    kill $procs 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    while xdotool search --onlyvisible --class "$class" >/dev/null 2>&1; do sleep 0.05; done
    echo "$((used / moves / 1000)) $((serverUsed / moves / 1000))"
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

results=$(mktemp)
for ((round = 0; round < rounds; round++)); do
    read -r program server < <(measure vistrel "$build/bin/vistrel")
    echo "vistrel $program $server" >>"$results"
    read -r program server < <(measure flameshot flameshot gui)
    echo "flameshot $program $server" >>"$results"
done
column() { awk -v who="$1" -v field="$2" '$1 == who { print $field }' "$results" | median; }
row() {
    local ours=$(column vistrel "$2") peer=$(column flameshot "$2")
    awk -v name="$1" -v a="$ours" -v b="$peer" \
        'BEGIN { printf "| %s | %.2f ms | %.2f ms | %.2f |\n", name, a / 1000, b / 1000, (b > 0 ? a / b : 0) }'
}
row "CPU per pointer move moving the rectangle, $VISTREL_MOVE_SCREEN (flameshot gui)" 2
row "X server's CPU per move, $VISTREL_MOVE_SCREEN" 3
rm -f "$results"
