#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test in parallel (each test also runs once more with the
# collector forced every few allocations).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
tavrel_need tests
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVREL_SANITIZE=ON \
  -DTAVREL_TESTS=ON -DTAVREL_BENCH=ON >/dev/null
cmake --build build/test -j "$jobs"
export ASAN_OPTIONS=detect_stack_use_after_return=0:detect_leaks=0
cd build/test
ctest --output-on-failure -j "$jobs" "$@"
