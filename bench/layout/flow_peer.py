#!/usr/bin/env python3
"""Peer of flow_bench: headless Chromium lays out the same corpus page
(user-agent styles only: its stylesheet links point nowhere) and then lays
it out again at alternating widths, forced by reading offsetHeight; prints
the mean time of one full relayout. Needs the Debian package chromium.
    python3 bench/layout/flow_peer.py ../shared/data/corpus/html/nodejs-18-api-all.html"""
import os
import re
import subprocess
import sys
import tempfile

SCRIPT = """<script>
window.addEventListener('load', () => {
  const b = document.documentElement;
  b.style.width = '800px';
  b.offsetHeight;
  const n = 10, t0 = performance.now();
  for (let i = 0; i < n; i++) { b.style.width = (i % 2 ? 800 : 801) + 'px'; b.offsetHeight; }
  const ms = (performance.now() - t0) / n;
  const p = document.createElement('pre');
  p.textContent = 'RELAYOUT_MS ' + ms.toFixed(1) + ' ELEMENTS ' + document.getElementsByTagName('*').length;
  document.body.appendChild(p);
});
</script>"""


def main():
    html = open(sys.argv[1], encoding="utf-8", errors="replace").read()
    html = re.sub(r"<link[^>]*>", "", html) + SCRIPT
    with tempfile.NamedTemporaryFile("w", suffix=".html", delete=False) as f:
        f.write(html)
        path = f.name
    out = subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu",
                          "--virtual-time-budget=60000", "--dump-dom", "file://" + path],
                         capture_output=True, text=True).stdout
    os.unlink(path)
    m = re.search(r"RELAYOUT_MS ([0-9.]+) ELEMENTS (\d+)", out)
    print("chromium relayout ms %s, elements %s" % (m.group(1), m.group(2)) if m else "no result")


if __name__ == "__main__":
    main()
