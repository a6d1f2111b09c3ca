#!/usr/bin/env python3
"""Peer of layout_bench's FlexGridPage: writes the same generated page of
10,000 flex items and 2,000 grid items and has flow_peer.py time Chromium's
relayout of it (Debian package chromium).
    python3 bench/layout/layout_peer.py"""
import os
import subprocess
import sys
import tempfile

CSS = (".f{display:flex;flex-wrap:wrap;gap:2px}"
       ".f>b{flex:1 1 20px;height:10px;min-width:10px}.f>span{padding:1px}"
       ".g{display:grid;grid-template-columns:repeat(auto-fill,minmax(60px,1fr));gap:4px}"
       ".g>.w{grid-column:span 2}.g>.p{grid-row:span 2}body{margin:0;font:12px sans-serif}")


def page():
    h = ["<style>", CSS, "</style><div class=f>"]
    for i in range(10000):
        h.append("<span>item %d</span>" % i if i % 3 == 0 else "<b></b>")
    h.append("</div><div class=g>")
    for i in range(2000):
        h.append("<i class=w>cell</i>" if i % 7 == 0 else
                 ("<i class=p>x</i>" if i % 11 == 0 else "<i>x</i>"))
    h.append("</div>")
    return "".join(h)


def main():
    with tempfile.NamedTemporaryFile("w", suffix=".html", delete=False) as f:
        f.write(page())
        path = f.name
    here = os.path.dirname(os.path.abspath(__file__))
    subprocess.run([sys.executable, os.path.join(here, "flow_peer.py"), path])
    os.unlink(path)


if __name__ == "__main__":
    main()
