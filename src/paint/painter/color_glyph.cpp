// Colour glyphs: layered COLR (version 0, CPAL palette 0) glyphs composited
// layer by layer, and embedded PNG bitmaps of a CBDT strike resampled by
// area; the finished straight-alpha bitmap is kept in the glyph cache and
// blended into the canvas with its own alpha as coverage.
#include <cstring>

#include "paint/image/standin_png.h"
#include "paint/painter/painter.h"

namespace painter {

namespace {

uint64_t emoji_drawn = 0;
uint64_t emoji_built = 0;

double floor_d(double v) {
  return ffloor(v);
}
double ceil_d(double v) {
  return fceil2(v);
}

// Bitmaps larger than the glyph buffer are refused.
bool fits(double w, double h) {
  return w >= 1 && h >= 1 && w * h * 4 <= static_cast<double>(kGlyphBufBytes);
}

bool colr_build(Painter* p, Font* f, uint32_t first, uint32_t count, double X, double Y,
                double size, uint32_t colour, int32_t* left, int32_t* top, uint32_t* width,
                uint32_t* height) {
  if (f->units_per_em == 0) return false;
  double k = size / f->units_per_em;
  bool any = false;
  int32_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t g = 0, pal = 0;
    ttf::font_colr_layer(f, first + i, &g, &pal);
    uint64_t off, len;
    if (!ttf::glyph_range(f, g, &off, &len)) continue;
    int32_t a = ttf::rds16(f, off + 2), b = ttf::rds16(f, off + 4);
    int32_t c = ttf::rds16(f, off + 6), d = ttf::rds16(f, off + 8);
    if (!any || a < x_min) x_min = a;
    if (!any || b < y_min) y_min = b;
    if (!any || c > x_max) x_max = c;
    if (!any || d > y_max) y_max = d;
    any = true;
  }
  if (!any) return false;
  double L = floor_d(X + x_min * k) - 1, T = floor_d(Y - y_max * k) - 1;
  double R = ceil_d(X + x_max * k) + 1, B = ceil_d(Y - y_min * k) + 1;
  double w = R - L > 1 ? R - L : 1, h = B - T > 1 ? B - T : 1;
  if (!fits(w, h)) return false;
  auto uw = static_cast<uint64_t>(w), uh = static_cast<uint64_t>(h);
  auto* words = reinterpret_cast<uint32_t*>(p->glyph_buf);
  null_words(words, uw * uh);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t g = 0, pal = 0;
    ttf::font_colr_layer(f, first + i, &g, &pal);
    uint32_t lc = 0;
    if (!ttf::font_cpal_argb(f, pal, &lc)) lc = colour;
    if (!raster::raster_begin(&p->ras2, uw, uh, L, T)) continue;
    ttf::outline_at(f, g, &p->ras2, p->outline_buf, kOutlineBytes, 0, X, Y, k, 1, 0, 0, 1, 0, 0);
    raster::raster_finish(&p->ras2);
    colr_layer_into(p, words, uh, uw, lc);
  }
  words_unpremultiply(words, uw * uh);
  *left = static_cast<int32_t>(L - X);
  *top = static_cast<int32_t>(T - Y);
  *width = static_cast<uint32_t>(uw);
  *height = static_cast<uint32_t>(uh);
  return true;
}

bool cbdt_build(Painter* p, Font* f, uint32_t glyph, double X, double Y, double size, int32_t* left,
                int32_t* top, uint32_t* width, uint32_t* height) {
  if (f->cb_ppem == 0) return false;
  uint64_t off = 0, len = 0;
  int32_t gw = 0, gh = 0, bx = 0, by = 0;
  if (!ttf::font_cbdt_glyph(f, glyph, &off, &len, &gw, &gh, &bx, &by)) return false;
  if (off > f->length || len > f->length - off) return false;
  image::DecodedImage img{};
  if (!png::decode_png(f->data + off, len, &img)) return false;
  const auto* src = reinterpret_cast<const uint32_t*>(img.pixels);
  if (src == nullptr || img.width == 0 || img.height == 0 ||
      img.width > img.byte_size / 4 / img.height) {
    png::decoded_free(&img);
    return false;
  }
  double k = size / f->cb_ppem;
  double iw = static_cast<double>(img.width), ih = static_cast<double>(img.height);
  double ox = X + bx * k, oy = Y - by * k;
  double L = floor_d(ox), T = floor_d(oy), R = ceil_d(ox + iw * k), B = ceil_d(oy + ih * k);
  double w = R - L > 1 ? R - L : 1, h = B - T > 1 ? B - T : 1;
  if (!fits(w, h) || !(k > 0)) {
    png::decoded_free(&img);
    return false;
  }
  auto uw = static_cast<uint64_t>(w), uh = static_cast<uint64_t>(h);
  auto* out = reinterpret_cast<uint32_t*>(p->glyph_buf);
  double area = 1 / (k * k);
  for (uint64_t j = 0; j < uh; ++j) {
    double sy0 = (T + j - oy) / k, sy1 = (T + j + 1 - oy) / k;
    sy0 = sy0 < 0 ? 0 : sy0;
    sy1 = sy1 > ih ? ih : sy1;
    for (uint64_t i = 0; i < uw; ++i) {
      double sx0 = (L + i - ox) / k, sx1 = (L + i + 1 - ox) / k;
      sx0 = sx0 < 0 ? 0 : sx0;
      sx1 = sx1 > iw ? iw : sx1;
      double sa = 0, sr = 0, sg = 0, sb = 0;
      if (sx0 < sx1 && sy0 < sy1) {
        for (auto yy = static_cast<uint64_t>(sy0); static_cast<double>(yy) < sy1; ++yy) {
          double oh = (yy + 1.0 < sy1 ? yy + 1.0 : sy1) - (yy > sy0 ? yy : sy0);
          for (auto xx = static_cast<uint64_t>(sx0); static_cast<double>(xx) < sx1; ++xx) {
            double owd = (xx + 1.0 < sx1 ? xx + 1.0 : sx1) - (xx > sx0 ? xx : sx0);
            uint32_t v = src[yy * img.width + xx];
            double a = v >> 24, wgt = owd * oh;
            sa += a * wgt;
            sr += (v & 255) * (a / 255) * wgt;
            sg += ((v >> 8) & 255) * (a / 255) * wgt;
            sb += ((v >> 16) & 255) * (a / 255) * wgt;
          }
        }
      }
      double mean = sa / area;
      uint32_t word = 0;
      if (mean >= 0.5) {
        word = clamp255(mean) << 24 | clamp255(sr / area * 255 / mean) << 16 |
               clamp255(sg / area * 255 / mean) << 8 | clamp255(sb / area * 255 / mean);
      }
      out[j * uw + i] = word;
    }
  }
  png::decoded_free(&img);
  *left = static_cast<int32_t>(L - X);
  *top = static_cast<int32_t>(T - Y);
  *width = static_cast<uint32_t>(uw);
  *height = static_cast<uint32_t>(uh);
  return true;
}

}  // namespace

uint32_t clamp255(double v) {
  double t = v + 0.5;
  if (!(t > 0)) return 0;
  return t >= 255 ? 255 : static_cast<uint32_t>(t);
}

void null_words(uint32_t* words, uint64_t count) {
  std::memset(words, 0, count * 4);
}

void words_unpremultiply(uint32_t* words, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) {
    uint32_t v = words[i], a = v >> 24;
    if (a == 0 || a == 255) continue;
    uint32_t out = v & 0xFF000000u;
    for (uint32_t shift = 0; shift <= 16; shift += 8) {
      out |= clamp255(((v >> shift) & 255) * 255.0 / a) << shift;
    }
    words[i] = out;
  }
}

void colr_layer_into(Painter* p, uint32_t* words, uint64_t rows, uint64_t cols, uint32_t colour) {
  const Raster* r = &p->ras2;
  double ca = (colour >> 24) / 255.0;
  for (uint64_t y = 0; y < rows && y < r->height; ++y) {
    const double* cov = raster::raster_cov_row(r, y);
    for (uint64_t x = 0; x < cols && x < r->width; ++x) {
      double c = cov[x];
      if (!(c > 0)) continue;
      if (c > 1) c = 1;
      double a = ca * c;
      uint32_t d = words[y * cols + x];
      uint32_t out = clamp255(a * 255 + (d >> 24) * (1 - a)) << 24;
      for (uint32_t shift = 0; shift <= 16; shift += 8) {
        out |= clamp255(((colour >> shift) & 255) * a + ((d >> shift) & 255) * (1 - a)) << shift;
      }
      words[y * cols + x] = out;
    }
  }
}

bool color_glyph_build(Painter* p, Font* font, uint32_t glyph, double ox, double oy, double size,
                       uint32_t colour, int32_t* left, int32_t* top, uint32_t* width,
                       uint32_t* height) {
  if (p->glyph_buf == nullptr || font == nullptr) return false;
  uint32_t first = 0, count = 0;
  bool ok;
  if (ttf::font_has_colr(font) && ttf::font_colr_find(font, glyph, &first, &count)) {
    ok = colr_build(p, font, first, count, ox, oy, size, colour, left, top, width, height);
  } else {
    ok = cbdt_build(p, font, glyph, ox, oy, size, left, top, width, height);
  }
  if (ok) ++emoji_built;
  return ok;
}

bool paint_color_glyph(Painter* p, Font* font, uint32_t face_uid, uint32_t glyph, double pen_x,
                       double baseline, double size, uint32_t colour, double opacity,
                       const TextClip& clip) {
  if (!(size > 0) || !(size < 1e6)) return false;
  double X = floor_d(pen_x + 0.5), Y = floor_d(baseline + 0.5);
  double ks = size * 4 + 0.5;
  uint64_t key_size = ks < 1 ? 1 : static_cast<uint64_t>(ks);
  gcache::GlyphKey key = gcache::gcache_key(face_uid + 0x8000, glyph, key_size, 0, 0, 0);
  int32_t left = 0, top = 0;
  uint32_t width = 0, height = 0;
  const uint8_t* bits = gcache::gcache_find(&p->gcache, key, &left, &top, &width, &height);
  if (bits != nullptr) {
    width /= 4;
  } else {
    if (!color_glyph_build(p, font, glyph, X, Y, size, colour, &left, &top, &width, &height)) {
      return false;
    }
    bits = gcache::gcache_put(&p->gcache, key, left, top, width * 4, height, p->glyph_buf);
    if (bits == nullptr) bits = p->glyph_buf;
  }
  const auto* words = reinterpret_cast<const uint32_t*>(bits);
  int64_t gx = static_cast<int64_t>(X) + left, gy = static_cast<int64_t>(Y) + top;
  int64_t r0 = clip.y0 - gy > 0 ? clip.y0 - gy : 0;
  int64_t r1 = clip.y1 - gy < static_cast<int64_t>(height) ? clip.y1 - gy : height;
  int64_t c0 = clip.x0 - gx > 0 ? clip.x0 - gx : 0;
  int64_t c1 = clip.x1 - gx < static_cast<int64_t>(width) ? clip.x1 - gx : width;
  ++emoji_drawn;
  for (int64_t r = r0; r < r1; ++r) {
    for (int64_t c = c0; c < c1; ++c) {
      uint32_t w;
      std::memcpy(&w, words + r * static_cast<int64_t>(width) + c, 4);
      if ((w >> 24) == 0) continue;
      bool ink = (w >> 24) > 127;
      if (opacity < 1) w = with_alpha(w, opacity);
      if (ink) ++p->glyph_ink;
      int64_t px = gx + c, py = gy + r;
      if (px < 0 || py < 0) continue;
      if (clip.simple && px >= clip.ix0 && px < clip.ix1 && py >= clip.iy0 && py < clip.iy1) {
        canvas::blend_inside(&p->canvas, static_cast<uint64_t>(px), static_cast<uint64_t>(py), w,
                             1.0);
      } else {
        canvas::canvas_blend(&p->canvas, static_cast<uint64_t>(px), static_cast<uint64_t>(py), w,
                             1.0);
      }
    }
  }
  return true;
}

}  // namespace painter
