// Damage painting (see damage.h).
#include "browser/host/render/damage.h"

#include <cstring>

#include "browser/app/app_state.h"
#include "browser/host/base/area.h"
#include "browser/host/base/helpers.h"
#include "browser/host/render/band.h"
#include "browser/host/standin/fx_standin.h"
#include "browser/host/standin/pump_standin.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/pipeline/page.h"
#include "browser/vorrang/vorrang.h"
#include "paint/canvas/canvas_edge.h"
#include "paint/display/display.h"
#include "paint/painter/painter.h"
#include "paint/painter/standin_effects.h"
#include "paint/painter/standin_gradient.h"
#include "prof/standin/prof_standin.h"

namespace tavrel_app {

namespace {

// The painter statistics whose growth the damage lines report.
struct Stats {
  uint64_t rad[8], gw[6], gwt[7], gwn[7], lyt[8];
  uint64_t dir, ngrad, pxgrad, tgrad, text, bord, shad, layer, img, rect;
};

void take(Stats* s) {
  for (uint64_t i = 0; i < 8; ++i) s->rad[i] = painter::painter_rad_why(i);
  for (uint64_t i = 0; i < 6; ++i) s->gw[i] = painter::painter_grad_why(i);
  for (uint64_t i = 0; i < 7; ++i) s->gwt[i] = painter::painter_grad_why_t(i);
  for (uint64_t i = 0; i < 7; ++i) s->gwn[i] = painter::painter_grad_why_n(i);
  for (uint64_t i = 0; i < 8; ++i) s->lyt[i] = painter::painter_lyt(i);
  s->dir = painter::painter_px_direkt();
  s->ngrad = painter::painter_n_grad();
  s->pxgrad = painter::painter_px_grad();
  s->tgrad = painter::painter_t_grad();
  s->text = painter::painter_t_text();
  s->bord = painter::painter_t_bord();
  s->shad = painter::painter_t_shad();
  s->layer = painter::painter_t_layer();
  s->img = painter::painter_t_img();
  s->rect = painter::painter_t_rect();
}

int64_t d(uint64_t after, uint64_t before) {
  return static_cast<int64_t>(after - before);
}

int64_t k(uint64_t v) {
  return static_cast<int64_t>(v / 1000);
}

void damage_lines(const Stats& b, uint64_t rows, uint64_t t0, uint64_t commands) {
  if (app.laut == 0) return;
  Stats a;
  take(&a);
  for (uint64_t i = 0; i < 8; ++i) {
    if (a.rad[i] != b.rad[i])
      sag("DMGRAD", 6, static_cast<int64_t>(i), d(a.rad[i], b.rad[i]) / 1000);
  }
  sag3("DMGWT", 5, d(a.gwt[0], b.gwt[0]) / 1000, d(a.gwt[5], b.gwt[5]) / 1000,
       d(a.gwt[6], b.gwt[6]) / 1000);
  sag3("DMGX", 4, k(painter::painter_gx_t(0)), k(painter::painter_gx_t(1)),
       k(painter::painter_gx_t(2)));
  sag3("DMGXN", 5, k(painter::painter_gx_n(0)), k(painter::painter_gx_n(1)),
       k(painter::painter_gx_n(2)));
  sag3("DMGWN", 5, d(a.gwn[0], b.gwn[0]), d(a.gwn[5], b.gwn[5]), d(a.gwn[6], b.gwn[6]));
  sag3("DMGW", 4, d(a.gw[0], b.gw[0]) / 1000, d(a.gw[1], b.gw[1]) / 1000,
       d(a.gw[2], b.gw[2]) / 1000);
  sag3("DMGW2", 5, d(a.gw[3], b.gw[3]) / 1000, d(a.gw[4], b.gw[4]) / 1000,
       d(a.gw[5], b.gw[5]) / 1000);
  sag("DMGDIR", 6, d(a.dir, b.dir) / 1000, 0);
  sag3("DMG", 3, static_cast<int64_t>(rows), static_cast<int64_t>((micros() - t0) / 1000),
       static_cast<int64_t>(commands));
  sag3("DMGG", 4, d(a.ngrad, b.ngrad), d(a.pxgrad, b.pxgrad) / 1000, d(a.tgrad, b.tgrad) / 1000);
  sag3("DMGIC", 5, static_cast<int64_t>(painter::painter_imgcache_stat(1)),
       static_cast<int64_t>(painter::painter_imgcache_stat(2)),
       static_cast<int64_t>(painter::painter_imgcache_stat(0) / 1024));
  sag3("DMGT", 4, d(a.text, b.text) / 1000, d(a.bord, b.bord) / 1000, d(a.shad, b.shad) / 1000);
  sag3("DMGL", 4, d(a.layer, b.layer) / 1000, d(a.lyt[0], b.lyt[0]) / 1000,
       d(a.lyt[1], b.lyt[1]) / 1000);
  sag3("DMGL2", 5, d(a.lyt[2], b.lyt[2]) / 1000, d(a.lyt[3], b.lyt[3]) / 1000,
       d(a.lyt[6], b.lyt[6]) / 1000);
  sag3("DMGL3", 5, d(a.lyt[4], b.lyt[4]) / 1000, d(a.lyt[5], b.lyt[5]) / 1000,
       d(a.lyt[7], b.lyt[7]) / 1000);
  sag3("DMGL4", 5, static_cast<int64_t>(painter::painter_clp(0)),
       static_cast<int64_t>(painter::painter_clp(1)),
       static_cast<int64_t>(painter::painter_clp(2)));
  sag3("DMGL5", 5, static_cast<int64_t>(painter::painter_clp(3)),
       static_cast<int64_t>(painter::painter_clp(4)),
       static_cast<int64_t>(painter::painter_clp(5)));
  sag3("DMGRC", 5, static_cast<int64_t>(painter::painter_grc_hit()),
       static_cast<int64_t>(painter::painter_grc_miss()), k(painter::painter_grc_miss_px()));
  sag3("DMGRW", 5, static_cast<int64_t>(painter::painter_grb_stat(0)),
       static_cast<int64_t>(painter::painter_grb_stat(1)),
       static_cast<int64_t>(painter::painter_grb_stat(2)));
  sag("DMGI", 4, d(a.img, b.img) / 1000, d(a.rect, b.rect) / 1000);
  uint64_t slow = painter::painter_slow_n();
  if (slow > 64) slow = 64;
  for (uint64_t i = 0; i < slow; ++i) {
    auto v = [&](uint64_t j) { return static_cast<int64_t>(painter::painter_slow_get(i, j)); };
    sag3("SLOWC1", 6, v(0), v(1), v(7));
    sag3("SLOWC2", 6, v(2), v(3), v(4));
    sag3("SLOWC3", 6, v(5), v(6), v(8));
  }
}

uint64_t whole(double v) {
  return v > 0 ? static_cast<uint64_t>(v) : 0;
}

}  // namespace

rt::GcVec* scroll_paint_list(box::Box* root, rt::GcVec** slot) {
  if (*slot != nullptr) return *slot;
  if (root == nullptr) return nullptr;
  *slot = page::page_paint_ops(root);
  return *slot;
}

uint64_t damage_row0() {
  return app.dmg_row0;
}

uint64_t damage_row1() {
  return app.dmg_row1;
}

bool paint_damage(painter::Painter* p, box::Box* root, rt::GcVec** slot, uint64_t y0, uint64_t y1,
                  uint32_t background, double width, double view_h, double scroll, double x0,
                  double x1) {
  vorrang::vorrang_sub_set(43);
  bool ok = paint_damage_w7(p, root, slot, y0, y1, background, width, view_h, scroll, x0, x1);
  vorrang::vorrang_sub_set(0);
  return ok;
}

bool paint_damage_w7(painter::Painter* p, box::Box* root, rt::GcVec** slot, uint64_t y0,
                     uint64_t y1, uint32_t background, double width, double view_h, double scroll,
                     double x0, double x1) {
  rt::GcVec* ops = scroll_paint_list(root, slot);
  if (ops == nullptr) return false;
  app.dmg_row0 = app.dmg_row1 = 0;
  canvas::Canvas* cv = painter::painter_canvas(p);
  double zoom = eff_zoom();
  uint32_t bg = background | 0xFF000000u;
  double cw = static_cast<double>(cv->width), ch = static_cast<double>(cv->height);
  bool rect = false, saved = false;
  uint64_t ix0 = 0, ix1 = 0, iy0 = 0, iy1 = 0, ux0 = 0, ux1 = 0, uy0 = 0, uy1 = 0;
  if (app.damage_mode != 0 && app.damage_mode != 3 && x1 > x0 && x1 < cw) {
    double rg[8];
    if (damage_region::damage_region(ops, rg, zoom, scroll, cw, ch, kDamageMargin, x0, x1,
                                     static_cast<double>(y0), static_cast<double>(y1)) &&
        (rg[1] - rg[0]) * 100 < cw * 80) {
      ix0 = whole(rg[0]);
      iy0 = whole(rg[2]);
      ix1 = whole(rg[1] + 0.999);
      iy1 = whole(rg[3] + 0.999);
      uint64_t ox0 = whole(rg[4]), oy0 = whole(rg[6]), ox1 = whole(rg[5] + 0.999),
               oy1 = whole(rg[7] + 0.999);
      ux0 = ix0 < ox0 ? ix0 : ox0;
      uy0 = iy0 < oy0 ? iy0 : oy0;
      ux1 = ix1 > ox1 ? ix1 : ox1;
      uy1 = iy1 > oy1 ? iy1 : oy1;
      rect = true;
      if (ux0 < ix0 || uy0 < iy0 || ux1 > ix1 || uy1 > iy1) {
        saved = canvas_edge::edge_save(cv, ux0, ux1, uy0, uy1, ix0, ix1, iy0, iy1);
        if (!saved) rect = false;
      }
    }
  }
  if (!rect) {
    double bt[16] = {}, bb[16] = {};
    uint64_t nb = display::backdrop_rows(ops, bt, bb, scroll / zoom);
    if (nb > 16) nb = 16;
    for (uint64_t i = 0; i < nb;) {
      double top = bt[i] * zoom, bottom = bb[i] * zoom;
      if (top < 0) top = 0;
      if (bottom > view_h) bottom = view_h;
      if (top < static_cast<double>(y1) && static_cast<double>(y0) < bottom) {
        page::page_pt_dbg('z', static_cast<int64_t>(display::bdr_x(i, 0)),
                          static_cast<int64_t>(display::bdr_x(i, 1)),
                          static_cast<int64_t>(top) * 10000 + static_cast<int64_t>(bottom));
        x0 = display::bdr_x(i, 0);
        x1 = display::bdr_x(i, 1);
        uint64_t ny0 = y0 < whole(top) ? y0 : whole(top);
        uint64_t nbot = whole(bottom + 0.999);
        uint64_t ny1 = y1 > nbot ? y1 : nbot;
        bool grew = ny0 != y0 || ny1 != y1;
        y0 = ny0;
        y1 = ny1;
        if (grew) {
          i = 0;
          continue;
        }
      }
      ++i;
    }
    if (app.damage_mode != 0) {
      app.dmg_row0 = y0;
      app.dmg_row1 = y1;
    }
  } else {
    app.dmg_row0 = iy0;
    app.dmg_row1 = iy1;
    if (!canvas::clip_push_rect(cv, static_cast<double>(ux0), static_cast<double>(uy0),
                                static_cast<double>(ux1), static_cast<double>(uy1))) {
      app.dmg_row0 = app.dmg_row1 = 0;
      rect = false;
      if (saved) canvas_edge::edge_copy(cv, false, ux0, ux1, uy0, uy1, ix0, ix1, iy0, iy1);
      saved = false;
      if (app.damage_mode != 0) {
        app.dmg_row0 = y0;
        app.dmg_row1 = y1;
      }
    }
  }
  uint32_t page_bg = display::canvas_color(root, bg);
  uint64_t py0 = rect ? uy0 : y0, py1 = rect ? uy1 : y1;
  if (rect) {
    canvas::canvas_clear_rect(cv, ux0, ux1, uy0, uy1, page_bg);
  } else {
    canvas::canvas_clear_band(cv, y0, y1, page_bg);
  }
  page::page_pt_dbg('x', rect ? static_cast<int64_t>(ux0) : 0,
                    rect ? static_cast<int64_t>(ux1) : static_cast<int64_t>(cv->width),
                    static_cast<int64_t>(py0) * 10000 + static_cast<int64_t>(py1));
  display::Result<display::DisplayList> l = display::build_display_list_slice(
      root, ops, bg, false, width, view_h / zoom, (scroll + static_cast<double>(py0)) / zoom,
      (scroll + static_cast<double>(py1)) / zoom, scroll / zoom, 0.0);
  if (l.status != 0 || l.value == nullptr) {
    if (rect) canvas::clip_pop(cv);
    return false;
  }
  Stats before;
  take(&before);
  uint64_t t0 = micros();
  uint64_t commands = painter::painter_run(p, l.value);
  double band_w = width, band_h = view_h / zoom, band_top = scroll / zoom;
  if (!rect) {
    if (app.damage_mode == 3) damage_check(p, root, background, band_w, band_h, band_top);
  } else {
    canvas::clip_pop(cv);
    if (saved) canvas_edge::edge_copy(cv, false, ux0, ux1, uy0, uy1, ix0, ix1, iy0, iy1);
    if (app.damage_mode == 2) damage_check(p, root, background, band_w, band_h, band_top);
  }
  damage_lines(before, y1 > y0 ? y1 - y0 : y0 - y1, t0, commands);
  ++app.dmg_paints;
  app.dmg_rows += y1 > y0 ? y1 - y0 : y0 - y1;
  return true;
}

void damage_check(painter::Painter* p, box::Box* root, uint32_t background, double width,
                  double height, double top) {
  canvas::Canvas* cv = painter::painter_canvas(p);
  uint64_t bytes = cv->width * cv->height * 4;
  if (cv->pixels == nullptr || bytes == 0) return;
  uint8_t* copy = static_cast<uint8_t*>(mem::heap_alloc(bytes));
  if (copy == nullptr) return;
  std::memcpy(copy, cv->pixels, bytes);
  prof::prof_phase_begin(5);
  paint_band_inner(p, root, background, width, height, top);
  prof::prof_phase_end(5);
  const uint8_t* now = reinterpret_cast<const uint8_t*>(cv->pixels);
  int64_t diff = 0, minx = 100000, maxx = -1, miny = 100000, maxy = -1;
  for (uint64_t i = 0; i < bytes; ++i) {
    if (now[i] == copy[i]) continue;
    ++diff;
    int64_t px = static_cast<int64_t>((i / 4) % cv->width),
            py = static_cast<int64_t>((i / 4) / cv->width);
    if (px < minx) minx = px;
    if (px > maxx) maxx = px;
    if (py < miny) miny = py;
    if (py > maxy) maxy = py;
  }
  sag3("DMGCHK", 6, diff, minx * 10000 + maxx, miny * 10000 + maxy);
  mem::heap_free(copy, bytes);
}

}  // namespace tavrel_app
