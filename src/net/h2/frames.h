// The HTTP/2 client's frame layer (RFC 9113): the 9-byte frame header,
// the connection preface, the control frames the client sends (SETTINGS
// and its acknowledgement, WINDOW_UPDATE, PING), and the request writer
// that turns a request into a HPACK header block in HEADERS and
// CONTINUATION frames. Everything is appended to a caller's buffer.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"

namespace h2 {

enum FrameType : uint8_t {
  kData = 0,
  kHeaders = 1,
  kPriority = 2,
  kRstStream = 3,
  kSettings = 4,
  kPushPromise = 5,
  kPing = 6,
  kGoaway = 7,
  kWindowUpdate = 8,
  kContinuation = 9,
};

enum FrameFlag : uint8_t {
  kEndStream = 0x1,
  kAck = 0x1,
  kEndHeaders = 0x4,
  kPadded = 0x8,
  kPriorityFlag = 0x20,
};

inline constexpr uint32_t kFrameHeadLen = 9;
// Largest header block fragment the request writer puts in one frame: the
// protocol's default maximum frame size, whatever the server announced.
inline constexpr uint64_t kMaxFragment = 16384;

// A parsed frame header.
struct H2Head {
  uint32_t frame_length;  // 0..2^24-1
  uint32_t frame_type;
  uint32_t frame_flags;
  uint32_t frame_stream;  // reserved bit cleared
};

// Appends a frame header; the stream id's reserved bit is written as 0.
void h2_frame_head(rt::RtBuf* out, uint32_t length, uint8_t type, uint8_t flags, uint32_t stream);
// False when fewer than 9 bytes are available (record untouched).
bool h2_parse_head(const uint8_t* data, uint64_t n, H2Head* h);
void put32(rt::RtBuf* out, uint32_t v);
// "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n"
void h2_preface(rt::RtBuf* out);
// SETTINGS: ENABLE_PUSH 0, INITIAL_WINDOW_SIZE 1048576, HEADER_TABLE_SIZE 4096.
void h2_settings(rt::RtBuf* out);
void h2_settings_ack(rt::RtBuf* out);
void h2_window_update(rt::RtBuf* out, uint32_t stream, uint32_t increment);
void h2_ping(rt::RtBuf* out, const uint8_t data[8], bool ack);
// The request's header block in HEADERS (+ CONTINUATION) frames: the four
// pseudo-header fields, then the fields of the HTTP/1.1-style header lines
// (names folded to lower case, connection-specific ones left out).
// END_STREAM is set exactly when there is no body.
void h2_request_hdr(rt::RtBuf* out, uint32_t stream, const uint8_t* method, uint64_t mn,
                    const uint8_t* scheme, uint64_t sn, const uint8_t* authority, uint64_t an,
                    const uint8_t* path, uint64_t pn, const uint8_t* lines, uint64_t ln,
                    bool has_body);
// h2_request_hdr, then for a non-empty body one DATA frame with END_STREAM
// holding all of it (the caller keeps it within the frame size and windows).
void h2_request(rt::RtBuf* out, uint32_t stream, const uint8_t* method, uint64_t mn,
                const uint8_t* scheme, uint64_t sn, const uint8_t* authority, uint64_t an,
                const uint8_t* path, uint64_t pn, const uint8_t* lines, uint64_t ln,
                const uint8_t* body, uint64_t bn);
// "host", "connection", "keep-alive", "transfer-encoding" or "upgrade".
bool h2_banned(const uint8_t* name, uint64_t n);
bool h2_eq(const uint8_t* a, uint64_t an, const uint8_t* b, uint64_t bn);

}  // namespace h2
