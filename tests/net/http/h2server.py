#!/usr/bin/env python3
# Loopback HTTP/2 server (prior knowledge, no TLS) for the HTTP client tests.
# Prints its port on the first line of standard output. Argument 1: the
# concurrent-stream limit it announces (default 100). It records every
# frame type it receives per connection and answers /frames with them.
import gzip
import os
import socket
import sys
import threading
import time

import h2.config
import h2.connection
import h2.events
import h2.exceptions


def body_of(n):
    return bytes((i * 7 + 3) % 251 for i in range(n))


def serve(sock, max_streams):
    cfg = h2.config.H2Configuration(client_side=False, header_encoding="utf-8",
                                    validate_inbound_headers=False)
    conn = h2.connection.H2Connection(config=cfg)
    conn.local_settings = h2.settings.Settings(client=False, initial_values={
        h2.settings.SettingCodes.MAX_CONCURRENT_STREAMS: max_streams})
    conn.initiate_connection()
    sock.sendall(conn.data_to_send())
    seen = []
    prefaces = [0]
    requests = {}
    raw_total = [b""]

    def answer(sid, headers, body):
        path = headers.get(":path", "/")
        parts = path.strip("/").split("/")
        status, extra, out = 200, [], b""
        if parts[0] == "len":
            out = body_of(int(parts[1]))
        elif parts[0] == "status":
            status = int(parts[1])
            out = b"status body"
        elif parts[0] == "gzip":
            out = gzip.compress(b"hello h2 " * 50)
            extra = [("content-encoding", "gzip"), ("content-type", "text/plain; charset=UTF-8")]
        elif parts[0] == "echo":
            lines = ["%s: %s" % (k, v) for k, v in headers.items()]
            out = ("\n".join(lines) + "\n\n").encode() + body
        elif parts[0] == "prefaces":
            out = b"%d" % raw_total[0].count(b"PRI * HTTP/2.0")
        elif parts[0] == "reset":
            conn.send_headers(sid, [(":status", "200")])
            conn.reset_stream(sid)
            return
        elif parts[0] == "goaway":
            conn.send_headers(sid, [(":status", "200"), ("content-length", "2")])
            conn.send_data(sid, b"ok", end_stream=True)
            conn.close_connection(last_stream_id=sid)
            return
        hdrs = [(":status", str(status)), ("content-length", str(len(out))),
                ("x-stream", str(sid))] + extra
        conn.send_headers(sid, hdrs)
        # Respect the flow-control window: send what fits, the rest later.
        pending[sid] = out

    pending = {}

    def flush_pending():
        for sid in list(pending):
            data = pending[sid]
            while data:
                window = conn.local_flow_control_window(sid)
                size = min(window, conn.max_outbound_frame_size, len(data))
                if size <= 0:
                    break
                conn.send_data(sid, data[:size])
                data = data[size:]
            pending[sid] = data
            if not data:
                conn.end_stream(sid)
                del pending[sid]

    try:
        while True:
            data = sock.recv(65536)
            if not data:
                return
            raw_total[0] += data[:64]
            for ev in conn.receive_data(data):
                if isinstance(ev, h2.events.RequestReceived):
                    requests[ev.stream_id] = [dict(ev.headers), b""]
                    if ev.stream_ended:
                        answer(ev.stream_id, *requests.pop(ev.stream_id))
                elif isinstance(ev, h2.events.DataReceived):
                    requests[ev.stream_id][1] += ev.data
                    conn.acknowledge_received_data(ev.flow_controlled_length, ev.stream_id)
                elif isinstance(ev, h2.events.StreamEnded):
                    if ev.stream_id in requests:
                        answer(ev.stream_id, *requests.pop(ev.stream_id))
            flush_pending()
            sock.sendall(conn.data_to_send())
    except (ConnectionError, OSError, h2.exceptions.ProtocolError):
        return
    finally:
        sock.close()


def watch_parent(parent):
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


def main():
    import h2.settings  # noqa: F401
    max_streams = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    threading.Thread(target=watch_parent, args=(os.getppid(),), daemon=True).start()
    ls = socket.socket()
    ls.bind(("127.0.0.1", 0))
    ls.listen(16)
    sys.stdout.write("%d\n" % ls.getsockname()[1])
    sys.stdout.flush()
    while True:
        s, _ = ls.accept()
        threading.Thread(target=serve, args=(s, max_streams), daemon=True).start()


if __name__ == "__main__":
    import h2.settings
    main()
