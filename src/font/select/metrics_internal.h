// Module state of font selection shared by its source files: the pick
// stamp and clear counts, the last-request cache, the pick cache, the
// advance and kerning caches and the statistics counters.
#pragma once

#include <cstdint>

#include "font/select/metrics.h"

namespace metrics {

struct PickEntry {
  uint32_t valid;
  uint32_t families[16];
  int32_t from_style;
  int32_t generic;
  uint32_t weight;
  int32_t italic;
  uint32_t cp;
  uint32_t result;
  uint32_t size;
  const FontSet* set;
};

struct LastRequest {
  uint32_t enabled;
  const FontSet* set;
  FontReq key;
  uint32_t stamps[256];
  uint32_t results[256];
};

struct AdvEntry {
  uint32_t valid;
  uint32_t pick;
  uint32_t cp;
  uint32_t glyph;
  int32_t advance;
  uint32_t units;
  const FontSet* set;
};

struct KernEntry {
  uint32_t valid;
  uint32_t pick;
  uint32_t left;
  uint32_t right;
  int32_t kern;
  uint32_t units;
  const FontSet* set;
};

struct Counters {
  uint64_t pick;
  uint64_t bif;
  uint64_t hasg;
  uint64_t pr_hit;
  uint64_t pk_hit;
  uint64_t pk_miss;
  uint64_t clears;          // pick clears (the clear count)
  uint64_t skipped_clears;  // clears that do not count towards the epoch
  uint64_t av_hit;
  uint64_t av_miss;
  uint64_t kn_hit;
  uint64_t kn_miss;
};

inline constexpr uint64_t kPickSlots = 4096;
inline constexpr uint64_t kAdvSlots = 8192;
inline constexpr uint64_t kKernSlots = 8192;
inline constexpr uint64_t kMixStart = 0xCBF29CE484222325ull;

extern uint32_t pick_stamp;
extern LastRequest last_request;
extern PickEntry pick_cache[kPickSlots];
extern AdvEntry adv_cache[kAdvSlots];
extern KernEntry kern_cache[kKernSlots];
extern Counters counters;

// A set with faces: not none, loaded, count above 0.
inline bool has_fonts(const FontSet* s) {
  return s != nullptr && s->loaded != 0 && s->count != 0;
}
// Number of usable slots.
inline uint64_t face_limit(const FontSet* s) {
  return s->count < 128 ? s->count : 128;
}
// The face a pick result names, or null when it names none of the set.
inline FontFace* face_at(FontSet* s, uint32_t pick) {
  uint32_t i = pick & 0xFFFF;
  return (s == nullptr || i >= face_limit(s)) ? nullptr : &s->faces[i];
}
// Whether the face maps the code point; one coverage test.
bool face_maps(FontFace* face, uint32_t cp);

}  // namespace metrics
