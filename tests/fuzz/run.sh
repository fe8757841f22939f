#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/ (installing clang if missing) and runs each for a bounded time.
#
#   tests/fuzz/run.sh [SECONDS [TARGET...]]
#
# SECONDS per target, 60 by default; TARGETs as listed in build-fuzz/tests/fuzz/targets.txt
# (link, settings, ...), all by default. Each target keeps its corpus in
# build-fuzz/corpus/TARGET (started from tests/fuzz/seeds/TARGET); a failing input is written
# to build-fuzz/artifacts/ and the script ends with status 1 after running the others.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
shift || true

CXX=clang++ LOT5_FUZZ_TOOLS=ON LOT5_BUILD_DIR=build-fuzz LOT5_TARGETS=lot5_fuzz_all \
  ./scripts/setup.sh -DLOT5_GUI=OFF -DLOT5_FUZZ=ON -DLOT5_WERROR=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The program writes its settings file with a flush to the disk; in memory that costs nothing.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < build-fuzz/tests/fuzz/targets.txt
fi
mkdir -p build-fuzz/artifacts
failed=()
for t in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$t"
  mkdir -p "$corpus"
  seeds=()
  [ -d "tests/fuzz/seeds/$t" ] && seeds=("tests/fuzz/seeds/$t")
  echo "== fuzzing $t for ${seconds} s"
  if ! "./build-fuzz/tests/fuzz/lot5_fuzz_$t" "$corpus" "${seeds[@]}" \
      -max_total_time="$seconds" -max_len=4096 -timeout=25 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/artifacts/$t-" 2>"build-fuzz/fuzz-$t.log"; then
    failed+=("$t")
    tail -n 60 "build-fuzz/fuzz-$t.log"
  fi
  grep -E "^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::average_exec_per_sec)" \
    "build-fuzz/fuzz-$t.log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing failed for: ${failed[*]} (inputs in build-fuzz/artifacts/)"
  exit 1
fi
