// Font requests, family hashes and font sets: adding faces (plain, fallback,
// variable web fonts with one face per instance), renaming, the signature of
// a set, instance faces made on demand, the cache clears and the font epoch.
#include "font/select/metrics.h"

#include "font/select/metrics_internal.h"
#include "lib/gc/rt.h"

namespace metrics {

uint32_t pick_stamp = 1;
Counters counters = {};

namespace {

constexpr uint32_t kFnvBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

constexpr uint32_t tag(char a, char b, char c, char d) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 |
         static_cast<uint32_t>(c) << 8 | static_cast<uint32_t>(d);
}

// The weights a variable web font is instanced at, in this order.
constexpr uint32_t kInstanceWeights[] = {400, 700, 500, 600, 300, 800, 200, 900, 100};

// Opens the bytes into a slot as a fresh face; the slot's other fields are
// left as they were.
bool open_slot(FontFace* face, const uint8_t* bytes, uint64_t length) {
  ttf::font_new(&face->font);
  return ttf::font_init(&face->font, bytes, length);
}

void clear_var_fields(FontFace* f) {
  f->var_group = 0;
  f->opsz = 0;
  f->has_opsz = 0;
  f->weight_min = 0;
  f->weight_max = 0;
  f->inst_weight = 0;
  f->stretch_min = 0;
  f->stretch_max = 0;
  f->inst_width = 0;
}

// A signed weight stored in an unsigned field; weights below 0 (axes that
// reach below 0) become 0.
uint32_t weight_field(int64_t w) {
  if (w < 0) return 0;
  return w > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(w);
}

}  // namespace

// ---------------------------------------------------------------------------
// Requests and family hashes
// ---------------------------------------------------------------------------

void req_new(FontReq* out) {
  *out = FontReq{};
  out->generic = kGenNone;
  out->weight = 400;
}

void req_set_family(FontReq* req, uint64_t index, uint32_t hash) {
  if (index < 16) req->families[index] = hash;
}

uint32_t req_family_count(const FontReq* req) {
  for (uint32_t i = 0; i < 16; ++i) {
    if (req->families[i] == 0) return i;
  }
  return 16;
}

uint32_t family_hash_ascii(const void* bytes, uint64_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  uint32_t h = kFnvBasis;
  for (uint64_t i = 0; i < length; ++i) {
    uint32_t b = p[i];
    if (b >= 'A' && b <= 'Z') b += 0x20;
    h = (h ^ b) * kFnvPrime;
  }
  return h < 16 ? h + 16 : h;
}

uint32_t family_hash(uint32_t hash, uint32_t cp) {
  if (cp >= 0x41 && cp <= 0x5A) cp += 0x20;
  return (hash ^ (cp & 0xFF)) * kFnvPrime;
}

// ---------------------------------------------------------------------------
// Cache clears and the epoch
// ---------------------------------------------------------------------------

void pk_clear() {
  ++pick_stamp;
  if (pick_stamp == 0xFFFFFFFFu) {
    for (uint32_t& s : last_request.stamps) s = 0;
    pick_stamp = 1;
  }
  last_request.set = nullptr;
  for (PickEntry& e : pick_cache) e.valid = 0;
  ++counters.clears;
}

void av_clear() {
  for (AdvEntry& e : adv_cache) e.valid = 0;
}

void kn_clear() {
  for (KernEntry& e : kern_cache) e.valid = 0;
}

void full_clear() {
  pk_clear();
  av_clear();
  kn_clear();
}

uint64_t fm_epoch() {
  return counters.clears - counters.skipped_clears;
}

uint64_t fm_clears() {
  return counters.clears;
}

void fm_epoch_skip(uint64_t clear_count) {
  if (counters.clears > clear_count) counters.skipped_clears += counters.clears - clear_count;
}

// ---------------------------------------------------------------------------
// Font sets
// ---------------------------------------------------------------------------

FontSet* fontset_new(FontSet* set) {
  for (FontFace& f : set->faces) {
    ttf::font_new(&f.font);
    f.family = 0;
    f.generic = kGenNone;
    f.weight = 400;
    f.italic = 0;
    f.loaded = 0;
    f.colour = 0;
    clear_var_fields(&f);
  }
  set->count = 0;
  set->loaded = 0;
  return set;
}

bool fontset_add(FontSet* set, const uint8_t* bytes, uint64_t length, uint32_t family,
                 int32_t generic, uint32_t weight, int32_t italic) {
  if (set->count >= 128) return false;
  FontFace* f = &set->faces[set->count];
  if (!open_slot(f, bytes, length)) return false;
  f->family = family;
  f->generic = generic;
  f->weight = weight;
  f->italic = italic;
  f->loaded = 1;
  f->colour = ttf::font_is_color(&f->font) ? 1 : 0;
  clear_var_fields(f);
  set->count += 1;
  set->loaded = 1;
  full_clear();
  return true;
}

bool fontset_load(FontSet* set, const uint8_t* bytes, uint64_t length) {
  full_clear();
  set->count = 0;
  set->loaded = 0;
  return fontset_add(set, bytes, length, 0, kGenSansSerif, 400, 0);
}

bool fontset_add_fallback(FontSet* set, const uint8_t* bytes, uint64_t length) {
  return fontset_add(set, bytes, length, 0, kGenFallback, 400, 0);
}

bool fontset_add_var(FontSet* set, const uint8_t* bytes, uint64_t length, uint32_t family,
                     int32_t generic, uint32_t wlo, uint32_t whi, uint32_t slo, uint32_t shi,
                     int32_t italic, uint32_t opsz_px) {
  uint32_t w0 = wlo > 400 ? wlo : 400;
  if (w0 > whi) w0 = whi;
  uint64_t n = set->count;
  if (!fontset_add(set, bytes, length, family, generic, w0, italic)) return false;
  FontFace* fn = &set->faces[n];
  ttf::Font* font = &fn->font;
  if (font->axis_count == 0) return true;

  bool has_wght = false;
  bool has_opsz = false;
  int64_t wmin = 0;
  int64_t wmax = 0;
  int64_t width = -1;
  uint32_t inst_width = 0;
  uint64_t axes = font->axis_count < 6 ? font->axis_count : 6;
  for (uint64_t a = 0; a < axes; ++a) {
    uint32_t t = 0;
    int64_t amin = 0, adef = 0, amax = 0;
    if (!ttf::font_var_axis(font, a, &t, &amin, &adef, &amax)) continue;
    if (t == tag('w', 'g', 'h', 't')) {
      wmin = amin >> 16;
      wmax = amax >> 16;
      has_wght = true;
    } else if (t == tag('o', 'p', 's', 'z')) {
      has_opsz = true;
    } else if (t == tag('w', 'd', 't', 'h') && slo != 0 && shi >= slo) {
      int64_t lo = static_cast<int32_t>(slo);
      int64_t hi = static_cast<int32_t>(shi);
      int64_t v = lo > 1000 ? lo : 1000;
      if (v > hi) v = hi;
      int64_t x = v * 65536 / 10;
      if (x < amin) x = amin;
      if (x > amax) x = amax;
      width = x;
      int64_t iw = (x * 10) >> 16;
      inst_width = iw < 0 ? 0 : static_cast<uint32_t>(iw);
    }
  }
  int64_t opsz = opsz_px != 0 ? static_cast<int64_t>(opsz_px) * 65536 : -1;
  fn->var_group = static_cast<int32_t>(n + 1);
  fn->stretch_min = slo;
  fn->stretch_max = shi;
  fn->inst_width = inst_width;
  int64_t slo_w = static_cast<int32_t>(wlo);
  int64_t shi_w = static_cast<int32_t>(whi);
  if (has_wght) {
    int64_t lo = slo_w > wmin ? slo_w : wmin;
    int64_t hi = shi_w < wmax ? shi_w : wmax;
    fn->weight_min = weight_field(lo);
    fn->weight_max = weight_field(hi > lo ? hi : lo);
  }
  if (has_opsz) {
    fn->has_opsz = 1;
    fn->opsz = opsz_px;
  }
  if (!has_wght) {
    ttf::font_var_set(font, -1, width, opsz);
    return true;
  }
  int64_t lo = slo_w > wmin ? slo_w : wmin;
  int64_t hi = shi_w < wmax ? shi_w : wmax;
  bool first = true;
  for (uint32_t w : kInstanceWeights) {
    if (w < lo || w > hi) continue;
    if (first) {
      fn->weight = w;
      fn->inst_weight = w;
      ttf::font_var_set(font, static_cast<int64_t>(w) * 65536, width, opsz);
      first = false;
      continue;
    }
    if (set->count >= 128) break;
    uint64_t m = set->count;
    if (!fontset_add(set, bytes, length, family, generic, w, italic)) break;
    FontFace* fm = &set->faces[m];
    fm->var_group = fn->var_group;
    fm->stretch_min = fn->stretch_min;
    fm->stretch_max = fn->stretch_max;
    fm->inst_width = fn->inst_width;
    fm->weight_min = fn->weight_min;
    fm->weight_max = fn->weight_max;
    if (has_opsz) {
      fm->has_opsz = 1;
      fm->opsz = opsz_px;
    }
    fm->weight = w;
    fm->inst_weight = w;
    ttf::font_var_set(&fm->font, static_cast<int64_t>(w) * 65536, width, opsz);
  }
  if (first) {
    int64_t w1 = w0;
    if (w1 < wmin) w1 = wmin;
    if (w1 > wmax) w1 = wmax;
    fn->weight = weight_field(w1);
    fn->inst_weight = weight_field(w1);
    ttf::font_var_set(font, w1 * 65536, width, opsz);
  }
  return true;
}

void fontset_set_name(FontSet* set, uint64_t index, uint32_t family) {
  if (index >= set->count || index >= 128) return;
  set->faces[index].family = family;
  pk_clear();
}

bool fontset_ok(const FontSet* set) {
  return set != nullptr && set->loaded != 0;
}

uint64_t fontset_count(const FontSet* set) {
  return set == nullptr ? 0 : set->count;
}

FontFace* fontset_face(FontSet* set, uint64_t index) {
  rt::check_index(index, 128);
  return &set->faces[index];
}

ttf::Font* fontset_font(FontFace* face) {
  return &face->font;
}

uint64_t fontset_sig(const FontSet* set) {
  uint64_t h = kMixStart;
  uint64_t n = set->count < 128 ? set->count : 128;
  h = pk_mix(h, n);
  h = pk_mix(h, set->loaded);
  for (uint64_t i = 0; i < n; ++i) {
    const FontFace* f = &set->faces[i];
    const uint64_t words[] = {reinterpret_cast<uint64_t>(f->font.data),
                              f->font.length,
                              f->family,
                              static_cast<uint32_t>(f->generic),
                              f->weight,
                              static_cast<uint32_t>(f->italic),
                              f->loaded,
                              static_cast<uint32_t>(f->colour),
                              static_cast<uint32_t>(f->var_group),
                              f->opsz,
                              static_cast<uint32_t>(f->has_opsz),
                              f->weight_min,
                              f->weight_max,
                              f->inst_weight,
                              f->stretch_min,
                              f->stretch_max,
                              f->inst_width};
    for (uint64_t w : words) h = pk_mix(h, w);
  }
  return h;
}

// ---------------------------------------------------------------------------
// Instances of variable web fonts
// ---------------------------------------------------------------------------

uint32_t vf_instance(FontSet* set, uint64_t index, uint32_t weight, uint32_t size) {
  if (index >= set->count || index >= 128 || set->faces[index].var_group == 0) {
    return static_cast<uint32_t>(index);
  }
  FontFace* fi = &set->faces[index];
  uint32_t tw = fi->inst_weight;
  if (fi->weight_max != 0) {
    tw = weight;
    if (tw < fi->weight_min) tw = fi->weight_min;
    if (tw > fi->weight_max) tw = fi->weight_max;
  }
  uint32_t to = fi->opsz;
  if (fi->has_opsz != 0 && size != 0) to = size < 1000 ? size : 1000;
  if (fi->inst_weight == tw && fi->opsz == to) return static_cast<uint32_t>(index);
  for (uint64_t j = 0; j < set->count && j < 128; ++j) {
    const FontFace* f = &set->faces[j];
    if (f->var_group == fi->var_group && f->italic == fi->italic && f->inst_weight == tw &&
        f->opsz == to) {
      return static_cast<uint32_t>(j);
    }
  }
  if (set->count >= 128) return static_cast<uint32_t>(index);
  uint64_t m = set->count;
  FontFace* fm = &set->faces[m];
  if (!open_slot(fm, fi->font.data, fi->font.length)) return static_cast<uint32_t>(index);
  fm->family = fi->family;
  fm->generic = fi->generic;
  fm->weight = fi->weight;
  fm->italic = fi->italic;
  fm->var_group = fi->var_group;
  fm->weight_min = fi->weight_min;
  fm->weight_max = fi->weight_max;
  fm->has_opsz = fi->has_opsz;
  fm->stretch_min = fi->stretch_min;
  fm->stretch_max = fi->stretch_max;
  fm->inst_width = fi->inst_width;
  fm->loaded = 1;
  fm->colour = 0;
  fm->inst_weight = tw;
  fm->opsz = to;
  ttf::font_var_set(&fm->font, tw != 0 ? static_cast<int64_t>(tw) * 65536 : -1,
                    fm->inst_width != 0 ? static_cast<int64_t>(fm->inst_width) * 65536 / 10 : -1,
                    to != 0 ? static_cast<int64_t>(to) * 65536 : -1);
  set->count = m + 1;
  return static_cast<uint32_t>(m);
}

uint32_t pick_instance(FontSet* set, uint32_t pick, uint32_t weight, uint32_t size) {
  if ((pick & 0xFFFF) == kNoFace) return pick;
  return (pick & 0xFFFF0000u) | vf_instance(set, pick & 0xFFFF, weight, size);
}

}  // namespace metrics
