// The web font registry (faces, states, font-display periods, unicode-range
// coverage, the URL cache) and the stateless source choice and CORS checks.
#include "font/select/webfont.h"

#include "lib/gc/rt.h"

namespace webfont {

namespace {

constexpr uint64_t kUnbounded = 4294967295u;

uint32_t fold(uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? c + 0x20u : c;
}

bool equal_folded(const uint8_t* a, const uint8_t* b, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// Milliseconds since the face's load began; a time before the start counts
// as no time at all.
uint64_t elapsed(const WebFace* f, uint64_t now) {
  return now > f->start_time ? now - f->start_time : 0;
}

const WebFace* face_of(const WebFontRegistry* r, uint64_t i) {
  rt::check_index(i, kMaxFaces);
  return &r->faces[i];
}

}  // namespace

// ---------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------

void wf_init(WebFontRegistry* r) {
  r->count = 0;
  r->cache_count = 0;
  r->cache_hits = 0;
}

uint64_t wf_count(const WebFontRegistry* r) {
  return r->count;
}

uint64_t wf_add(WebFontRegistry* r, uint32_t family, uint32_t d1, uint32_t d2, uint32_t d3,
                uint32_t display, const uint32_t* range_firsts, const uint32_t* range_lasts,
                uint64_t range_count, uint64_t start_time) {
  if (r->count >= kMaxFaces) return kNone;
  uint64_t i = r->count;
  WebFace* f = &r->faces[i];
  f->family = family;
  f->descriptor1 = d1;
  f->descriptor2 = d2;
  f->descriptor3 = d3;
  f->display = display;
  f->state = 0;
  f->state_time = kUnbounded;
  f->start_time = start_time;
  uint64_t n = range_count < kMaxRanges ? range_count : kMaxRanges;
  for (uint64_t j = 0; j < n; ++j) {
    f->range_first[j] = range_firsts[j];
    f->range_last[j] = range_lasts[j];
  }
  f->range_count = n;
  r->count = i + 1;
  return i;
}

WebFace* wf_face(WebFontRegistry* r, uint64_t i) {
  return const_cast<WebFace*>(face_of(r, i));
}

uint32_t wf_family(const WebFontRegistry* r, uint64_t i) {
  return face_of(r, i)->family;
}

uint32_t wf_state(const WebFontRegistry* r, uint64_t i) {
  return face_of(r, i)->state;
}

void wf_set_state(WebFontRegistry* r, uint64_t i, uint32_t state, uint64_t time) {
  WebFace* f = wf_face(r, i);
  f->state = state;
  f->state_time = time;
}

bool wf_covers(const WebFontRegistry* r, uint64_t i, uint32_t cp) {
  const WebFace* f = face_of(r, i);
  if (f->range_count == 0) return true;
  uint64_t n = f->range_count < kMaxRanges ? f->range_count : kMaxRanges;
  for (uint64_t j = 0; j < n; ++j) {
    if (f->range_first[j] <= cp && cp <= f->range_last[j]) return true;
  }
  return false;
}

uint64_t wf_block_ms(uint32_t display) {
  return display == 2 ? 0 : 100;
}

uint64_t wf_swap_ms(uint32_t display) {
  if (display == 3) return 3000;
  if (display == 4) return 0;
  return kUnbounded;
}

bool wf_is_visible(const WebFontRegistry* r, uint64_t i, uint64_t now) {
  const WebFace* f = face_of(r, i);
  if (f->state == 2 || f->state == 3) return true;
  return elapsed(f, now) >= wf_block_ms(f->display);
}

bool wf_may_swap(const WebFontRegistry* r, uint64_t i, uint64_t now) {
  const WebFace* f = face_of(r, i);
  return elapsed(f, now) <= wf_block_ms(f->display) + wf_swap_ms(f->display);
}

uint32_t wf_url_hash(const uint8_t* url, uint64_t length) {
  uint32_t h = 2166136261u;
  for (uint64_t i = 0; i < length; ++i) h = (h ^ url[i]) * 16777619u;
  return h == 0 ? 1 : h;
}

bool wf_cache_find(WebFontRegistry* r, uint32_t hash, const uint8_t** out_bytes,
                   uint64_t* out_length) {
  uint64_t n = r->cache_count < kCacheSize ? r->cache_count : kCacheSize;
  for (uint64_t i = 0; i < n; ++i) {
    if (r->cache_hashes[i] == hash) {
      *out_bytes = r->cache_bytes[i];
      *out_length = r->cache_lengths[i];
      ++r->cache_hits;
      return true;
    }
  }
  return false;
}

void wf_cache_put(WebFontRegistry* r, uint32_t hash, const uint8_t* bytes, uint64_t length) {
  if (r->cache_count >= kCacheSize) return;
  r->cache_hashes[r->cache_count] = hash;
  r->cache_bytes[r->cache_count] = bytes;
  r->cache_lengths[r->cache_count] = length;
  ++r->cache_count;
}

uint64_t wf_cache_count(const WebFontRegistry* r) {
  return r->cache_hits;
}

// ---------------------------------------------------------------------------
// Source choice and origin checks
// ---------------------------------------------------------------------------

uint64_t wf_pick_source(const uint32_t* kinds, const uint32_t* formats, uint64_t count,
                        bool allow_local) {
  for (uint64_t i = 0; i < count; ++i) {
    if (kinds[i] == 1) {
      if (allow_local) return i;
    } else if (formats[i] <= 4) {
      return i;
    }
  }
  return kNone;
}

uint64_t origin_end(const uint8_t* url, uint64_t length) {
  uint32_t slashes = 0;
  for (uint64_t i = 0; i < length; ++i) {
    if (url[i] == '/' && ++slashes == 3) return i;
  }
  return length;
}

bool wf_same_origin(const uint8_t* a, uint64_t a_length, const uint8_t* b, uint64_t b_length) {
  uint64_t na = origin_end(a, a_length);
  uint64_t nb = origin_end(b, b_length);
  return na == nb && equal_folded(a, b, na);
}

bool wf_cors_needed(const uint8_t* page, uint64_t page_length, const uint8_t* font,
                    uint64_t font_length) {
  if (font_length < 5) return false;
  for (uint64_t i = 0; i + 2 < font_length; ++i) {
    if (font[i] != ':') continue;
    if (font[i + 1] != '/' || font[i + 2] != '/') return false;
    return !wf_same_origin(page, page_length, font, font_length);
  }
  return false;
}

bool wf_cors_ok(const uint8_t* page, uint64_t page_length, const uint8_t* value,
                uint64_t value_length) {
  if (value_length == 0) return false;
  if (value_length == 1 && value[0] == '*') return true;
  uint64_t n = origin_end(page, page_length);
  return value_length == n && equal_folded(page, value, n);
}

}  // namespace webfont
