// WebSocket frame headers, frame writing with client masking, Base64, the
// handshake accept value, close codes and UTF-8 validation (RFC 6455).
#include "net/ws/wsframe.h"

#include "std/crypto/sha1.h"

namespace wsframe {

namespace {

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kAcceptGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

int64_t protocol_error(WsFrame* f) {
  f->close_code = 1002;
  return -1;
}

}  // namespace

WsFrame* frame_new(WsFrame* f) {
  *f = WsFrame{};
  return f;
}

int64_t parse_frame(const uint8_t* d, uint64_t n, WsFrame* f) {
  if (n < 2) return 0;
  f->fin = (d[0] & 0x80) ? 1 : 0;
  f->rsv = (d[0] & 0x70) >> 4;
  f->opcode = d[0] & 0x0F;
  f->masked = (d[1] & 0x80) ? 1 : 0;
  uint64_t len = d[1] & 0x7F;
  uint64_t head = 2;
  if (len == 126) {
    if (n < 4) return 0;
    len = uint64_t{d[2]} << 8 | d[3];
    head = 4;
  } else if (len == 127) {
    if (n < 10) return 0;
    len = 0;
    for (int i = 2; i < 10; i++) len = len << 8 | d[i];
    if (len >> 63) return protocol_error(f);
    head = 10;
  }
  if (f->masked) {
    if (n < head + 4) return 0;
    for (int i = 0; i < 4; i++) f->mask_key[i] = d[head + i];
    head += 4;
  }
  f->header_len = head;
  f->payload_len = len;
  if (f->rsv != 0) return protocol_error(f);
  uint32_t op = f->opcode;
  if ((op >= 3 && op <= 7) || op >= 11) return protocol_error(f);
  if (op >= 8 && (!f->fin || len > 125)) return protocol_error(f);
  return 1;
}

void unmask(uint8_t* data, uint64_t n, const uint8_t key[4], uint64_t offset) {
  for (uint64_t i = 0; i < n; i++) data[i] ^= key[(offset + i) & 3];
}

void write_frame(rt::RtBuf* out, uint32_t opcode, bool fin, const uint8_t* payload, uint64_t n,
                 const uint8_t* key) {
  uint8_t head[14];
  uint64_t h = 0;
  head[h++] = static_cast<uint8_t>(opcode + (fin ? 0x80 : 0));
  uint8_t mask_bit = key ? 0x80 : 0;
  if (n < 126) {
    head[h++] = static_cast<uint8_t>(mask_bit | n);
  } else if (n <= 65535) {
    head[h++] = mask_bit | 126;
    head[h++] = static_cast<uint8_t>(n >> 8);
    head[h++] = static_cast<uint8_t>(n);
  } else {
    head[h++] = mask_bit | 127;
    for (int i = 7; i >= 0; i--) head[h++] = static_cast<uint8_t>(n >> (8 * i));
  }
  if (key)
    for (int i = 0; i < 4; i++) head[h++] = key[i];
  rt::buf_push_bytes(out, head, h);
  if (n == 0 || !rt::buf_push_bytes(out, payload, n)) return;
  if (key) unmask(out->data + out->len - n, n, key, 0);
}

void b64_encode(const uint8_t* d, uint64_t n, rt::RtBuf* out) {
  for (uint64_t i = 0; i < n; i += 3) {
    uint64_t rest = n - i;
    uint32_t v = uint32_t{d[i]} << 16;
    if (rest > 1) v |= uint32_t{d[i + 1]} << 8;
    if (rest > 2) v |= d[i + 2];
    uint8_t q[4] = {static_cast<uint8_t>(kB64[v >> 18]), static_cast<uint8_t>(kB64[(v >> 12) & 63]),
                    static_cast<uint8_t>(rest > 1 ? kB64[(v >> 6) & 63] : '='),
                    static_cast<uint8_t>(rest > 2 ? kB64[v & 63] : '=')};
    rt::buf_push_bytes(out, q, 4);
  }
}

void accept_key(const uint8_t* key, uint64_t n, rt::RtBuf* out) {
  sha1::Sha1 s;
  sha1::sha1_new(&s);
  sha1::sha1_update(&s, key, n);
  sha1::sha1_update(&s, reinterpret_cast<const uint8_t*>(kAcceptGuid), sizeof kAcceptGuid - 1);
  uint8_t digest[20];
  sha1::sha1_final(&s, digest);
  b64_encode(digest, 20, out);
}

bool close_code_ok(uint32_t c) {
  return (c >= 1000 && c <= 1003) || (c >= 1007 && c <= 1011) || (c >= 3000 && c <= 4999);
}

Utf8State* utf8_new(Utf8State* s) {
  s->need = 0;
  s->lo = 0x80;
  s->hi = 0xBF;
  return s;
}

bool utf8_feed(Utf8State* s, const uint8_t* d, uint64_t n) {
  for (uint64_t i = 0; i < n; i++) {
    uint32_t b = d[i];
    if (s->need == 0) {
      if (b < 0x80) continue;
      s->lo = 0x80, s->hi = 0xBF;
      if (b >= 0xC2 && b <= 0xDF) {
        s->need = 1;
      } else if (b >= 0xE0 && b <= 0xEF) {
        s->need = 2;
        if (b == 0xE0) s->lo = 0xA0;
        if (b == 0xED) s->hi = 0x9F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        s->need = 3;
        if (b == 0xF0) s->lo = 0x90;
        if (b == 0xF4) s->hi = 0x8F;
      } else {
        return false;
      }
      continue;
    }
    if (b < s->lo || b > s->hi) return false;
    s->lo = 0x80, s->hi = 0xBF;
    s->need--;
  }
  return true;
}

bool utf8_valid(const uint8_t* d, uint64_t n) {
  Utf8State s;
  utf8_new(&s);
  return utf8_feed(&s, d, n) && utf8_complete(&s);
}

}  // namespace wsframe
