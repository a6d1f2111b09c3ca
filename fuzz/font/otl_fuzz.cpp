// Fuzz target: GSUB and GPOS application. The input is opened as a font when
// it is one; otherwise the bytes from offset 2 serve as both a GSUB and a GPOS
// table. Substitution by every driver and feature the font code uses,
// pair kerning and single adjustments run over a few glyph runs.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "font/sfnt/otl.h"
#include "font/sfnt/ttf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ttf::Font f;
  ttf::font_new(&f);
  uint64_t gsub = 0, gpos = 0;
  if (ttf::font_init(&f, data, size)) {
    gsub = f.gsub_length ? f.gsub : 0;
    gpos = f.gpos_length ? f.gpos : 0;
    for (uint32_t cp : {0x627u, 0x644u, 0x628u, 0x66u}) {
      uint32_t out[16];
      ttf::font_shape_ctx(&f, 0x628, cp, 0x628, out, 16);
      ttf::font_glyph_ctx(&f, 0x644, cp, 0);
      ttf::font_advance(&f, out[0]);
      ttf::font_single_place(&f, out[0]);
    }
  } else if (size > 2) {
    gsub = gpos = 2;  // 0 means "no table": the tables start after two bytes
  }
  const uint32_t tags[] = {otl::tag4('l', 'i', 'g', 'a'), otl::tag4('c', 'c', 'm', 'p'),
                           otl::tag4('i', 'n', 'i', 't'), otl::tag4('k', 'e', 'r', 'n')};
  uint32_t run[16];
  for (uint32_t i = 0; i < 16; i++) run[i] = i < size ? data[i] : i;
  for (uint32_t tag : tags) {
    uint32_t out[8], lig;
    uint64_t n, used;
    for (uint32_t g = 0; g < 8; g++) {
      otl::otl_subst_single(data, size, gsub, tag, run[g]);
      otl::otl_multiple(data, size, gsub, tag, run[g], out, 8, &n);
      otl::otl_ligature(data, size, gsub, tag, run + g, 16 - g, &lig, &used);
      int32_t idx[4];
      uint32_t count;
      otl::otl_core(data, size, gpos, run[g], run[g + 1], idx, &count);
    }
  }
  uint64_t subs[4];
  uint64_t k = otl::otl_core_single_subs(data, size, gpos, subs, 4);
  for (uint64_t i = 0; i < k; i++) {
    int32_t a, av, p, pv;
    otl::otl_single_in(data, size, subs[i], run[0], &a, &av, &p, &pv);
  }
  return 0;
}
