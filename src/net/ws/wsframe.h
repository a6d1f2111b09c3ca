// Byte-level rules of the WebSocket protocol (RFC 6455) for the client:
// reading a frame header, writing a masked frame, masking, the opening
// handshake's key encoding and accept value, the close codes a peer may
// send, and an incremental UTF-8 validator for fragmented text messages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/gc/rt.h"

namespace wsframe {

// The decoded header of one received frame.
struct WsFrame {
  uint8_t fin;
  uint32_t rsv;     // the three RSV bits as 0..7
  uint32_t opcode;  // 0 continuation, 1 text, 2 binary, 8 close, 9 ping, 10 pong
  uint8_t masked;
  uint8_t mask_key[4];
  uint64_t header_len;  // 2, 4 or 10, plus 4 when masked
  uint64_t payload_len;
  uint32_t close_code;  // 1002 when the header breaks the protocol
};

// State of the incremental UTF-8 validator.
struct Utf8State {
  uint32_t need;  // continuation bytes still expected (0..3)
  uint32_t lo;    // range allowed for the next continuation byte
  uint32_t hi;
};

WsFrame* frame_new(WsFrame* f);
// 1 when a whole header was read into `f`, 0 when more bytes are needed,
// -1 when it breaks the protocol (close_code 1002). Never reads past n.
int64_t parse_frame(const uint8_t* data, uint64_t n, WsFrame* f);
// XORs byte i with key[(offset + i) mod 4].
void unmask(uint8_t* data, uint64_t n, const uint8_t key[4], uint64_t offset);
// Appends one frame; `key` null writes it unmasked.
void write_frame(rt::RtBuf* out, uint32_t opcode, bool fin, const uint8_t* payload, uint64_t n,
                 const uint8_t* key);
// Base64 (RFC 4648 section 4, with padding).
void b64_encode(const uint8_t* data, uint64_t n, rt::RtBuf* out);
// The Sec-WebSocket-Accept value expected for the key (28 characters).
void accept_key(const uint8_t* key, uint64_t n, rt::RtBuf* out);
bool close_code_ok(uint32_t code);

Utf8State* utf8_new(Utf8State* s);
// True while the bytes continue valid UTF-8; a character may continue in
// the next call.
bool utf8_feed(Utf8State* s, const uint8_t* data, uint64_t n);
inline bool utf8_complete(const Utf8State* s) {
  return s->need == 0;
}
bool utf8_valid(const uint8_t* data, uint64_t n);

}  // namespace wsframe
