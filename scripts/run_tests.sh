#!/usr/bin/env bash
# Runs the whole suite the way CI does: no display, private runtime and settings folders.
set -euo pipefail
build=${1:-build}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -m 0700 "$tmp/runtime"
export XDG_RUNTIME_DIR="$tmp/runtime"
export XDG_CONFIG_HOME="$tmp/config"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# In the sanitizer build any report ends the test program with a failure; the release build
# ignores these.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp:print_suppressions=0}

# The program must come up headless: a start-up crash can't land.
bash scripts/smoke_start.sh "$build"

ctest --test-dir "$build" --output-on-failure -j "${TEST_JOBS:-$(nproc)}" --timeout 600
