#!/usr/bin/env bash
# Builds the browser (optimised) and starts it; arguments go to the browser.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
tavrel_need
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_TESTS=OFF >/dev/null
cmake --build build/release --target tavrel tavrel-update
exec build/release/tavrel "$@"
