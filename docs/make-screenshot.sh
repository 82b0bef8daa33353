#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes docs/main-window.png: Vistrel over an ordinary desktop on a private X server, with a
# rectangle and its popup menu. Needs a build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
vistrel_install_packages x11-apps xterm x11-xserver-utils

scene() {
    xsetroot -solid '#3a6ea5'
    xterm -geometry 80x24+60+80 -fa 'DejaVu Sans Mono' -fs 10 \
        -e bash -c 'ls -l --color=always /usr/share/doc | head -40; sleep 100' &
    xclock -geometry 180x180+800+120 &
    xcalc -geometry +900+420 &
    sleep 2
    build/bin/vistrel &
    xdotool search --sync --onlyvisible --name '^Vistrel$' >/dev/null
    sleep 1
    xdotool mousemove 40 160 mousedown 1 mousemove 300 300 mousemove 1000 640 mouseup 1
    sleep 0.5
    xdotool mousemove 700 450 click 3
    sleep 1
    import -window root docs/main-window.png
    kill $(jobs -p)
}
export -f scene
VISTREL_SCREEN=1280x800x24 scripts/with-display bash -c scene
