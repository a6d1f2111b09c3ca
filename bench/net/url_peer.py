#!/usr/bin/env python3
"""Peer figure for url_bench: the same href/src values of the corpus pages
(at most 10,000, extracted by the same rules) resolved against the same page
address with Python's urllib.parse.urljoin, and split again with urlsplit.
Prints addresses per second."""
import glob
import os
import re
import sys
import time
from urllib.parse import urljoin, urlsplit

DATA = os.environ.get("TAVREL_SHARED_DATA",
                      os.path.join(os.path.dirname(__file__), "..", "..", "..", "shared", "data"))
BASE = "https://www.example.com/docs/guide/page.html?lang=en"
ATTR = re.compile(rb'[ \t\n\r\f](?:href|src)=(?:"([^"]*)"|\'([^\']*)\'|([^ \t\n\r\f>]*))', re.I)


def addresses():
    out = []
    for path in sorted(glob.glob(os.path.join(DATA, "corpus", "html", "*.html"))):
        page = open(path, "rb").read()
        for m in ATTR.finditer(page):
            v = next(g for g in m.groups() if g is not None)
            out.append(v.decode("utf-8", "replace"))
            if len(out) >= 10000:
                return out
    return out


def main():
    urls = addresses()
    if not urls:
        sys.exit("corpus absent")
    best = None
    for _ in range(5):
        t = time.perf_counter()
        for u in urls:
            urlsplit(urljoin(BASE, u))
        d = time.perf_counter() - t
        best = d if best is None or d < best else best
    print("urllib.parse urljoin+urlsplit: %d addresses, %.0f addresses/s" % (len(urls), len(urls) / best))


if __name__ == "__main__":
    main()
