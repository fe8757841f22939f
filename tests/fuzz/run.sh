#!/usr/bin/env bash
# Fuzzes the receiver and dispatcher with libFuzzer for a bounded time (seconds, default 60).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
for p in clang libclang-rt-14-dev; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q clang libclang-rt-14-dev
    break
  fi
done
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DLOT5_GUI=OFF -DLOT5_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j 2 --target lot5_fuzz_link
mkdir -p build-fuzz/corpus
./build-fuzz/tests/fuzz/lot5_fuzz_link build-fuzz/corpus -max_total_time="$seconds" -max_len=4096
