#!/usr/bin/env python3
# Loopback HTTP/1.1 server for the HTTP client tests. Prints its port on the
# first line of standard output, then serves until it is terminated. Every
# answer is written at once (or, for /stall, never), so the tests need no
# waiting of their own.
import gzip
import socket
import socketserver
import sys
import threading
import zlib

conn_counter = [0]
counter_lock = threading.Lock()
hits = {}


def body_of(n):
    return bytes((i * 7 + 3) % 251 for i in range(n))


class Handler(socketserver.BaseRequestHandler):
    def setup(self):
        with counter_lock:
            conn_counter[0] += 1
            self.conn_id = conn_counter[0]
        self.buf = b""
        self.served = 0

    def read_more(self):
        data = self.request.recv(65536)
        if not data:
            raise EOFError
        self.buf += data

    def read_request(self):
        while b"\r\n\r\n" not in self.buf:
            self.read_more()
            if self.buf.startswith(b"\x16"):
                # A TLS ClientHello: answer in plain text, as a plain server would.
                self.request.sendall(b"HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n")
                raise EOFError
        head, self.buf = self.buf.split(b"\r\n\r\n", 1)
        lines = head.split(b"\r\n")
        method, target, _ = lines[0].split(b" ", 2)
        headers = {}
        for line in lines[1:]:
            k, v = line.split(b":", 1)
            headers[k.strip().lower()] = v.strip()
        n = int(headers.get(b"content-length", b"0"))
        while len(self.buf) < n:
            self.read_more()
        body, self.buf = self.buf[:n], self.buf[n:]
        return method.decode(), target.decode(), headers, body, head

    def send(self, status, body=b"", headers=(), reason="OK"):
        out = "HTTP/1.1 %d %s\r\n" % (status, reason)
        has_len = False
        for k, v in headers:
            out += "%s: %s\r\n" % (k, v)
            has_len |= k.lower() in ("content-length", "transfer-encoding")
        if not has_len:
            out += "Content-Length: %d\r\n" % len(body)
        out += "\r\n"
        self.request.sendall(out.encode() + body)

    def handle(self):
        try:
            while True:
                method, target, headers, body, head = self.read_request()
                self.served += 1
                if not self.route(method, target, headers, body, head):
                    return
        except (EOFError, ConnectionError):
            return

    def route(self, method, target, headers, body, head):
        path, _, query = target.partition("?")
        parts = path.strip("/").split("/")
        name = parts[0]
        head_only = method == "HEAD"
        if name == "len":
            n = int(parts[1])
            b = body_of(n)
            self.send(200, b"" if head_only else b, [("Content-Length", str(n)),
                                                     ("Content-Type", "application/octet-stream")])
        elif name == "chunked":
            n, k = int(parts[1]), int(parts[2])
            b = body_of(n)
            out = b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
            for i in range(0, n, k):
                piece = b[i:i + k]
                out += b"%x;ext=1\r\n" % len(piece) + piece + b"\r\n"
            out += b"0\r\nX-Trailer: 1\r\n\r\n"
            self.request.sendall(out)
        elif name == "gzip":
            raw = b"hello gzip " * 100
            self.send(200, gzip.compress(raw), [("Content-Encoding", "gzip"),
                                                ("Content-Type", "text/plain; charset=UTF-8")])
        elif name == "deflate":
            raw = b"hello deflate " * 100
            self.send(200, zlib.compress(raw), [("Content-Encoding", "deflate")])
        elif name == "rawdeflate":
            raw = b"hello raw deflate " * 100
            c = zlib.compressobj(wbits=-15)
            self.send(200, c.compress(raw) + c.flush(), [("Content-Encoding", "deflate")])
        elif name == "badgzip":
            self.send(200, b"\x1f\x8b\x08\x00garbage", [("Content-Encoding", "gzip")])
        elif name == "echo":
            out = method.encode() + b" " + target.encode() + b"\n" + head + b"\n\n" + body
            self.send(200, out, [("Content-Type", "text/plain")])
        elif name == "redirect":
            n = int(parts[1])
            if n == 0:
                self.send(200, b"done")
            else:
                self.send(302, b"", [("Location", "/redirect/%d" % (n - 1))], "Found")
        elif name == "loop":
            self.send(302, b"", [("Location", "/loop")], "Found")
        elif name == "r":
            code = int(parts[1])
            self.send(code, b"moved", [("Location", query or "/echo")], "Moved")
        elif name == "noloc":
            self.send(302, b"no location here")
        elif name == "badstatus":
            self.request.sendall(b"HTTP/1.1 2x OK\r\nContent-Length: 0\r\n\r\n")
        elif name == "bighead":
            self.request.sendall(b"HTTP/1.1 200 OK\r\n" + b"X-Fill: " + b"a" * 70000)
            return self.drain()
        elif name == "short":
            self.request.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n0123456789")
            return False
        elif name == "stall":
            return self.drain()
        elif name == "close":
            self.request.sendall(b"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil close")
            return False
        elif name == "conn":
            self.send(200, b"%d %d" % (self.conn_id, self.served))
        elif name == "kill":
            # Looks kept alive, but the connection ends right after.
            self.send(200, b"%d" % self.conn_id)
            return False
        elif name == "setcookie":
            self.request.sendall(b"HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2; Path=/\r\n"
                                 b"Set-Cookie: c=3; HttpOnly\r\nContent-Length: 0\r\n\r\n")
        elif name == "etag":
            key = target
            hits[key] = hits.get(key, 0) + 1
            if headers.get(b"if-none-match") == b'"v1"':
                self.send(304, b"", [("ETag", '"v1"'), ("Cache-Control", "max-age=60")],
                          "Not Modified")
            else:
                self.send(200, b"etag body %d" % hits[key], [("ETag", '"v1"'),
                                                            ("Cache-Control", "max-age=0")])
        elif name == "fresh":
            hits[target] = hits.get(target, 0) + 1
            self.send(200, b"fresh %d" % hits[target], [("Cache-Control", "max-age=600")])
        elif name == "nostore":
            hits[target] = hits.get(target, 0) + 1
            self.send(200, b"nostore %d" % hits[target],
                      [("Cache-Control", "no-store, max-age=600")])
        elif name == "status":
            self.send(int(parts[1]), b"" if parts[1] in ("204", "304") else b"status body")
        elif name == "te":
            value = query.replace("%20", " ")
            self.request.sendall(("HTTP/1.1 200 OK\r\nTransfer-Encoding: %s\r\n\r\n" % value).encode()
                                 + b"5\r\nhello\r\n0\r\n\r\n")
        elif name == "cl":
            self.request.sendall(("HTTP/1.1 200 OK\r\nContent-Length: %s\r\n\r\nhello" %
                                  query).encode())
        else:
            self.send(404, b"not found", reason="Not Found")
        return True

    def drain(self):
        try:
            while self.request.recv(65536):
                pass
        except ConnectionError:
            pass
        return False


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


class Server6(Server):
    address_family = socket.AF_INET6


def watch_parent(parent):
    # Ends the server when the test program that started it is gone.
    import os
    import time
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


def main():
    import os
    threading.Thread(target=watch_parent, args=(os.getppid(),), daemon=True).start()
    if len(sys.argv) > 1 and sys.argv[1] == "::1":
        srv = Server6(("::1", 0), Handler)
    else:
        srv = Server(("127.0.0.1", 0), Handler)
    sys.stdout.write("%d\n" % srv.server_address[1])
    sys.stdout.flush()
    srv.serve_forever()


if __name__ == "__main__":
    main()
