#!/usr/bin/env bash
# Regenerates the browser extension's PNG icons (browser/extension/icons/) from the filled
# books icon of the application. Chromium takes no SVG for extension icons, so each size is
# rendered by headless Chromium itself. The build uses the committed PNG files, so only whoever
# changes the icon needs to run this.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
svg="$root/resources/icons/books.vertical.fill.svg"
out="$root/browser/extension/icons"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
mkdir -p "$out"
# The icon stretched to whatever window shows it, so the window size is the icon size.
sed 's/width="64" height="64"/width="100%" height="100%"/' "$svg" > "$work/icon.svg"
# Headless windows of 100 pixels or more come out blank, so the large icon is a small window
# at twice the pixel density.
for icon in 16:1 32:1 48:1 64:2; do
  size=${icon%:*} scale=${icon#*:}
  rm -f "$out/books-$((size * scale)).png"
  chromium --headless=new "${sandbox[@]}" --user-data-dir="$work/profile" --hide-scrollbars \
    --default-background-color=00000000 --window-size="$size,$size" \
    --force-device-scale-factor="$scale" \
    --screenshot="$out/books-$((size * scale)).png" "file://$work/icon.svg" >/dev/null 2>&1
done
ls -l "$out"
