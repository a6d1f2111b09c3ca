// Band painting (see band.h).
#include "browser/host/render/band.h"

#include <cstring>

#include "browser/app/app_state.h"
#include "browser/host/base/area.h"
#include "browser/host/base/helpers.h"
#include "browser/host/render/body.h"
#include "browser/host/standin/fx_standin.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/pipeline/page.h"
#include "browser/vorrang/vorrang.h"
#include "lib/gc/rt.h"
#include "paint/display/display.h"
#include "paint/painter/painter.h"
#include "paint/painter/standin_effects.h"
#include "prof/standin/prof_standin.h"

namespace tavrel_app {

namespace {

constexpr uint64_t kEnvBlock = 8192;

uint64_t one_piece(painter::Painter* p, box::Box* root, uint32_t bg, double width, double height,
                   double top) {
  display::Result<display::DisplayList> l =
      display::build_display_list_band(root, bg, width, height, top, top + height);
  if (l.status != 0 || l.value == nullptr) return 0;
  return painter::painter_run(p, l.value);
}

// Reads the process environment block once for TAVREL_SCHEIBE_US.
uint64_t read_slice_env() {
  static const char kName[] = "TAVREL_SCHEIBE_US=";
  uint8_t block[kEnvBlock];
  int64_t fd = rt::win_syscall(2, reinterpret_cast<uint64_t>("/proc/self/environ"), 0, 0);
  if (fd < 0) return 100000;
  uint64_t n = 0;
  while (n < kEnvBlock) {
    int64_t r = rt::win_syscall(0, static_cast<uint64_t>(fd), reinterpret_cast<uint64_t>(block + n),
                                kEnvBlock - n);
    if (r <= 0) break;
    n += static_cast<uint64_t>(r);
  }
  rt::win_syscall(3, static_cast<uint64_t>(fd));
  uint64_t k = sizeof kName - 1;
  uint64_t i = 0;
  while (i < n) {
    uint64_t e = i;
    while (e < n && block[e] != 0) ++e;
    if (e - i >= k && std::memcmp(block + i, kName, k) == 0) {
      uint64_t v = 0;
      for (uint64_t j = i + k; j < e && block[j] >= '0' && block[j] <= '9'; ++j) {
        if (v < 1000000000000ull) v = v * 10 + (block[j] - '0');
      }
      return v;
    }
    i = e + 1;
  }
  return 100000;
}

}  // namespace

uint64_t paint_slice_us() {
  if (app.slice_us_read == 0) {
    app.slice_us = read_slice_env();
    app.slice_us_read = 1;
  }
  return app.slice_us;
}

uint64_t paint_band(painter::Painter* p, box::Box* root, uint32_t background, double width,
                    double height, double top) {
  prof::prof_phase_begin(5);
  uint64_t n = paint_band_inner(p, root, background, width, height, top);
  prof::prof_phase_end(5);
  return n;
}

uint64_t paint_band_inner(painter::Painter* p, box::Box* root, uint32_t background, double width,
                          double height, double top) {
  vorrang::vorrang_sub_set(39);
  painter::painter_set_dither_y(static_cast<int64_t>(top * eff_zoom() + 0.5));
  uint64_t n = paint_band_w6(p, root, background, width, height, top);
  painter::painter_set_dither_y(0);
  vorrang::vorrang_sub_set(0);
  return n;
}

uint64_t paint_band_w6(painter::Painter* p, box::Box* root, uint32_t background, double width,
                       double height, double top) {
  canvas::Canvas* cv = painter::painter_canvas(p);
  if (app.pdf_shown != 0) {
    pdf_band(cv, top, height);
    return 0;
  }
  uint32_t bg = background | 0xFF000000u;
  canvas::canvas_clear(cv, bg);
  uint64_t budget = paint_slice_us();
  if (budget == 0 || root == nullptr || !(height >= 1.0)) {
    return one_piece(p, root, bg, width, height, top);
  }
  rt::GcVec* ops = page::page_paint_ops(root);
  if (ops == nullptr) return one_piece(p, root, bg, width, height, top);
  double slice_h = display::has_spread_layer(ops) ? height : 64.0;
  double bd_top[16] = {}, bd_bottom[16] = {};
  uint64_t nb = display::backdrop_rows(ops, bd_top, bd_bottom, top);
  if (nb > 16) nb = 16;
  if (app.laut != 0) {
    sag3("LAYERS", 6, static_cast<int64_t>(nb), nb > 0 ? static_cast<int64_t>(bd_top[0]) : 0,
         nb > 0 ? static_cast<int64_t>(bd_bottom[0]) : 0);
    for (uint64_t i = 1; i < nb; ++i)
      sag3("LAYERS", 6, static_cast<int64_t>(i), static_cast<int64_t>(bd_top[i]),
           static_cast<int64_t>(bd_bottom[i]));
    sag3("HEIGHT", 6, static_cast<int64_t>(slice_h), static_cast<int64_t>(height), 0);
  }
  double offset = 0;
  bool first = true;
  uint64_t total = 0;
  while (offset < height) {
    double end = page::slice_end(offset + slice_h < height ? offset + slice_h : height, height,
                                 bd_top, bd_bottom, nb);
    uint64_t t0 = micros();
    uint64_t before[8];
    page::painter_times(before);
    display::Result<display::DisplayList> l = display::build_display_list_slice(
        root, ops, bg, first, width, height, top + offset, top + end, top, 0.0);
    vorrang::vorrang_atem();
    uint64_t build_us = micros() - t0;
    if (l.status == 0 && l.value != nullptr) total += painter::painter_run(p, l.value);
    uint64_t dt = micros() - t0;
    page::slow_slice_notes(before, build_us, dt);
    if (dt > budget && slice_h > 16) {
      double half = static_cast<double>(static_cast<uint64_t>(slice_h / 2));
      slice_h = half < 16 ? 16 : half;
    }
    vorrang::vorrang_atem();
    vorrang::priority_time();
    if (app.laut != 0)
      sag3("SLICE", 5, static_cast<int64_t>(end), static_cast<int64_t>(dt / 1000),
           static_cast<int64_t>(vorrang::priority_time_n()));
    offset = end;
    first = false;
  }
  return total;
}

}  // namespace tavrel_app
