#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors under AddressSanitizer
# and UndefinedBehaviorSanitizer, runs every test, then runs each fuzz target for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build=build-check
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVELTRANE_SANITIZE=ON -DVELTRANE_WERROR=ON -DVELTRANE_BUILD_BENCH=ON
cmake --build "$build" -j2
(cd "$build" && ctest --output-on-failure -j2 --timeout 600)

if [ "${VELTRANE_SKIP_FUZZ:-0}" != 1 ]; then
  bash scripts/fuzz.sh "${VELTRANE_FUZZ_SECONDS:-60}"
fi
