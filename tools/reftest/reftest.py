#!/usr/bin/env python3
"""CSS reftest runner: renders each reftest of the CSS test suites and its
references with the browser (headless) and compares the frames pixel by pixel.

It serves the suite folder from a loopback HTTP server it starts itself. Every
HTML page it serves is the suite's HTML form of the file (XML declaration and
CDATA markers removed, sent as text/html) with an @font-face rule for the Ahem
test font added; the font is served beside the tests. Renders run in parallel,
each with a time limit; a crash, a hang or a missing frame fails that test
only. An expectations file lists the tests that fail today; any other failure
makes the run fail, and tests of the file that now pass are reported so the
file shrinks. A summary (passed/failed per suite folder) and, for each failing
test, a side-by-side PNG (test, reference, difference) go to the output folder.

  reftest.py --binary build/dev/tavrel --out build/dev/reftest            (CI set)
  reftest.py --binary build/dev/tavrel --out build/dev/reftest --all      (whole set)
  reftest.py --renderer page-render --binary build/dev/page-render ...     (static renderer)
"""

import argparse
import collections
import concurrent.futures
import hashlib
import http.server
import json
import multiprocessing
import os
import re
import shutil
import signal
import socketserver
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))


def default_data_dir():
    for base in (os.path.join(REPO, "..", "shared", "data"),
                 os.path.join(REPO, "..", "..", "shared", "data")):
        if os.path.isdir(base):
            return os.path.normpath(base)
    return os.path.normpath(os.path.join(REPO, "..", "shared", "data"))


VIEW_W, VIEW_H = 800, 600
CHROME_H = 74
# The suites whose reftests the runner knows (folders of csswg-tests).
SUITES = ["css21", "css-flexbox-1", "css-grid-1", "css-tables-3", "css-backgrounds-3", "css-box-3",
          "css-display-3", "css-color-3", "css-values-3", "css-text-3", "css-transforms-1",
          "css-images-3", "selectors-3"]
# The suites run in CI; the aim of the project is stated for these three.
CI_SUITES = ["css21", "css-flexbox-1", "css-backgrounds-3"]
PAGE_EXT = (".xht", ".xhtml", ".htm", ".html")
AHEM_PATH = "/__reftest__/Ahem.ttf"
AHEM_RULE = ('<style>@font-face { font-family: "Ahem"; src: url("%s"); }</style>' % AHEM_PATH).encode()

# ---------------------------------------------------------------------------
# The suite's HTML form of a page and the loopback server.
# ---------------------------------------------------------------------------

XML_DECL = re.compile(rb"^\s*<\?xml\s[^>]*\?>\s*", re.S)
XML_ENC = re.compile(rb"""encoding\s*=\s*["']([A-Za-z0-9._-]+)["']""")
CDATA_OPEN = re.compile(rb"<!\[CDATA\[")
CDATA_CLOSE = re.compile(rb"\]\]>")
HEAD_OPEN = re.compile(rb"<head(\s[^>]*)?>", re.I)
DOCTYPE = re.compile(rb"<!doctype[^>]*>", re.I)


def html_form(data, xml):
    """The HTML form of a page and the character encoding its XML declaration
    names (None when it names none). For XHTML files the XML declaration and
    the CDATA markers are removed; then the Ahem rule is put at the start of
    the head (after the doctype when there is no head tag, so the mode of the
    document is kept)."""
    enc = None
    if xml:
        m = XML_DECL.match(data)
        if m:
            e = XML_ENC.search(m.group(0))
            if e:
                enc = e.group(1).decode("ascii")
            data = data[m.end():]
        data = CDATA_CLOSE.sub(b"", CDATA_OPEN.sub(b"", data))
    m = HEAD_OPEN.search(data)
    if m is None:
        m = DOCTYPE.search(data)
    at = m.end() if m else 0
    return data[:at] + AHEM_RULE + data[at:], enc


def read_headers_file(path):
    """Extra response headers of a WPT-style NAME.headers file beside a file."""
    out = {}
    try:
        with open(path + ".headers", "rb") as f:
            for line in f.read().decode("latin-1").splitlines():
                if ":" in line:
                    k, v = line.split(":", 1)
                    out[k.strip().lower()] = v.strip()
    except OSError:
        pass
    return out


CONTENT_TYPES = {".css": "text/css", ".png": "image/png", ".gif": "image/gif", ".jpg": "image/jpeg",
                 ".jpeg": "image/jpeg", ".svg": "image/svg+xml", ".ttf": "font/ttf",
                 ".woff": "font/woff", ".js": "text/javascript", ".txt": "text/plain"}


def page_response(root, rel):
    """(status, content type, body) for the suite file at the relative path."""
    if rel == AHEM_PATH.lstrip("/"):
        path = os.path.join(root, "..", "fonts", "ahem", "Ahem.ttf")
    else:
        path = os.path.normpath(os.path.join(root, rel))
        if not (path == root or path.startswith(root + os.sep)):
            return 404, "text/plain", b"not found"
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return 404, "text/plain", b"not found"
    ext = os.path.splitext(path)[1].lower()
    extra = read_headers_file(path)
    if ext in PAGE_EXT:
        body, enc = html_form(data, ext in (".xht", ".xhtml"))
        m = re.search(r"charset=([A-Za-z0-9._-]+)", extra.get("content-type", ""))
        if m:
            enc = m.group(1)
        elif enc is None and (ext in (".xht", ".xhtml") or "/css21/" in "/" + rel):
            enc = "utf-8"  # XML's default; the CSS 2.1 suite's server default
        ctype = "text/html" + ("; charset=" + enc if enc else "")
        return 200, ctype, body
    ctype = extra.get("content-type", CONTENT_TYPES.get(ext, "application/octet-stream"))
    return 200, ctype, data


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 256


def make_handler(root):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            rel = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path).lstrip("/")
            status, ctype, body = page_response(root, rel)
            self.send_response(status)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    return Handler


def start_server(root):
    srv = Server(("127.0.0.1", 0), make_handler(root))
    threading.Thread(target=srv.serve_forever, daemon=True).start()
    return srv, "http://127.0.0.1:%d/" % srv.server_address[1]


# ---------------------------------------------------------------------------
# Finding the reftests and what they need.
# ---------------------------------------------------------------------------

LINK_TAG = re.compile(rb"<link\b[^>]*>", re.I)
REL_ATTR = re.compile(rb"""\brel\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))""", re.I)
HREF_ATTR = re.compile(rb"""\bhref\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))""", re.I)
FLAGS = re.compile(rb"""<meta\s+name=["']flags["']\s+content=["']([^"']*)["']""", re.I)
SCRIPT = re.compile(rb"<script\b|\son(load|click|mouse\w+|focus|blur)\s*=", re.I)
IMAGE_EXT = r"png|gif|jpe?g|svg|bmp|ico|webp|tiff?"
IMAGE_USE = re.compile((r"""<img\b|<object\b|<embed\b|<svg\b|<video\b|<canvas\b|<input[^>]*type=["']?image|"""
                        r"""url\(\s*["']?[^)"']*\.(%s)\b|url\(\s*["']?data:image|data:image/|"""
                        r"""src=["']?[^"'\s>]*\.(%s)\b""" % (IMAGE_EXT, IMAGE_EXT)).encode(), re.I)
SHEET_LINK = re.compile(rb"""<link\b[^>]*rel=["']?stylesheet[^>]*>""", re.I)
IMPORT = re.compile(rb"""@import\s+(?:url\()?\s*["']?([^"')\s;]+)""", re.I)


def attr(regex, tag):
    m = regex.search(tag)
    if not m:
        return None
    return next(g for g in m.groups() if g is not None).decode("utf-8", "replace")


def ref_links(data):
    out = []
    for tag in LINK_TAG.findall(data):
        rel = attr(REL_ATTR, tag)
        if rel is None:
            continue
        kinds = rel.lower().split()
        for kind in ("match", "mismatch"):
            if kind in kinds:
                href = attr(HREF_ATTR, tag)
                if href:
                    out.append((kind, href))
    return out


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


def sheets_of(path, data, seen):
    """Bytes of the style sheets a page or sheet links or imports (one level of
    files on disk), for the scan of what a test needs."""
    out = []
    hrefs = [attr(HREF_ATTR, t) for t in SHEET_LINK.findall(data)]
    hrefs += [m.decode("utf-8", "replace") for m in IMPORT.findall(data)]
    for h in hrefs:
        if not h or "://" in h:
            continue
        p = os.path.normpath(os.path.join(os.path.dirname(path), urllib.parse.unquote(h.split("?")[0])))
        if p in seen:
            continue
        seen.add(p)
        d = read(p)
        out.append(d)
        out += sheets_of(p, d, seen)
    return out


class Test:
    def __init__(self, rel, refs, needs, flags):
        self.rel = rel            # path below the suite root, with "/"
        self.refs = refs          # [(kind, ref rel path)]
        self.needs = needs        # sorted list: "script", "image", "xhtml", "paged", "interact"
        self.flags = flags

    @property
    def suite(self):
        return self.rel.split("/")[0]

    @property
    def folder(self):
        parts = self.rel.split("/")
        return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def needs_of(paths_data, flags):
    needs = set()
    for path, data in paths_data:
        blobs = [data] + sheets_of(path, data, set())
        for b in blobs:
            if SCRIPT.search(b):
                needs.add("script")
            if IMAGE_USE.search(b):
                needs.add("image")
    if "dom" in flags:
        needs.add("script")
    if "image" in flags or "svg" in flags:
        needs.add("image")
    if "nonHTML" in flags:
        needs.add("xhtml")
    if "paged" in flags:
        needs.add("paged")
    if "interact" in flags or "userstyle" in flags:
        needs.add("interact")
    return sorted(needs)


def discover(root, suites):
    """Every reftest of the suites: a page with a match or mismatch link that is
    not itself some other test's reference and not in a reference folder."""
    pages = {}
    for suite in suites:
        base = os.path.join(root, suite)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            parts = os.path.relpath(dirpath, root).split(os.sep)
            if "support" in parts or "reference" in parts:
                continue
            for name in sorted(filenames):
                if not name.lower().endswith(PAGE_EXT):
                    continue
                path = os.path.join(dirpath, name)
                data = read(path)
                links = ref_links(data)
                if links:
                    pages[os.path.relpath(path, root).replace(os.sep, "/")] = (data, links)
    referenced = set()
    tests = []
    for rel, (data, links) in pages.items():
        refs = []
        for kind, href in links:
            r = os.path.normpath(os.path.join(os.path.dirname(rel), urllib.parse.unquote(href.strip().split("#")[0])))
            r = r.replace(os.sep, "/")
            refs.append((kind, r))
            referenced.add(r)
        tests.append((rel, data, refs))
    out = []
    for rel, data, refs in tests:
        if rel in referenced:
            continue
        m = FLAGS.search(data)
        flags = m.group(1).decode("ascii", "replace").split() if m else []
        blobs = [(os.path.join(root, rel), data)]
        blobs += [(os.path.join(root, r), read(os.path.join(root, r))) for _, r in refs]
        out.append(Test(rel, refs, needs_of(blobs, flags), flags))
    out.sort(key=lambda t: t.rel)
    return out


def in_ci_sample(rel, modulus):
    """A fixed sample: the tests whose path hashes to 0 modulo the modulus."""
    if modulus <= 1:
        return True
    return int(hashlib.sha1(rel.encode()).hexdigest()[:8], 16) % modulus == 0


# ---------------------------------------------------------------------------
# Rendering.
# ---------------------------------------------------------------------------

class Frame:
    def __init__(self, status, width=0, height=0, pixels=b"", detail=""):
        self.status = status      # "ok", "crash", "timeout", "noframe", "badframe"
        self.width, self.height, self.pixels = width, height, pixels
        self.detail = detail


def parse_ppm(data):
    """(width, height, RGB bytes) of a binary PPM with maxval 255, or None."""
    fields = []
    i = 0
    while len(fields) < 4:
        while i < len(data) and data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b"#":
            while i < len(data) and data[i:i + 1] != b"\n":
                i += 1
            continue
        j = i
        while j < len(data) and not data[j:j + 1].isspace():
            j += 1
        if j == i:
            return None
        fields.append(data[i:j])
        i = j
    if fields[0] != b"P6":
        return None
    try:
        w, h, maxval = int(fields[1]), int(fields[2]), int(fields[3])
    except ValueError:
        return None
    i += 1
    if maxval != 255 or len(data) - i < w * h * 3:
        return None
    return w, h, data[i:i + w * h * 3]


def as_utf8(body, charset):
    """A served page as UTF-8 without a byte-order mark, for the static
    renderer, which reads UTF-8 only (the browser decodes by itself)."""
    for bom, enc in ((b"\xef\xbb\xbf", "utf-8"), (b"\xff\xfe", "utf-16-le"), (b"\xfe\xff", "utf-16-be")):
        if body.startswith(bom):
            body, charset = body[len(bom):], enc
            break
    try:
        return body.decode(charset or "utf-8").encode("utf-8")
    except (LookupError, UnicodeDecodeError):
        return body


class Renderer:
    def __init__(self, kind, binary, base_url, root, workdir, timeout, loops, extra):
        self.kind, self.binary, self.base_url, self.root = kind, binary, base_url, root
        self.workdir, self.timeout, self.loops, self.extra = workdir, timeout, loops, extra
        self.counter = 0
        self.lock = threading.Lock()

    def _tmp(self, suffix):
        with self.lock:
            self.counter += 1
            n = self.counter
        return os.path.join(self.workdir, "r%06d%s" % (n, suffix))

    def render(self, rel):
        out = self._tmp(".ppm")
        url = self.base_url + urllib.parse.quote(rel)
        env = dict(os.environ)
        env["W32X_HOST"] = "headless"
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0:detect_stack_use_after_return=0")
        src = None
        if self.kind == "tavrel":
            # The page area is the window less the tab row and the address
            # row (74 px at scale 1); the picture written at exit is the page.
            cmd = [self.binary, "--groesse=%dx%d" % (VIEW_W, VIEW_H + CHROME_H)] + self.extra
            cmd += [url, "", str(self.loops), out]
        else:
            # The static renderer has no network: it gets the served page as a file.
            src = self._tmp(".html")
            try:
                with urllib.request.urlopen(url, timeout=30) as r, open(src, "wb") as f:
                    f.write(as_utf8(r.read(), r.headers.get_content_charset()))
            except OSError as e:
                return Frame("noframe", detail="fetch failed: %s" % e)
            cmd = [self.binary, "--width=%d" % VIEW_W, "--height=%d" % VIEW_H, "--out=" + out] + self.extra
            cmd += [src]
        t0 = time.monotonic()
        try:
            proc = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE, start_new_session=True)
        except OSError as e:
            return Frame("crash", detail="cannot start: %s" % e)
        try:
            _, err = proc.communicate(timeout=self.timeout)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except OSError:
                pass
            proc.communicate()
            self._rm(out, src)
            return Frame("timeout", detail="no end within %g s" % self.timeout)
        took = time.monotonic() - t0
        if proc.returncode != 0:
            tail = err.decode("utf-8", "replace").strip().splitlines()[-3:]
            self._rm(out, src)
            how = "signal %d" % -proc.returncode if proc.returncode < 0 else "exit %d" % proc.returncode
            return Frame("crash", detail="%s: %s" % (how, " | ".join(tail)))
        data = read(out)
        self._rm(out, src)
        if not data:
            return Frame("noframe", detail="no picture written (%.1f s)" % took)
        p = parse_ppm(data)
        if p is None:
            return Frame("badframe", detail="picture is not a binary PPM")
        w, h, px = p
        if w == VIEW_W and h > VIEW_H:
            # The page canvas may be taller than the view; the rows below it
            # are not part of the page's picture.
            h, px = VIEW_H, px[:VIEW_W * VIEW_H * 3]
        return Frame("ok", w, h, px)

    @staticmethod
    def _rm(*paths):
        for p in paths:
            if p:
                try:
                    os.unlink(p)
                except OSError:
                    pass


# ---------------------------------------------------------------------------
# Comparison and pictures.
# ---------------------------------------------------------------------------

def same(a, b):
    return a.width == b.width and a.height == b.height and a.pixels == b.pixels


NONZERO = bytes([0] + [1] * 255)
ONE_TO_FF = bytes([0, 255] + [0] * 254)
ONE_TO_00 = bytes([255, 0] + [255] * 254)


def _or(*parts):
    n = len(parts[0])
    v = 0
    for p in parts:
        v |= int.from_bytes(p, "big")
    return v.to_bytes(n, "big")


def _and(a, b):
    return (int.from_bytes(a, "big") & int.from_bytes(b, "big")).to_bytes(len(a), "big")


def pixel_mask(pa, pb):
    """One byte per pixel of two RGB buffers of one length: 1 where they
    differ, else 0 (computed with whole-buffer operations, so in C)."""
    n = len(pa)
    x = (int.from_bytes(pa, "big") ^ int.from_bytes(pb, "big")).to_bytes(n, "big").translate(NONZERO)
    return _or(x[0::3], x[1::3], x[2::3])


def diff_count(a, b):
    """Number of differing pixels of two frames of the same size."""
    if a.pixels == b.pixels:
        return 0
    return pixel_mask(a.pixels, b.pixels).count(1)


def png_bytes(width, height, rgb):
    """An 8-bit RGB PNG of the pixels (rows top to bottom)."""
    def chunk(kind, body):
        c = struct.pack(">I", len(body)) + kind + body
        return c + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    stride = width * 3
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        raw += rgb[y * stride:(y + 1) * stride]
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 3))
            + chunk(b"IEND", b""))


FADE = bytes((v + 3 * 255) // 4 for v in range(256))


def blank(width, height, rgb=(255, 0, 255)):
    return Frame("ok", width, height, bytes(rgb) * (width * height))


def side_by_side(test, ref):
    """Test, reference and difference next to each other, 8 grey pixels
    apart. Missing frames show as magenta. In the difference, pixels that
    differ are red and the others a faded copy of the test."""
    w = max(VIEW_W, test.width if test.status == "ok" else 0, ref.width if ref.status == "ok" else 0)
    h = max(VIEW_H, test.height if test.status == "ok" else 0, ref.height if ref.status == "ok" else 0)
    t = test if test.status == "ok" else blank(w, h)
    r = ref if ref.status == "ok" else blank(w, h)
    gap = 8
    total = 3 * w + 2 * gap
    grey = b"\x80\x80\x80"

    def padded(f):
        if f.width == w and f.height == h:
            return f.pixels
        rows = []
        for y in range(h):
            px = f.pixels[y * f.width * 3:(y + 1) * f.width * 3] if y < f.height else b""
            rows.append(px + grey * (w - len(px) // 3))
        return b"".join(rows)
    pt, pr = padded(t), padded(r)
    pd = bytearray(pt.translate(FADE))
    if pt != pr:
        mask = pixel_mask(pt, pr)
        pd[0::3] = _or(pd[0::3], mask.translate(ONE_TO_FF))
        keep = mask.translate(ONE_TO_00)
        pd[1::3] = _and(pd[1::3], keep)
        pd[2::3] = _and(pd[2::3], keep)
    stride = 3 * w
    sep = grey * gap
    rows = [pt[y * stride:(y + 1) * stride] + sep + pr[y * stride:(y + 1) * stride] + sep
            + pd[y * stride:(y + 1) * stride] for y in range(h)]
    return png_bytes(total, h, b"".join(rows))


# ---------------------------------------------------------------------------
# Expectations.
# ---------------------------------------------------------------------------

def load_expectations(path):
    """{test path: reason} from lines "PATH  REASON"; "#" starts a comment line."""
    out = {}
    if not path or not os.path.exists(path):
        return out
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split(None, 1)
            out[parts[0]] = parts[1] if len(parts) > 1 else ""
    return out


EXPECT_HEADER = """\
# Reftests that fail today, one a line: the test's path below csswg-tests and
# the reason where known. tools/reftest/reftest.py fails on any failure not
# listed here and reports listed tests that pass (remove them).
# Reasons: "needs script" (no script engine yet), "needs image" (no image
# decoder attached to pages yet), "xhtml only" (the test needs the XML
# parser), "paged media", "interactive", "feature: ..." (a CSS feature the
# style engine does not have: ::first-letter, ::first-line, @import in a
# style element, or the properties named), "part: ..." (the behaviour the
# engine is built to have differs from the test's), "observed: ..." (what
# differs, cause not traced yet), "fault: ..." (a known fault), "unsorted"
# (not looked at yet).
"""


def write_expectations(path, entries):
    with open(path, "w", encoding="utf-8") as f:
        f.write(EXPECT_HEADER)
        for rel in sorted(entries):
            reason = entries[rel]
            f.write(("%s  %s\n" % (rel, reason)) if reason else rel + "\n")


# Real CSS properties that the style engine has no id for: a failing test
# that uses one fails for that reason (see supported_properties).
CSS_PROPERTIES = {
    "azimuth", "background-attachment", "background-origin", "border-image-outset", "border-image-repeat",
    "border-image-slice", "border-image-source", "border-image-width", "box-decoration-break",
    "caption-side", "counter-increment", "counter-reset", "cue", "direction", "elevation", "empty-cells",
    "font-stretch", "font-variant", "hyphens", "line-break", "list-style-image", "list-style-position",
    "marker-offset", "orphans", "overflow-wrap", "page-break-after", "page-break-before",
    "page-break-inside", "pause", "quotes", "tab-size", "text-align-last", "text-combine-upright",
    "text-emphasis", "text-indent", "text-justify", "text-orientation", "unicode-bidi", "widows",
    "word-break", "word-spacing", "word-wrap", "writing-mode",
}
_SUPPORTED = None


def supported_properties():
    """Property names the style engine reads: the longhands of
    tools/data/properties.txt and the shorthands the declaration builder
    expands."""
    global _SUPPORTED
    if _SUPPORTED is None:
        names = set()
        for path, rx in ((os.path.join(REPO, "tools", "data", "properties.txt"), r"([a-z-]+)@\d+"),
                         (os.path.join(REPO, "src", "css", "declarations", "shorthand.cpp"),
                          r'name_is\(name, "([a-z-]+)"\)')):
            names |= set(re.findall(rx, read(path).decode("utf-8", "replace")))
        _SUPPORTED = names
    return _SUPPORTED


DECL_BLOCK = re.compile(rb"\{([^{}]*)\}|style\s*=\s*\"([^\"]*)\"|style\s*=\s*'([^']*)'", re.I)
DECL_NAME = re.compile(rb"^\s*(-?[A-Za-z][A-Za-z-]*)\s*:")
PSEUDO_LINE = re.compile(rb"::?first-(letter|line)\b", re.I)
STYLE_IMPORT = re.compile(rb"<style\b[^>]*>(?:(?!</style).)*@import", re.I | re.S)


def declared_properties(data):
    out = set()
    for m in DECL_BLOCK.finditer(data):
        block = next(g for g in m.groups() if g is not None)
        for d in block.split(b";"):
            n = DECL_NAME.match(d)
            if n:
                out.add(n.group(1).decode("ascii").lower())
    return out


def missing_features(root, test):
    """The features a test (or its references) uses that are not built:
    ::first-letter and ::first-line, and properties without an id."""
    out = set()
    props = set()
    for p in [test.rel] + [r for _, r in test.refs]:
        path = os.path.join(root, p)
        data = read(path)
        for blob in [data] + sheets_of(path, data, set()):
            props |= declared_properties(blob)
            for m in PSEUDO_LINE.finditer(blob):
                out.add("::first-" + m.group(1).decode().lower())
        if STYLE_IMPORT.search(data):
            # Imports are fetched for linked sheets only.
            out.add("@import-in-style")
    out |= {p for p in props & CSS_PROPERTIES if p not in supported_properties()}
    return sorted(out)


def default_reason(root, test, result):
    if "script" in test.needs:
        return "needs script"
    if "image" in test.needs:
        return "needs image"
    if "xhtml" in test.needs:
        return "xhtml only"
    if "paged" in test.needs:
        return "paged media"
    if "interact" in test.needs:
        return "interactive"
    if result.kind in ("crash", "timeout", "noframe", "badframe"):
        return "fault: %s" % result.kind
    missing = missing_features(root, test)
    if missing:
        return "feature: " + " ".join(missing)
    return "unsorted"


# ---------------------------------------------------------------------------
# The run.
# ---------------------------------------------------------------------------

class Result:
    def __init__(self, test, kind, detail="", pixels=0):
        self.test = test
        self.kind = kind          # "pass", "fail", "crash", "timeout", "noframe", "badframe"
        self.detail = detail
        self.pixels = pixels

    @property
    def passed(self):
        return self.kind == "pass"


def judge(test, frames):
    """The result of a test from the frames of the test and its references.
    It passes when it matches one of its match references (or has none) and
    differs from all of its mismatch references."""
    tf = frames[test.rel]
    if tf.status != "ok":
        return Result(test, tf.status, "test: " + tf.detail)
    for _, r in test.refs:
        rf = frames[r]
        if rf.status != "ok":
            return Result(test, rf.status, "reference %s: %s" % (r, rf.detail))
    matches = [r for k, r in test.refs if k == "match"]
    mismatches = [r for k, r in test.refs if k == "mismatch"]
    for r in mismatches:
        if same(tf, frames[r]):
            return Result(test, "fail", "same as mismatch reference %s" % r)
    if not matches:
        return Result(test, "pass")
    for r in matches:
        if same(tf, frames[r]):
            return Result(test, "pass")
    r = matches[0]
    rf = frames[r]
    if (tf.width, tf.height) != (rf.width, rf.height):
        return Result(test, "fail", "frame sizes differ: %dx%d and %dx%d" % (
            tf.width, tf.height, rf.width, rf.height))
    n = diff_count(tf, rf)
    return Result(test, "fail", "%d pixels differ from %s" % (n, r), n)


_JOB = None


def _judge_one(i):
    tests, frames, expected, fail_dir, png = _JOB
    t = tests[i]
    res = judge(t, frames)
    if not res.passed and (png == "all" or (png == "unexpected" and t.rel not in expected)):
        matches = [r for k, r in t.refs if k == "match"] or [t.refs[0][1]]
        with open(os.path.join(fail_dir, safe_name(t.rel) + ".png"), "wb") as f:
            f.write(side_by_side(frames[t.rel], frames[matches[0]]))
    return res.kind, res.detail, res.pixels


def safe_name(rel):
    return re.sub(r"[^A-Za-z0-9._-]", "_", rel.replace("/", "__"))


def run(args):
    root = os.path.realpath(os.path.join(args.data, "csswg-tests"))
    if not os.path.isdir(root):
        print("reftest: no test suites at %s" % root, file=sys.stderr)
        return 2
    suites = args.suites.split(",") if args.suites else (SUITES if args.all else CI_SUITES)
    tests = discover(root, suites)
    if args.filter:
        rx = re.compile(args.filter)
        tests = [t for t in tests if rx.search(t.rel)]
    if not args.all and args.sample > 1:
        tests = [t for t in tests if in_ci_sample(t.rel, args.sample)]
    if args.skip_needs:
        skip = set(args.skip_needs.split(","))
        tests = [t for t in tests if not skip & set(t.needs)]
    if not tests:
        print("reftest: no tests selected", file=sys.stderr)
        return 2
    expected = load_expectations(args.expectations)

    out = os.path.abspath(args.out)
    fail_dir = os.path.join(out, "failures")
    if os.path.isdir(fail_dir):
        shutil.rmtree(fail_dir)
    os.makedirs(fail_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix="reftest-", dir=out)

    srv, base = start_server(root)
    renderer = Renderer(args.renderer, os.path.abspath(args.binary), base, root, work, args.timeout,
                        args.loops, args.render_arg or [])
    pages = []
    seen = set()
    for t in tests:
        for p in [t.rel] + [r for _, r in t.refs]:
            if p not in seen:
                seen.add(p)
                pages.append(p)
    t0 = time.monotonic()
    frames = {}
    print("reftest: %d tests, %d pages to render with %s, %d jobs" % (
        len(tests), len(pages), args.renderer, args.jobs), flush=True)
    done = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futs = {pool.submit(renderer.render, p): p for p in pages}
        for f in concurrent.futures.as_completed(futs):
            frames[futs[f]] = f.result()
            done += 1
            if args.progress and done % 250 == 0:
                print("  %d/%d pages (%.0f s)" % (done, len(pages), time.monotonic() - t0), flush=True)
        render_time = time.monotonic() - t0
    srv.shutdown()
    # Judging and the pictures are pure Python work: they run in forked
    # processes that inherit the frames.
    global _JOB
    _JOB = (tests, frames, expected, fail_dir, args.png)
    with multiprocessing.get_context("fork").Pool(args.jobs) as procs:
        outcomes = procs.map(_judge_one, range(len(tests)), chunksize=8)
    _JOB = None
    results = [Result(t, kind, detail, n) for t, (kind, detail, n) in zip(tests, outcomes)]
    shutil.rmtree(work, ignore_errors=True)

    return report(args, root, tests, results, expected, out, render_time, time.monotonic() - t0)


def report(args, root, tests, results, expected, out, render_time, total_time):
    unexpected = [r for r in results if not r.passed and r.test.rel not in expected]
    now_pass = [r for r in results if r.passed and r.test.rel in expected]
    lines = []
    lines.append("Reftests: %d, rendered in %.0f s (%.0f s in all)" % (len(results), render_time, total_time))

    def table(title, key):
        groups = collections.OrderedDict()
        for r in sorted(results, key=lambda r: key(r.test)):
            g = groups.setdefault(key(r.test), [0, 0, 0, 0])
            g[0] += r.passed
            g[1] += 1
            if not set(r.test.needs) & {"script", "image", "xhtml"}:
                g[2] += r.passed
                g[3] += 1
        lines.append("")
        lines.append("%-44s %7s %7s %6s   %s" % (title, "passed", "tests", "rate", "without script/image/xhtml"))
        for k, (p, n, p2, n2) in groups.items():
            lines.append("%-44s %7d %7d %5.1f%%   %d/%d %5.1f%%" % (
                k, p, n, 100.0 * p / n, p2, n2, 100.0 * p2 / n2 if n2 else 0.0))
    table("suite", lambda t: t.suite)
    table("folder", lambda t: t.folder)

    kinds = collections.Counter(r.kind for r in results if not r.passed)
    lines.append("")
    lines.append("failures by kind: " + ", ".join("%s %d" % kv for kv in sorted(kinds.items())))
    reasons = collections.Counter()
    for r in results:
        if not r.passed:
            reasons[expected.get(r.test.rel) or default_reason(root, r.test, r)] += 1
    lines.append("failures by reason:")
    for reason, n in reasons.most_common():
        lines.append("  %5d  %s" % (n, reason))
    if unexpected:
        lines.append("")
        lines.append("UNEXPECTED FAILURES (%d):" % len(unexpected))
        for r in unexpected:
            lines.append("  %s: %s %s" % (r.test.rel, r.kind, r.detail))
    if now_pass:
        lines.append("")
        lines.append("now passing, remove from the expectations file (%d):" % len(now_pass))
        for r in now_pass:
            lines.append("  " + r.test.rel)
    text = "\n".join(lines) + "\n"
    with open(os.path.join(out, "summary.txt"), "w", encoding="utf-8") as f:
        f.write(text)
    with open(os.path.join(out, "results.json"), "w", encoding="utf-8") as f:
        json.dump([{"test": r.test.rel, "result": r.kind, "detail": r.detail, "pixels": r.pixels,
                    "needs": r.test.needs, "refs": r.test.refs,
                    "expected": r.test.rel in expected} for r in results], f, indent=0)
    if args.quiet:
        sys.stdout.write("\n".join(l for l in lines if not l.startswith("css21/")) + "\n")
    else:
        sys.stdout.write(text)
    print("summary: %s; pictures of failures: %s" % (os.path.join(out, "summary.txt"),
                                                     os.path.join(out, "failures")))

    if args.update_expectations:
        entries = {}
        for r in results:
            if not r.passed:
                entries[r.test.rel] = expected.get(r.test.rel) or default_reason(root, r.test, r)
        # Keep the lines of tests this run did not cover.
        ran = {r.test.rel for r in results}
        for rel, reason in expected.items():
            if rel not in ran:
                entries[rel] = reason
        write_expectations(args.update_expectations, entries)
        print("expectations written to %s (%d tests)" % (args.update_expectations, len(entries)))
        return 0
    return 1 if unexpected else 0


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--renderer", choices=("tavrel", "page-render"), default="tavrel")
    ap.add_argument("--binary", required=True, help="the tavrel (or page-render) program")
    ap.add_argument("--data", default=default_data_dir(), help="the shared data folder (holds csswg-tests)")
    ap.add_argument("--out", default="reftest-out", help="folder for the summary and the pictures")
    ap.add_argument("--expectations", default=os.path.join(HERE, "expected-failures.txt"))
    ap.add_argument("--update-expectations", metavar="FILE",
                    help="write the failing tests of this run (with known reasons kept) to FILE")
    ap.add_argument("--suites", help="comma-separated suite folders (default: css21, flexbox, backgrounds)")
    ap.add_argument("--all", action="store_true", help="every test of every suite (no sample)")
    ap.add_argument("--sample", type=int, default=1,
                    help="run only the fixed sample of tests whose path hash is 0 modulo N")
    ap.add_argument("--filter", help="regular expression on the test paths")
    ap.add_argument("--skip-needs", help="skip tests needing these (comma-separated: script,image,...)")
    ap.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    ap.add_argument("--timeout", type=float, default=60.0, help="seconds per render")
    ap.add_argument("--loops", type=int, default=3, help="main-loop iteration limit handed to tavrel")
    ap.add_argument("--render-arg", action="append", help="extra argument for the renderer")
    ap.add_argument("--png", choices=("all", "unexpected", "none"), default="all",
                    help="which failing tests get a side-by-side picture")
    ap.add_argument("--progress", action="store_true")
    ap.add_argument("--quiet", action="store_true", help="print the summary without the folder lines")
    args = ap.parse_args(argv)
    return run(args)


if __name__ == "__main__":
    sys.exit(main())
