#!/usr/bin/env python3
"""Whole-process timing of the corpus pages: tavrel headless (start to the
frame written at exit) beside headless Chromium's screenshot of the same page
(Debian `chromium`, a test tool only), with the peak resident memory of
each. The pages are served from a loopback HTTP server; both programs get an
800 x 600 page view. The frames go to the output folder as PNG files for
looking at side by side.

  python3 bench/browser/pages_vs_chromium.py --tavrel build/rel/tavrel [--runs 3] [--out DIR]

Peak memory is the maximum resident set of the process and its children
(getrusage RUSAGE_CHILDREN after each run, which holds the largest child
seen so far: each measurement runs in a fresh helper process).
"""

import argparse
import functools
import http.server
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tools", "reftest"))
import reftest  # noqa: E402  (PPM reader and PNG writer)


def corpus_dir():
    for base in (os.path.join(REPO, "..", "shared", "data"), os.path.join(REPO, "..", "..", "shared", "data")):
        p = os.path.join(base, "corpus", "html")
        if os.path.isdir(p):
            return os.path.normpath(p)
    return None


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(root):
    srv = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=root))
    threading.Thread(target=srv.serve_forever, daemon=True).start()
    return srv, "http://127.0.0.1:%d/" % srv.server_address[1]


def measure(cmd, env, timeout):
    """(seconds, peak RSS in KiB, exit code) of one run, measured in a fresh
    child of this script so the rusage maximum belongs to that run alone."""
    probe = (
        "import resource, subprocess, sys, time, json, os\n"
        "cmd = json.loads(sys.argv[1])\n"
        "t0 = time.monotonic()\n"
        "try:\n"
        "    rc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,\n"
        "                        timeout=float(sys.argv[2])).returncode\n"
        "except subprocess.TimeoutExpired:\n"
        "    rc = -999\n"
        "dt = time.monotonic() - t0\n"
        "print(json.dumps([dt, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, rc]))\n")
    out = subprocess.run([sys.executable, "-c", probe, json.dumps(cmd), str(timeout)], env=env,
                         capture_output=True, text=True, check=True).stdout
    return json.loads(out)


def to_png(ppm_path, png_path):
    data = open(ppm_path, "rb").read() if os.path.exists(ppm_path) else b""
    p = reftest.parse_ppm(data)
    if p is None:
        return False
    w, h, px = p
    with open(png_path, "wb") as f:
        f.write(reftest.png_bytes(w, h, px))
    return True


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--tavrel", required=True)
    ap.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    ap.add_argument("--runs", type=int, default=3, help="runs per page and program (the median is shown)")
    ap.add_argument("--loops", type=int, default=4, help="main-loop iteration limit for tavrel")
    ap.add_argument("--timeout", type=float, default=120.0)
    ap.add_argument("--out", default="pages-vs-chromium")
    args = ap.parse_args()
    root = corpus_dir()
    if root is None:
        print("no corpus folder found", file=sys.stderr)
        return 2
    os.makedirs(args.out, exist_ok=True)
    srv, base = serve(root)
    pages = sorted(f for f in os.listdir(root) if f.endswith(".html"))
    have_chromium = shutil.which(args.chromium) is not None
    env = dict(os.environ, W32X_HOST="headless")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    work = tempfile.mkdtemp(prefix="pvc-")
    rows = []
    print("%-32s %10s %10s %10s %10s %8s" % ("page", "tavrel s", "chromium s", "tavrel MiB", "chrom MiB",
                                              "ratio"))
    for page in pages:
        url = base + page
        ppm = os.path.join(work, "t.ppm")
        shot = os.path.join(args.out, page + ".chromium.png")
        tv, cr = [], []
        for _ in range(args.runs):
            tv.append(measure([os.path.abspath(args.tavrel), "--groesse=800x640", url, "", str(args.loops), ppm],
                              env, args.timeout))
            if have_chromium:
                prof = tempfile.mkdtemp(prefix="pvc-chromium-", dir=work)
                cr.append(measure([args.chromium, "--headless", "--no-sandbox", "--disable-gpu",
                                   "--disable-background-networking", "--hide-scrollbars",
                                   "--user-data-dir=" + prof, "--window-size=800,600",
                                   "--screenshot=" + shot, url], env, args.timeout))
        to_png(ppm, os.path.join(args.out, page + ".tavrel.png"))
        tv.sort()
        cr.sort()
        t = tv[len(tv) // 2]
        c = cr[len(cr) // 2] if cr else [float("nan"), 0, 0]
        ratio = t[0] / c[0] if cr and c[0] > 0 else float("nan")
        rows.append({"page": page, "tavrel_s": t[0], "tavrel_kib": t[1], "tavrel_rc": t[2],
                     "chromium_s": c[0], "chromium_kib": c[1], "ratio": ratio})
        print("%-32s %10.2f %10.2f %10.1f %10.1f %8.2f" % (page, t[0], c[0], t[1] / 1024, c[1] / 1024, ratio),
              flush=True)
    srv.shutdown()
    shutil.rmtree(work, ignore_errors=True)
    with open(os.path.join(args.out, "pages_vs_chromium.json"), "w") as f:
        json.dump(rows, f, indent=1)
    print("frames and figures in %s" % os.path.abspath(args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
