// Stamps: opacity, transform and clip passes over a laid-out subtree.
#include "layout/box/stamp.h"

#include <cmath>

#include "breath/breath.h"
#include "css/shapes/shape.h"
#include "css/style/style.h"
#include "css/values/effects.h"
#include "layout/box/scroll.h"
#include "layout/box/standin.h"
#include "lib/gc/heap.h"

namespace {

// The basic-shape record a style keeps for clip-path or the legacy clip;
// null when there is none (the checked cast refuses any other record).
const clip::Form* form_of(const void* p) {
  return static_cast<const clip::Form*>(rt::gc_as_raw(p, gc::kTypeForm));
}

}  // namespace

namespace cascade {

bool style_needs_layer(const Style* s) {
  if (s == nullptr) return false;
  if (standin::style_filter_n(s) != 0 || standin::style_bfilter_n(s) != 0) return true;
  if (standin::style_mask_grad(s) != nullptr) return true;
  if (style_blend(s) != 0) return true;
  const clip::Form* cp = form_of(style_clip_path(s));
  return cp != nullptr && cp->kind >= 1 && cp->kind <= 4;
}

}  // namespace cascade

namespace box {

namespace {

constexpr uint32_t kBreathSite = 14;

uint32_t position_of(const Box* b) {
  return b->style == nullptr ? 0 : cascade::style_position(b->style);
}

bool has_transform(const Box* b) {
  return b->style != nullptr && cascade::style_has_transform(b->style);
}

ClipRect padding_box(const Box* b) {
  return {b->x + b->border_left, b->y + b->border_top, b->x + b->w - b->border_right,
          b->y + b->h - b->border_bottom};
}

}  // namespace

void box_stamp_alpha(Box* b, double p) {
  if (b == nullptr) return;
  breath::breath_tick_s(kBreathSite);
  const Style* s = b->style;
  if (s == nullptr || cascade::style_needs_layer(s)) {
    b->alpha = p;
  } else {
    b->alpha = cascade::style_opacity(s) * p;
  }
  uint64_t n = box_kids(b);
  for (uint64_t i = 0; i < n; ++i) box_stamp_alpha(box_kid(b, i), b->alpha);
}

void box_stamp_transform(Box* b, const double P[6]) {
  if (b == nullptr) return;
  breath::breath_tick_s(kBreathSite);
  box_scroll_apply(b);
  double M[6] = {P[0], P[1], P[2], P[3], P[4], P[5]};
  bool changed = false;
  for (int i = 0; i < 6; ++i) {
    if (!(M[i] == kIdentity[i])) changed = true;
  }
  if (has_transform(b)) {
    const Style* s = b->style;
    double T[6] = {1, 0, 0, 1, 0, 0};
    cascade::transform_matrix(s, T, b->w, b->h);
    double ox = cascade::style_transform_origin(s, 0);
    double oy = cascade::style_transform_origin(s, 1);
    if (cascade::style_transform_origin_unit(s, 0) == 1) ox = ox * b->w / 100;
    if (cascade::style_transform_origin_unit(s, 1) == 1) oy = oy * b->h / 100;
    double cx = b->x + ox;
    double cy = b->y + oy;
    double L[6] = {T[0],
                   T[1],
                   T[2],
                   T[3],
                   T[4] + cx - (T[0] * cx + T[2] * cy),
                   T[5] + cy - (T[1] * cx + T[3] * cy)};
    M[0] = P[0] * L[0] + P[2] * L[1];
    M[1] = P[1] * L[0] + P[3] * L[1];
    M[2] = P[0] * L[2] + P[2] * L[3];
    M[3] = P[1] * L[2] + P[3] * L[3];
    M[4] = P[0] * L[4] + P[2] * L[5] + P[4];
    M[5] = P[1] * L[4] + P[3] * L[5] + P[5];
    changed = true;
  }
  if (changed) {
    if (b->xf == nullptr) {
      Result<BoxXf> x = boxxf_new();
      if (x.status == 0) b->xf = x.value;
    }
    BoxXf* xf = b->xf;
    if (xf != nullptr) {
      xf->a = M[0];
      xf->b = M[1];
      xf->c = M[2];
      xf->d = M[3];
      xf->e = M[4];
      xf->f = M[5];
    }
  }
  b->has_xf = changed ? 1 : 0;
  uint64_t n = box_kids(b);
  for (uint64_t i = 0; i < n; ++i) box_stamp_transform(box_kid(b, i), M);
}

void box_stamp_clip(Box* b, double x0, double y0, double x1, double y1) {
  ClipRect r = {x0, y0, x1, y1};
  box_stamp_clip2(b, r, r, r);
}

void box_stamp_clip2(Box* b, ClipRect A, ClipRect B, ClipRect C) {
  if (b == nullptr) return;
  breath::breath_tick_s(kBreathSite);
  const Style* s = b->style;
  uint32_t pos = position_of(b);
  ClipRect own = A;
  if (pos == 2 || pos == 3) {
    const clip::Form* f = form_of(cascade::style_clip_alt(s));
    if (f != nullptr && f->kind == 7) {
      if (f->rect_auto[0] == 0) own.y0 = std::fmax(own.y0, b->y + f->rect[0]);
      if (f->rect_auto[1] == 0) own.x1 = std::fmin(own.x1, b->x + f->rect[1]);
      if (f->rect_auto[2] == 0) own.y1 = std::fmin(own.y1, b->y + f->rect[2]);
      if (f->rect_auto[3] == 0) own.x0 = std::fmax(own.x0, b->x + f->rect[3]);
    }
  }
  b->clip_x0 = own.x0;
  b->clip_y0 = own.y0;
  b->clip_x1 = own.x1;
  b->clip_y1 = own.y1;
  bool clips = s != nullptr && cascade::style_overflow(s) != 0;
  ClipRect content = own;
  if (clips) {
    ClipRect pb = padding_box(b);
    content.x0 = std::fmax(pb.x0, own.x0);
    content.y0 = std::fmax(pb.y0, own.y0);
    content.x1 = std::fmin(pb.x1, own.x1);
    content.y1 = std::fmin(pb.y1, own.y1);
  }
  b->kid_clip_x0 = content.x0;
  b->kid_clip_y0 = content.y0;
  b->kid_clip_x1 = content.x1;
  b->kid_clip_y1 = content.y1;

  double r[4] = {0, 0, 0, 0};
  bool rounded = false;
  if (clips) {
    double iw = b->w - b->border_left - b->border_right;
    double ih = b->h - b->border_top - b->border_bottom;
    for (uint32_t k = 0; k < 4; ++k) {
      r[k] = clip_corner(s, k, iw, ih);
      if (r[k] > 0) rounded = true;
    }
  }
  if (!rounded && b->corner_clip > 0) {
    double mask = std::floor(b->corner_clip / 1000000.0);
    double radius = b->corner_clip - mask * 1000000.0;
    if (radius > 0) {
      uint32_t m = static_cast<uint32_t>(mask);
      for (uint32_t k = 0; k < 4; ++k) {
        if ((m & (1u << k)) != 0) {
          r[k] = radius;
          rounded = true;
        }
      }
    }
  }
  bool transformed = has_transform(b);
  ClipRect B2 = (pos != 0 || transformed) ? content : B;
  ClipRect C2 = transformed ? content : C;
  ClipRect pb = padding_box(b);
  uint64_t n = box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* c = box_kid(b, i);
    if (c == nullptr) continue;
    if (rounded && c->kind != kInline && c->kind != kTextBox) {
      c->corner_clip = clip_touch(c, pb, r[0], r[1], r[2], r[3]);
    } else {
      c->corner_clip = 0;
    }
    uint32_t cp = position_of(c);
    if (cp == 3) {
      box_stamp_clip2(c, C2, B2, C2);
    } else if (cp == 2) {
      box_stamp_clip2(c, B2, B2, C2);
    } else {
      box_stamp_clip2(c, content, B2, C2);
    }
  }
}

void box_stamp_font(Box* b, uint64_t fonts) {
  if (b == nullptr) return;
  breath::breath_tick_s(kBreathSite);
  b->fonts = fonts;
  uint64_t n = box_kids(b);
  for (uint64_t i = 0; i < n; ++i) box_stamp_font(box_kid(b, i), fonts);
}

void reset_box_geometry(Box* b) {
  breath::breath_tick_s(kBreathSite);
  b->x = b->y = b->w = b->h = 0;
  b->margin_top = b->margin_right = b->margin_bottom = b->margin_left = 0;
  b->border_top = b->border_right = b->border_bottom = b->border_left = 0;
  b->padding_top = b->padding_right = b->padding_bottom = b->padding_left = 0;
  b->baseline = 0;
  b->static_x = b->static_y = 0;
  b->rel_dx = b->rel_dy = 0;
  b->mtop_pos = b->mtop_neg = 0;
  b->mlead_pos = b->mlead_neg = 0;
  b->mbot_pos = b->mbot_neg = 0;
  b->lines = nullptr;
  b->frags = nullptr;
  b->runs = nullptr;
  b->scroll_y = 0;
  b->flags &= ~static_cast<uint32_t>(kFlagCollapseThrough | kFlagPlaced | kFlagStaticVp);
  uint64_t n = box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* c = box_kid(b, i);
    if (c != nullptr) reset_box_geometry(c);
  }
}

double clip_corner(const Style* s, uint32_t k, double iw, double ih) {
  double r = cascade::style_radius(s, 2 * k);
  uint32_t u = cascade::style_radius_unit(s, 2 * k);
  if (u == 1) {
    r = r * iw / 100;
  } else if (u != 0) {
    r = 0;
  }
  r = std::fmax(r, 0.0);
  r = std::fmin(r, iw / 2);
  r = std::fmin(r, ih / 2);
  return r;
}

bool near(double a, double b) {
  return std::fabs(a - b) <= 0.75;
}

double clip_touch(const Box* c, ClipRect rc, double r0, double r1, double r2, double r3) {
  const double r[4] = {r0, r1, r2, r3};
  const double cx[4] = {c->x, c->x + c->w, c->x + c->w, c->x};
  const double cy[4] = {c->y, c->y, c->y + c->h, c->y + c->h};
  const double px[4] = {rc.x0, rc.x1, rc.x1, rc.x0};
  const double py[4] = {rc.y0, rc.y0, rc.y1, rc.y1};
  uint32_t mask = 0;
  double radius = 0;
  for (uint32_t k = 0; k < 4; ++k) {
    if (r[k] > 0 && near(cx[k], px[k]) && near(cy[k], py[k])) {
      mask |= 1u << k;
      if (r[k] > radius) radius = r[k];
    }
  }
  return mask == 0 ? 0.0 : mask * 1000000.0 + radius;
}

double tmap_x(const Box* b, double x, double y) {
  const BoxXf* m = b->xf;
  if (m == nullptr) return x;
  return m->a * x + m->c * y + m->e;
}

double tmap_y(const Box* b, double x, double y) {
  const BoxXf* m = b->xf;
  if (m == nullptr) return y;
  return m->b * x + m->d * y + m->f;
}

bool tunmap(const Box* b, double x, double y, double* out_x, double* out_y) {
  const BoxXf* m = b->xf;
  if (m == nullptr) {
    *out_x = x;
    *out_y = y;
    return true;
  }
  double det = m->a * m->d - m->b * m->c;
  if (det == 0) return false;
  double px = x - m->e;
  double py = y - m->f;
  *out_x = (m->d * px - m->c * py) / det;
  *out_y = (m->a * py - m->b * px) / det;
  return true;
}

double mrd(const double m[6], uint32_t i) {
  rt::check_index(i, 6);
  return m[i];
}

}  // namespace box
