#!/usr/bin/env python3
"""Peer figure for hpack_bench: every header block of every hpack-test-case
story (the same five encoders) decoded with Python's hpack package (Debian
python3-hpack), one decoder per story. Prints header blocks per second."""
import glob
import json
import os
import sys
import time

sys.path.insert(0, "/usr/lib/python3/dist-packages")
from hpack import Decoder  # noqa: E402

DATA = os.environ.get("TAVREL_SHARED_DATA",
                      os.path.join(os.path.dirname(__file__), "..", "..", "..", "shared", "data"))
ENCODERS = ["go-hpack", "nghttp2", "nghttp2-16384-4096", "nghttp2-change-table-size", "python-hpack"]


def main():
    stories = []
    for enc in ENCODERS:
        for path in sorted(glob.glob(os.path.join(DATA, "hpack-test-case", enc, "story_*.json"))):
            cases = json.load(open(path))["cases"]
            stories.append([bytes.fromhex(c["wire"]) for c in cases])
    blocks = sum(len(s) for s in stories)
    if not blocks:
        sys.exit("hpack-test-case absent")
    best = None
    for _ in range(3):
        t = time.perf_counter()
        for s in stories:
            d = Decoder()
            for b in s:
                d.decode(b, raw=True)
        e = time.perf_counter() - t
        best = e if best is None or e < best else best
    print("python hpack: %d blocks, %.0f blocks/s" % (blocks, blocks / best))


if __name__ == "__main__":
    main()
