// Reading one HTTP/1.1 response from the receive buffer of the current
// connection: the head, its parse into status and header index, and the
// body by known length, until close, or chunked.
#include "net/http/wire.h"
#include "vclock/vclock.h"

namespace http {

namespace {

uint64_t unread(const HttpClient* c) {
  return c->inbuf.len - c->inbuf_pos;
}

HttpErr pump_fail(bool error, HttpErr on_close) {
  return error ? HttpErr::Recv : on_close;
}

bool is_digit(uint8_t b) {
  return b >= '0' && b <= '9';
}

// Appends a run of the receive buffer when the output can hold it; the
// bytes are consumed either way.
void take_run(HttpClient* c, uint64_t n, rt::RtBuf* out) {
  push_bytes(out, c->inbuf.data + c->inbuf_pos, n);
  c->inbuf_pos += n;
}

}  // namespace

uint64_t tap_now_us() {
  return vclock::vclock_mono_us();
}

HeadResult read_head(HttpClient* c, HttpResp* r) {
  uint64_t s = 0;
  for (;;) {
    uint64_t u = unread(c);
    const uint8_t* d = c->inbuf.data + c->inbuf_pos;
    for (uint64_t p = s; p + 3 < u; p++) {
      if (d[p] == '\r' && d[p + 1] == '\n' && d[p + 2] == '\r' && d[p + 3] == '\n') {
        push_bytes(&r->head, d, p + 4);
        c->inbuf_pos += p + 4;
        return {kOk, p + 4};
      }
    }
    if (u > 3) s = u - 3;
    if (u > kHeadScanMax) return {HttpErr::Header, 0};
    bool error = false;
    if (!pump(c, &error)) return {pump_fail(error, HttpErr::Closed), 0};
  }
}

HttpErr parse_head(HttpResp* r) {
  const uint8_t* h = r->head.data;
  uint64_t n = r->head.len;
  if (n < 12 || !ci_lit(h, 7, "http/1.") || !is_digit(h[7])) return HttpErr::Status;
  uint64_t p = 8;
  while (p < n && is_ws(h[p])) p++;
  if (p + 3 > n || !is_digit(h[p]) || !is_digit(h[p + 1]) || !is_digit(h[p + 2]))
    return HttpErr::Status;
  r->status = (h[p] - '0') * 100 + (h[p + 1] - '0') * 10 + (h[p + 2] - '0');
  while (p < n && h[p] != '\n') p++;
  p++;
  r->header_count = 0;
  while (p < n) {
    if (h[p] == '\r' || h[p] == '\n') break;
    if (is_ws(h[p])) return HttpErr::Header;
    uint64_t name = p;
    while (p < n && h[p] != ':' && h[p] != '\n') p++;
    if (p >= n || h[p] == '\n' || p == name) return HttpErr::Header;
    uint64_t name_len = p - name;
    p++;
    while (p < n && is_ws(h[p])) p++;
    uint64_t value = p;
    while (p < n && h[p] != '\r' && h[p] != '\n') p++;
    uint64_t end = p;
    while (end > value && is_ws(h[end - 1])) end--;
    if (r->header_count < kMaxIndexed) {
      u32_put(&r->index, uint32_t(name));
      u32_put(&r->index, uint32_t(name_len));
      u32_put(&r->index, uint32_t(value));
      u32_put(&r->index, uint32_t(end - value));
      if (r->index.len >= (r->header_count + 1) * 16) r->header_count++;
    }
    if (p < n && h[p] == '\r') p++;
    if (p < n && h[p] == '\n') p++;
  }
  return kOk;
}

uint64_t take_from_buffer(HttpClient* c, uint64_t max, rt::RtBuf* out) {
  uint64_t n = unread(c);
  if (n > max) n = max;
  if (n) take_run(c, n, out);
  return n;
}

HttpErr read_exact_body(HttpClient* c, uint64_t len, rt::RtBuf* out) {
  if (len > kBodyMax) return HttpErr::TooLarge;
  // Grow once up front: the length is known and bounded.
  rt::buf_grow(out, out->len + len);
  uint64_t taken = take_from_buffer(c, len, out);
  while (taken < len) {
    bool error = false;
    if (!pump(c, &error)) return pump_fail(error, HttpErr::Body);
    taken += take_from_buffer(c, len - taken, out);
  }
  return kOk;
}

HttpErr read_until_close(HttpClient* c, rt::RtBuf* out) {
  uint64_t taken = take_from_buffer(c, kBodyMax, out);
  for (;;) {
    bool error = false;
    if (!pump(c, &error)) return error ? HttpErr::Recv : kOk;
    taken += take_from_buffer(c, kBodyMax - taken, out);
    if (taken >= kBodyMax) return HttpErr::TooLarge;
  }
}

HttpErr read_line(HttpClient* c, rt::RtBuf* line) {
  line->len = 0;
  uint64_t scanned = 0;
  for (;;) {
    uint64_t u = unread(c);
    const uint8_t* d = c->inbuf.data + c->inbuf_pos;
    for (uint64_t p = scanned; p < u; p++) {
      if (d[p] != '\n') continue;
      uint64_t len = p > 0 && d[p - 1] == '\r' ? p - 1 : p;
      push_bytes(line, d, len);
      c->inbuf_pos += p + 1;
      return kOk;
    }
    scanned = u;
    if (u > kLineMax) return HttpErr::Body;
    bool error = false;
    if (!pump(c, &error)) return pump_fail(error, HttpErr::Body);
  }
}

int32_t hex_value(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

HttpErr read_chunked(HttpClient* c, HttpResp* r) {
  rt::RtBuf line{};
  uint64_t total = 0;
  HttpErr e = kOk;
  for (;;) {
    e = read_line(c, &line);
    if (!ok(e)) break;
    uint64_t size = 0;
    uint64_t digits = 0;
    for (uint64_t i = 0; i < line.len; i++) {
      uint8_t b = line.data[i];
      if (b == ';' || is_ws(b)) break;
      int32_t v = hex_value(b);
      if (v < 0) {
        e = HttpErr::Body;
        break;
      }
      size = size * 16 + uint64_t(v);
      digits++;
      if (size > kBodyMax) {
        e = HttpErr::TooLarge;
        break;
      }
    }
    if (!ok(e)) break;
    if (digits == 0) {
      e = HttpErr::Body;
      break;
    }
    if (size == 0) {
      // Trailers, up to an empty line; at most 64 are read.
      for (uint64_t t = 0; t < kTrailerMax; t++) {
        e = read_line(c, &line);
        if (!ok(e) || line.len == 0) break;
      }
      break;
    }
    r->chunks++;
    if (!ok(read_exact_body(c, size, &r->body))) {
      e = HttpErr::Body;
      break;
    }
    total += size;
    e = read_line(c, &line);
    if (!ok(e)) break;
    if (line.len != 0) {
      e = HttpErr::Body;
      break;
    }
  }
  rt::buf_free(&line);
  if (ok(e)) r->wire_len = total;
  return e;
}

bool parse_length(const uint8_t* v, uint64_t n, uint64_t* out) {
  if (n == 0) return false;
  uint64_t x = 0;
  for (uint64_t i = 0; i < n; i++) {
    if (v[i] < '0' || v[i] > '9') return false;
    uint64_t d = uint64_t(v[i] - '0');
    if (x > (~uint64_t{0} - d) / 10) return false;
    x = x * 10 + d;
  }
  *out = x;
  return true;
}

uint64_t chunk_fail(uint64_t) {
  return 0;
}

uint32_t head_note(uint32_t* slot, HttpErr e) {
  *slot = e == HttpErr::Recv ? 2 : e == HttpErr::Header ? 3 : 1;
  return 0;
}

}  // namespace http
