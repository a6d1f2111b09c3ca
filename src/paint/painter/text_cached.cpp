// The cached text painter: untransformed text placed on whole device pixels
// with a quarter-pixel horizontal phase, each glyph's coverage bitmap taken
// from the glyph cache or made once (hinted, else from the plain outline),
// corrected by the brightness of the text colour and blended into the
// canvas; colour faces go to the colour-glyph painter.
#include <cstring>

#include "css/style/style.h"
#include "paint/painter/text_internal.h"

namespace painter {

namespace {

// Text larger than this is left to the general path before anything is
// blended, so that a bitmap too large for the glyph buffer never makes a
// run paint twice.
constexpr double kMaxCachedSize = 500;
// The glyph key holds sizes up to 65535 / 64 px; larger ones are not cached.
constexpr uint64_t kKeySizeMax = 65535;

// The coverage-correction table: sample rows 0 (black text), 3 and 7 (white
// text) at fixed inputs, linear between the samples and between the rows.
struct Gamma {
  uint8_t rows[8][256];
};

constexpr int kSampleIn[14] = {0, 1, 8, 16, 32, 64, 96, 128, 160, 192, 224, 240, 254, 255};
constexpr int kSampleRow[3][14] = {
    {0, 1, 8, 16, 32, 64, 95, 125, 156, 187, 218, 235, 253, 255},
    {0, 1, 9, 17, 34, 68, 101, 133, 165, 196, 226, 241, 254, 255},
    {0, 2, 14, 25, 44, 80, 112, 143, 172, 201, 229, 242, 254, 255},
};

constexpr double sample_line(int row, int a) {
  int j = 0;
  while (j < 12 && kSampleIn[j + 1] < a) ++j;
  double a0 = kSampleIn[j], a1 = kSampleIn[j + 1];
  double v0 = kSampleRow[row][j], v1 = kSampleRow[row][j + 1];
  return v0 + (v1 - v0) * (a - a0) / (a1 - a0);
}

constexpr Gamma make_gamma() {
  Gamma g{};
  for (int r = 0; r < 8; ++r) {
    for (int a = 0; a < 256; ++a) {
      double v;
      if (r <= 3) {
        v = sample_line(0, a) + (sample_line(1, a) - sample_line(0, a)) * r / 3.0;
      } else {
        v = sample_line(1, a) + (sample_line(2, a) - sample_line(1, a)) * (r - 3) / 4.0;
      }
      g.rows[r][a] = static_cast<uint8_t>(v + 0.5);
    }
  }
  return g;
}

constexpr Gamma kGamma = make_gamma();

struct Blit {
  Painter* p;
  const Cmd* c;
  TextClip clip;
  uint32_t row;
  uint32_t colour;  // text colour with the opacity applied
  const TextGrad* grad;
  uint64_t gly, zell, spar, b_in, b_cv;
};

void blit(Blit* b, const uint8_t* bits, int64_t gx, int64_t gy, uint32_t width, uint32_t height) {
  ++b->gly;
  const TextClip& k = b->clip;
  int64_t r0 = 0, r1 = height, c0 = 0, c1 = width;
  if (zuschnitt_an()) {
    r0 = k.y0 - gy > 0 ? k.y0 - gy : 0;
    r1 = k.y1 - gy < r1 ? k.y1 - gy : r1;
    c0 = k.x0 - gx > 0 ? k.x0 - gx : 0;
    c1 = k.x1 - gx < c1 ? k.x1 - gx : c1;
  }
  uint64_t all = static_cast<uint64_t>(width) * height;
  if (r0 >= r1 || c0 >= c1) {
    b->spar += all;
    return;
  }
  uint64_t seen = static_cast<uint64_t>(r1 - r0) * static_cast<uint64_t>(c1 - c0);
  b->zell += seen;
  b->spar += all - seen;
  Painter* p = b->p;
  for (int64_t r = r0; r < r1; ++r) {
    const uint8_t* row = bits + r * static_cast<int64_t>(width);
    int64_t py = gy + r;
    for (int64_t col = c0; col < c1; ++col) {
      uint8_t a = row[col];
      if (a == 0) continue;
      uint8_t a2 = gamma_fix(b->row, a);
      if (a2 > 127) ++p->glyph_ink;
      int64_t px = gx + col;
      if (px < 0 || py < 0) continue;
      uint32_t colour = b->colour;
      if (b->grad->on) {
        colour =
            with_alpha(text_grad_at(p, b->grad, static_cast<double>(px), static_cast<double>(py)),
                       b->c->opacity);
      }
      auto ux = static_cast<uint64_t>(px), uy = static_cast<uint64_t>(py);
      if (k.simple && px >= k.ix0 && px < k.ix1 && py >= k.iy0 && py < k.iy1) {
        ++b->b_in;
        if (a2 != 0 && (colour >> 24) != 0) canvas::a8_core(&p->canvas, ux, uy, colour, a2);
      } else {
        ++b->b_cv;
        canvas::canvas_blend_a8(&p->canvas, ux, uy, colour, a2);
      }
    }
  }
}

// Rasterises the plain outline of a glyph into glyph_buf; false when the
// bitmap is too large or the raster cannot hold it.
bool plain_bitmap(Painter* p, const GlyphStep& g, double fx, uint32_t phase, double base,
                  double size, int32_t* left, int32_t* top, uint32_t* width, uint32_t* height) {
  double ox = fx + phase / 4.0, oy = base;
  double l, r, t, b;
  uint64_t off, len;
  if (ttf::glyph_range(g.font, g.glyph, &off, &len)) {
    l = ox + ttf::rds16(g.font, off + 2) * g.k;
    r = ox + ttf::rds16(g.font, off + 6) * g.k;
    t = oy - ttf::rds16(g.font, off + 8) * g.k;
    b = oy - ttf::rds16(g.font, off + 4) * g.k;
  } else {
    l = ox - size;
    r = ox + 2 * size;
    t = oy - 2 * size;
    b = oy + size;
  }
  r += g.bold;
  if (g.skew != 0) {
    double e = fabs2(g.skew) * (b - t) + 1;
    l -= e;
    r += e;
  }
  double L = ffloor(l - 2), T = ffloor(t - 2), R = fceil2(r + 2), B = fceil2(b + 2);
  double W = R - L > 1 ? R - L : 1, H = B - T > 1 ? B - T : 1;
  if (W * H > static_cast<double>(kGlyphBufBytes)) return false;
  auto uw = static_cast<uint64_t>(W), uh = static_cast<uint64_t>(H);
  if (!raster::raster_begin(&p->ras2, uw, uh, L, T)) return false;
  for (int copy = 0; copy < (g.bold != 0 ? 2 : 1); ++copy) {
    ttf::outline_at(g.font, g.glyph, &p->ras2, p->outline_buf, kOutlineBytes, 0,
                    ox + (copy == 1 ? g.bold : 0), oy, g.k, 1, 0, g.skew, 1, 0, 0);
  }
  raster::raster_finish(&p->ras2);
  for (uint64_t y = 0; y < uh; ++y) {
    const double* cov = raster::raster_cov_row(&p->ras2, y);
    uint8_t* out = p->glyph_buf + y * uw;
    for (uint64_t x = 0; x < uw; ++x) {
      double v = cov[x] * 255 + 0.5;
      out[x] = !(v > 0) ? 0 : v >= 255 ? 255 : static_cast<uint8_t>(v);
    }
  }
  *left = static_cast<int32_t>(L - fx);
  *top = static_cast<int32_t>(T - base);
  *width = static_cast<uint32_t>(uw);
  *height = static_cast<uint32_t>(uh);
  return true;
}

}  // namespace

uint32_t gamma_row(uint32_t colour) {
  uint32_t r = (colour >> 16) & 255, g = (colour >> 8) & 255, b = colour & 255;
  return (r * 54 + g * 183 + b * 19) >> 13;
}

uint8_t gamma_fix(uint32_t row, uint8_t a) {
  return kGamma.rows[row & 7][a];
}

bool paint_text_cached(Painter* p, const Cmd* c) {
  TextSetup t;
  if (!text_setup(p, c, &t)) return true;
  if (!(t.size > 0)) return true;
  if (t.size > kMaxCachedSize || p->glyph_buf == nullptr) return false;
  TextGrad grad{};
  if (t.style->background_clip == 3 && t.style->gradient_kind != 0) {
    text_grad_setup(p, c, t.run, t.ascent, t.descent, &grad);
  }
  double k = p->scale;
  Blit b{p, c, text_clip(p), gamma_row(c->color), with_alpha(c->color, c->opacity), &grad, 0, 0, 0,
         0, 0};
  double pen = (t.run->x + c->x) * k;
  double base = ffloor((t.run->y + c->y) * k + 0.5);
  double ks = t.size * 64;
  uint64_t key_size = ks < 1 ? 1 : static_cast<uint64_t>(ks);
  bool cacheable = key_size <= kKeySizeMax;
  GlyphWalk walk;
  walk_start(&walk, &t, pen);
  GlyphStep g;
  bool ok = true;
  while (walk_next(&walk, &g)) {
    // Emoji presentation: a colour face picked for the code point stays;
    // U+FE0F after it asks for the emoji face.
    bool keep = g.cp >= 0x231A && metrics::fm_face_is_color(t.set, g.face);
    if (!keep && walk_cp(&walk, walk.i) == 0xFE0F) {
      uint32_t e = metrics::fm_pick_emoji(t.set, g.cp);
      if (e != metrics::kNoFace) {
        g.pick = g.face = e;
        g.font = face_font(t.set, e);
        g.glyph = ttf::font_glyph_for(g.font, g.cp);
        g.k = t.size / g.font->units_per_em;
        g.skew = 0;
        g.bold = 0;
      }
    }
    if (metrics::fm_face_is_color(t.set, g.face)) {
      uint32_t uid = metrics::fm_face_uid(t.set, g.face);
      uint32_t start = walk.i - 1;
      if (start + 1 < t.count) {
        uint32_t cps[12];
        uint32_t n = 0;
        // The look-ahead leaves the walk's chain cursor where it was, so the
        // walk goes on reading forwards from the glyph's own strand.
        const node::Strand* at = walk.at_strand;
        uint64_t at_base = walk.at_base;
        for (; n < 12 && start + n < t.count; ++n) cps[n] = walk_cp(&walk, start + n);
        walk.at_strand = at;
        walk.at_base = at_base;
        uint32_t lig = 0;
        uint64_t used = metrics::fm_emoji_lig(t.set, g.face, cps, n, &lig);
        if (used >= 2 && lig != 0 &&
            paint_color_glyph(p, g.font, uid, lig, g.pen_k, base, t.size, c->color, c->opacity,
                              b.clip)) {
          walk.pen = g.pen_k + ttf::font_adv_px(g.font, lig, t.size) + t.spacing;
          walk.i = start + static_cast<uint32_t>(used);
          walk.prev_glyph = 0;
          walk.prev_cp = 0;
          walk.prev_face = metrics::kNoFace;
          continue;
        }
      }
      if (g.glyph != 0 && paint_color_glyph(p, g.font, uid, g.glyph, g.pen_k, base, t.size,
                                            c->color, c->opacity, b.clip)) {
        walk.pen = g.pen_k + ttf::font_adv_px(g.font, g.glyph, t.size) + t.spacing;
        walk.prev_glyph = g.glyph;
        walk.prev_cp = g.cp;
        walk.prev_face = g.face;
        continue;
      }
    }
    int32_t adv = 0, place = 0;
    ttf::gpos_single(g.font, g.glyph, &adv, &place);
    double x = g.pen_k + place * g.k;
    double fx = ffloor(x);
    double ph = (x - fx) * 4 + 0.5;
    uint32_t phase = ph > 0 ? static_cast<uint32_t>(ph) : 0;
    if (phase >= 4) {
      phase = 0;
      fx += 1;
    }
    uint64_t mode = (g.bold != 0 ? 1 : 0) | (g.skew != 0 ? 2 : 0);
    gcache::GlyphKey key =
        gcache::gcache_key(metrics::fm_face_uid(t.set, g.face), g.glyph, key_size, phase, 0, mode);
    int32_t left = 0, top = 0;
    uint32_t width = 0, height = 0;
    const uint8_t* bits =
        cacheable ? gcache::gcache_find(&p->gcache, key, &left, &top, &width, &height) : nullptr;
    if (bits == nullptr && mode == 0 && cacheable &&
        hint_glyph(p, g.font, g.glyph, g.cp, static_cast<uint32_t>(key_size), phase, &left, &top,
                   &width, &height)) {
      bits = gcache::gcache_put(&p->gcache, key, left, top, width, height, p->glyph_buf);
      if (bits == nullptr) bits = p->glyph_buf;
    }
    if (bits == nullptr) {
      if (!plain_bitmap(p, g, fx, phase, base, t.size, &left, &top, &width, &height)) {
        ok = false;
        break;
      }
      bits = cacheable ? gcache::gcache_put(&p->gcache, key, left, top, width, height, p->glyph_buf)
                       : nullptr;
      if (bits == nullptr) bits = p->glyph_buf;
    }
    blit(&b, bits, static_cast<int64_t>(fx) + left, static_cast<int64_t>(base) + top, width,
         height);
    walk_advance(&walk, g);
  }
  painter_mcount(b.gly, b.zell, b.spar, b.b_in, b.b_cv);
  return ok;
}

}  // namespace painter
