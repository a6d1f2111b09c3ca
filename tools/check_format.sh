#!/usr/bin/env bash
# Checks that every C++ file under src, tests, bench, fuzz and tools is
# formatted as the repository's .clang-format says, with clang-format 14
# (pinned: other versions format differently). Names each file that differs
# and exits 1 when there is one. See the differences of a file with
#   clang-format-14 --dry-run FILE
# and reformat it with clang-format-14 -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
tavrel_need format
files=$(find src tests bench fuzz tools -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
[ -n "$files" ] || exit 0
differ=$(printf '%s\n' "$files" | xargs -P "$(nproc 2>/dev/null || echo 4)" -I{} \
  sh -c 'clang-format-14 --dry-run -Werror --style=file "$1" >/dev/null 2>&1 || echo "$1"' _ {} | sort)
total=$(printf '%s\n' "$files" | wc -l)
if [ -n "$differ" ]; then
  printf 'not formatted: %s\n' $differ
  echo "formatting: $(printf '%s\n' "$differ" | wc -l) of $total files differ from .clang-format" >&2
  exit 1
fi
echo "formatting: all $total files as .clang-format says"
