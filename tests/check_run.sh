#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/run as a user without a display meets it: it builds in its own folder, says nothing
# about packages it does not need, and tells how to try the program on a private X server.
set -uo pipefail
cd "$(dirname "$0")/.."

output=$(env -u DISPLAY -u WAYLAND_DISPLAY scripts/run 2>&1)
status=$?
fail() { echo "check_run: $1" >&2; echo "$output" >&2; exit 1; }

[ "$status" -eq 1 ] || fail "exit status $status, expected 1 without a display"
grep -q 'scripts/with-display build-run/bin/vistrel' <<<"$output" || fail "no hint how to try it"
grep -qiE 'could not find|cmake warning' <<<"$output" && fail "the configure complains"
[ -x build-run/bin/vistrel ] && [ -x build-run/bin/vistrel-convert ] || fail "programs not built in build-run/"
echo "check_run: ok"
