// The small shaping interface: positional forms of joining scripts from a
// character's two neighbours, the glyph or glyph sequence of a code point in
// that form (through GSUB "ccmp", "init", "medi" and "fina"), and ligatures
// ("liga", "rlig", "ccmp") at the start of a glyph run.
#include "font/sfnt/arabic_data.h"
#include "font/sfnt/otl.h"
#include "font/sfnt/ttf.h"

namespace ttf {

namespace {

enum : uint32_t { kU = 0, kL = 1, kR = 2, kD = 3, kC = 4, kT = 5 };

uint32_t form_tag(uint32_t form) {
  switch (form) {
    case 1:
      return otl::tag4('i', 'n', 'i', 't');
    case 2:
      return otl::tag4('m', 'e', 'd', 'i');
    default:
      return otl::tag4('f', 'i', 'n', 'a');
  }
}

}  // namespace

bool joins_left(uint32_t type) {
  return type == kD || type == kL || type == kC;
}

bool joins_right(uint32_t type) {
  return type == kD || type == kR || type == kC;
}

uint32_t arabic_form(uint32_t prev, uint32_t cp, uint32_t next) {
  uint32_t t = arabic_data::joining_type(cp);
  if (t != kD && t != kR) return 0;
  if (prev != 0 && arabic_data::joining_type(prev) == kT) prev = 0;
  if (next != 0 && arabic_data::joining_type(next) == kT) next = 0;
  bool before = prev != 0 && joins_left(arabic_data::joining_type(prev));
  bool after = next != 0 && joins_right(arabic_data::joining_type(next));
  if (t == kR) return before ? 3 : 0;
  if (before && after) return 2;
  if (before) return 3;
  if (after) return 1;
  return 0;
}

uint32_t font_glyph_ctx(const Font* f, uint32_t prev, uint32_t cp, uint32_t next) {
  uint32_t g = font_glyph_for(f, cp);
  if (g == 0 || f->gsub_length == 0) return g;
  uint32_t form = arabic_form(prev, cp, next);
  if (form == 0) return g;
  return otl::otl_subst_single(f->data, f->length, f->gsub, form_tag(form), g);
}

uint64_t font_shape_ctx(const Font* f, uint32_t prev, uint32_t cp, uint32_t next, uint32_t* out,
                        uint64_t capacity) {
  if (capacity == 0) return 0;  // no room: nothing is written
  uint32_t g = font_glyph_for(f, cp);
  out[0] = g;
  if (g == 0 || f->gsub_length == 0) return 1;
  uint32_t form = arabic_form(prev, cp, next);
  if (form == 0) return 1;
  uint64_t count = 1;
  otl::otl_multiple(f->data, f->length, f->gsub, otl::tag4('c', 'c', 'm', 'p'), g, out, capacity,
                    &count);
  uint32_t result[16];
  uint64_t len = 0;
  for (uint64_t i = 0; i < count && len < 16 && len < capacity; i++) {
    uint32_t tmp[8];
    uint64_t n = 1;
    otl::otl_multiple(f->data, f->length, f->gsub, form_tag(form), out[i], tmp, 8, &n);
    for (uint64_t j = 0; j < n && len < 16 && len < capacity; j++) result[len++] = tmp[j];
  }
  if (len == 0) return count;
  for (uint64_t i = 0; i < len; i++) out[i] = result[i];
  return len;
}

static uint64_t ligature_by(const Font* f, uint32_t feature, const uint32_t* glyphs, uint64_t count,
                            uint32_t* lig) {
  uint64_t consumed = 0;
  if (otl::otl_ligature(f->data, f->length, f->gsub, feature, glyphs, count, lig, &consumed))
    return consumed;
  return 0;
}

uint64_t font_ligature(const Font* f, const uint32_t* glyphs, uint64_t count, uint32_t* lig) {
  if (f->gsub_length == 0 || count < 2) return 0;
  uint64_t n = ligature_by(f, otl::tag4('l', 'i', 'g', 'a'), glyphs, count, lig);
  if (n == 0) n = ligature_by(f, otl::tag4('r', 'l', 'i', 'g'), glyphs, count, lig);
  return n;
}

uint64_t font_ccmp_ligature(const Font* f, const uint32_t* glyphs, uint64_t count, uint32_t* lig) {
  if (f->gsub_length == 0 || count < 2) return 0;
  return ligature_by(f, otl::tag4('c', 'c', 'm', 'p'), glyphs, count, lig);
}

}  // namespace ttf
