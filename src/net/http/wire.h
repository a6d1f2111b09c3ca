// HTTP/1.1 on the wire: the request head in its fixed header order, the
// response head and bodies read from a connection's receive buffer, and
// what a response means to the rest of the browser (content codings,
// Content-Type, Cache-Control, Set-Cookie, schemes, redirect statuses).
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"
#include "net/http/client.h"
#include "net/http/resp.h"
#include "net/url/url.h"

namespace http {

// ---------------------------------------------------------------------------
// Request head
// ---------------------------------------------------------------------------

// Empties out and writes the request line, the headers, the empty line and
// the body. Each (pointer, length) pair is absent when its length is 0.
void build_request(HttpClient* c, const url::Url* u, const uint8_t* method, uint64_t mn,
                   const uint8_t* body, uint64_t bn, const uint8_t* ctype, uint64_t cn,
                   const uint8_t* inm, uint64_t inm_n, const uint8_t* ims, uint64_t ims_n,
                   rt::RtBuf* out);
void push_lit(rt::RtBuf* b, const uint8_t* data, uint64_t n);
void crlf(rt::RtBuf* b);
void header(rt::RtBuf* b, const uint8_t* name, uint64_t nn, const uint8_t* value, uint64_t vn);

// ---------------------------------------------------------------------------
// Response reading
// ---------------------------------------------------------------------------

inline constexpr uint64_t kHeadScanMax = 65536;
inline constexpr uint64_t kMaxIndexed = 128;
inline constexpr uint64_t kBodyMax = 33554432;
inline constexpr uint64_t kLineMax = 8192;
inline constexpr uint64_t kTrailerMax = 64;

struct HeadResult {
  HttpErr err;
  uint64_t len;  // head bytes when err is kOk
};

HeadResult read_head(HttpClient* c, HttpResp* r);
HttpErr parse_head(HttpResp* r);
uint64_t take_from_buffer(HttpClient* c, uint64_t max, rt::RtBuf* out);
HttpErr read_exact_body(HttpClient* c, uint64_t len, rt::RtBuf* out);
HttpErr read_until_close(HttpClient* c, rt::RtBuf* out);
HttpErr read_line(HttpClient* c, rt::RtBuf* line);
int32_t hex_value(uint8_t c);
HttpErr read_chunked(HttpClient* c, HttpResp* r);
uint64_t chunk_fail(uint64_t unused);
uint32_t head_note(uint32_t* slot, HttpErr e);
uint64_t tap_now_us();
// A Content-Length value: one or more decimal digits whose number fits in
// 64 bits.
bool parse_length(const uint8_t* v, uint64_t n, uint64_t* out);

// ---------------------------------------------------------------------------
// Response metadata
// ---------------------------------------------------------------------------

HttpErr undo_encoding(HttpResp* r, const uint8_t* coding, uint64_t n);
void split_content_type(HttpResp* r);
// max-age in seconds, or all ones without a valid one. Only ever clears
// *store and only ever sets *no_cache.
uint64_t cache_control(const uint8_t* value, uint64_t n, uint8_t* store, uint8_t* no_cache);
uint64_t harvest_cookies(HttpClient* c, const HttpResp* r, const url::Url* u);
HttpErr scheme_ok(const url::Url* u);
bool status_is_redirect(int32_t status);

}  // namespace http
