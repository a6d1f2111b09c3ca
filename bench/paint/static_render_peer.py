#!/usr/bin/env python3
"""Whole static render of every corpus page beside headless Chromium.

Runs page-render (parse, style, layout, paint, PPM out) and
`chromium --headless --screenshot` (PNG out) on the same file at the same
viewport, alternately, several rounds, and prints the median wall time of
each in milliseconds with their ratio (page-render / Chromium). Both times
include starting the process. Chromium is Debian's `chromium` package.

  bench/paint/static_render_peer.py [--page-render PATH] [--chromium PATH]
                                    [--rounds N] [--width W] [--height H]
                                    [FILE ...]

Without files it takes every .html file of ../shared/data/corpus/html.
"""
import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def timed(cmd):
    t0 = time.perf_counter()
    r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ms = (time.perf_counter() - t0) * 1000
    return ms, r.returncode


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--page-render", default=os.path.join(ROOT, "build/rel/page-render"))
    ap.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--width", type=int, default=1920)
    ap.add_argument("--height", type=int, default=1080)
    ap.add_argument("files", nargs="*")
    a = ap.parse_args()
    files = a.files or sorted(glob.glob(os.path.join(ROOT, "../shared/data/corpus/html/*.html")))
    if not files:
        sys.exit("no pages: give files or provide ../shared/data/corpus/html")
    if not os.access(a.page_render, os.X_OK):
        sys.exit(f"{a.page_render} missing: cmake --build build/rel --target page-render")
    if shutil.which(a.chromium) is None:
        sys.exit("chromium missing: apt-get install -y chromium")
    tmp = tempfile.mkdtemp(prefix="static-render-")
    ppm, png = os.path.join(tmp, "out.ppm"), os.path.join(tmp, "out.png")
    ours_cmd = lambda f: [a.page_render, f"--width={a.width}", f"--height={a.height}",
                          f"--out={ppm}", f]
    peer_cmd = lambda f: [a.chromium, "--headless", "--disable-gpu", "--hide-scrollbars",
                          "--no-first-run", f"--user-data-dir={os.path.join(tmp, 'profile')}",
                          f"--window-size={a.width},{a.height}", f"--screenshot={png}"] + \
        (["--no-sandbox"] if os.geteuid() == 0 else []) + ["file://" + os.path.abspath(f)]
    print(f"{'page':34} {'page-render ms':>15} {'chromium ms':>12} {'ratio':>7}")
    ratios = []
    for f in files:
        ours, peer = [], []
        for r in range(a.rounds + 1):
            pair = [("ours", ours_cmd(f)), ("peer", peer_cmd(f))]
            if r % 2:
                pair.reverse()
            for who, cmd in pair:
                ms, rc = timed(cmd)
                if rc != 0:
                    sys.exit(f"{who} failed on {f}: {' '.join(cmd)}")
                if r > 0:  # the first round only warms the file cache
                    (ours if who == "ours" else peer).append(ms)
        mo, mp = statistics.median(ours), statistics.median(peer)
        ratios.append(mo / mp)
        print(f"{os.path.basename(f)[:34]:34} {mo:15.1f} {mp:12.1f} {mo / mp:7.2f}")
    geo = 1.0
    for x in ratios:
        geo *= x
    print(f"{'geometric mean of the ratios':62} {geo ** (1 / len(ratios)):7.2f}")
    shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
