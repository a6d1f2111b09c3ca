// The display-list interpreter: runs a list command by command into the
// painter's canvas with each command's transform and clip, converts its
// geometry to device pixels, dispatches it by kind, keeps per-kind time and
// pixel statistics and notes slow commands; also the painter's clock.
#include "breath/breath.h"
#include "css/style/style.h"
#include "paint/canvas/layer.h"
#include "paint/painter/painter.h"
#include "paint/painter/standin_effects.h"
#include "paint/painter/standin_gradient.h"
#include "vclock/vclock.h"

namespace painter {

namespace {

constexpr uint64_t kBudgetPause = 150000;
constexpr double kOpen = 1e8;

uint64_t last_run_end = 0;
uint64_t slow_count = 0;
uint64_t slow_table[kSlowNotes][kSlowFields];

// Truncation toward zero that saturates (NaN gives 0).
int64_t sat_i64(double v) {
  if (v != v) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(v);
}

uint64_t word(double v) {
  return static_cast<uint64_t>(sat_i64(v));
}

// Adds the time and pixels of one command to the statistics of its kind.
void account(int32_t kind, uint64_t t0, uint64_t s0, uint64_t b0, bool count) {
  KindStats* k = painter_kind_stats(kind);
  k->t += pt_us() - t0;
  if (count) ++k->n;
  k->pxs += canvas::px_store() - s0;
  k->pxb += canvas::px_blend() - b0;
}

void paint_kind(Painter* p, Cmd* c) {
  double k = p->scale;
  switch (c->kind) {
    case display::kCmdRect: {
      double r[8];
      for (int i = 0; i < 8; ++i) r[i] = c->radii[i] * k;
      paint_rounded_rect(p, r, c->color, c->x * k, c->y * k, (c->x + c->w) * k, (c->y + c->h) * k,
                         c->opacity);
      return;
    }
    case display::kCmdGradient: {
      if (!(c->opacity > 0)) return;
      if (c->variant != 2) {
        paint_gradient_dbg(p, c);
        return;
      }
      const double r[8] = {c->radii[0] * k, c->radii[0] * k, c->radii[1] * k, c->radii[1] * k,
                           c->radii[2] * k, c->radii[2] * k, c->radii[3] * k, c->radii[3] * k};
      double left = (c->x + c->radii[4]) * k, top = (c->y + c->radii[5]) * k;
      double right = left + c->radii[6] * k, bottom = top + c->radii[7] * k;
      double saved[8];
      for (int i = 0; i < 8; ++i) {
        saved[i] = c->radii[i];
        c->radii[i] = 0;
      }
      bool pushed = canvas::clip_push_round(&p->canvas, r, left, top, right, bottom);
      paint_gradient_dbg(p, c);
      if (pushed) canvas::clip_pop(&p->canvas);
      for (int i = 0; i < 8; ++i) c->radii[i] = saved[i];
      return;
    }
    case display::kCmdBorder:
      if (c->opacity > 0) paint_border(p, c);
      return;
    case display::kCmdText:
      if (c->opacity > 0) paint_text(p, c);
      return;
    case display::kCmdShadow:
      if (!(c->opacity > 0)) return;
      if (c->variant == 2) {
        paint_shadow_group(p, c);
      } else {
        paint_shadow(p, c);
      }
      return;
    case display::kCmdImage: {
      if (!(c->opacity > 0)) return;
      double r[8];
      bool any = false;
      for (int i = 0; i < 8; ++i) {
        r[i] = c->radii[i] * k;
        any = any || r[i] > 0;
      }
      bool pushed = false;
      if (any && c->variant != 1 && p->has_transform == 0) {
        const double* q = c->params;
        if (q[2] > q[0]) {
          pushed = canvas::clip_push_round(&p->canvas, r, q[0] * k, q[1] * k, q[2] * k, q[3] * k);
        } else {
          pushed = canvas::clip_push_round(&p->canvas, r, c->x * k, c->y * k, (c->x + c->w) * k,
                                           (c->y + c->h) * k);
        }
      }
      paint_image(p, c);
      if (pushed) canvas::clip_pop(&p->canvas);
      return;
    }
    case display::kCmdClipPush:
      painter_clip_count(1, 0);
      canvas::clip_push_rect(&p->canvas, c->x * k, c->y * k, (c->x + c->w) * k, (c->y + c->h) * k);
      return;
    case display::kCmdClipPop:
      canvas::clip_pop(&p->canvas);
      return;
    default:
      return;
  }
}

}  // namespace

uint64_t pt_us() {
  uint64_t ts[2];
  vclock::clock_read(1, ts);
  return ts[0] * 1000000 + ts[1] / 1000;
}

uint64_t painter_last_run_end() {
  return last_run_end;
}

void painter_last_run_set(uint64_t us) {
  last_run_end = us;
}

uint64_t slow_detail(const Cmd* c) {
  const cascade::Style* s = c->style;
  if (s == nullptr) return 0;
  if (c->kind == display::kCmdGradient) return s->gradient_kind * 1000ull + s->gradient_count;
  if (c->kind != display::kCmdLayerPush && c->kind != display::kCmdLayerPop) return 0;
  uint64_t filters = 0, backdrop = 0;
  if (s->flt_side != nullptr) {
    filters = s->flt_side->filter_count;
    backdrop = s->flt_side->backdrop_count;
  }
  uint64_t d = filters + 10 * backdrop;
  if (s->clip_path.get() != nullptr) d += 100;
  if (s->mask_grad.get() != nullptr) d += 1000;
  d += 10000ull * s->blend_mode;
  d += 1000000ull * word(s->opacity * 100);
  return d;
}

void slow_note(const Cmd* c, uint64_t us, uint64_t px) {
  if (us < kSlowUs || slow_count >= kSlowNotes) return;
  uint64_t detail = slow_detail(c);
  if (detail == 0) detail = px;
  uint64_t* e = slow_table[slow_count++];
  e[0] = static_cast<uint64_t>(static_cast<int64_t>(c->kind));
  e[1] = us;
  e[2] = word(c->x);
  e[3] = word(c->y);
  e[4] = word(c->w);
  e[5] = word(c->h);
  e[6] = word(c->opacity * 1000);
  e[7] = detail;
  e[8] = painter_open_layers();
}

uint64_t painter_slow_n() {
  return slow_count;
}

uint64_t painter_slow_get(uint64_t i, uint64_t j) {
  if (i >= kSlowNotes || j >= kSlowFields) return 0;
  return slow_table[i][j];
}

uint64_t painter_run(Painter* p, DisplayList* list) {
  if (last_run_end == 0 || pt_us() - last_run_end > kBudgetPause) {
    layer::lyr_blur_budget_set(layer::kBlurBudgetFull);
  }
  uint64_t n = list == nullptr ? 0 : display::dl_count(list);
  uint64_t depth = painter_open_layers();
  slow_count = 0;
  Canvas* cv = &p->canvas;
  double k = p->scale;
  for (uint64_t i = 0; i < n;) {
    breath::breath_row_s(4);
    Cmd* c = display::dl_at(list, i);
    if (c == nullptr) {
      ++i;
      continue;
    }
    breath::breath_kind_note(static_cast<uint64_t>(static_cast<int64_t>(c->kind)),
                             word(c->w) * 100000 + word(c->h));
    if (c->kind == display::kCmdLayerPush) {
      uint64_t next = layer_cache_apply(p, list, i, n);
      if (next == 0) next = pass_cache_apply(p, list, i, n);
      if (next == 0) next = edge_layer_apply(p, list, i, n);
      if (next != 0) {
        i = next;
        continue;
      }
      uint64_t t0 = pt_us();
      painter_set_transform(p, c);
      uint64_t t1 = pt_us();
      layer_window(p, list, i);
      uint64_t t2 = pt_us();
      painter_lyt_add(0, t2 - t1);
      painter_layer_push(p, c);
      painter_lyt_add(1, pt_us() - t2);
      uint64_t all = pt_us() - t0;
      painter_t_layer_add(all);
      slow_note(c, all, 0);
      ++i;
      continue;
    }
    if (c->kind == display::kCmdLayerPop) {
      uint64_t t0 = pt_us();
      painter_set_transform(p, c);
      painter_layer_pop(p, c);
      uint64_t all = pt_us() - t0;
      painter_t_layer_add(all);
      slow_note(c, all, 0);
      ++i;
      continue;
    }
    painter_set_transform(p, c);
    bool left = c->clip_x0 <= -kOpen, top = c->clip_y0 <= -kOpen;
    bool right = c->clip_x1 >= kOpen, bottom = c->clip_y1 >= kOpen;
    bool pushed = false;
    if (!(left && top && right && bottom)) {
      uint64_t tc = pt_us();
      pushed = canvas::clip_push_rect(
          cv, left ? c->clip_x0 : c->clip_x0 * k, top ? c->clip_y0 : c->clip_y0 * k,
          right ? c->clip_x1 : c->clip_x1 * k, bottom ? c->clip_y1 : c->clip_y1 * k);
      painter_clip_count(0, pt_us() - tc);
    }
    uint64_t t0 = pt_us();
    uint64_t s0 = canvas::px_store(), b0 = canvas::px_blend();
    paint_kind(p, c);
    switch (c->kind) {
      case display::kCmdRect:
      case display::kCmdBorder:
      case display::kCmdText:
      case display::kCmdShadow:
      case display::kCmdImage:
        account(c->kind, t0, s0, b0, true);
        break;
      case display::kCmdGradient:
        account(c->kind, t0, s0, b0, false);
        break;
      default:
        break;
    }
    if (c->kind == display::kCmdText) painter_gcz_snapshot(p);
    if (pushed) canvas::clip_pop(cv);
    slow_note(c, pt_us() - t0, canvas::px_store() - s0);
    ++i;
  }
  while (painter_open_layers() > depth) painter_layer_pop(p, nullptr);
  last_run_end = pt_us();
  return n;
}

}  // namespace painter
