// Text commands: the set-up and glyph walk both text painters share, the
// text gradient of a background clipped to the text, and the general path,
// which rasterises every glyph outline of the run into one coverage raster
// (under any transform), blurs it for shadows and blends it pixel by pixel.
#include <cmath>

#include "css/style/style.h"
#include "font/select/metrics.h"
#include "layout/box/box.h"
#include "layout/box/font.h"
#include "paint/painter/standin_effects.h"
#include "paint/painter/standin_gradient.h"
#include "paint/painter/text_internal.h"

namespace painter {

namespace {

constexpr double kMaxSize = 100000;

}  // namespace

bool text_setup(const Painter* p, const Cmd* c, TextSetup* t) {
  const auto* run = static_cast<const box::TextRun*>(c->payload.get());
  if (run == nullptr || run->end <= run->start || run->start < 0) return false;
  const cascade::Style* s = c->style;
  if (s == nullptr) s = run->style;
  if (s == nullptr) return false;
  if (!metrics::fm_present(p->fonts)) return false;
  t->run = run;
  t->style = s;
  t->set = p->fonts;
  t->req = box::font_req(s);
  t->size = s->font_size * p->scale;
  t->spacing = s->letter_spacing * p->scale;
  if (!(t->size < kMaxSize) || !(t->spacing > -kMaxSize && t->spacing < kMaxSize)) return false;
  t->ascent = metrics::fm_ascent(t->set, &t->req, t->size);
  t->descent = metrics::fm_descent(t->set, &t->req, t->size);
  t->first = static_cast<uint32_t>(run->start);
  t->count = static_cast<uint32_t>(run->end - run->start);
  return true;
}

Font* face_font(FontSet* set, uint32_t pick) {
  metrics::FontFace* f = metrics::fm_face_of(set, pick);
  return f == nullptr ? nullptr : metrics::fontset_font(f);
}

void walk_start(GlyphWalk* w, const TextSetup* t, double pen) {
  w->t = t;
  w->i = 0;
  w->pen = pen;
  w->prev_glyph = 0;
  w->prev_cp = 0;
  w->prev_face = metrics::kNoFace;
  w->at_strand = nullptr;
  w->at_base = 0;
}

uint32_t walk_cp(GlyphWalk* w, uint32_t i) {
  if (i >= w->t->count) return 0;
  const box::Box* b = w->t->run->box;
  const node::Node* n = b == nullptr ? nullptr : b->node.get();
  if (n == nullptr || n->kind != node::kText) return 0;
  const node::Chain* ch = static_cast<const node::Text*>(n)->data;
  const uint64_t index = uint64_t{w->t->first} + i;
  if (ch == nullptr || index >= ch->length) return 0;
  if (index < node::kChainInline) return ch->inline_points[index];
  const uint64_t k = index - node::kChainInline;
  const node::Strand* s = w->at_strand;
  uint64_t base = w->at_base;
  if (s == nullptr || k < base) {
    s = ch->first;
    base = 0;
  }
  for (; s != nullptr; s = s->next) {
    const uint64_t used = s->used > node::kStrandPoints ? node::kStrandPoints : s->used;
    if (k < base + used) {
      w->at_strand = s;
      w->at_base = base;
      return s->points[k - base];
    }
    base += used;
  }
  return 0;
}

bool walk_next(GlyphWalk* w, GlyphStep* g) {
  const TextSetup* t = w->t;
  while (w->i < t->count) {
    uint32_t cp = walk_cp(w, w->i);
    ++w->i;
    if (metrics::fm_ignorable(cp)) continue;
    uint32_t pick = metrics::fm_pick(t->set, &t->req, cp);
    Font* font = face_font(t->set, pick);
    if (font == nullptr || font->units_per_em == 0) continue;
    g->cp = cp;
    g->pick = pick;
    g->face = pick & 0xFFFF;
    g->font = font;
    g->glyph = ttf::font_glyph_for(font, cp);
    g->k = t->size / font->units_per_em;
    g->pen_k = w->pen;
    if (w->prev_glyph != 0 && w->prev_face == g->face) {
      int32_t kern = paint_core(t->set, g->face, font, w->prev_cp, cp, w->prev_glyph, g->glyph);
      g->pen_k = w->pen + kern * g->k;
    }
    g->skew = (pick & metrics::kSynthOblique) != 0 ? metrics::synth_shear() : 0;
    g->bold = (pick & metrics::kSynthBold) != 0 ? t->size * metrics::synth_bold_px() : 0;
    return true;
  }
  return false;
}

void walk_advance(GlyphWalk* w, const GlyphStep& g) {
  w->pen = g.pen_k + ttf::font_advance(g.font, g.glyph) * g.k + g.bold + w->t->spacing;
  w->prev_glyph = g.glyph;
  w->prev_cp = g.cp;
  w->prev_face = g.face;
}

TextClip text_clip(const Painter* p) {
  const Canvas* c = &p->canvas;
  uint64_t d = c->clip_depth;
  TextClip t{};
  auto lo = [](double v) -> int64_t {
    double f = ffloor(v);
    return f > 0 ? static_cast<int64_t>(f) : 0;
  };
  auto hi = [](double v, uint64_t limit) -> int64_t {
    double f = fceil2(v);
    if (v >= 9e15) f = static_cast<double>(limit);
    if (!(f > 0)) return 0;
    return f > static_cast<double>(limit) ? static_cast<int64_t>(limit) : static_cast<int64_t>(f);
  };
  t.x0 = lo(c->clip_x0[d]);
  t.y0 = lo(c->clip_y0[d]);
  t.x1 = hi(c->clip_x1[d], c->width);
  t.y1 = hi(c->clip_y1[d], c->height);
  t.simple = c->clip_mask[d] == nullptr && c->blend_mode == 0;
  canvas::clip_inner(c, &t.ix0, &t.iy0, &t.ix1, &t.iy1);
  return t;
}

void text_grad_setup(Painter* p, const Cmd* c, const box::TextRun* run, double ascent,
                     double descent, TextGrad* g) {
  const cascade::Style* s = c->style;
  g->on = false;
  if (s == nullptr || p->lut == nullptr) return;
  double k = p->scale;
  double left, top, right, bottom;
  if (c->variant == 0 && c->w > 0) {
    left = (c->x + c->p1) * k;
    top = (c->y + c->p2) * k;
    right = left + c->w * k;
    bottom = top + c->h * k;
  } else {
    left = run->x * k;
    right = left + run->w * k;
    top = run->y * k - ascent;
    bottom = run->y * k + descent;
  }
  double w = right - left, h = bottom - top;
  double theta = cascade::style_gradient_angle_box(s, w, h);
  g->sn = std::sin(theta);
  g->cs = std::cos(theta);
  g->length = fabs2(w * g->sn) + fabs2(h * g->cs);
  if (!(g->length > 0)) g->length = 1;
  g->cx = left + w / 2;
  g->cy = top + h / 2;
  g->rx = w / 2;
  g->ry = h / 2;
  g->radial = s->gradient_kind == 2;
  uint32_t n = s->gradient_count > 12 ? 12 : s->gradient_count;
  if (n == 0) return;
  double pos[12];
  uint32_t col[12];
  for (uint32_t i = 0; i < n; ++i) {
    col[i] = s->gradient_colors[i];
    double v = stop_pos(g->length, n, i, s, k);
    double prev = i == 0 ? -1e9 : pos[i - 1];
    pos[i] = v < prev ? prev : v;
  }
  uint64_t entries = lut_len(g->length, n);
  if (entries < 2) entries = 2;
  if (entries > kLutBytes / 4) entries = kLutBytes / 4;
  for (uint64_t j = 0; j < entries; ++j) {
    p->lut[j] = ramp_color(static_cast<double>(j) / static_cast<double>(entries - 1), n, pos, col);
  }
  grad_cache_forget(p->lut);
  g->entries = entries;
  g->on = true;
}

uint32_t text_grad_at(const Painter* p, const TextGrad* g, double px, double py) {
  double x = px + 0.5, y = py + 0.5, t;
  if (g->radial) {
    double dx = g->rx > 0 ? (x - g->cx) / g->rx : 0;
    double dy = g->ry > 0 ? (y - g->cy) / g->ry : 0;
    t = fsqrt2(dx * dx + dy * dy) / fsqrt2(2);
  } else {
    t = ((x - g->cx) * g->sn - (y - g->cy) * g->cs) / g->length + 0.5;
  }
  return lut_at(t, g->entries, p->lut);
}

void paint_text(Painter* p, const Cmd* c) {
  TextSetup t;
  if (!text_setup(p, c, &t)) return;
  double k = p->scale;
  bool shadow = c->variant != 0;
  double blur = shadow ? c->p1 * k : 0;
  if (!(blur < kMaxSize)) return;
  if (!(blur > 0)) blur = 0;
  double margin = blur + 2;
  double pen = t.run->x * k + c->x * k;
  double baseline = t.run->y * k + c->y * k;
  double width = t.run->w * k;
  double bx0, by0, bx1, by1;
  tbounds(p, &bx0, &by0, &bx1, &by1, pen - margin - t.size, baseline - t.ascent - margin,
          pen + width + margin + t.size, baseline + t.descent + margin);
  int64_t x0, y0, w, h;
  if (!window(p, &x0, &y0, &w, &h, bx0, by0, bx1, by1)) return;
  bool clip_text = t.style->background_clip == 3;
  if ((!shadow || (!(blur > 0) && !clip_text)) && p->has_transform == 0 &&
      gcache::gcache_ok(&p->gcache) && paint_text_cached(p, c)) {
    return;
  }
  auto uw = static_cast<uint64_t>(w), uh = static_cast<uint64_t>(h);
  if (!raster::raster_begin(&p->ras, uw, uh, static_cast<double>(x0), static_cast<double>(y0))) {
    return;
  }
  const double* m = p->transform;
  bool tf = p->has_transform != 0;
  GlyphWalk walk;
  walk_start(&walk, &t, pen);
  GlyphStep g;
  while (walk_next(&walk, &g)) {
    double m0 = 1, m1 = 0, m2 = g.skew, m3 = 1;
    if (tf) {
      m0 = m[0];
      m1 = -m[1];
      m2 = m[0] * g.skew - m[2];
      m3 = m[3] - m[1] * g.skew;
    }
    for (int copy = 0; copy < (g.bold != 0 ? 2 : 1); ++copy) {
      double ox = g.pen_k + (copy == 1 ? g.bold : 0);
      double X = tpx(p, ox, baseline), Y = tpy(p, ox, baseline);
      ttf::outline_at(g.font, g.glyph, &p->ras, p->outline_buf, kOutlineBytes, 0, X, Y, g.k, m0, m1,
                      m2, m3, 0, 0);
    }
    walk_advance(&walk, g);
  }
  raster::raster_finish(&p->ras);
  uint32_t colour = with_alpha(c->color, c->opacity);
  if (shadow && blur > 0) {
    double sigma = static_cast<float>(blur / 2);
    if (!tf && sigma > 0 && sigma <= 50 &&
        static_cast<double>(skg_plan(sigma)) <= margin + t.size) {
      blur_skia(p, uw, uh, sigma);
      sk_a8_compose(p, uw, uh, x0, y0, colour);
      return;
    }
    int64_t n = box_size(blur);
    for (int i = 0; i < 3; ++i) blur_pass(p, uw, uh, n);
  }
  TextGrad grad{};
  if (!shadow && clip_text && t.style->gradient_kind != 0) {
    text_grad_setup(p, c, t.run, t.ascent, t.descent, &grad);
  }
  for (uint64_t ry = 0; ry < uh; ++ry) {
    const double* cov = raster::raster_cov_row(&p->ras, ry);
    for (uint64_t rx = 0; rx < uw; ++rx) {
      double a = cov[rx];
      if (!(a > 0)) continue;
      if (a > 0.5) ++p->glyph_ink;
      auto X = static_cast<uint64_t>(x0) + rx, Y = static_cast<uint64_t>(y0) + ry;
      uint32_t col =
          grad.on
              ? with_alpha(text_grad_at(p, &grad, static_cast<double>(X), static_cast<double>(Y)),
                           c->opacity)
              : colour;
      canvas::canvas_blend(&p->canvas, X, Y, col, a > 1 ? 1 : a);
    }
  }
}

}  // namespace painter
