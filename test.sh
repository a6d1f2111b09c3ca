#!/usr/bin/env bash
# Builds everything twice and runs every test in both builds, in parallel:
#   build/test     AddressSanitizer and UndefinedBehaviorSanitizer (-O1), with
#                  the benchmarks
#   build/release  optimised (-O2), no sanitizers
# In both, each test runs once more with the collector forced every 53
# allocations, and the collector's own tests once more with a collection at
# every allocation. Arguments go to both ctest runs (e.g. -R Cascade);
# TAVREL_JOBS sets the parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
tavrel_need tests
jobs=${TAVREL_JOBS:-$(nproc 2>/dev/null || echo 4)}
export ASAN_OPTIONS=detect_stack_use_after_return=0:detect_leaks=0

t0=$SECONDS
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVREL_SANITIZE=ON \
  -DTAVREL_TESTS=ON -DTAVREL_BENCH=ON >/dev/null
cmake --build build/test -j "$jobs"
echo "== build/test built in $((SECONDS - t0)) s"
t0=$SECONDS
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2" \
  -DTAVREL_SANITIZE=OFF -DTAVREL_TESTS=ON -DTAVREL_BENCH=OFF >/dev/null
cmake --build build/release -j "$jobs"
echo "== build/release built in $((SECONDS - t0)) s"

status=0
for build in build/test build/release; do
  t0=$SECONDS
  (cd "$build" && ctest --output-on-failure -j "$jobs" "$@") || status=1
  echo "== tests in $build ran in $((SECONDS - t0)) s"
done
exit $status
