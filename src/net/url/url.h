// The address record of the whole system: a URL parsed into fixed buffers
// (scheme, host, path with query), resolution of a reference against a
// base, and serialisation back to text. Parsing allocates nothing; every
// limit is a hard failure, never a truncation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/gc/rt.h"

namespace url {

inline constexpr uint64_t kSchemeCap = 16;
inline constexpr uint64_t kHostCap = 256;
inline constexpr uint64_t kPathCap = 2048;

// A parsed URL. Plain record owned by its caller and copied by value. The
// buffers are not terminated; only the first *_len bytes count.
//   scheme        lower case, without the colon
//   host          A-Z folded to a-z, other bytes as written; an IPv6 literal
//                 keeps its brackets; never user info
//   path          path and query ("?..." kept), percent-encoded, dot
//                 segments removed; never a fragment
//   port          the explicit port (0 included) or the scheme's default;
//                 0 for an address without authority
//   no_authority  1 for "scheme:/path" (no "//" authority)
struct Url {
  uint8_t scheme[kSchemeCap];
  uint8_t host[kHostCap];
  uint8_t path[kPathCap];
  uint64_t scheme_len;
  uint64_t host_len;
  uint64_t path_len;
  uint16_t port;
  uint8_t valid;
  uint8_t no_authority;
};
static_assert(offsetof(Url, host) == 16);
static_assert(offsetof(Url, path) == 272);
static_assert(offsetof(Url, scheme_len) == 2320);
static_assert(offsetof(Url, port) == 2344);
static_assert(offsetof(Url, valid) == 2346);
static_assert(offsetof(Url, no_authority) == 2347);

// Zeroes the buffers and every field; returns u.
Url* url_new(Url* u);
// Empties the lengths, the port and both flags; the buffers keep their bytes.
void url_clear(Url* u);

// Parses text[0..n), resolving it against `base` (may be null) when it has
// no scheme. True on success; on false `valid` is 0 and the other fields are
// unspecified. `base` may be the same record as `out`.
bool url_parse_rel(const Url* base, const uint8_t* text, uint64_t n, Url* out);
bool url_parse(const uint8_t* text, uint64_t n, Url* out);

// Appends scheme, "://", host, a non-default port and the path (or scheme,
// ":" and the path for an address without authority). A piece that does not
// fit because the buffer cannot grow is dropped.
void url_write(const Url* u, rt::RtBuf* out);

// Replaces the path (and query) by the text unchanged: no encoding, no
// dot-segment removal. False, record untouched, for more than 2048 bytes.
bool url_set_path(Url* u, const uint8_t* text, uint64_t n);

inline const uint8_t* url_scheme_ptr(const Url* u) {
  return u->scheme;
}
inline uint64_t url_scheme_len(const Url* u) {
  return u->scheme_len;
}
inline const uint8_t* url_host_ptr(const Url* u) {
  return u->host;
}
inline uint64_t url_host_len(const Url* u) {
  return u->host_len;
}
inline const uint8_t* url_path_ptr(const Url* u) {
  return u->path;
}
inline uint64_t url_path_len(const Url* u) {
  return u->path_len;
}
inline uint16_t url_port(const Url* u) {
  return u->port;
}
inline bool url_na(const Url* u) {
  return u->no_authority != 0;
}

// True when the host is an IPv6 literal in brackets.
bool url_host_is_ip6(const Url* u);
// The host without the brackets of an IPv6 literal, else the host as stored.
const uint8_t* url_host_bare_ptr(const Url* u);
uint64_t url_host_bare_len(const Url* u);

bool url_is_http(const Url* u);
bool url_is_https(const Url* u);
// 443 for "https", 80 for every other scheme.
uint16_t url_default_port(const Url* u);
// Schemes and hosts equal ASCII case-insensitively and ports equal as
// stored (no default applied).
bool url_origin_same(const Url* a, const Url* b);

// Dotted-quad IPv4 address: four parts of 1 to 3 digits, each at most 255.
bool host_is_ip4(const uint8_t* text, uint64_t n);
// "http", "https", "ws", "wss", "ftp" or "file", ASCII case-insensitively.
bool special_scheme(const Url* u);
// Same length and equal after folding A-Z to a-z.
bool ci_equal(const uint8_t* a, uint64_t an, const uint8_t* b, uint64_t bn);
inline uint8_t ascii_lower(uint8_t c) {
  return c >= 'A' && c <= 'Z' ? c + 32 : c;
}
// Byte i of the text, 0 at or past its end.
inline uint8_t at(const uint8_t* text, uint64_t n, uint64_t i) {
  return i < n ? text[i] : 0;
}

// Appending into a fixed buffer: each returns false (writing nothing more)
// once the buffer is full.
bool push(uint8_t* buf, uint64_t cap, uint64_t* len, uint8_t byte);
bool push_span(uint8_t* buf, uint64_t cap, uint64_t* len, const uint8_t* src, uint64_t from,
               uint64_t to);
// src[from..to) with the percent-encoding of paths and queries; `special`
// is whether the URL's scheme is special.
bool push_span_enc(uint8_t* buf, uint64_t cap, uint64_t* len, const uint8_t* src, uint64_t from,
                   uint64_t to, bool special);

// Builds out->path from text[start..n) (the fragment dropped), against the
// base's path when `base` is given; sets `valid`. False when it does not fit.
bool merge_path(const Url* base, const uint8_t* text, uint64_t n, uint64_t start, Url* out);
// Removes "." and ".." segments from the path part of u->path in place.
void remove_dot_segments(Url* u);

}  // namespace url
