// HTTP/2 requests on one connection: the connection state (HPACK decoder,
// the server's settings, the send windows) and the stream batch, a group
// of up to 16 requests in flight at once. Opens streams, uploads bodies
// within the flow-control windows and processes the server's frames:
// header blocks, response bodies, window updates, SETTINGS, PING, resets
// and GOAWAY. No input or output of its own: the caller owns the socket,
// hands in received bytes and sends what is appended to its output buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/gc/rt.h"
#include "net/h2/hpack.h"

namespace h2s {

inline constexpr uint64_t kBatchSlots = 16;
inline constexpr uint64_t kConnBlock = 8192;           // bytes taken by h2s_alloc
inline constexpr uint32_t kLastStreamId = 2147483000;  // no stream opened above this
inline constexpr uint32_t kMaxFrameIn = 1048576;       // longest frame accepted

struct H2Conn {
  h2::HpackDec dec;
  uint32_t next_stream_id;   // 1 at start, +2 per stream
  uint8_t started;           // preface, SETTINGS and window update written
  uint32_t peer_max_frame;   // largest DATA payload sent
  int64_t peer_init_window;  // send window of each new stream
  int64_t conn_send_window;
  uint32_t peer_max_streams;
  uint8_t goaway;
  uint32_t goaway_last_stream;
  uint8_t broken;  // a processing call failed; the connection is done
};
static_assert(offsetof(H2Conn, dec) == 0);
static_assert(sizeof(H2Conn) <= kConnBlock);

struct H2Stream {
  uint32_t stream_id;
  uint8_t open;
  uint8_t done;     // END_STREAM received
  uint8_t reset;    // RST_STREAM received, or excluded by a GOAWAY
  uint8_t refused;  // not processed by the server: may be repeated
  uint8_t got_headers;
  int64_t send_window;
  const uint8_t* body_ptr;  // owned by the caller until sent
  uint64_t body_len;
  uint64_t body_sent;
  rt::RtBuf resp_headers;  // header text of the first final header block
  rt::RtBuf resp_body;     // DATA payloads, padding removed
};

struct H2Batch {
  H2Stream streams[kBatchSlots];
  uint64_t stream_count;
  rt::RtBuf hdr_block;  // fragments of the header block being received
  rt::RtBuf hdr_text;   // decoded text of the last header block
  uint32_t hdr_stream;  // stream of the block being received, 0 for none
  uint8_t hdr_end_stream;
};

H2Conn* h2s_new(H2Conn* c);
// A connection state in a fresh block of zeroed pages; null when none.
H2Conn* h2s_alloc();
void h2s_release(H2Conn* c);
// Appends the preface, the client SETTINGS and a connection WINDOW_UPDATE
// of 16711680; sets `started`.
void h2s_start(H2Conn* c, rt::RtBuf* out);

H2Stream* h2s_strm_new(H2Stream* s);
H2Batch* h2s_batch_new(H2Batch* b);
void h2s_batch_free(H2Batch* b);
// Opens a stream and appends its HEADERS frames; the slot index, or 16
// when the batch is full or the stream identifiers are used up.
uint64_t h2s_open(H2Conn* c, H2Batch* b, const uint8_t* body, uint64_t body_len, rt::RtBuf* out,
                  const uint8_t* method, uint64_t mn, const uint8_t* scheme, uint64_t sn,
                  const uint8_t* authority, uint64_t an, const uint8_t* path, uint64_t pn,
                  const uint8_t* lines, uint64_t ln);
// Appends DATA frames for every stream with body left and window to send it.
void h2s_upload(H2Conn* c, H2Batch* b, rt::RtBuf* out);
// Handles every whole frame of recv from *pos on, appends what must be sent
// (acknowledgements, window updates) and advances *pos past the frames
// handled. False, with `broken` set, when the connection cannot go on.
bool h2s_process(H2Conn* c, rt::RtBuf* recv, uint64_t* pos, H2Batch* b, rt::RtBuf* out);
// Decodes the completed header block and files it with its stream.
bool block_done(H2Conn* c, H2Batch* b);
// Every stream in use is done or reset (true for an empty batch).
bool h2s_all_finished(const H2Batch* b);
// Slot of the stream with that identifier, or 16.
uint64_t find_strm(const H2Batch* b, uint32_t stream_id);
inline uint32_t ld32(const uint8_t* p, uint64_t off) {
  return uint32_t{p[off]} << 24 | uint32_t{p[off + 1]} << 16 | uint32_t{p[off + 2]} << 8 |
         p[off + 3];
}

}  // namespace h2s
