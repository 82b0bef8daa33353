#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time from launch until the frozen full-screen window is on the screen, for Vistrel and, side
# by side on the same private X server, for `flameshot gui`. Prints the median of RUNS launches
# of each, in milliseconds.
#
# usage: bench/launch-time.sh BUILD [RUNS]     (runs itself under scripts/with-display)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
runs=${2:-15}
if [ -z "${VISTREL_LAUNCH_DISPLAY:-}" ]; then
    . scripts/deps.sh
    vistrel_install_packages flameshot xdotool xvfb openbox x11-utils
    VISTREL_LAUNCH_DISPLAY=1 exec scripts/with-display "$0" "$@"
fi
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
"$build/tests/gui/show_desktop_pattern" "$(mktemp --suffix=.png)"

# Milliseconds from starting the command until a visible window of the class is mapped.
launch_ms() {
    local class=$1
    shift
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 &
    local pid=$!
    until xdotool search --onlyvisible --class "$class" >/dev/null 2>&1; do sleep 0.005; done
    end=$(date +%s%N)
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    pkill -x flameshot 2>/dev/null || true
    while xdotool search --onlyvisible --class "$class" >/dev/null 2>&1; do sleep 0.05; done
    echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

vistrel=$(for _ in $(seq "$runs"); do launch_ms vistrel "$build/bin/vistrel"; done | median)
flameshot=$(for _ in $(seq "$runs"); do launch_ms flameshot flameshot gui; done | median)
echo "launch to frozen window, median of $runs: vistrel $vistrel ms, flameshot gui $flameshot ms"
