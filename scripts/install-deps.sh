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
  openssl
  libicu-dev
  clang libclang-rt-14-dev
  bibutils time
  xdg-utils desktop-file-utils fonts-dejavu-core xvfb xauth
  # Sounds: Qt Multimedia's GStreamer back end needs the base plugins (conversion, volume,
  # playback), the good ones (mp3 parser and mpg123 decoder, PulseAudio sink, which PipeWire
  # desktops serve too); the sound test records a private PulseAudio server with parec.
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good pulseaudio-utils
  # The browser extension's tests: node's own test runner and two real browsers.
  nodejs chromium firefox-esr
)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# The sound test's private server. A desktop whose sound is PipeWire's keeps it: apt would
# swap its sound server for PulseAudio (pipewire-audio conflicts with pulseaudio), or both
# would claim the session's sound socket at the next login. The sound test skips there.
installed pipewire-audio || installed pipewire-pulse || packages+=(pulseaudio)

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
