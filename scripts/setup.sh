#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tillora need.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config make
  qt6-base-dev qt6-charts-dev qt6-multimedia-dev qt6-svg-dev qt6-tools-dev qt6-l10n-tools qt6-pdf-dev
  libsqlite3-dev libserialport-dev libqrencode-dev libzxing-dev libcups2-dev libfontconfig-dev
  fonts-noto-core
  libgtest-dev
  # running and testing without a display, documents, printers
  xvfb xauth x11-utils xdotool imagemagick poppler-utils socat cups cups-client
  # the demo data script
  sqlite3
  # e-invoice validators
  libsaxonhe-java default-jre-headless
  # Windows spooler code: cross-build and run
  g++-mingw-w64-x86-64-posix
)
# wine64 is installed without its recommendations (they pull in a desktop)
NORECOMMENDS=(wine64)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
missing_nr=()
for p in "${NORECOMMENDS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing_nr+=("$p")
done

if [ ${#missing[@]} -eq 0 ] && [ ${#missing_nr[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "setup: these packages are missing and I am not root: ${missing[*]} ${missing_nr[*]}" >&2
    exit 1
  fi
fi

export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${missing[*]} ${missing_nr[*]}"
$SUDO apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get install -y -qq "${missing[@]}"
fi
if [ ${#missing_nr[@]} -gt 0 ]; then
  $SUDO apt-get install -y -qq --no-install-recommends "${missing_nr[@]}"
fi
