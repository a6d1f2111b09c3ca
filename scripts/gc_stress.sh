#!/usr/bin/env bash
# Runs every test of every test program once under collector stress, each
# test in a process of its own, several at a time:
#   scripts/gc_stress.sh [build dir] [every N allocations] [jobs] [gtest filter]
# Defaults: build/test, 1 (a collection at every allocation), 6 jobs, all
# tests. Prints each failing or timed-out test with the end of its output,
# then the slowest tests; the exit status is 1 when any test failed.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
every=${2:-1}
jobs=${3:-6}
filter=${4:-*}
limit=${TAVREL_STRESS_TIMEOUT:-1800}
out=$(mktemp -d)
export ASAN_OPTIONS=detect_stack_use_after_return=0:detect_leaks=0
export TAVREL_GC_STRESS=$every

# "program test" lines, one per test.
for prog in "$build"/test_*; do
  [ -x "$prog" ] && [ -f "$prog" ] || continue
  "$prog" --gtest_list_tests --gtest_filter="$filter" | awk -v p="$prog" '
    /^[^ ]/ { suite = $1; next }
    /^  / { name = $1; if (suite !~ /^DISABLED_/ && name !~ /^DISABLED_/) print p, suite name }'
done >"$out/list"

run_one() {
  local prog=$1 test=$2 out=$3 limit=$4
  local log="$out/$(basename "$prog").${test//\//_}.log"
  local t0=$(date +%s.%N)
  timeout "$limit" "$prog" --gtest_filter="$test" >"$log" 2>&1
  local rc=$?
  local t1=$(date +%s.%N)
  printf '%s %s %s %.1f\n' "$rc" "$(basename "$prog")" "$test" "$(echo "$t1 - $t0" | bc)" >>"$out/results"
}
export -f run_one

echo "$(wc -l <"$out/list") tests, TAVREL_GC_STRESS=$every, $jobs at a time"
start=$(date +%s)
xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1" "'"$out"'" "'"$limit"'"' <"$out/list"
echo "wall time: $(( $(date +%s) - start )) s"

failed=0
while read -r rc prog test secs; do
  [ "$rc" = 0 ] && continue
  failed=1
  echo "=== FAILED ($([ "$rc" = 124 ] && echo "timed out" || echo "exit $rc")): $prog $test (${secs} s)"
  tail -n 25 "$out/$prog.${test//\//_}.log"
done <"$out/results"
echo "--- slowest:"
sort -k4 -n -r "$out/results" | head -n 15
echo "logs: $out"
exit $failed
