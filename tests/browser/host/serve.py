#!/usr/bin/env python3
# Loopback web server for the page-host tests: Python's http.server on
# 127.0.0.1 with a free port, printed on the first line of standard output.
# Serves the files of the site folder (and extra files named on the command
# line as /path=file), and a few addresses that misbehave on purpose:
#   /status/<n>      an HTML page with that status
#   /redirect/<p>    301 to /<p>
#   /cut/<n>         announces n more bytes than it sends, then closes
#   /gz-trunc        a gzip body cut in the middle
#   /binary          application/octet-stream noise
#   /huge-text       100 MB of text/plain (cut short when the reader goes)
#   /pdf             a small application/pdf body
#   /charset         text/html with an unknown charset label
#   /never.css       a stylesheet that never ends (200 KB without a closing brace)
#   /cors/<v>/<file> a site file with Access-Control-Allow-Origin: <v> (- none;
#                    "origin" echoes the request's Origin in upper case)
#   /echo            an HTML page listing the request's method and headers
#   /fontpage?src=<u>  a page whose text uses a web font from <u>
#   /fontpage?data=1   the same with the font of /fonts/ahem.ttf as a data: address
#   /_log            the requests seen so far, one a line; /_reset clears it
# With TAVREL_PEER_SCRIPT=<file> in the environment, the extra HTML files get
# that file's text appended (the benchmark peer's timing script).
import base64
import gzip
import mimetypes
import os
import urllib.parse
import sys
import threading
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "site")
EXTRA = {}
LOG = []
LOCK = threading.Lock()

PDF = (b"%PDF-1.7\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
       b"2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n")


class Handler(SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Head and body go out in separate writes: without this, the client's
    # delayed acknowledgement holds every answer back for 40 ms.
    disable_nagle_algorithm = True

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=ROOT, **kwargs)

    def log_message(self, *args):
        pass

    def note(self):
        with LOCK:
            LOG.append("%s %s accept=%s origin=%s referer=%s" % (
                self.command, self.path, self.headers.get("Accept", "-"),
                self.headers.get("Origin", "-"), self.headers.get("Referer", "-")))

    def answer(self, status, body, ctype="text/html; charset=utf-8", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in headers:
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_POST(self):
        self.note()
        n = int(self.headers.get("Content-Length", "0"))
        data = self.rfile.read(n)
        lines = ["<p>%s %s</p>" % (self.command, self.path)]
        for k, v in self.headers.items():
            lines.append("<p>%s: %s</p>" % (k, v))
        lines.append("<p>body: %s</p>" % data.decode("latin-1"))
        self.answer(200, ("<title>echo</title>" + "".join(lines)).encode())

    def do_GET(self):
        self.note()
        p = self.path.split("?", 1)[0]
        if p == "/_log":
            with LOCK:
                text = "\n".join(LOG) + "\n"
            return self.answer(200, text.encode(), "text/plain")
        if p == "/_reset":
            with LOCK:
                LOG.clear()
            return self.answer(200, b"", "text/plain")
        if p.startswith("/status/"):
            code = int(p[8:])
            return self.answer(code, b"<title>Status</title><h1>status page</h1>")
        if p.startswith("/redirect/"):
            self.send_response(301)
            self.send_header("Location", "/" + p[10:])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if p.startswith("/cut/"):
            n = int(p[5:])
            body = b"<title>cut</title><p>" + b"x" * 1000
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body) + n))
            self.end_headers()
            self.wfile.write(body)
            self.wfile.flush()
            self.close_connection = True
            return
        if p == "/gz-trunc":
            z = gzip.compress(b"<title>gz</title>" + b"<p>text</p>" * 2000)
            z = z[: len(z) // 2]
            return self.answer(200, z, headers=[("Content-Encoding", "gzip")])
        if p == "/binary":
            return self.answer(200, bytes((i * 131 + 7) % 256 for i in range(20000)),
                               "application/octet-stream")
        if p == "/huge-text":
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            total = 100 * 1024 * 1024
            self.send_header("Content-Length", str(total))
            self.end_headers()
            chunk = (b"lorem ipsum dolor sit amet " * 40 + b"\n") * 64
            sent = 0
            try:
                while sent < total:
                    part = chunk[: total - sent]
                    self.wfile.write(part)
                    sent += len(part)
            except OSError:
                pass
            self.close_connection = True
            return
        if p == "/fontpage":
            q = urllib.parse.parse_qs(self.path.split("?", 1)[1] if "?" in self.path else "")
            if "data" in q:
                with open(EXTRA["/fonts/ahem.ttf"], "rb") as f:
                    src = "data:font/ttf;base64," + base64.b64encode(f.read()).decode()
            else:
                src = q.get("src", [""])[0]
            display = q.get("display", ["auto"])[0]
            page = ("<!DOCTYPE html><title>font</title><style>@font-face{font-family:W;src:url('%s');"
                    "font-display:%s} p{font:20px W, sans-serif}</style><p>Xx</p>" % (src, display))
            return self.answer(200, page.encode())
        if p == "/pdf":
            return self.answer(200, PDF, "application/pdf")
        if p == "/charset":
            return self.answer(200, b"<title>cs</title><p>caf\xe9</p>", "text/html; charset=x-no-such")
        if p == "/never.css":
            return self.answer(200, b"body{background:#fff;color:" + b"a" * 200000, "text/css")
        if p.startswith("/cors/"):
            _, _, value, name = p.split("/", 3)
            file = EXTRA.get("/" + name, os.path.join(ROOT, name))
            with open(file, "rb") as f:
                data = f.read()
            if value == "origin":
                value = self.headers.get("Origin", "").upper()
            headers = [] if value == "-" else [("Access-Control-Allow-Origin", value)]
            return self.answer(200, data, "font/ttf", headers)
        if p in EXTRA:
            with open(EXTRA[p], "rb") as f:
                data = f.read()
            ctype = mimetypes.guess_type(p)[0] or "application/octet-stream"
            if ctype == "text/html" and os.environ.get("TAVREL_PEER_SCRIPT"):
                with open(os.environ["TAVREL_PEER_SCRIPT"], "rb") as f:
                    data += f.read()
            if ctype.startswith("text/"):
                ctype += "; charset=utf-8"
            return self.answer(200, data, ctype)
        return super().do_GET()


def main():
    for arg in sys.argv[1:]:
        path, _, file = arg.partition("=")
        EXTRA[path] = file
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
