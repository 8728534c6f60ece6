#!/usr/bin/env bash
# Installs what is missing, runs each fuzz target for a minute, then builds everything with
# warnings as errors under AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# The fuzz targets run first so that CTest's summary closes the output.
if [ "${VELTRANE_SKIP_FUZZ:-0}" != 1 ]; then
  bash scripts/fuzz.sh "${VELTRANE_FUZZ_SECONDS:-60}"
fi

build=build-check
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVELTRANE_SANITIZE=ON -DVELTRANE_WERROR=ON -DVELTRANE_BUILD_BENCH=ON
cmake --build "$build" -j2
(cd "$build" && ctest --output-on-failure -j2 --timeout 600)
