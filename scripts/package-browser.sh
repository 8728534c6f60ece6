#!/usr/bin/env bash
# Builds the browser extension's Chromium zip and Firefox xpi (unsigned), with an unpacked copy
# for each browser beside them:
#   scripts/package-browser.sh [OUTDIR]      (default: build/browser)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exec node "$root/browser/package.mjs" "${1:-$root/build/browser}"
