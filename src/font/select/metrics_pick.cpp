// Face choice: the pick of a face for a request and a code point through
// the last-request cache and the pick cache, the uncached search (colour
// emoji, the style's families with aliases and generic keywords, the plain
// families, the generic family, any face with the character, the last
// resort with the missing-script mask), the weight ranking and the
// synthesis bits, and the coverage questions.
#include "font/select/metrics_internal.h"
#include "font/select/props_data.h"

namespace metrics {

LastRequest last_request = {1, nullptr, {}, {}, {}};
PickEntry pick_cache[kPickSlots];

namespace {

uint64_t missing_groups = 0;

// Alias hashes, computed once.
struct Aliases {
  bool ready;
  uint32_t arial;
  uint32_t times;
  uint32_t courier;
  uint32_t to_arial[3];
  uint32_t to_times[3];
  uint32_t to_courier[3];
};
Aliases aliases = {};

uint32_t hash_of(const char* s) {
  uint64_t n = 0;
  while (s[n] != 0) ++n;
  return family_hash_ascii(s, n);
}

bool in_ranges(const CpRange* r, uint64_t n, uint32_t cp) {
  uint64_t lo = 0;
  uint64_t hi = n;
  while (lo < hi) {
    uint64_t mid = (lo + hi) / 2;
    if (r[mid].last < cp) {
      lo = mid + 1;
    } else if (r[mid].first > cp) {
      hi = mid;
    } else {
      return true;
    }
  }
  return false;
}

bool same_request(const FontReq* a, const FontReq* b) {
  if (a->size != b->size || a->weight != b->weight || a->italic != b->italic ||
      a->generic != b->generic || a->from_style != b->from_style) {
    return false;
  }
  for (int i = 0; i < 16; ++i) {
    if (a->families[i] != b->families[i]) return false;
  }
  return true;
}

}  // namespace

bool face_maps(FontFace* face, uint32_t cp) {
  ++counters.hasg;
  if (cp == 0) return true;
  return ttf::font_glyph_for(&face->font, cp) != 0;
}

bool emoji_presentation(uint32_t cp) {
  return in_ranges(kEmojiPresentation, kEmojiPresentation_count, cp);
}

bool fm_ignorable(uint32_t cp) {
  if (cp < 0xAD) return false;
  return in_ranges(kDefaultIgnorable, kDefaultIgnorable_count, cp);
}

// ---------------------------------------------------------------------------
// Caches
// ---------------------------------------------------------------------------

uint64_t pk_mix(uint64_t h, uint64_t v) {
  uint64_t x = h ^ v;
  x ^= x << 13;
  x ^= x >> 7;
  x ^= x << 17;
  return x;
}

uint64_t pk_index(const FontSet* set, const FontReq* req, uint32_t cp) {
  uint64_t h = kMixStart;
  h = pk_mix(h, reinterpret_cast<uint64_t>(set));
  for (uint32_t f : req->families) h = pk_mix(h, f);
  h = pk_mix(h, static_cast<uint32_t>(req->from_style));
  h = pk_mix(h, static_cast<uint32_t>(req->generic));
  h = pk_mix(h, req->weight);
  h = pk_mix(h, static_cast<uint32_t>(req->italic));
  h = pk_mix(h, req->size);
  h = pk_mix(h, cp);
  return h & (kPickSlots - 1);
}

bool pk_fits(uint64_t slot, const FontSet* set, const FontReq* req, uint32_t cp) {
  const PickEntry& e = pick_cache[slot & (kPickSlots - 1)];
  if (e.valid == 0 || e.set != set || e.cp != cp || e.from_style != req->from_style ||
      e.generic != req->generic || e.weight != req->weight || e.italic != req->italic ||
      e.size != req->size) {
    return false;
  }
  for (int i = 0; i < 16; ++i) {
    if (e.families[i] != req->families[i]) return false;
  }
  return true;
}

bool pr_same(const FontSet* set, const FontReq* req) {
  return last_request.set == set && same_request(&last_request.key, req);
}

void pr_set(const FontSet* set, const FontReq* req) {
  last_request.set = set;
  last_request.key = *req;
  ++pick_stamp;
  if (pick_stamp == 0xFFFFFFFFu) {
    for (uint32_t& s : last_request.stamps) s = 0;
    pick_stamp = 1;
  }
}

void fm_pr_enable(bool on) {
  last_request.enabled = on ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Picking
// ---------------------------------------------------------------------------

uint32_t fm_pick(FontSet* set, const FontReq* req, uint32_t cp) {
  ++counters.pick;
  if (!has_fonts(set)) return kNoFace;
  bool small = cp < 256 && last_request.enabled != 0;
  if (small) {
    if (pr_same(set, req)) {
      if (last_request.stamps[cp] == pick_stamp) {
        ++counters.pr_hit;
        return last_request.results[cp];
      }
    } else {
      pr_set(set, req);
    }
  }
  uint64_t slot = pk_index(set, req, cp);
  PickEntry& e = pick_cache[slot];
  if (pk_fits(slot, set, req, cp)) {
    ++counters.pk_hit;
    if (small) {
      last_request.results[cp] = e.result;
      last_request.stamps[cp] = pick_stamp;
    }
    return e.result;
  }
  ++counters.pk_miss;
  uint32_t r = fm_pick_compute(set, req, cp);
  r = pick_instance(set, r, req->weight, req->size);
  if (small) {
    last_request.results[cp] = r;
    last_request.stamps[cp] = pick_stamp;
  }
  e.valid = 1;
  for (int i = 0; i < 16; ++i) e.families[i] = req->families[i];
  e.from_style = req->from_style;
  e.generic = req->generic;
  e.weight = req->weight;
  e.italic = req->italic;
  e.size = req->size;
  e.cp = cp;
  e.result = r;
  e.set = set;
  return r;
}

uint32_t fm_pick_compute(FontSet* set, const FontReq* req, uint32_t cp) {
  uint32_t w = req->weight;
  int32_t it = req->italic;
  if (cp >= 0x231A && emoji_presentation(cp)) {
    uint32_t e = fm_pick_emoji(set, cp);
    if (e != kNoFace) return e;
  }
  uint32_t f = kNoFace;
  if (req->from_style != 0) {
    f = pick_web(set, req, w, it, cp);
    if (f != kNoFace) return pick_finish(set, f, w, it);
  }
  for (int i = 0; i < 16 && f == kNoFace; ++i) {
    if (req->families[i] == 0) continue;
    f = best_in_family(set, req->families[i], 0, w, it, cp);
  }
  if (f == kNoFace && req->generic != kGenNone) {
    f = best_in_family(set, static_cast<uint32_t>(req->generic), 1, w, it, cp);
  }
  if (f == kNoFace) {
    uint64_t n = face_limit(set);
    for (uint64_t i = 0; i < n; ++i) {
      if (face_maps(&set->faces[i], cp)) {
        f = static_cast<uint32_t>(i);
        break;
      }
    }
  }
  if (f == kNoFace) {
    if (cp > 0x20 && !fm_ignorable(cp)) missing_groups |= miss_group(cp);
    f = best_in_family(set, static_cast<uint32_t>(req->generic), 1, w, it, 0);
    if (f == kNoFace) f = 0;
  }
  return pick_finish(set, f, w, it);
}

uint32_t pick_web(FontSet* set, const FontReq* req, uint32_t weight, int32_t italic, uint32_t cp) {
  uint32_t f = kNoFace;
  for (int i = 0; i < 16 && f == kNoFace; ++i) {
    uint32_t v = req->families[i];
    if (v == 0) break;
    f = v >= 16 ? best_in_family(set, fam_alias(v), 0, weight, italic, cp)
                : pick_code(set, v, weight, italic, cp);
  }
  if (f == kNoFace && req->generic != kGenNone) {
    uint32_t code = req->generic == kGenSansSerif   ? kKwSansSerif
                    : req->generic == kGenMonospace ? kKwMonospace
                                                    : kKwSerif;
    f = pick_code(set, code, weight, italic, cp);
  }
  if (f == kNoFace) f = pick_code(set, kKwSerif, weight, italic, cp);
  return f;
}

uint32_t pick_code(FontSet* set, uint32_t code, uint32_t weight, int32_t italic, uint32_t cp) {
  fh_init();
  uint32_t f = kNoFace;
  switch (code) {
    case kKwSerif:
    case kKwCursive:
    case kKwFantasy:
      f = best_in_family(set, aliases.times, 0, weight, italic, cp);
      if (f == kNoFace) f = best_in_family(set, kGenSerif, 1, weight, italic, cp);
      break;
    case kKwSansSerif:
      f = best_in_family(set, aliases.arial, 0, weight, italic, cp);
      if (f == kNoFace) f = best_in_family(set, kGenSansSerif, 1, weight, italic, cp);
      break;
    case kKwMonospace:
      f = best_in_family(set, kGenMonospace, 1, weight, italic, cp);
      break;
    case kKwSystemUi:
      if (has_fonts(set) && set->faces[0].family != 0) {
        f = best_in_family(set, set->faces[0].family, 0, weight, italic, cp);
      }
      if (f == kNoFace) f = best_in_family(set, kGenSansSerif, 1, weight, italic, cp);
      break;
    default:
      break;
  }
  return f;
}

uint32_t best_in_family(FontSet* set, uint32_t key, uint32_t kind, uint32_t weight, int32_t italic,
                        uint32_t cp) {
  ++counters.bif;
  if (set == nullptr) return kNoFace;
  uint32_t best = 0xFFFFFFFFu;
  uint32_t found = kNoFace;
  uint64_t n = face_limit(set);
  for (uint64_t i = 0; i < n; ++i) {
    FontFace* f = &set->faces[i];
    uint32_t v = kind == 0 ? f->family : static_cast<uint32_t>(f->generic);
    if (v != key) continue;
    if (!face_maps(f, cp)) continue;
    uint32_t score = weight_rank(weight, f->weight) + (f->italic != italic ? 1000u : 0u);
    if (found == kNoFace || score < best) {
      found = static_cast<uint32_t>(i);
      best = score;
    }
  }
  return found;
}

uint32_t weight_rank(uint32_t want, uint32_t have) {
  if (have == want) return 0;
  if (want == 400) {
    if (have > 400 && have <= 500) return 1 + (have - 400) / 10;
    if (have < 400) return 100 + (400 - have) / 100;
    return 200 + (have - 500) / 100;
  }
  if (want == 500) {
    if (have >= 401 && have <= 499) return 1 + (500 - have) / 10;
    if (have == 400) return 11;
    if (have < 400) return 100 + (400 - have) / 100;
    return 200 + (have - 500) / 100;
  }
  if (want < 400) {
    if (have < want) return 100 + (want - have) / 100;
    return 200 + (have - want) / 100;
  }
  if (have > want) return 100 + (have - want) / 100;
  return 200 + (want - have) / 100;
}

uint32_t pick_finish(const FontSet* set, uint32_t face, uint32_t weight, int32_t italic) {
  uint32_t r = face;
  if (set == nullptr || face >= face_limit(set)) return r;
  const FontFace* f = &set->faces[face];
  if (italic != 0 && f->italic == 0) r |= kSynthOblique;
  if (weight >= 600 && f->weight < 600) r |= kSynthBold;
  return r;
}

void fh_init() {
  if (aliases.ready) return;
  aliases.arial = hash_of("arial");
  aliases.times = hash_of("times new roman");
  aliases.courier = hash_of("courier new");
  const char* const a[] = {"helvetica", "liberation sans", "arimo"};
  const char* const t[] = {"times", "liberation serif", "tinos"};
  const char* const c[] = {"courier", "liberation mono", "cousine"};
  for (int i = 0; i < 3; ++i) {
    aliases.to_arial[i] = hash_of(a[i]);
    aliases.to_times[i] = hash_of(t[i]);
    aliases.to_courier[i] = hash_of(c[i]);
  }
  aliases.ready = true;
}

uint32_t fam_alias(uint32_t hash) {
  fh_init();
  for (int i = 0; i < 3; ++i) {
    if (hash == aliases.to_arial[i]) return aliases.arial;
    if (hash == aliases.to_times[i]) return aliases.times;
    if (hash == aliases.to_courier[i]) return aliases.courier;
  }
  return hash;
}

// ---------------------------------------------------------------------------
// Coverage and face questions
// ---------------------------------------------------------------------------

uint32_t fm_pick_emoji(FontSet* set, uint32_t cp) {
  if (!has_fonts(set)) return kNoFace;
  uint64_t n = face_limit(set);
  for (uint64_t i = 0; i < n; ++i) {
    FontFace* f = &set->faces[i];
    if (f->colour != 0 && face_maps(f, cp)) return static_cast<uint32_t>(i);
  }
  return kNoFace;
}

bool fm_covers(FontSet* set, uint32_t cp) {
  if (!has_fonts(set)) return false;
  uint64_t n = face_limit(set);
  for (uint64_t i = 0; i < n; ++i) {
    if (face_maps(&set->faces[i], cp)) return true;
  }
  return false;
}

bool fm_has_glyph(FontSet* set, uint32_t face, uint32_t cp) {
  FontFace* f = face_at(set, face);
  return f != nullptr && face_maps(f, cp);
}

bool fm_present(const FontSet* set) {
  return has_fonts(set);
}

FontFace* fm_face_of(FontSet* set, uint32_t pick) {
  return face_at(set, pick);
}

bool fm_face_is_color(const FontSet* set, uint32_t pick) {
  if (set == nullptr) return false;
  uint32_t i = pick & 0xFFFF;
  return i < face_limit(set) && set->faces[i].colour != 0;
}

uint64_t fm_missing_groups() {
  return missing_groups;
}

void fm_missing_reset() {
  missing_groups = 0;
}

uint64_t miss_group(uint32_t cp) {
  if (cp >= 0x3040 && cp <= 0x30FF) return 8;
  if ((cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x1100 && cp <= 0x11FF) ||
      (cp >= 0x3130 && cp <= 0x318F)) {
    return 4;
  }
  if ((cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
      (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3134F)) {
    return 2;
  }
  if (cp >= 0x0900 && cp <= 0x0DFF) return 16;
  if (cp >= 0x0E00 && cp <= 0x0EFF) return 32;
  if ((cp >= 0x2000 && cp <= 0x2BFF) || (cp >= 0x1F000 && cp <= 0x1FAFF) ||
      (cp >= 0x2600 && cp <= 0x27BF) || (cp >= 0xE000 && cp <= 0xF8FF)) {
    return 1;
  }
  return 64;
}

}  // namespace metrics
