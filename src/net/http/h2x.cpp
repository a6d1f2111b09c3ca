// HTTP/2 exchanges: requests as streams of the current connection's
// HTTP/2 session, run until finished, and answers turned into HttpResp.
#include <cstring>

#include "net/h2/frames.h"
#include "net/h2/hpack.h"
#include "net/http/fetch.h"
#include "net/http/wire.h"

namespace http {

namespace {

constexpr uint64_t kCompactAt = 65536;

// The preface, SETTINGS and connection WINDOW_UPDATE, once per session.
void start_session(h2s::H2Conn* s, rt::RtBuf* out) {
  if (!s->started) h2s::h2s_start(s, out);
}

}  // namespace

h2s::H2Conn* h2_sess(HttpClient* c) {
  return static_cast<h2s::H2Conn*>(c->h2_session);
}

void h2_session_make(HttpClient* c) {
  h2::h2_tables_init();
  c->h2_session = h2s::h2s_alloc();
}

void h2_compact(HttpClient* c) {
  if (c->inbuf_pos >= c->inbuf.len) {
    c->inbuf.len = 0;
    c->inbuf_pos = 0;
  } else if (c->inbuf_pos >= kCompactAt) {
    uint64_t left = c->inbuf.len - c->inbuf_pos;
    std::memmove(c->inbuf.data, c->inbuf.data + c->inbuf_pos, left);
    c->inbuf.len = left;
    c->inbuf_pos = 0;
  }
}

uint64_t h2_open_req(HttpClient* c, h2s::H2Batch* b, const url::Url* u, const uint8_t* method,
                     uint64_t mn, const uint8_t* body, uint64_t bn, const uint8_t* ctype,
                     uint64_t cn, const uint8_t* etag, uint64_t en, const uint8_t* lm, uint64_t ln,
                     rt::RtBuf* out) {
  rt::RtBuf text{};
  build_request(c, u, method, mn, body, bn, ctype, cn, etag, en, lm, ln, &text);
  // Header lines: after the request line up to the CR LF of the last one.
  uint64_t from = 0;
  while (from + 1 < text.len && !(text.data[from] == '\r' && text.data[from + 1] == '\n')) from++;
  from += 2;
  uint64_t to = from;
  while (to + 1 < text.len && !(text.data[to] == '\r' && text.data[to + 1] == '\n')) {
    while (to + 1 < text.len && !(text.data[to] == '\r' && text.data[to + 1] == '\n')) to++;
    to += 2;
  }
  if (from > text.len) from = text.len;
  if (to > text.len) to = text.len;
  rt::RtBuf authority{};
  push_bytes(&authority, u->host, u->host_len);
  bool https = ci_lit(u->scheme, u->scheme_len, "https");
  if (u->port != (https ? 443 : 80)) {
    rt::buf_push(&authority, ':');
    rt::buf_push_dec_u64(&authority, u->port);
  }
  static const uint8_t kScheme[] = {'h', 't', 't', 'p', 's'};
  uint64_t idx = h2s::h2s_open(h2_sess(c), b, body, bn, out, method, mn, kScheme, 5, authority.data,
                               authority.len, u->path, u->path_len, text.data + from, to - from);
  rt::buf_free(&authority);
  rt::buf_free(&text);
  if (idx < h2s::kBatchSlots) c->h2_streams++;
  return idx;
}

uint32_t h2_run(HttpClient* c, h2s::H2Batch* b) {
  for (;;) {
    rt::RtBuf out{};
    bool processed = h2s::h2s_process(h2_sess(c), &c->inbuf, &c->inbuf_pos, b, &out);
    h2s::h2s_upload(h2_sess(c), b, &out);
    bool sent = true;
    if (out.len) sent = send_all(c, out.data, out.len);
    rt::buf_free(&out);
    h2_compact(c);
    if (!sent) return 3;
    if (!processed) return 2;
    bool all = true;
    for (uint64_t i = 0; i < b->stream_count && i < h2s::kBatchSlots; i++)
      if (!b->streams[i].done && !b->streams[i].reset) all = false;
    if (all) return 0;
    bool error = false;
    if (!pump(c, &error)) return error ? 2 : 1;
  }
}

HttpErr h2_take(HttpClient* c, h2s::H2Batch* b, uint64_t index, HttpResp* r) {
  if (index >= h2s::kBatchSlots) return HttpErr::Recv;
  const h2s::H2Stream& s = b->streams[index];
  if (s.reset || !s.got_headers) return HttpErr::Recv;
  const uint8_t* t = s.resp_headers.data;
  uint64_t n = s.resp_headers.len;
  if (n < 12) return HttpErr::Header;
  push_cstr(&r->head, "HTTP/1.1 ");
  push_bytes(&r->head, t + 9, 3);
  push_cstr(&r->head, " OK\r\n");
  uint64_t p = 0;
  while (p < n) {
    uint64_t e = p;
    while (e < n && t[e] != '\n') e++;
    if (e == n) break;  // a last line without its end is not copied
    if (t[p] != ':') push_bytes(&r->head, t + p, e + 1 - p);
    p = e + 1;
  }
  push_cstr(&r->head, "\r\n");
  HttpErr err = parse_head(r);
  if (!ok(err)) return err;
  push_bytes(&r->body, s.resp_body.data, s.resp_body.len);
  r->wire_len = s.resp_body.len;
  r->keep_conn = h2_sess(c)->goaway ? 0 : c->keepalive_on;
  const uint8_t* v;
  uint64_t vn = resp_header(r, reinterpret_cast<const uint8_t*>("Content-Encoding"), 16, &v);
  if (vn && r->body.len) {
    err = undo_encoding(r, v, vn);
    if (!ok(err)) return err;
  }
  split_content_type(r);
  return kOk;
}

HttpErr h2_exchange(HttpClient* c, const url::Url* u, const uint8_t* method, uint64_t mn,
                    const uint8_t* body, uint64_t bn, const uint8_t* ctype, uint64_t cn,
                    const uint8_t* etag, uint64_t en, const uint8_t* lm, uint64_t ln, HttpResp* r,
                    bool reused, uint64_t start_us, uint64_t conn_us, uint64_t sockets_before,
                    uint64_t handshakes_before) {
  for (int attempt = 1;; attempt++) {
    h2s::H2Batch batch;
    h2s::h2s_batch_new(&batch);
    rt::RtBuf out{};
    HttpErr outcome = kOk;
    bool retry = false;
    if (attempt == 1 && reused) {
      bool fine = h2s::h2s_process(h2_sess(c), &c->inbuf, &c->inbuf_pos, &batch, &out);
      if (out.len) send_all(c, out.data, out.len);
      out.len = 0;
      if (!fine || h2_sess(c)->goaway || h2_sess(c)->broken) retry = true;
    }
    if (!retry) {
      start_session(h2_sess(c), &out);
      uint64_t idx =
          h2_open_req(c, &batch, u, method, mn, body, bn, ctype, cn, etag, en, lm, ln, &out);
      if (idx >= h2s::kBatchSlots) {
        retry = true;
      } else if (!send_all(c, out.data, out.len)) {
        if (reused)
          retry = true;
        else
          outcome = HttpErr::Send;
      } else {
        c->requests++;
        uint32_t run = h2_run(c, &batch);
        const h2s::H2Stream& s0 = batch.streams[0];
        if (run == 0 && s0.done && !s0.reset) {
          outcome = kOk;
        } else if (attempt == 1 && !s0.got_headers && (reused || s0.refused)) {
          retry = true;
        } else {
          outcome = run == 1 ? HttpErr::Closed : run == 3 ? HttpErr::Send : HttpErr::Recv;
        }
      }
    }
    if (retry) {
      h2s::h2s_batch_free(&batch);
      rt::buf_free(&out);
      if (attempt >= 3) return HttpErr::Send;
      drop_conn(c);
      resp_reset(r);
      HttpErr e = want_conn(c, u);
      if (!ok(e)) return e;
      if (!c->h2_session) return HttpErr::Closed;
      reused = false;
      continue;
    }
    if (ok(outcome)) {
      uint64_t take_t = tap_now_us();
      HttpErr te = h2_take(c, &batch, 0, r);
      if (!ok(te)) outcome = HttpErr::Recv;
      if (ok(outcome)) {
        harvest_cookies(c, r, u);
        if (nettrace_on())
          nettrace_line(c, u, start_us, conn_us, take_t, tap_now_us(), r->status, r->body.len,
                        c->sockets > sockets_before, c->tls_handshakes > handshakes_before);
        h2s::h2s_batch_free(&batch);
        rt::buf_free(&out);
        if (!r->keep_conn) drop_conn(c);
        return kOk;
      }
    }
    h2s::h2s_batch_free(&batch);
    rt::buf_free(&out);
    drop_conn(c);
    return outcome;
  }
}

}  // namespace http
