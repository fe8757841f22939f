#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and
# runs the whole suite there. Any memory error, leak or undefined behaviour fails its test.
# Optimised lightly (-O1) with line tables only, which keeps the build and the run short.
set -euo pipefail
cd "$(dirname "$0")/../.."
# Warnings are the plain build's business: compilers warn falsely under the sanitizers.
LOT5_BUILD_DIR=build-asan ./scripts/setup.sh -DLOT5_SANITIZE=ON -DLOT5_WERROR=OFF \
  -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-asan --output-on-failure -j 2 --timeout 300
