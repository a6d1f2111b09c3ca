// The paint pass: the page picture brought up to date (the damaged rows,
// a scroll by row shifting with the uncovered band repainted, or the whole
// view), converted to BGRX, blitted into the window at the page area's
// place and presented, with the frame statistics.
#include <cmath>

#include "browser/app/standin/standin_page_services.h"
#include "browser/host/base/area.h"
#include "browser/host/base/bgrx.h"
#include "browser/host/base/helpers.h"
#include "browser/host/render/band.h"
#include "browser/host/render/damage.h"
#include "browser/host/render/scroll.h"
#include "browser/host/standin/chrome_standin.h"
#include "browser/host/standin/pump_standin.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/shell/shell.h"
#include "lib/gc/heap.h"
#include "paint/painter/painter.h"
#include "prof/standin/prof_standin.h"
#include "std/text/mem.h"
#include "window/shellapi.h"
#include "window/window.h"

namespace tavrel_app {

namespace {

// The page area's BGRX rows.
mem::MemBuf g_rows;

// The paint-order operations that scrolling and damage repaints use, built
// on first use for the page's box tree and dropped with every full repaint.
gc::Global<rt::GcVec> g_ops;
const box::Box* g_ops_root = nullptr;

// The ways a pass can take (bits of the PT debug line).
enum Way : int64_t { kWayDamage = 1, kWayScroll = 2, kWayTop = 4, kWayFull = 8 };

}  // namespace

void paint_pass() {
  uint64_t pass_start = micros();
  PageContext* pc = shell_page;
  double zoom = eff_zoom();
  double y = std::trunc(shell_scroll.pos);
  uint64_t vw = view_w(app.window_w), vh = view_h(app.window_h);
  double css_w = static_cast<double>(vw) / zoom, css_h = static_cast<double>(vh) / zoom;
  uint32_t background = 0xFF000000u | app.theme_page;
  painter::Painter* painter = app.page_painter;
  bool shown = pc != nullptr && pc->root != nullptr;
  bool pdf = pc != nullptr && pc->doc_kind == kDocPdf;
  if (!shown || pc->root != g_ops_root) {
    g_ops = nullptr;
    g_ops_root = shown ? pc->root : nullptr;
    app.page_frame_valid = 0;
  }
  rt::GcVec** ops = &g_ops.ptr;

  // The way to paint the page.
  int64_t way = 0;
  uint64_t row0 = 0, row1 = 0;  // changed rows (empty: none or all)
  app.full_page = 0;
  bool done = false;
  if (shell.damage_mark != 0 && app.page_frame_valid != 0 && shown && y == app.painted_scroll_y) {
    double top = page::page_damage(1) * zoom - y;
    double bottom = page::page_damage(3) * zoom - y + 1;
    if (top < 0) top = 0;
    if (bottom > static_cast<double>(vh)) bottom = static_cast<double>(vh);
    if (top < bottom) {
      row0 = static_cast<uint64_t>(top);
      row1 = static_cast<uint64_t>(bottom);
      paint_damage(painter, pc->root, ops, row0, row1, background, css_w, static_cast<double>(vh),
                   y, page::page_damage(0), page::page_damage(2));
    } else {
      shell.empty_damage_passes++;
    }
    way = kWayDamage;
    shell.damage_mark = 0;
    done = true;
  } else if (app.page_frame_valid != 0 && shown && y != app.painted_scroll_y) {
    int64_t dy = static_cast<int64_t>(y - app.painted_scroll_y);
    bool ok = paint_roll(painter, pc->root, ops, dy, background, css_w, static_cast<double>(vh), y);
    if (ok && !pdf)
      ok = paint_fixed_rows(painter, pc->root, ops, background, dy, css_w, static_cast<double>(vh),
                            y);
    if (ok) {
      way = kWayScroll;
      done = true;
    }
  }
  if (!done) {
    g_ops = nullptr;
    paint_band(painter, shown ? pc->root : nullptr, background, css_w, css_h, y / zoom);
    app.band_next = 0;
    app.full_page = 1;
    app.page_frame_valid = 1;
    way = y == 0 ? (kWayTop | kWayFull) : kWayFull;
  }
  shell.first_show_mark = 0;
  shell.caret_repaint = 0;
  page::page_pt_dbg(1, way, shell.damage_mark, 0);
  roll_why(10, app.scroll_moved + 2 * app.page_frame_valid,
           static_cast<int64_t>(y - app.painted_scroll_y), 0);
  if (app.scroll_moved == 0) shell.repaints++;

  uint64_t t_painted = micros();

  // Conversion and blit.
  canvas::Canvas* cv = painter::painter_canvas(painter);
  bool partial = way == kWayDamage && row1 > row0;
  if (partial && g_rows.len == vw * vh * 4) {
    to_bgrx_stripes(cv, &g_rows, row0, row1, app.theme_page);
  } else {
    partial = false;
    to_bgrx_part(cv, &g_rows, vw, vh, app.theme_page);
  }
  uint64_t px = page_x(current_strip()), py = page_y(current_strip());
  if (partial) {
    shellapi::shell_blit(app.window, g_rows.data + row0 * vw * 4, vw, row1 - row0, px, py + row0);
  } else {
    shellapi::shell_blit(app.window, g_rows.data, vw, vh, px, py);
  }
  if (app.laut > 0) {
    // 1 echo armed, 2 no page scripts running, 4 address field without
    // focus, 8 the echo's layout generation, 16 a whole-page pass.
    int64_t bits = (shell.page_script_state == 0 ? 2 : 0) | (app.addr_focus == 0 ? 4 : 0) |
                   (app.full_page != 0 ? 16 : 0);
    sag("ECHO-P", 6, static_cast<int64_t>(micros() / 1000), bits);
  }
  shell.paint_serial++;
  uint64_t t_blitted = micros();

  // The chrome bar, then the present.
  draw_bar(load_finished() ? 1.0 : -1.0);
  shellapi::shell_present(app.window);
  if (shell.first_present_us == 0) shell.first_present_us = micros();

  uint64_t now = micros();
  shell.pass_us = now - pass_start;
  animbudget::ab_note_frame(shell.pass_us);
  if (app.laut > 0 && load_finished()) {
    sag3("FRAME   ", 5, shell.frame_cause, static_cast<int64_t>(shell.pass_us / 1000),
         shell.damage_mark != 0 ? 1 : 0);
    sag3("FRAMEPH ", 7, static_cast<int64_t>((t_painted - pass_start) / 100),
         static_cast<int64_t>((t_blitted - t_painted) / 100),
         static_cast<int64_t>((now - t_blitted) / 100));
    sag("ANIMDMG ", 7, static_cast<int64_t>(animbudget::ab_damage_share),
        static_cast<int64_t>(animbudget::ab_cost()));
    int64_t draws = chrome_record != nullptr ? static_cast<int64_t>(chrome_record->bar_draws) : 0;
    sag3("BARSKIP ", 7, draws, 0, 0);
    sag("BARNOTE ", 7, 0, 0);
  }
  shell.frame_cause = 0;
  shell.frames++;
  shell.last_frame_us = now;
  framegap::fg_note(now);
  if (app.laut > 0 && (framegap::fg_count() & 63) == 63) {
    sag3("FRAMEGAP", 8, static_cast<int64_t>(framegap::fg_pct(50)),
         static_cast<int64_t>(framegap::fg_pct(95)), static_cast<int64_t>(framegap::fg_pct(100)));
  }
  shell.pass_total_us += shell.pass_us;
  if (shell.pass_us > shell.pass_max_us) shell.pass_max_us = shell.pass_us;
  if (load_finished()) {
    shell.frames_after_load++;
    shell.paint_after_load_us += now - pass_start;
    shell.rest_ref_us = now;
    shell.rest_ref_finish = app.finish_wallclock;
    shell.quit_armed = 0;
  }
  app.dirty = 0;
  app.painted_scroll_y = y;
}

void paint_rows_free() {
  mem::buf_free(&g_rows);
  g_ops = nullptr;
  g_ops_root = nullptr;
}

}  // namespace tavrel_app
