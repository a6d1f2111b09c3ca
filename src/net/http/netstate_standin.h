// STAND-IN for the network state the HTTP client embeds until the real
// cookie jar and response cache exist: a jar of 256 cookie slots (name and
// value, host-only or Domain, Path, Max-Age, Secure, HttpOnly, SameSite;
// Expires dates are not read, so such cookies live for the session) and a
// response cache of 32 memory slots without a disk store.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"

namespace netstate {

struct CookieJar {
  uint8_t* slots;  // slot storage (page-mapped), null before jar_init
  uint64_t len;    // bytes of the storage in use
  uint64_t cap;    // bytes mapped
};

// Allocates and zeroes the 256 slots; false without memory.
bool jar_init(CookieJar* jar);
// Appends "name=value" pairs joined by "; " for the cookies that match;
// the number written (at most 64).
uint64_t jar_header_ex(CookieJar* jar, const uint8_t* host, uint64_t hn, const uint8_t* path,
                       uint64_t pn, bool secure, uint64_t now, rt::RtBuf* out, bool with_httponly,
                       bool cross_site_ok);
// Parses one Set-Cookie value and stores it for the request host and path;
// true when a cookie was stored or replaced.
bool jar_set_cookie_ex(CookieJar* jar, const uint8_t* value, uint64_t vn, const uint8_t* host,
                       uint64_t hn, const uint8_t* path, uint64_t pn, uint64_t now,
                       bool from_script, bool second);
uint64_t jar_count(const CookieJar* jar);

struct HttpCache {
  uint8_t* slots;  // slot storage (page-mapped), null before cache_init
  uint64_t len;
  uint64_t cap;
  uint64_t revalidations;
  uint64_t stamp_clock;  // ages the slots for eviction
};

void cache_new(HttpCache* c);
bool cache_init(HttpCache* c);
void cache_clear(HttpCache* c);
// Slot index or -1; *fresh when stored time + lifetime > now (a lifetime
// of -1 or 0 is never fresh).
int64_t cache_lookup(HttpCache* c, const uint8_t* url, uint64_t n, uint64_t now, bool* fresh);
bool cache_store_mem(HttpCache* c, const uint8_t* url, uint64_t un, int32_t status,
                     const uint8_t* body, uint64_t bn, const uint8_t* etag, uint64_t en,
                     const uint8_t* media, uint64_t mn, const uint8_t* lm, uint64_t ln,
                     int64_t lifetime, uint64_t now);
// The disk store is not built: nothing is written.
void disk_save(HttpCache* c, const uint8_t* url, uint64_t un, int32_t status, const uint8_t* body,
               uint64_t bn, const uint8_t* etag, uint64_t en, const uint8_t* media, uint64_t mn,
               const uint8_t* lm, uint64_t ln, int64_t lifetime, uint64_t now);
void cache_touch_304(HttpCache* c, int64_t slot, int64_t lifetime, uint64_t now);
// Fields of a slot.
int32_t cache_slot_status(const HttpCache* c, int64_t slot);
uint64_t cache_slot_body(const HttpCache* c, int64_t slot, const uint8_t** out);
uint64_t cache_slot_etag(const HttpCache* c, int64_t slot, const uint8_t** out);

}  // namespace netstate
