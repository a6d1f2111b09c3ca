#!/usr/bin/env bash
# Remakes the golden pictures of the static render: renders every fixture
# page under tests/goldens/pages with page-render, stores each picture as
# tests/goldens/<page>.ppm.gz and its SHA-256 with the fingerprint of the
# page font set in tests/goldens/hashes.txt. Run it only on purpose, after
# looking at the new pictures; the golden test compares against the hashes.
#
#   tools/update_goldens.sh [BUILD_DIR]     (default build/rel)
#
# A page keeps the viewport size its line in hashes.txt gives; new pages are
# rendered at 400 x 300.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/rel}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target page-render >/dev/null
render="$build/page-render"
dir=tests/goldens
old="$dir/hashes.txt"
new=$(mktemp)
trap 'rm -f "$new"' EXIT
{
  echo "# Golden pictures of page-render: page, viewport width and height, SHA-256 of the PPM."
  echo "# Made by tools/update_goldens.sh; the pictures are <page>.ppm.gz beside this file."
  echo "fonts $("$render" --font-fingerprint)"
} >"$new"
for page in "$dir"/pages/*.html; do
  name=$(basename "$page" .html)
  size=$(awk -v n="$name" '$1 == n { print $2 " " $3 }' "$old" 2>/dev/null || true)
  width=${size% *}
  height=${size#* }
  [ -n "$size" ] || { width=400; height=300; }
  ppm=$(mktemp)
  "$render" --width="$width" --height="$height" --out="$ppm" "$page"
  hash=$(sha256sum "$ppm" | cut -d' ' -f1)
  gzip -9nc "$ppm" >"$dir/$name.ppm.gz"
  rm -f "$ppm"
  echo "$name $width $height $hash" >>"$new"
  echo "$name ${width}x$height $hash"
done
# Pictures of pages that are gone.
for gz in "$dir"/*.ppm.gz; do
  [ -e "$gz" ] || continue
  name=$(basename "$gz" .ppm.gz)
  [ -f "$dir/pages/$name.html" ] || rm -f "$gz"
done
mv "$new" "$old"
trap - EXIT
