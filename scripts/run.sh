#!/usr/bin/env bash
# Installs what is missing, builds the application and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_BUILD_TESTS=OFF >/dev/null
cmake --build build -j2

if [ -x build/bin/menubar-app ] && [ -x build/bin/veltrane-standin ]; then
  exec bash scripts/demo.sh
fi
# Until the status-bar application exists: convert the bundled example files.
exec build/bin/veltrane-convert --pretty examples/*
