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

# The program must come up headless: a start-up crash can't land.
bash scripts/smoke_start.sh "$build"

ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
