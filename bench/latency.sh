#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every latency measure side by side with its peer, in one go: installs the peers, then runs each
# executable bench/latency-*.sh in turn. Each takes BUILD and prints its rows of one markdown
# table, the medians of ROUNDS runs (default 9) with Vistrel and the peer alternated round by round.
#
# usage: bench/latency.sh BUILD [ROUNDS]
# VISTREL_LATENCY_TOOLS names another build whose watchers (first_paint, show_desktop_pattern) the
# scripts use: so an older build of the program can be measured with today's.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
export VISTREL_LATENCY_ROUNDS=${2:-9}
. scripts/deps.sh
vistrel_install_packages flameshot maim scrot imagemagick grim xclip xdotool xvfb openbox x11-utils dbus \
    python3 sway xwayland xdg-desktop-portal xdg-desktop-portal-wlr
echo "| measure | Vistrel | peer | ratio |"
echo "|---|---|---|---|"
for script in bench/latency-*.sh; do
    if [ -x "$script" ]; then "$script" "$build"; fi
done
