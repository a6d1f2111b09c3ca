// Fuzz target: opening an sfnt font and asking everything of it that does
// not need GSUB/GPOS — character mapping, advances, kern-table kerning,
// glyf and CFF outlines drawn into a raster, glyph points, colour lookups,
// and a variable instance with its glyph variations.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "font/raster/raster.h"
#include "font/sfnt/ttf.h"

namespace {
double cells[130 * 128];
uint8_t scratch[1 << 20];
int64_t xs[1100], ys[1100], flags[1100], ends[160];
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ttf::Font f;
  ttf::font_new(&f);
  if (!ttf::font_init(&f, data, size)) return 0;
  raster::Raster r;
  raster::raster_new(&r);
  raster::raster_attach(&r, cells, sizeof cells);
  uint32_t cps[] = {'A', 'g', 0x20, 0x627, 0x628, 0x1F600, 0xFFFF, 0x10FFFF};
  for (int pass = 0; pass < 2; pass++) {
    if (pass == 1 && !ttf::font_var_set(&f, 700 << 16, 75 << 16, 12 << 16)) break;
    for (uint32_t cp : cps) {
      uint32_t g = ttf::font_glyph_for(&f, cp);
      ttf::font_advance(&f, g);
      ttf::font_lsb(&f, g);
      ttf::font_kern(&f, g, g + 1);
      raster::raster_begin(&r, 128, 128, 0, 0);
      ttf::font_outline_m(&f, g, &r, scratch, sizeof scratch, 0, 10, 100, 0.05, 1, 0, 0.2, 1);
      raster::raster_finish(&r);
      int64_t contours;
      ttf::font_points(&f, g, xs, ys, flags, ends, 1100, 160, &contours);
      uint32_t first, count, pal, argb, layer_glyph;
      if (ttf::font_colr_find(&f, g, &first, &count) && count < 64)
        for (uint32_t i = 0; i < count; i++) {
          ttf::font_colr_layer(&f, first + i, &layer_glyph, &pal);
          ttf::font_cpal_argb(&f, pal, &argb);
        }
      ttf::font_adv_px(&f, g, 16);
    }
    for (uint32_t g = 0; g < 8; g++) {
      raster::raster_begin(&r, 128, 128, 0, 0);
      ttf::font_outline(&f, g, &r, scratch, sizeof scratch, 0, 0, 120, 0.1);
    }
  }
  ttf::font_typo_ascent(&f);
  ttf::font_x_height(&f);
  ttf::font_bbox_width(&f);
  return 0;
}
