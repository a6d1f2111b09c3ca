#!/usr/bin/env python3
"""Tests of the reftest runner's machinery: the HTML form of served pages,
reference links, frame reading, the pass rule, the pictures and the
expectations file. Run: python3 tools/reftest/reftest_test.py"""

import os
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reftest as rt  # noqa: E402


def frame(w, h, fill):
    return rt.Frame("ok", w, h, bytes(fill) * (w * h))


def read_png(data):
    """(width, height, RGB rows) of the runner's PNG (one IDAT, filter 0)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    i, chunks = 8, {}
    while i < len(data):
        n, = struct.unpack(">I", data[i:i + 4])
        kind, body = data[i + 4:i + 8], data[i + 8:i + 8 + n]
        crc, = struct.unpack(">I", data[i + 8 + n:i + 12 + n])
        assert crc == zlib.crc32(kind + body) & 0xFFFFFFFF
        chunks[kind] = body
        i += 12 + n
    w, h, depth, color = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    assert (depth, color) == (8, 2)
    raw = zlib.decompress(chunks[b"IDAT"])
    rows = []
    for y in range(h):
        row = raw[y * (3 * w + 1):(y + 1) * (3 * w + 1)]
        assert row[0] == 0
        rows.append(row[1:])
    return w, h, rows


class HtmlFormTest(unittest.TestCase):
    def test_cases(self):
        rule = rt.AHEM_RULE
        cases = [
            # (source, is XHTML, expected output, expected encoding)
            (b'<?xml version="1.0" encoding="iso-8859-1"?>\n<!DOCTYPE html><html><head><style>'
             b'<![CDATA[ p { color: green } ]]></style></head></html>', True,
             b'<!DOCTYPE html><html><head>' + rule + b'<style> p { color: green } </style></head></html>',
             "iso-8859-1"),
            (b"<!DOCTYPE html><HEAD lang=en><p>x", False, b"<!DOCTYPE html><HEAD lang=en>" + rule + b"<p>x",
             None),
            # No head tag: after the doctype, so the document keeps its mode.
            (b"<!doctype html>\n<p>x", False, b"<!doctype html>" + rule + b"\n<p>x", None),
            (b"<p>no doctype", False, rule + b"<p>no doctype", None),
            # CDATA markers are kept in HTML files, where they are text.
            (b"<head></head><p>]]></p>", False, b"<head>" + rule + b"</head><p>]]></p>", None),
            # <header> is not <head>.
            (b"<!DOCTYPE html><header>x</header>", False, b"<!DOCTYPE html>" + rule + b"<header>x</header>",
             None),
        ]
        for src, xml, want, enc in cases:
            with self.subTest(src=src):
                self.assertEqual(rt.html_form(src, xml), (want, enc))

    def test_served_page_types(self):
        with tempfile.TemporaryDirectory() as d:
            root = os.path.join(d, "csswg-tests")
            os.makedirs(os.path.join(root, "css21"))
            os.makedirs(os.path.join(d, "fonts", "ahem"))
            with open(os.path.join(d, "fonts", "ahem", "Ahem.ttf"), "wb") as f:
                f.write(b"font")
            files = {"css21/a.xht": b"<html><head></head></html>", "css21/b.css": b"p{}",
                     "css21/c.xht": b"<head></head>", "x.htm": b"<head></head>"}
            for name, body in files.items():
                with open(os.path.join(root, name), "wb") as f:
                    f.write(body)
            with open(os.path.join(root, "css21/c.xht.headers"), "w") as f:
                f.write("Content-Type: application/xhtml+xml; charset=us-ascii\n")
            self.assertEqual(rt.page_response(root, "css21/a.xht")[:2], (200, "text/html; charset=utf-8"))
            self.assertEqual(rt.page_response(root, "css21/c.xht")[:2], (200, "text/html; charset=us-ascii"))
            self.assertEqual(rt.page_response(root, "x.htm")[:2], (200, "text/html"))
            self.assertEqual(rt.page_response(root, "css21/b.css"), (200, "text/css", b"p{}"))
            self.assertEqual(rt.page_response(root, "__reftest__/Ahem.ttf"), (200, "font/ttf", b"font"))
            self.assertEqual(rt.page_response(root, "../fonts/ahem/Ahem.ttf")[0], 404)
            self.assertEqual(rt.page_response(root, "css21/missing.xht")[0], 404)


class LinksTest(unittest.TestCase):
    def test_ref_links(self):
        data = (b'<link rel="match" href="a-ref.xht"/><link rel=\'mismatch\' href=\'b.html\'>'
                b'<link href=c.htm rel=match><link rel="help" href="x"><LINK REL="Match" HREF="d.xht ">')
        self.assertEqual(rt.ref_links(data), [("match", "a-ref.xht"), ("mismatch", "b.html"),
                                              ("match", "c.htm"), ("match", "d.xht ")])

    def test_discover_skips_references_and_resolves_paths(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "s", "sub"))
            os.makedirs(os.path.join(root, "s", "reference"))
            pages = {
                "s/sub/t1.xht": b'<link rel="match" href="../reference/r.xht"><script>x</script>',
                "s/sub/t2.htm": b'<link rel="mismatch" href="t1.xht"><img src="a.png">',
                "s/reference/r.xht": b'<link rel="match" href="other.xht">',
            }
            for name, body in pages.items():
                with open(os.path.join(root, name), "wb") as f:
                    f.write(body)
            tests = rt.discover(root, ["s"])
            # t1 is t2's reference, so it is not a test itself.
            self.assertEqual([(t.rel, t.refs, t.needs) for t in tests],
                             [("s/sub/t2.htm", [("mismatch", "s/sub/t1.xht")], ["image", "script"])])


class FramesTest(unittest.TestCase):
    def test_parse_ppm(self):
        px = bytes(range(12))
        self.assertEqual(rt.parse_ppm(b"P6\n2 2\n255\n" + px), (2, 2, px))
        self.assertEqual(rt.parse_ppm(b"P6 # comment\n2 2 255\n" + px), (2, 2, px))
        for bad in (b"P3\n2 2\n255\n" + px, b"P6\n2 2\n65535\n" + px, b"P6\n2 2\n255\n" + px[:11], b"",
                    b"P6\n2"):
            self.assertIsNone(rt.parse_ppm(bad), bad)

    def test_judge(self):
        white, green = frame(4, 3, (255, 255, 255)), frame(4, 3, (0, 128, 0))
        small = frame(2, 3, (255, 255, 255))
        frames = {"t": white, "w": white, "g": green, "s": small,
                  "crash": rt.Frame("crash", detail="signal 11"), "none": rt.Frame("noframe")}
        cases = [
            ([("match", "w")], "pass"),
            ([("match", "g")], "fail"),
            ([("match", "g"), ("match", "w")], "pass"),  # one of the match references is enough
            ([("mismatch", "g")], "pass"),
            ([("mismatch", "w")], "fail"),
            ([("match", "w"), ("mismatch", "w")], "fail"),
            ([("match", "s")], "fail"),  # sizes differ
            ([("match", "crash")], "crash"),
            ([("mismatch", "none")], "noframe"),
        ]
        for refs, want in cases:
            with self.subTest(refs=refs):
                self.assertEqual(rt.judge(rt.Test("t", refs, [], []), frames).kind, want)
        self.assertEqual(rt.judge(rt.Test("crash", [("match", "w")], [], []), frames).kind, "crash")
        res = rt.judge(rt.Test("t", [("match", "g")], [], []), frames)
        self.assertEqual(res.pixels, 12)

    def test_diff_count(self):
        a = frame(5, 2, (10, 20, 30))
        px = bytearray(a.pixels)
        px[0] = 11          # pixel 0, red
        px[3 * 4 + 2] = 0   # pixel 4, blue
        px[3 * 5 + 1] = 0   # pixel 5 (second row), green
        self.assertEqual(rt.diff_count(a, rt.Frame("ok", 5, 2, bytes(px))), 3)
        self.assertEqual(rt.diff_count(a, a), 0)

    def test_side_by_side(self):
        t = frame(rt.VIEW_W, rt.VIEW_H, (255, 255, 255))
        px = bytearray(t.pixels)
        px[0:3] = b"\x00\x00\x00"
        r = rt.Frame("ok", rt.VIEW_W, rt.VIEW_H, bytes(px))
        w, h, rows = read_png(rt.side_by_side(t, r))
        self.assertEqual((w, h), (3 * rt.VIEW_W + 16, rt.VIEW_H))
        d0 = 3 * (2 * rt.VIEW_W + 16)
        self.assertEqual(rows[0][0:3], b"\xff\xff\xff")                     # test
        self.assertEqual(rows[0][3 * (rt.VIEW_W + 8):][:3], b"\x00\x00\x00")  # reference
        self.assertEqual(rows[0][d0:d0 + 3], b"\xff\x00\x00")                # differs: red
        self.assertEqual(rows[0][d0 + 3:d0 + 6], b"\xff\xff\xff")            # same: faded copy
        self.assertEqual(rows[0][3 * rt.VIEW_W:3 * rt.VIEW_W + 3], b"\x80\x80\x80")  # gap
        # A missing frame shows as magenta.
        w, h, rows = read_png(rt.side_by_side(t, rt.Frame("timeout")))
        self.assertEqual(rows[5][3 * (rt.VIEW_W + 8):][:3], b"\xff\x00\xff")


class ExpectationsTest(unittest.TestCase):
    def test_round_trip(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "e.txt")
            rt.write_expectations(path, {"b/t.xht": "needs image", "a/t.htm": ""})
            with open(path, "a") as f:
                f.write("\n   # indented comment\nc/t.xht   fault: crash in tables  \n")
            self.assertEqual(rt.load_expectations(path),
                             {"a/t.htm": "", "b/t.xht": "needs image", "c/t.xht": "fault: crash in tables"})
            self.assertEqual(rt.load_expectations(os.path.join(d, "missing.txt")), {})

    def test_sample_is_fixed(self):
        names = ["css21/t%d.xht" % i for i in range(1000)]
        picked = [n for n in names if rt.in_ci_sample(n, 4)]
        self.assertEqual(picked, [n for n in names if rt.in_ci_sample(n, 4)])
        self.assertTrue(150 < len(picked) < 350)
        self.assertTrue(all(rt.in_ci_sample(n, 1) for n in names))


if __name__ == "__main__":
    unittest.main()
