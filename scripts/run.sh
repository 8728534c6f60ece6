#!/usr/bin/env bash
# Installs what is missing, builds the application and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# A folder of its own, so that the targets a developer built in build/ (tests, benchmarks)
# and the options chosen there stay as they are.
build=build-run
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_BUILD_TESTS=OFF \
  -DVELTRANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target menubar-app veltrane-standin extension-handler
VELTRANE_BIN=$build/bin exec bash scripts/demo.sh "$@"
