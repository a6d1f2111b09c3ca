// Tree placement and the shifting of laid-out content (see place.h).
#include "layout/flow/place.h"

#include <cmath>

#include "breath/breath.h"
#include "layout/flow/entry.h"

namespace flow {

namespace {

// Breath site of placement, positioning and shifting.
constexpr uint32_t kBreathSite = 14;

template <typename T, typename F>
void each(rt::GcVec* v, F f) {
  uint64_t n = rt::gcvec_length(v);
  for (uint64_t i = 0; i < n; ++i) {
    T* r = rt::gcvec_read<T>(v, i);
    if (r != nullptr) f(r);
  }
}

bool is_break_box(const Box* b) {
  return (b->flags & box::kFlagBr) != 0;
}

}  // namespace

void move_frags(rt::GcVec* v, double dx, double dy) {
  each<Frag>(v, [&](Frag* f) {
    f->x += dx;
    f->y += dy;
  });
}

void move_runs(rt::GcVec* v, double dx, double dy) {
  each<TextRun>(v, [&](TextRun* r) {
    r->x += dx;
    r->y += dy;
  });
}

bool fl_rel_seen() {
  return inline_offset_word() != 0;
}

void place_tree(Box* b, double ox, double oy) {
  in_slot(15, [&] { place_tree_axi(b, ox, oy); });
}

void place_tree_axi(Box* p, double ox, double oy) {
  breath::breath_tick_s(kBreathSite);
  uint64_t n = box::box_kids(p);
  if (p->kind != box::kInline) {
    p->x = (ox + p->x) + p->rel_dx;
    p->y = (oy + p->y) + p->rel_dy;
    p->flags |= box::kFlagPlaced;
    place_content(p);
    return;
  }
  // An inline box: its fragments are in the space of the block holding the
  // line; its own rectangle becomes the union of its fragments.
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  each<Frag>(p->frags, [&](Frag* f) {
    f->x = p->rel_dx + (ox + f->x);
    f->y = p->rel_dy + (oy + f->y);
    if (!any) {
      x0 = f->x;
      y0 = f->y;
      x1 = f->x + f->w;
      y1 = f->y + f->h;
      any = true;
      return;
    }
    x0 = std::fmin(x0, f->x);
    y0 = std::fmin(y0, f->y);
    x1 = std::fmax(x1, f->x + f->w);
    y1 = std::fmax(y1, f->y + f->h);
  });
  if (!any) {
    p->x = ox + p->rel_dx;
    p->y = oy + p->rel_dy;
    p->w = 0;
    p->h = 0;
  } else {
    p->x = x0;
    p->y = y0;
    p->w = x1 - x0;
    p->h = y1 - y0;
  }
  double kx = ox + p->rel_dx;
  double ky = oy + p->rel_dy;
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(p, i);
    if (k == nullptr) continue;
    if (is_abs(k)) {
      static_to_viewport(k, kx, ky);
    } else {
      place_tree(k, kx, ky);
    }
  }
}

void place_content(Box* p) {
  double cx = (p->x + p->border_left) + p->padding_left;
  double cy = (p->y + p->border_top) + p->padding_top;
  move_frags(p->lines, cx, cy);
  if (rt::gcvec_length(p->runs) > 0) {
    move_runs(p->runs, cx, cy);
    shift_block_inline_runs(p);
  }
  uint64_t n = box::box_kids(p);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(p, i);
    if (k == nullptr) continue;
    if (is_abs(k)) {
      static_to_viewport(k, cx, cy);
    } else {
      place_tree(k, cx, cy);
    }
  }
}

void static_to_viewport(Box* b, double dx, double dy) {
  if ((b->flags & box::kFlagStaticVp) == 0) {
    b->static_x += dx;
    b->static_y += dy;
  }
  b->flags |= box::kFlagStaticVp;
}

void shift_block_inline_runs(Box* p) {
  if (!fl_rel_seen() || rt::gcvec_length(p->runs) == 0) return;
  uint64_t n = box::box_kids(p);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(p, i);
    if (k == nullptr || k->kind != box::kInline || is_abs(k) || is_break_box(k)) continue;
    shift_inline_runs(p->runs, k, k->rel_dx, k->rel_dy);
  }
}

void shift_inline_runs(rt::GcVec* runs, Box* b, double dx, double dy) {
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* c = box::box_kid(b, i);
    if (c == nullptr) continue;
    if (c->kind == box::kTextBox) {
      // A NaN offset counts as non-zero (the comparison fails).
      if (dx == 0 && dy == 0) continue;
      each<TextRun>(runs, [&](TextRun* r) {
        if (r->box.get() != c) return;
        r->x += dx;
        r->y += dy;
      });
    } else if (c->kind == box::kInline && !is_abs(c) && !is_break_box(c)) {
      shift_inline_runs(runs, c, dx + c->rel_dx, dy + c->rel_dy);
    }
  }
}

void shift_kids(Box* b, double dy) {
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (k == nullptr) continue;
    k->y += dy;
    if (k->kind == box::kInline) shift_inline_box(k, dy);
  }
  move_frags(b->lines, 0, dy);
  move_runs(b->runs, 0, dy);
}

void shift_inline_box(Box* b, double dy) {
  move_frags(b->frags, 0, dy);
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (k == nullptr) continue;
    k->y += dy;
    if (k->kind == box::kInline) shift_inline_box(k, dy);
  }
}

}  // namespace flow
