#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs each libFuzzer harness for SECONDS (default 60) on a scratch copy of its seeds: the
# sample files of tests/corpus/<format> and the kept findings of fuzz/regressions/<format>.
# Nothing is written into the repository. Any crash, leak, timeout or over-sized allocation
# makes the script exit 1 after printing the input that caused it and how to replay it.
#
# Usage: fuzz/run-fuzzers.sh BUILD_DIR [SECONDS]
# where BUILD_DIR was made (clang, libclang-rt-14-dev for the fuzzer runtime) with
#   cmake -S . -B BUILD_DIR -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVISTREL_FUZZ=ON \
#         -DVISTREL_SANITIZE=ON -DVISTREL_GUI=OFF -DVISTREL_TESTS=OFF -DVISTREL_BENCH=OFF
#   cmake --build BUILD_DIR -j2 --target fuzz_pcx fuzz_tga fuzz_bmp fuzz_gif fuzz_jpeg fuzz_png
set -euo pipefail

readers=(pcx tga bmp gif jpeg png)
limit_mb=512
timeout_seconds=10

usage() {
    echo "usage: $0 BUILD_DIR [SECONDS]" >&2
    exit 2
}

[[ $# -ge 1 && $# -le 2 ]] || usage
[[ -d $1 ]] || { echo "$0: no such build folder: $1" >&2; exit 2; }
build=$(cd "$1" && pwd)
seconds=${2:-60}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || usage
repo=$(cd "$(dirname "$0")/.." && pwd)

for reader in "${readers[@]}"; do
    if [[ ! -x $build/fuzz/fuzz_$reader ]]; then
        echo "$0: $build/fuzz/fuzz_$reader is missing; see the top of this script to build it" >&2
        exit 2
    fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vistrel-fuzz.XXXXXX")
# Our options come last so that they win over any the caller set. AddressSanitizer holds freed
# memory back (256 MB by default); with a picture at the readers' size limit (up to 256 MB) that
# alone would pass the RSS limit, so it holds back less.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:quarantine_size_mb=64"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"

# Prints what went wrong for one reader: the end of its log and each artifact with the
# command that replays it.
report() {
    local reader=$1 status=$2 log=$3 artifacts=$4
    echo "FAILED: fuzz_$reader (exit status $status); full log: $log"
    tail -n 60 "$log" | sed 's/^/    /'
    local artifact
    while IFS= read -r artifact; do
        echo "artifact:  $artifact"
        echo "reproduce: $build/fuzz/fuzz_$reader $artifact"
        echo "keep it:   cp $artifact $repo/fuzz/regressions/$reader/<what-it-shows>"
    done < <(find "$artifacts" -type f | sort)
}

failed=0
for reader in "${readers[@]}"; do
    work=$scratch/$reader
    mkdir -p "$work/corpus" "$work/regressions" "$work/artifacts"
    # libFuzzer adds new inputs to the first folder only; both are copies.
    find "$repo/tests/corpus/$reader" -maxdepth 1 -type f ! -name SOURCES.md -exec cp -t "$work/corpus" {} +
    if [[ -d $repo/fuzz/regressions/$reader ]]; then
        find "$repo/fuzz/regressions/$reader" -type f -exec cp -t "$work/regressions" {} +
    fi

    echo "== fuzz_$reader for $seconds s"
    status=0
    "$build/fuzz/fuzz_$reader" \
        -rss_limit_mb=$limit_mb -malloc_limit_mb=$limit_mb -timeout=$timeout_seconds \
        -max_total_time="$seconds" -detect_leaks=1 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" \
        "$work/corpus" "$work/regressions" >"$work/fuzz.log" 2>&1 || status=$?

    if [[ $status -ne 0 || -n $(find "$work/artifacts" -type f) ]]; then
        report "$reader" "$status" "$work/fuzz.log" "$work/artifacts"
        failed=1
    else
        grep -E '^stat::number_of_executed_units|^Done' "$work/fuzz.log" | sed 's/^/    /' || true
    fi
done

if [[ $failed -ne 0 ]]; then
    echo "Findings and logs are kept in $scratch"
    exit 1
fi
rm -rf "$scratch"
echo "No findings."
