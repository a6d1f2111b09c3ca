// Fuzz target: the bytes as a `CFF ` or `CFF2` table (the first byte picks
// the version as the table itself says), every glyph's charstring run into a
// raster: subroutine nesting, stack overflow, hint masks and flex operators.
#include <cstddef>
#include <cstdint>

#include "font/raster/raster.h"
#include "font/sfnt/cff.h"

namespace {
double cells[66 * 64];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cff::Cff c;
  cff::cff_new(&c);
  if (!cff::cff_init(&c, data, size, 1000)) return 0;
  raster::Raster r;
  raster::raster_new(&r);
  raster::raster_attach(&r, cells, sizeof cells);
  uint32_t n = cff::cff_num_glyphs(&c);
  for (uint32_t g = 0; g < n && g < 64; g++) {
    raster::raster_begin(&r, 64, 64, 0, 0);
    cff::cff_outline(&c, g, &r, 4, 60, 0.06, 1, 0, 0.1, 1);
    raster::raster_finish(&r);
  }
  return 0;
}
