// HTTP/2 frame headers, the client's control frames and the request
// writer.
#include "net/h2/frames.h"

#include "net/h2/hpack.h"

namespace h2 {

namespace {

constexpr char kPreface[] = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";

const uint8_t* u8(const char* s) {
  return reinterpret_cast<const uint8_t*>(s);
}

}  // namespace

void h2_frame_head(rt::RtBuf* out, uint32_t length, uint8_t type, uint8_t flags, uint32_t stream) {
  uint8_t h[9] = {static_cast<uint8_t>(length >> 16),
                  static_cast<uint8_t>(length >> 8),
                  static_cast<uint8_t>(length),
                  type,
                  flags,
                  static_cast<uint8_t>((stream >> 24) & 0x7F),
                  static_cast<uint8_t>(stream >> 16),
                  static_cast<uint8_t>(stream >> 8),
                  static_cast<uint8_t>(stream)};
  rt::buf_push_bytes(out, h, 9);
}

bool h2_parse_head(const uint8_t* d, uint64_t n, H2Head* h) {
  if (n < kFrameHeadLen) return false;
  h->frame_length = uint32_t{d[0]} << 16 | uint32_t{d[1]} << 8 | d[2];
  h->frame_type = d[3];
  h->frame_flags = d[4];
  h->frame_stream =
      (uint32_t{d[5]} << 24 | uint32_t{d[6]} << 16 | uint32_t{d[7]} << 8 | d[8]) & 0x7FFFFFFF;
  return true;
}

void put32(rt::RtBuf* out, uint32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  rt::buf_push_bytes(out, b, 4);
}

void h2_preface(rt::RtBuf* out) {
  rt::buf_push_bytes(out, kPreface, sizeof kPreface - 1);
}

void h2_settings(rt::RtBuf* out) {
  static const uint8_t kParams[18] = {
      0x00, 0x02, 0x00, 0x00, 0x00, 0x00,  // ENABLE_PUSH 0
      0x00, 0x04, 0x00, 0x10, 0x00, 0x00,  // INITIAL_WINDOW_SIZE 1048576
      0x00, 0x01, 0x00, 0x00, 0x10, 0x00,  // HEADER_TABLE_SIZE 4096
  };
  h2_frame_head(out, sizeof kParams, kSettings, 0, 0);
  rt::buf_push_bytes(out, kParams, sizeof kParams);
}

void h2_settings_ack(rt::RtBuf* out) {
  h2_frame_head(out, 0, kSettings, kAck, 0);
}

void h2_window_update(rt::RtBuf* out, uint32_t stream, uint32_t increment) {
  h2_frame_head(out, 4, kWindowUpdate, 0, stream);
  put32(out, increment);
}

void h2_ping(rt::RtBuf* out, const uint8_t data[8], bool ack) {
  h2_frame_head(out, 8, kPing, ack ? kAck : 0, 0);
  rt::buf_push_bytes(out, data, 8);
}

bool h2_eq(const uint8_t* a, uint64_t an, const uint8_t* b, uint64_t bn) {
  return an == bn && rt::mem_eq(a, b, an);
}

bool h2_banned(const uint8_t* name, uint64_t n) {
  static const char* const kBanned[] = {"host", "connection", "keep-alive", "transfer-encoding",
                                        "upgrade"};
  for (const char* b : kBanned)
    if (h2_eq(name, n, u8(b), rt::c_length(b))) return true;
  return false;
}

void h2_request_hdr(rt::RtBuf* out, uint32_t stream, const uint8_t* method, uint64_t mn,
                    const uint8_t* scheme, uint64_t sn, const uint8_t* authority, uint64_t an,
                    const uint8_t* path, uint64_t pn, const uint8_t* lines, uint64_t ln,
                    bool has_body) {
  rt::RtBuf block{};
  h2_hpack_encode_lit(&block, u8(":method"), 7, method, mn);
  h2_hpack_encode_lit(&block, u8(":scheme"), 7, scheme, sn);
  h2_hpack_encode_lit(&block, u8(":authority"), 10, authority, an);
  h2_hpack_encode_lit(&block, u8(":path"), 5, path, pn);

  rt::RtBuf name{};
  uint64_t i = 0;
  while (i < ln) {
    uint64_t end = i;
    while (end < ln && lines[end] != '\n') end++;
    uint64_t next = end + 1;
    if (end < ln && end > i && lines[end - 1] == '\r') end--;  // only a CR before a LF
    uint64_t colon = i;
    while (colon < end && lines[colon] != ':') colon++;
    if (colon < end && colon > i) {
      name.len = 0;
      for (uint64_t k = i; k < colon; k++) {
        uint8_t c = lines[k];
        c = c >= 'A' && c <= 'Z' ? c + 32 : c;
        rt::buf_push(&name, c);
      }
      uint64_t v = colon + 1;
      while (v < end && lines[v] == ' ') v++;
      if (!h2_banned(name.data, name.len))
        h2_hpack_encode_lit(&block, name.data, name.len, lines + v, end - v);
    }
    i = next;
  }
  rt::buf_free(&name);

  uint8_t end_stream = has_body ? 0 : kEndStream;
  if (block.len <= kMaxFragment) {
    h2_frame_head(out, static_cast<uint32_t>(block.len), kHeaders, kEndHeaders | end_stream,
                  stream);
    rt::buf_push_bytes(out, block.data, block.len);
  } else {
    h2_frame_head(out, kMaxFragment, kHeaders, end_stream, stream);
    rt::buf_push_bytes(out, block.data, kMaxFragment);
    for (uint64_t off = kMaxFragment; off < block.len; off += kMaxFragment) {
      uint64_t rest = block.len - off;
      uint64_t take = rest < kMaxFragment ? rest : kMaxFragment;
      bool last = off + take == block.len;
      h2_frame_head(out, static_cast<uint32_t>(take), kContinuation, last ? kEndHeaders : 0,
                    stream);
      rt::buf_push_bytes(out, block.data + off, take);
    }
  }
  rt::buf_free(&block);
}

void h2_request(rt::RtBuf* out, uint32_t stream, const uint8_t* method, uint64_t mn,
                const uint8_t* scheme, uint64_t sn, const uint8_t* authority, uint64_t an,
                const uint8_t* path, uint64_t pn, const uint8_t* lines, uint64_t ln,
                const uint8_t* body, uint64_t bn) {
  h2_request_hdr(out, stream, method, mn, scheme, sn, authority, an, path, pn, lines, ln, bn != 0);
  if (bn == 0) return;
  h2_frame_head(out, static_cast<uint32_t>(bn), kData, kEndStream, stream);
  rt::buf_push_bytes(out, body, bn);
}

}  // namespace h2
