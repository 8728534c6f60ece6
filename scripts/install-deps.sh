#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, run, test, benchmark and fuzz.
# Idempotent: packages already present are left alone. Runs as root, or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git curl
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  qt6-svg-dev qt6-multimedia-dev qt6-httpserver-dev qt6-websockets-dev
  qt6-webengine-dev qt6-webchannel-dev
  qt6-translations-l10n qt6-l10n-tools
  qcoro-qt6-dev
  libicu-dev
  clang libclang-rt-14-dev
  bibutils time
  xdg-utils fonts-dejavu-core xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
