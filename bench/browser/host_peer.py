#!/usr/bin/env python3
"""Peer of host_bench: headless Chromium loads each corpus page from the
same loopback server (tests/browser/host/serve.py) at an 800 px wide window
and reports, from its own performance timeline, the fetch (request start to
response end), the DOM (response end to DOM interactive) and the first
contentful paint after the navigation start, in milliseconds; for the
largest page also one relayout after a width change. Chromium's figures
include its own start-up of the page but not of the browser. Needs the
Debian package chromium.
    python3 bench/browser/host_peer.py"""
import glob
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = """<script>
window.addEventListener('load', () => { setTimeout(() => {
  const n = performance.getEntriesByType('navigation')[0];
  const p = performance.getEntriesByType('paint').find(e => e.name === 'first-contentful-paint');
  const b = document.documentElement;
  b.style.width = '800px'; b.offsetHeight;
  const t0 = performance.now();
  for (let i = 0; i < 4; i++) { b.style.width = (i % 2 ? 800 : 1000) + 'px'; b.offsetHeight; }
  const re = (performance.now() - t0) / 4;
  const o = document.createElement('pre');
  o.textContent = 'PEER fetch ' + (n.responseEnd - n.requestStart).toFixed(1) +
    ' dom ' + (n.domInteractive - n.responseEnd).toFixed(1) +
    ' fcp ' + (p ? p.startTime.toFixed(1) : '-1') + ' relayout ' + re.toFixed(1);
  document.body.appendChild(o);
}, 0); });
</script>"""


def main():
    pages = sorted(glob.glob(os.path.join(ROOT, "..", "shared", "data", "corpus", "html", "*.html")))
    with tempfile.NamedTemporaryFile("w", suffix=".js", delete=False) as f:
        f.write(SCRIPT)
        script = f.name
    env = dict(os.environ, TAVREL_PEER_SCRIPT=script)
    args = [sys.executable, os.path.join(ROOT, "tests", "browser", "host", "serve.py")]
    args += ["/corpus/%s=%s" % (os.path.basename(p), p) for p in pages]
    server = subprocess.Popen(args, stdout=subprocess.PIPE, env=env)
    port = int(server.stdout.readline())
    try:
        for p in pages:
            name = os.path.basename(p)
            out = subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu",
                                  "--window-size=800,600", "--virtual-time-budget=60000",
                                  "--dump-dom", "http://127.0.0.1:%d/corpus/%s" % (port, name)],
                                 capture_output=True, text=True).stdout
            m = re.search(r"PEER (fetch [0-9.]+ dom -?[0-9.]+ fcp -?[0-9.]+ relayout [0-9.]+)", out)
            print("%-32s %s" % (name, m.group(1) if m else "no result"))
    finally:
        server.terminate()
        os.unlink(script)


if __name__ == "__main__":
    main()
