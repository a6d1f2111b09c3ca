#!/usr/bin/env bash
# Builds the browser (optimised, into build/browser) and starts it:
#   ./start.sh [ADDRESS] [further arguments of tavrel]
# With a display (DISPLAY set) the browser opens its window. Without one it
# says how to get one and renders the page without a window into
# build/browser/frame.ppm instead.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
tavrel_need
cmake -S . -B build/browser -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_TESTS=OFF \
  -DTAVREL_BENCH=OFF >/dev/null
cmake --build build/browser --target tavrel tavrel-update
if [ -z "${DISPLAY:-}" ] && [ "${W32X_HOST:-}" != headless ]; then
  cat >&2 <<'MSG'
start.sh: there is no display (DISPLAY is not set), so no window can open.
  Run ./start.sh in a desktop session, or give it a virtual display:
    xvfb-run -a ./start.sh [ADDRESS]      (Debian package xvfb)
  For now the page is rendered without a window into build/browser/frame.ppm.
MSG
  # --ruhezeit= ends the run 1.5 s after the page has loaded; --dump= writes
  # the picture after every paint pass.
  status=0
  W32X_HOST=headless timeout 120 build/browser/tavrel --ruhezeit=1500 \
    --dump=build/browser/frame.ppm "$@" || status=$?
  [ -f build/browser/frame.ppm ] && echo "start.sh: frame written to build/browser/frame.ppm" >&2
  exit $status
fi
exec build/browser/tavrel "$@"
