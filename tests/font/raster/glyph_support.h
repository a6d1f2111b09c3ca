// Glyph outlines of real fonts for the rasteriser tests: a TrueType glyph's
// points scaled to 26.6 pixels (y up), and the glyph bitmap that the painter
// makes of them (the analytic rasteriser first, the cell sweep when it
// declines).
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "font/raster/aaa.h"
#include "font/raster/fgray.h"
#include "font/sfnt/ttf.h"
#include "outline_support.h"

namespace glyph_test {

inline constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A font file held in memory with its record.
struct LoadedFont {
  std::string bytes;
  ttf::Font font;
  bool ok = false;
  explicit LoadedFont(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    bytes = s.str();
    ttf::font_new(&font);
    ok = !bytes.empty() && ttf::font_init(&font, (const uint8_t*)bytes.data(), bytes.size());
  }
};

// The outline of glyph `g` at `px` pixels per em, shifted right by `dx`
// (26.6): false for CFF fonts and glyphs whose points do not load.
inline bool scaled_outline(const ttf::Font* f, uint32_t g, double px, int64_t dx,
                           outline_test::Outline* o) {
  std::vector<int64_t> xs(4096), ys(4096), flags(4096), ends(1024);
  int64_t contours = 0;
  int64_t n = ttf::font_points(f, g, xs.data(), ys.data(), flags.data(), ends.data(), 4096, 1024,
                               &contours);
  if (n < 0) return false;
  double k = px * 64.0 / ttf::font_upem(f);
  *o = outline_test::Outline{};
  for (int64_t i = 0; i < n; i++)
    o->add(std::llround(xs[(size_t)i] * k) + dx, std::llround(ys[(size_t)i] * k),
           flags[(size_t)i] == 1);
  o->ends.assign(ends.begin(), ends.begin() + contours);
  return true;
}

// A glyph bitmap: box as the glyph cache keeps it (left, top relative to the
// origin, y down) and its bytes.
struct GlyphBitmap {
  bool ok = false;
  bool analytic = false;
  int64_t left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> bytes;
};

// Rasterises like the painter does: the analytic rasteriser first, then the
// cell sweep over the outline's whole-pixel box.
inline GlyphBitmap rasterise(outline_test::Outline o) {
  GlyphBitmap b;
  if (o.points() == 0) {
    b.ok = true;
    b.width = b.height = 1;
    b.bytes = {0};
    return b;
  }
  std::vector<uint8_t> buf(1 << 16);
  int64_t box[4];
  if (aaa::aaa_render(o.xs.data(), o.ys.data(), o.tags.data(), o.ends.data(), o.points(),
                      o.contours(), box, buf.data(), (int64_t)buf.size())) {
    b.ok = b.analytic = true;
    b.left = box[0];
    b.top = box[1];
    b.width = box[2];
    b.height = box[3];
    b.bytes.assign(buf.begin(), buf.begin() + box[2] * box[3]);
    return b;
  }
  int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
  for (int64_t i = 0; i < o.points(); i++) {
    x0 = std::min(x0, o.xs[(size_t)i]);
    x1 = std::max(x1, o.xs[(size_t)i]);
    y0 = std::min(y0, o.ys[(size_t)i]);
    y1 = std::max(y1, o.ys[(size_t)i]);
  }
  x0 = aaa::floor_div64(x0) * 64;
  y0 = aaa::floor_div64(y0) * 64;
  x1 = aaa::ceil_div64(x1) * 64;
  y1 = aaa::ceil_div64(y1) * 64;
  b.width = (x1 - x0) / 64;
  b.height = (y1 - y0) / 64;
  if (b.width < 1 || b.height < 1 || b.height > 690) return b;
  for (int64_t i = 0; i < o.points(); i++) {
    o.xs[(size_t)i] -= x0;
    o.ys[(size_t)i] -= y0;
  }
  b.bytes.assign((size_t)(b.width * b.height), 0);
  b.ok = fgray::fg_render(o.xs.data(), o.ys.data(), o.tags.data(), o.ends.data(), o.points(),
                          o.contours(), b.width, b.height, b.bytes.data());
  b.left = x0 / 64;
  b.top = -(y1 / 64);
  return b;
}

}  // namespace glyph_test
