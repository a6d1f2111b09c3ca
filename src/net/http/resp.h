// The HTTP client's error enumeration with its two numberings and names,
// and the response record handed to every caller of a fetch: status, raw
// head with an index over its header lines, body, media type, charset,
// final URL and how the answer was obtained.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"

namespace http {

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

// The value of each member is its code; a result word is 0 for success or a
// code.
enum class HttpErr : uint32_t {
  Blocked = 1,
  Url = 2,
  Scheme = 3,
  Tls = 4,
  Resolve = 5,
  Connect = 6,
  Send = 7,
  Recv = 8,
  Closed = 9,
  Status = 10,
  Header = 11,
  Body = 12,
  Encoding = 13,
  TooManyRedirects = 14,
  RedirectLoop = 15,
  TooLarge = 16,
  OutOfMemory = 17,
};
// Success in a result word.
inline constexpr HttpErr kOk = static_cast<HttpErr>(0);
inline bool ok(HttpErr e) {
  return e == kOk;
}

// Error number (1-17; Blocked is 17, every other member its code minus 1).
uint32_t err_num(HttpErr e);
// The member of an error number; every number of no other member gives
// OutOfMemory.
HttpErr err_of(uint32_t n);
// The code (1-17), or 99 for a value that is no member.
uint32_t http_err_num(HttpErr e);
// A code back into its member (99 and unknown codes give OutOfMemory).
HttpErr err_from_code(uint32_t code);
void err_name_of(HttpErr e, rt::RtBuf* out);
// Appends "ERR ", the name and a line feed.
uint32_t fail_into(rt::RtBuf* out, HttpErr e);
// Recording steps of callers that catch an error into status slots.
uint32_t note(uint32_t* slot, HttpErr e);                           // 10 + error number
uint32_t fail_num(uint32_t* slot, HttpErr e);                       // error number
uint32_t http_fail_note(uint8_t* flag, uint32_t* slot, HttpErr e);  // 1, code
uint32_t ws_failed(HttpErr e, uint32_t* slot);                      // code

// ---------------------------------------------------------------------------
// Response
// ---------------------------------------------------------------------------

inline constexpr uint64_t kMediaCap = 128;
inline constexpr uint64_t kCharsetCap = 64;
inline constexpr uint64_t kFinalUrlCap = 768;

struct HttpResp {
  int32_t status;
  rt::RtBuf head;   // status line and header lines as received
  rt::RtBuf index;  // per header: name offset, name length, value offset, value length (u32 LE)
  uint64_t header_count;
  rt::RtBuf body;  // content codings undone
  uint8_t media[kMediaCap];
  uint64_t media_len;
  uint8_t charset[kCharsetCap];
  uint64_t charset_len;
  uint8_t final_url[kFinalUrlCap];
  uint64_t final_url_len;
  int32_t hops;
  int32_t chunks;
  uint64_t wire_len;
  uint8_t from_cache;
  uint8_t keep_conn;
};

HttpResp* resp_new(HttpResp* r);
void resp_init(HttpResp* r);
// Empties for reuse, keeping buffer storage and the final URL.
void resp_reset(HttpResp* r);
void resp_free(HttpResp* r);
// The last header of that name (ASCII case ignored): value length, *out
// pointing into head; 0 and null when absent.
uint64_t resp_header(const HttpResp* r, const uint8_t* name, uint64_t n, const uint8_t** out);
bool resp_header_at(const HttpResp* r, uint64_t i, const uint8_t** name, uint64_t* name_len,
                    const uint8_t** value, uint64_t* value_len);
uint64_t resp_header_name_at(const HttpResp* r, uint64_t i, const uint8_t** out);
uint64_t resp_header_value_at(const HttpResp* r, uint64_t i, const uint8_t** out);

inline int32_t resp_status(const HttpResp* r) {
  return r->status;
}
inline const uint8_t* resp_body_ptr(const HttpResp* r) {
  return r->body.data;
}
inline uint64_t resp_body_len(const HttpResp* r) {
  return r->body.len;
}
inline int32_t resp_hops(const HttpResp* r) {
  return r->hops;
}
inline int32_t resp_chunks(const HttpResp* r) {
  return r->chunks;
}
inline uint64_t resp_wire_len(const HttpResp* r) {
  return r->wire_len;
}
inline uint8_t resp_from_cache(const HttpResp* r) {
  return r->from_cache;
}
inline uint64_t resp_header_count(const HttpResp* r) {
  return r->header_count;
}
inline const uint8_t* resp_media_ptr(const HttpResp* r) {
  return r->media;
}
inline uint64_t resp_media_len(const HttpResp* r) {
  return r->media_len;
}
inline const uint8_t* resp_charset_ptr(const HttpResp* r) {
  return r->charset;
}
inline uint64_t resp_charset_len(const HttpResp* r) {
  return r->charset_len;
}
inline const uint8_t* resp_final_url_ptr(const HttpResp* r) {
  return r->final_url;
}
inline uint64_t resp_final_url_len(const HttpResp* r) {
  return r->final_url_len;
}

// ---------------------------------------------------------------------------
// Byte helpers shared by the client's modules
// ---------------------------------------------------------------------------

// A-Z to a-z only.
inline uint8_t low(uint8_t c) {
  return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c;
}
inline bool is_ws(uint8_t c) {
  return c == ' ' || c == '\t';
}
bool ci_eq(const uint8_t* a, uint64_t an, const uint8_t* b, uint64_t bn);
// ci_eq against a literal.
bool ci_lit(const uint8_t* a, uint64_t an, const char* lit);
// The little-endian word at byte offset 4 * index.
uint32_t u32_at(const uint8_t* base, uint64_t index);
// Appends v little-endian, byte by byte; a byte that finds no room is dropped.
void u32_put(rt::RtBuf* b, uint32_t v);
// Appends bytes when the buffer can hold them all; nothing otherwise.
void push_bytes(rt::RtBuf* b, const void* data, uint64_t n);
void push_cstr(rt::RtBuf* b, const char* text);
// Releases a buffer in place (pages unmapped, all three words 0).
void buf_release(rt::RtBuf* b);

}  // namespace http
