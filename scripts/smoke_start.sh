#!/usr/bin/env bash
# Starts the built program in an empty folder without a display and checks that it comes up
# and creates its database.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -m 0700 "$dir/runtime" "$dir/config"
cd "$dir"
set +e
XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/config" QT_QPA_PLATFORM=offscreen \
  timeout 5 "$build/tillora" >"$dir/out.txt" 2>&1
rc=$?
set -e
# timeout's 124 means the program was still running: that is what we want.
if [ "$rc" -ne 124 ]; then
  echo "smoke start: tillora exited with $rc"; cat "$dir/out.txt"; exit 1
fi
if [ ! -s "$dir/databases/korvanta.db" ]; then
  echo "smoke start: databases/korvanta.db was not created"; cat "$dir/out.txt"; exit 1
fi
echo "smoke start: tillora came up and created databases/korvanta.db"
