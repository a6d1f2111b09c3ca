// The HTTP/2 connection state and stream batch: opening streams, uploading
// request bodies within the flow-control windows, and handling the frames
// the server sends.
#include "net/h2/h2s.h"

#include "net/h2/frames.h"

namespace h2s {

namespace {

constexpr uint32_t kConnWindowRaise = 16711680;  // 65535 -> 16777215
constexpr int64_t kMaxWindow = 2147483647;
constexpr uint32_t kRefusedStream = 7;

struct Frame {
  h2::H2Head head;
  const uint8_t* payload;
};

bool handle_settings(H2Conn* c, H2Batch* b, const Frame& f, rt::RtBuf* out) {
  if (f.head.frame_flags & h2::kAck) return true;
  bool bad = false;
  for (uint64_t off = 0; off + 6 <= f.head.frame_length; off += 6) {
    uint32_t id = uint32_t{f.payload[off]} << 8 | f.payload[off + 1];
    uint32_t v = ld32(f.payload, off + 2);
    if (id == 3) {  // MAX_CONCURRENT_STREAMS
      c->peer_max_streams = v;
    } else if (id == 4) {  // INITIAL_WINDOW_SIZE
      if (v > kMaxWindow) {
        bad = true;
        continue;
      }
      int64_t diff = int64_t{v} - c->peer_init_window;
      c->peer_init_window = v;
      for (uint64_t i = 0; i < b->stream_count; i++) b->streams[i].send_window += diff;
    } else if (id == 5) {  // MAX_FRAME_SIZE
      if (v >= 16384 && v <= 16777215) c->peer_max_frame = v;
    }
  }
  h2::h2_settings_ack(out);
  return !bad;
}

void handle_goaway(H2Conn* c, H2Batch* b, const Frame& f) {
  if (f.head.frame_length < 8) return;
  c->goaway = 1;
  c->goaway_last_stream = ld32(f.payload, 0) & 0x7FFFFFFF;
  for (uint64_t i = 0; i < b->stream_count; i++) {
    H2Stream* s = &b->streams[i];
    if (s->stream_id > c->goaway_last_stream && !s->done && !s->reset) s->reset = s->refused = 1;
  }
}

// The part of a padded (and, for HEADERS, prioritised) payload that holds
// the fragment or data. False when padding or priority fields leave no room.
bool strip_padding(const Frame& f, bool priority_allowed, uint64_t* start, uint64_t* end) {
  uint64_t len = f.head.frame_length;
  *start = 0, *end = len;
  if (f.head.frame_flags & h2::kPadded) {
    if (len == 0) return false;
    uint64_t pad = f.payload[0];
    if (pad > len) return false;
    *start = 1, *end = len - pad;
  }
  if (priority_allowed && (f.head.frame_flags & h2::kPriorityFlag)) *start += 5;
  return *start <= *end;
}

bool handle_headers(H2Conn* c, H2Batch* b, const Frame& f) {
  uint64_t start, end;
  if (!strip_padding(f, true, &start, &end)) return false;
  b->hdr_block.len = 0;
  rt::buf_push_bytes(&b->hdr_block, f.payload + start, end - start);
  b->hdr_stream = f.head.frame_stream;
  b->hdr_end_stream = (f.head.frame_flags & h2::kEndStream) ? 1 : 0;
  return !(f.head.frame_flags & h2::kEndHeaders) || block_done(c, b);
}

bool handle_continuation(H2Conn* c, H2Batch* b, const Frame& f) {
  if (b->hdr_stream == 0 || b->hdr_stream != f.head.frame_stream) return false;
  rt::buf_push_bytes(&b->hdr_block, f.payload, f.head.frame_length);
  return !(f.head.frame_flags & h2::kEndHeaders) || block_done(c, b);
}

bool handle_data(H2Batch* b, const Frame& f, rt::RtBuf* out, uint32_t* credit) {
  uint64_t start, end;
  if (!strip_padding(f, false, &start, &end)) return false;
  uint64_t i = find_strm(b, f.head.frame_stream);
  if (i < kBatchSlots && !b->streams[i].reset) {
    H2Stream* s = &b->streams[i];
    rt::buf_push_bytes(&s->resp_body, f.payload + start, end - start);
    if (f.head.frame_flags & h2::kEndStream)
      s->done = 1;
    else if (f.head.frame_length > 0)
      h2::h2_window_update(out, s->stream_id, f.head.frame_length);
  }
  *credit += f.head.frame_length;
  return true;
}

bool handle_frame(H2Conn* c, H2Batch* b, const Frame& f, rt::RtBuf* out, uint32_t* credit) {
  uint32_t len = f.head.frame_length;
  switch (f.head.frame_type) {
    case h2::kSettings:
      return handle_settings(c, b, f, out);
    case h2::kPing:
      if (!(f.head.frame_flags & h2::kAck) && len == 8) h2::h2_ping(out, f.payload, true);
      return true;
    case h2::kWindowUpdate: {
      if (len != 4) return true;
      uint32_t inc = ld32(f.payload, 0) & 0x7FFFFFFF;
      if (f.head.frame_stream == 0) {
        c->conn_send_window += inc;
      } else {
        uint64_t i = find_strm(b, f.head.frame_stream);
        if (i < kBatchSlots) b->streams[i].send_window += inc;
      }
      return true;
    }
    case h2::kGoaway:
      handle_goaway(c, b, f);
      return true;
    case h2::kRstStream: {
      uint64_t i = find_strm(b, f.head.frame_stream);
      if (i < kBatchSlots && len == 4) {
        b->streams[i].reset = 1;
        if (ld32(f.payload, 0) == kRefusedStream) b->streams[i].refused = 1;
      }
      return true;
    }
    case h2::kPushPromise:
      return false;
    case h2::kHeaders:
      return handle_headers(c, b, f);
    case h2::kContinuation:
      return handle_continuation(c, b, f);
    case h2::kData:
      return handle_data(b, f, out, credit);
    default:  // PRIORITY and unknown types
      return true;
  }
}

}  // namespace

H2Conn* h2s_new(H2Conn* c) {
  h2::h2_dec_new(&c->dec);
  c->next_stream_id = 1;
  c->started = 0;
  c->peer_max_frame = 16384;
  c->peer_init_window = 65535;
  c->conn_send_window = 65535;
  c->peer_max_streams = 100;
  c->goaway = 0;
  c->goaway_last_stream = 0;
  c->broken = 0;
  return c;
}

H2Conn* h2s_alloc() {
  void* p = rt::heap_alloc(kConnBlock);
  return p ? h2s_new(static_cast<H2Conn*>(p)) : nullptr;
}

void h2s_release(H2Conn* c) {
  if (c) rt::heap_free(c, kConnBlock);
}

void h2s_start(H2Conn* c, rt::RtBuf* out) {
  h2::h2_preface(out);
  h2::h2_settings(out);
  h2::h2_window_update(out, 0, kConnWindowRaise);
  c->started = 1;
}

H2Stream* h2s_strm_new(H2Stream* s) {
  *s = H2Stream{};
  return s;
}

H2Batch* h2s_batch_new(H2Batch* b) {
  for (H2Stream& s : b->streams) h2s_strm_new(&s);
  b->stream_count = 0;
  b->hdr_block = rt::RtBuf{};
  b->hdr_text = rt::RtBuf{};
  b->hdr_stream = 0;
  b->hdr_end_stream = 0;
  return b;
}

void h2s_batch_free(H2Batch* b) {
  for (H2Stream& s : b->streams) {
    rt::buf_free(&s.resp_headers);
    rt::buf_free(&s.resp_body);
  }
  rt::buf_free(&b->hdr_block);
  rt::buf_free(&b->hdr_text);
}

uint64_t h2s_open(H2Conn* c, H2Batch* b, const uint8_t* body, uint64_t body_len, rt::RtBuf* out,
                  const uint8_t* method, uint64_t mn, const uint8_t* scheme, uint64_t sn,
                  const uint8_t* authority, uint64_t an, const uint8_t* path, uint64_t pn,
                  const uint8_t* lines, uint64_t ln) {
  if (b->stream_count == kBatchSlots || c->next_stream_id > kLastStreamId) return kBatchSlots;
  uint64_t slot = b->stream_count++;
  H2Stream* s = &b->streams[slot];
  s->resp_headers.len = 0;
  s->resp_body.len = 0;
  s->stream_id = c->next_stream_id;
  c->next_stream_id += 2;
  s->open = 1;
  s->done = s->reset = s->refused = s->got_headers = 0;
  s->send_window = c->peer_init_window;
  s->body_ptr = body;
  s->body_len = body_len;
  s->body_sent = 0;
  h2::h2_request_hdr(out, s->stream_id, method, mn, scheme, sn, authority, an, path, pn, lines, ln,
                     body_len != 0);
  return slot;
}

void h2s_upload(H2Conn* c, H2Batch* b, rt::RtBuf* out) {
  for (uint64_t i = 0; i < b->stream_count; i++) {
    H2Stream* s = &b->streams[i];
    while (s->open && !s->reset && s->body_sent < s->body_len) {
      int64_t window = s->send_window < c->conn_send_window ? s->send_window : c->conn_send_window;
      if (window <= 0) break;
      uint64_t chunk = s->body_len - s->body_sent;
      if (chunk > c->peer_max_frame) chunk = c->peer_max_frame;
      if (chunk > static_cast<uint64_t>(window)) chunk = static_cast<uint64_t>(window);
      bool last = s->body_sent + chunk == s->body_len;
      h2::h2_frame_head(out, static_cast<uint32_t>(chunk), h2::kData, last ? h2::kEndStream : 0,
                        s->stream_id);
      rt::buf_push_bytes(out, s->body_ptr + s->body_sent, chunk);
      s->body_sent += chunk;
      s->send_window -= static_cast<int64_t>(chunk);
      c->conn_send_window -= static_cast<int64_t>(chunk);
    }
  }
}

bool h2s_process(H2Conn* c, rt::RtBuf* recv, uint64_t* pos, H2Batch* b, rt::RtBuf* out) {
  uint32_t credit = 0;
  bool ok = true;
  uint64_t p = *pos;
  while (ok && p <= recv->len && recv->len - p >= h2::kFrameHeadLen) {
    Frame f;
    h2::h2_parse_head(recv->data + p, recv->len - p, &f.head);
    if (f.head.frame_length > kMaxFrameIn) {
      ok = false;
      break;
    }
    if (recv->len - p - h2::kFrameHeadLen < f.head.frame_length) break;
    f.payload = recv->data + p + h2::kFrameHeadLen;
    ok = handle_frame(c, b, f, out, &credit);
    p += h2::kFrameHeadLen + f.head.frame_length;
  }
  if (credit > 0) h2::h2_window_update(out, 0, credit);
  *pos = p;
  if (!ok) c->broken = 1;
  return ok;
}

bool block_done(H2Conn* c, H2Batch* b) {
  b->hdr_text.len = 0;
  if (!h2::h2_hpack_decode(&c->dec, b->hdr_block.data, b->hdr_block.len, &b->hdr_text))
    return false;
  b->hdr_block.len = 0;
  uint64_t i = find_strm(b, b->hdr_stream);
  if (i < kBatchSlots) {
    H2Stream* s = &b->streams[i];
    bool informational = b->hdr_text.len >= 10 && b->hdr_text.data[9] == '1';
    if (!informational && !s->got_headers) {
      rt::buf_push_bytes(&s->resp_headers, b->hdr_text.data, b->hdr_text.len);
      s->got_headers = 1;
    }
    if (b->hdr_end_stream && !informational) s->done = 1;
  }
  b->hdr_stream = 0;
  return true;
}

bool h2s_all_finished(const H2Batch* b) {
  for (uint64_t i = 0; i < b->stream_count; i++)
    if (!b->streams[i].done && !b->streams[i].reset) return false;
  return true;
}

uint64_t find_strm(const H2Batch* b, uint32_t stream_id) {
  for (uint64_t i = 0; i < b->stream_count; i++)
    if (b->streams[i].stream_id == stream_id) return i;
  return kBatchSlots;
}

}  // namespace h2s
