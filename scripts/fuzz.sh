#!/usr/bin/env bash
# Builds the readers' libFuzzer targets with clang (AddressSanitizer + UBSan) in build-fuzz and
# runs each for SECONDS (default 60) on a copy of its seed corpus. Any crash, hang, memory blow-up
# or sanitizer report makes the script fail; the input that caused it is kept in
# build-fuzz/fuzz-artifacts/. fuzz-bib-fields also fails when the BibTeX scanner finds other
# entries or fields than ICU's original patterns.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
build=build-fuzz
readers=(bib ris nbib bib-fields)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELTRANE_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j2 --target "${readers[@]/#/fuzz-}"

# Each input is also written to a scratch file (readReferenceFiles reads paths): keep that in
# memory when /dev/shm allows it, a disk file rewritten thousands of times a second is slow.
work="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
trap 'rm -rf "$work"' EXIT
artifacts="$PWD/$build/fuzz-artifacts"
mkdir -p "$artifacts"

# The targets write their scratch files under TMPDIR; keep them in the throw-away folder.
export TMPDIR="$work"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:symbolize=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
if [ -f tests/lsan.supp ]; then
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
fi

failed=()
for reader in "${readers[@]}"; do
  corpus="$work/corpus-$reader"
  cp -r "fuzz/readers/seeds/$reader" "$corpus"
  echo "== fuzz-$reader for ${seconds}s"
  if ! "$build/bin/fuzz-$reader" "$corpus" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts/$reader-" -print_final_stats=1 2>"$work/$reader.log"; then
    failed+=("$reader")
    tail -n 60 "$work/$reader.log"
  else
    grep -E '^stat::number_of_executed_units|^Done' "$work/$reader.log" || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found problems in: ${failed[*]} (inputs in $artifacts)" >&2
  exit 1
fi
echo "fuzzing: no crash, hang or sanitizer report in ${#readers[@]} targets"
