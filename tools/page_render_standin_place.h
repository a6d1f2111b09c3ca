// Stand-in for the placement step of document layout, as far as page-render
// needs it: block and inline layout leave each box relative to its parent's
// content box and each block's line fragments and text runs relative to the
// block's own content box; this turns them into page coordinates and applies
// relative-position offsets of block-level boxes. Absolutely positioned
// boxes only get their static position converted. The document layout
// driver replaces this file.
#pragma once

#include "layout/box/box.h"
#include "lib/gc/vec.h"

namespace page_render {

template <typename T, typename F>
inline void standin_each(rt::GcVec* v, F f) {
  uint64_t n = rt::gcvec_length(v);
  for (uint64_t i = 0; i < n; ++i) {
    if (T* r = rt::gcvec_read<T>(v, i)) f(r);
  }
}

// Places the subtree of p whose parent's content box starts at (ox, oy).
inline void standin_place(box::Box* p, double ox, double oy, uint32_t depth) {
  if (depth > 4096) return;
  uint64_t n = box::box_kids(p);
  double kx = ox, ky = oy;
  if (p->kind != box::kInline) {
    p->x = ox + p->x + p->rel_dx;
    p->y = oy + p->y + p->rel_dy;
    p->flags |= box::kFlagPlaced;
    kx = p->x + p->border_left + p->padding_left;
    ky = p->y + p->border_top + p->padding_top;
    standin_each<box::Frag>(p->lines, [&](box::Frag* f) { f->x += kx, f->y += ky; });
    standin_each<box::TextRun>(p->runs, [&](box::TextRun* r) { r->x += kx, r->y += ky; });
  } else {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    standin_each<box::Frag>(p->frags, [&](box::Frag* f) {
      f->x += ox + p->rel_dx;
      f->y += oy + p->rel_dy;
      if (!any) x0 = f->x, y0 = f->y, x1 = f->x + f->w, y1 = f->y + f->h, any = true;
      x0 = f->x < x0 ? f->x : x0;
      y0 = f->y < y0 ? f->y : y0;
      x1 = f->x + f->w > x1 ? f->x + f->w : x1;
      y1 = f->y + f->h > y1 ? f->y + f->h : y1;
    });
    p->x = any ? x0 : ox + p->rel_dx;
    p->y = any ? y0 : oy + p->rel_dy;
    p->w = any ? x1 - x0 : 0;
    p->h = any ? y1 - y0 : 0;
    kx = ox + p->rel_dx;
    ky = oy + p->rel_dy;
  }
  for (uint64_t i = 0; i < n; ++i) {
    box::Box* k = box::box_kid(p, i);
    if (k == nullptr) continue;
    if ((k->flags & box::kFlagAbs) != 0) {
      if ((k->flags & box::kFlagStaticVp) == 0) k->static_x += kx, k->static_y += ky;
      k->flags |= box::kFlagStaticVp;
    } else {
      standin_place(k, kx, ky, depth + 1);
    }
  }
}

}  // namespace page_render
