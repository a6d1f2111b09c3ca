// Rules for web fonts declared by CSS font-face rules, apart from their
// bytes: which `src` entry is fetched, whether a font request needs a CORS
// check and whether a response passes it, and a registry of faces with
// their font-display timing, unicode-range coverage and a cache of fetched
// font bytes by URL hash. No input or output; the caller owns the registry
// record (webfont::wf_bytes bytes) and the bytes it caches. Main thread only.
#pragma once

#include <cstdint>

namespace webfont {

inline constexpr uint64_t kMaxFaces = 64;
inline constexpr uint64_t kMaxRanges = 64;
inline constexpr uint64_t kCacheSize = 64;
inline constexpr uint64_t kNone = 4294967295u;

// One registered face.
struct WebFace {
  uint32_t family;
  uint32_t descriptor1;  // stored unchanged for the caller
  uint32_t descriptor2;
  uint32_t descriptor3;
  uint32_t display;      // 0 auto, 1 block, 2 swap, 3 fallback, 4 optional
  uint32_t state;        // 0 unloaded, 1 loading, 2 loaded, 3 error
  uint64_t state_time;   // 4294967295 until the first change
  uint64_t start_time;   // ms at which the load began
  uint64_t range_count;  // 0 = every code point
  uint32_t range_first[kMaxRanges];
  uint32_t range_last[kMaxRanges];
};

struct WebFontRegistry {
  uint64_t count;
  WebFace faces[kMaxFaces];
  uint64_t cache_count;
  uint32_t cache_hashes[kCacheSize];
  const uint8_t* cache_bytes[kCacheSize];
  uint64_t cache_lengths[kCacheSize];
  uint64_t cache_hits;
};

inline constexpr uint64_t wf_bytes() {
  return 65536;
}
static_assert(sizeof(WebFontRegistry) <= 65536);

// ---- Registry ----
void wf_init(WebFontRegistry* r);
uint64_t wf_count(const WebFontRegistry* r);
uint64_t wf_add(WebFontRegistry* r, uint32_t family, uint32_t d1, uint32_t d2, uint32_t d3,
                uint32_t display, const uint32_t* range_firsts, const uint32_t* range_lasts,
                uint64_t range_count, uint64_t start_time);
WebFace* wf_face(WebFontRegistry* r, uint64_t i);
uint32_t wf_family(const WebFontRegistry* r, uint64_t i);
uint32_t wf_state(const WebFontRegistry* r, uint64_t i);
void wf_set_state(WebFontRegistry* r, uint64_t i, uint32_t state, uint64_t time);
bool wf_covers(const WebFontRegistry* r, uint64_t i, uint32_t cp);
uint64_t wf_block_ms(uint32_t display);
uint64_t wf_swap_ms(uint32_t display);
bool wf_is_visible(const WebFontRegistry* r, uint64_t i, uint64_t now);
bool wf_may_swap(const WebFontRegistry* r, uint64_t i, uint64_t now);
uint32_t wf_url_hash(const uint8_t* url, uint64_t length);
bool wf_cache_find(WebFontRegistry* r, uint32_t hash, const uint8_t** out_bytes,
                   uint64_t* out_length);
void wf_cache_put(WebFontRegistry* r, uint32_t hash, const uint8_t* bytes, uint64_t length);
uint64_t wf_cache_count(const WebFontRegistry* r);

// ---- Source choice and origin checks ----
uint64_t wf_pick_source(const uint32_t* kinds, const uint32_t* formats, uint64_t count,
                        bool allow_local);
uint64_t origin_end(const uint8_t* url, uint64_t length);
bool wf_same_origin(const uint8_t* a, uint64_t a_length, const uint8_t* b, uint64_t b_length);
bool wf_cors_needed(const uint8_t* page, uint64_t page_length, const uint8_t* font,
                    uint64_t font_length);
bool wf_cors_ok(const uint8_t* page, uint64_t page_length, const uint8_t* value,
                uint64_t value_length);

}  // namespace webfont
