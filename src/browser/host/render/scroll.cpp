// Scrolling (see scroll.h).
#include "browser/host/render/scroll.h"

#include "browser/host/base/area.h"
#include "browser/host/base/helpers.h"
#include "browser/host/render/damage.h"
#include "browser/host/standin/fx_standin.h"
#include "browser/host/standin/pump_standin.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/vorrang/vorrang.h"
#include "layout/box/scroll.h"
#include "layout/box/stamp.h"
#include "paint/display/display.h"
#include "paint/painter/painter.h"

namespace tavrel_app {

namespace {

bool roll_core(painter::Painter* p, box::Box* root, rt::GcVec** slot, int64_t dy, uint32_t bg,
               double width, double view_h, double scroll) {
  canvas::Canvas* cv = painter::painter_canvas(p);
  if (!canvas::canvas_rollen(cv, dy)) {
    roll_why(1, dy, 0, 0);
    return false;
  }
  double b0, b1;
  if (dy >= 1) {
    b0 = view_h - static_cast<double>(dy);
    b1 = view_h;
  } else {
    b0 = 0;
    b1 = static_cast<double>(-dy);
  }
  if (b0 < 0) b0 = 0;
  // The uncovered rows take the page's canvas colour, as a band paint gives
  // them, so that rows past the end of a short page match a fresh paint.
  canvas::canvas_clear_band(cv, static_cast<uint64_t>(b0), static_cast<uint64_t>(b1),
                            display::canvas_color(root, bg));
  rt::GcVec* ops = scroll_paint_list(root, slot);
  if (ops == nullptr) {
    roll_why(2, 0, 0, 0);
    return false;
  }
  double zoom = eff_zoom();
  double bt[16] = {}, bb[16] = {};
  uint64_t nb = display::backdrop_rows(ops, bt, bb, scroll / zoom);
  if (nb > 16) nb = 16;
  for (uint64_t i = 0; i < nb; ++i) {
    double top = bt[i] * zoom, bottom = bb[i] * zoom;
    if (top < b1 && bottom > b0) {
      roll_why(3, static_cast<int64_t>(i), static_cast<int64_t>(top), static_cast<int64_t>(bottom));
      return false;
    }
  }
  display::Result<display::DisplayList> l = display::build_display_list_slice(
      root, ops, bg, false, width, view_h / zoom, (scroll + b0) / zoom, (scroll + b1) / zoom,
      scroll / zoom, 0.0);
  if (l.status != 0 || l.value == nullptr) return false;
  painter::painter_run(p, l.value);
  return true;
}

}  // namespace

bool paint_roll(painter::Painter* p, box::Box* root, rt::GcVec** slot, int64_t dy,
                uint32_t background, double width, double view_h, double scroll) {
  vorrang::vorrang_sub_set(40);
  painter::painter_set_dither_y(static_cast<int64_t>(scroll + 0.5));
  bool ok = roll_core(p, root, slot, dy, background | 0xFF000000u, width, view_h, scroll);
  painter::painter_set_dither_y(0);
  vorrang::vorrang_sub_set(0);
  return ok;
}

uint64_t fixed_repaint_n() {
  return app.fixed_n;
}

void fixed_repaint_at(uint64_t i, uint64_t* top, uint64_t* bottom) {
  *top = i < app.fixed_n ? static_cast<uint64_t>(app.fixed_top[i]) : 0;
  *bottom = i < app.fixed_n ? static_cast<uint64_t>(app.fixed_bottom[i]) : 0;
}

bool paint_fixed_rows(painter::Painter* p, box::Box* root, rt::GcVec** slot, uint32_t background,
                      int64_t dy, double width, double view_h, double scroll) {
  app.fixed_n = 0;
  if (scroll_paint_list(root, slot) == nullptr) return false;
  double zoom = eff_zoom();
  double wt[kFixedWork], wb[kFixedWork];
  uint64_t wn = 0;
  auto add = [&](double t, double b) {
    if (wn < kFixedWork && t < b) {
      wt[wn] = t;
      wb[wn] = b;
      ++wn;
    }
  };
  uint64_t n = display::fixed_n();
  if (n > 64) n = 64;
  for (uint64_t i = 0; i < n; ++i) {
    double top = display::fixed_y0(i) * zoom;
    double bottom = display::fixed_y1(i) * zoom + 1.0;
    if (top < 0) top = 0;
    if (bottom > view_h) bottom = view_h;
    sag3("FIXROWS", 7, static_cast<int64_t>(top), static_cast<int64_t>(bottom),
         static_cast<int64_t>(scroll) * 1000 + dy);
    if (!(top < bottom)) continue;
    add(top, bottom);
    double pt = top - static_cast<double>(dy), pb = bottom - static_cast<double>(dy);
    add(pt > 0 ? pt : 0, pb < view_h ? pb : view_h);
  }
  for (uint64_t i = 1; i < wn; ++i) {
    double t = wt[i], b = wb[i];
    uint64_t j = i;
    for (; j > 0 && wt[j - 1] > t; --j) {
      wt[j] = wt[j - 1];
      wb[j] = wb[j - 1];
    }
    wt[j] = t;
    wb[j] = b;
  }
  uint64_t mn = 0;
  for (uint64_t i = 0; i < wn; ++i) {
    if (mn > 0 && wt[i] <= wb[mn - 1] + app.fxgap) {
      if (wb[i] > wb[mn - 1]) wb[mn - 1] = wb[i];
    } else {
      wt[mn] = wt[i];
      wb[mn] = wb[i];
      ++mn;
    }
  }
  for (uint64_t i = 0; i < mn; ++i) {
    if (app.fixed_n >= kFixedRepaint) return false;
    uint64_t top = static_cast<uint64_t>(wt[i]), bottom = static_cast<uint64_t>(wb[i]);
    if (top >= bottom) continue;
    vorrang::vorrang_sub_set(43);
    bool ok =
        paint_damage_w7(p, root, slot, top, bottom, background, width, view_h, scroll, 0.0, 1e9);
    vorrang::vorrang_sub_set(0);
    if (!ok) return false;
    app.fixed_top[app.fixed_n] = static_cast<double>(top);
    app.fixed_bottom[app.fixed_n] = static_cast<double>(bottom);
    ++app.fixed_n;
  }
  return true;
}

void scroll_report(PageContext& pc, double offset) {
  mem::MemBuf call;
  mem::buf_new(&call);
  lit(&call, "self.__tavrel_in&&__tavrel_in.scrolled(");
  buf_dec(&call, static_cast<int64_t>(offset * 100));
  lit(&call, ")");
  in_run(&call, &pc);
  mem::buf_free(&call);
}

bool inner_scroll(box::Box* root, double x, double y, double delta) {
  if (root == nullptr) return false;
  const node::Node* target = nullptr;
  if (!box::scroll_target(root, x, y, delta, &target) || target == nullptr) return false;
  double offset = box::scroll_get(target) + delta;
  if (offset < 0) offset = 0;
  box::scroll_set(target, offset);
  box::box_stamp_transform(root, box::kIdentity);
  box::box_stamp_clip2(root, box::kNoClipRect, box::kNoClipRect, box::kNoClipRect);
  app.scroll_gen_seen = box::scroll_gen();
  return true;
}

}  // namespace tavrel_app
