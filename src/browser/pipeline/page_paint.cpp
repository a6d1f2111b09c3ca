// Painting a built page into the painter's canvas: in one piece, or in
// horizontal slices whose height adapts to the cost of the page, with the
// page's breath between slices.
#include "browser/pipeline/page.h"
#include "browser/pipeline/standin_services.h"
#include "browser/vorrang/vorrang.h"
#include "layout/stack/stack.h"
#include "paint/display/display.h"
#include "paint/painter/painter.h"
#include "paint/painter/standin_effects.h"

namespace page {

namespace {

uint64_t run_list(painter::Painter* p, display::DisplayList* list) {
  return list == nullptr ? 0 : painter::painter_run(p, list);
}

}  // namespace

void painter_times(uint64_t out[8]) {
  out[0] = painter::painter_t_rect();
  out[1] = painter::painter_t_text();
  out[2] = painter::painter_t_bord();
  out[3] = painter::painter_t_shad();
  out[4] = painter::painter_t_img();
  out[5] = painter::painter_t_grad();
  out[6] = painter::painter_t_clip();
  out[7] = painter::painter_t_layer();
}

double slice_end(double end, double height, const double* tops, const double* bottoms, uint64_t n) {
  for (uint64_t i = 0; i < n;) {
    if (tops[i] < end && bottoms[i] > end && end < height) {
      end = bottoms[i] < height ? bottoms[i] : height;
      i = 0;
      continue;
    }
    ++i;
  }
  return end;
}

void slow_slice_notes(const uint64_t before[8], uint64_t build_us, uint64_t slice_us) {
  if (slice_us <= 80000) return;
  uint64_t after[8];
  painter_times(after);
  for (uint32_t k = 0; k < 8; ++k) vorrang::vorrang_notiz(1, k + 1, after[k] - before[k]);
  vorrang::vorrang_notiz(1, 9, build_us);
  vorrang::vorrang_notiz(1, 0, slice_us);
}

uint64_t page_paint_band(Box* root, FontSet* fonts, painter::Painter* p, uint32_t background,
                         double width, double height, double top, double bottom) {
  display::Result<display::DisplayList> l =
      display::build_display_list_band(root, background, width, height, top, bottom);
  painter::painter_set_font(p, fonts);
  canvas::canvas_clear(painter::painter_canvas(p), background);
  if (l.status != 0) return 0;
  return run_list(p, l.value);
}

rt::GcVec* page_paint_ops(Box* root) {
  display::ops_gen_bump();
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return nullptr;
  if (root != nullptr) {
    stack::clear_defer(root, false);
    if (stack::ops_context(root, v.vec) != 0) return nullptr;
  }
  if (display::fixed_rows_build(v.vec) != 0) return nullptr;
  return v.vec;
}

uint64_t page_paint_slice(Box* root, rt::GcVec* ops, FontSet* fonts, painter::Painter* p,
                          uint32_t background, bool first, double width, double height, double top,
                          double bottom, double origin, uint64_t* build_us, uint64_t* paint_us) {
  uint64_t t0 = now_us();
  display::Result<display::DisplayList> l = display::build_display_list_slice(
      root, ops, background, first, width, height, top, bottom, origin, 0);
  uint64_t t1 = now_us();
  painter::painter_set_font(p, fonts);
  if (first) canvas::canvas_clear(painter::painter_canvas(p), background);
  uint64_t n = l.status == 0 ? run_list(p, l.value) : 0;
  *build_us = t1 - t0;
  *paint_us = l.status == 0 ? now_us() - t1 : 0;
  return n;
}

uint64_t page_paint_core(Box* root, FontSet* fonts, painter::Painter* p, uint32_t background,
                         double width, double height) {
  uint64_t t0 = now_us();
  place_set(11);
  trace_line('A', t0, kPhasePaint, 0);
  canvas::Canvas* cv = painter::painter_canvas(p);
  uint64_t rows = canvas::canvas_height(cv);
  rt::GcVec* ops = nullptr;
  if (state.slice_budget_us != 0 && rows != 0 && root != nullptr) ops = page_paint_ops(root);
  if (ops == nullptr) {
    display::Result<display::DisplayList> l =
        display::build_display_list_band(root, background, width, height, -1e9, 1e9);
    painter::painter_set_font(p, fonts);
    canvas::canvas_clear(cv, background);
    uint64_t n = l.status == 0 ? run_list(p, l.value) : 0;
    uint64_t t = now_us();
    state.phase_us[5] = t - t0;
    trace_line('Z', t, kPhasePaint, t - t0);
    trace_line('M', t, state.indivisible_phase, state.stretch_max_us);
    page_trace_clear();
    return n;
  }
  uint32_t old_phase = state.phase;
  state.phase = kPhasePaint;
  trace_line('F', now_us(), kPhasePaint, 0);
  place_set(11);
  painter::painter_set_font(p, fonts);
  canvas::canvas_clear(cv, display::canvas_color(root, background));
  double total_h = static_cast<double>(rows);
  double slice_h = 64;
  state.last_breath_us = t0;
  double bd_top[16] = {}, bd_bottom[16] = {};
  uint64_t nb = display::backdrop_rows(ops, bd_top, bd_bottom, 0);
  if (nb > 16) nb = 16;
  if (display::has_spread_layer(ops)) slice_h = total_h;
  double offset = 0;
  uint64_t total = 0;
  bool first = true;
  while (offset < total_h) {
    double end = slice_end(offset + slice_h < total_h ? offset + slice_h : total_h, total_h, bd_top,
                           bd_bottom, nb);
    uint64_t ts = now_us();
    uint64_t before[8];
    painter_times(before);
    place_set(15);
    display::Result<display::DisplayList> l = display::build_display_list_slice(
        root, ops, background, first, width, total_h, offset, end, 0, total_h);
    bool next_first = state.reason_once != 0 ? false : first;
    page_atem();
    place_set(11);
    uint64_t build = now_us() - ts;
    if (l.status == 0) total += run_list(p, l.value);
    uint64_t dt = now_us() - ts;
    slow_slice_notes(before, build, dt);
    trace_line('H', now_us(), kPhasePaint, static_cast<uint64_t>(slice_h));
    if (dt > state.slice_budget_us && slice_h > 16) {
      double half = static_cast<double>(static_cast<uint64_t>(slice_h / 2));
      slice_h = half < 16 ? 16 : half;
    }
    page_atem();
    offset = end;
    first = next_first;
  }
  uint64_t t = now_us();
  state.phase_us[5] = t - t0;
  trace_line('Z', t, kPhasePaint, 0);
  trace_line('M', t, state.indivisible_phase, state.stretch_max_us);
  page_trace_clear();
  state.last_breath_us = 0;
  state.phase = old_phase;
  trace_line('F', now_us(), old_phase, 0);
  return total;
}

uint64_t page_paint(Box* root, FontSet* fonts, painter::Painter* p, uint32_t background,
                    double width, double height) {
  pp_set(5);
  uint64_t n = page_paint_core(root, fonts, p, background, width, height);
  page_prof_close();
  return n;
}

}  // namespace page
