// The main loop's geometry steps (see geometry.h).
#include "browser/shell/geometry.h"

#include <cmath>

#include "browser/app/standin/standin_page_services.h"
#include "browser/area/area.h"
#include "browser/host/base/area.h"
#include "browser/host/base/helpers.h"
#include "browser/host/render/render.h"
#include "browser/host/render/scroll.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/shell/shell.h"
#include "window/shellapi.h"
#include "window/window.h"

namespace tavrel_app {

namespace {

// The chrome's bar canvas and UI drawing record, resized with the window.
canvas::Canvas g_bar;
chrome::UiDraw g_ui;

// Everything that forces the next paint pass to repaint the whole page.
void repaint_all() {
  shell.first_show_mark = 0;
  app.page_frame_valid = 0;
  app.scroll_moved = 0;
  app.band_next = 0;
  app.dirty = 1;
}

}  // namespace

void page_requests_step() {
  PageContext& pc = *shell_page;
  double zoom = eff_zoom();
  shell.css_scroll_y = shell_scroll.pos / zoom;
  // The page script's own scroll requests come with the script engine.
  double y = shell.css_scroll_y;
  if (y != shell.css_scroll_reported || std::isnan(y) || std::isnan(shell.css_scroll_reported)) {
    shell.css_scroll_reported = y;
    scroll_report(pc, y);
  }
}

void resize_step() {
  uint64_t now = micros();
  if (now - app.resize_asked_us < kResizeQuietUs) return;
  if (window::pending(app.window) || window::dragging(app.window)) return;
  app.resize_pending = 0;
  if (app.pending_w == app.applied_w && app.pending_h == app.applied_h) return;
  bool changed = size_new(app.window, app.page_painter, &g_bar, &g_ui, app.pending_w, app.pending_h,
                          &app.window_w, &app.window_h);
  sag("GROESSE", 7, changed ? 1 : 0, static_cast<int64_t>(app.window_w));
  if (changed) {
    shellapi::shell_fill(app.window, app.theme_page, 0, 0, app.window_w, app.window_h);
    if (shell_page != nullptr) {
      shell_page->width = app.window_w;
      shell_page->height = app.window_h;
      shell_page->painter = app.page_painter;
      neu_umbrechen(*shell_page);
    }
    repaint_all();
  }
  app.applied_w = app.pending_w;
  app.applied_h = app.pending_h;
}

void scroll_limit_step() {
  double doc_h = shell_page != nullptr ? shell_page->page_height : 0;
  double limit = doc_h * eff_zoom() - static_cast<double>(view_h(app.window_h));
  if (!(limit > 0)) limit = 0;
  app.scroll_limit = limit;
  scroll::scroll_set_limit(&shell_scroll, limit);
}

void anchor_step() {
  if (shell_page == nullptr || shell_page->root == nullptr || !anker::anchor_open()) return;
  double zoom = eff_zoom();
  double y = anker::anchor_y();
  if (y != shell.anchor_seen_y) {
    sag("ANKER", 5, static_cast<int64_t>(y), static_cast<int64_t>(shell_page->page_height));
    shell.anchor_seen_y = y;
  }
  if (y < 0) return;
  bool jump = y != shell.anchor_jump_y ||
              (shell.anchor_follow != 0 && app.scroll_limit != shell.anchor_jump_limit);
  if (!jump) return;
  scroll::scroll_set_pos(&shell_scroll, y * zoom);
  if (y * zoom - 0.5 > shell_scroll.pos) {
    shell.anchor_follow = 1;
    anker::anchor_followup();
  } else {
    shell.anchor_follow = 0;
  }
  app.painted_scroll_y = std::trunc(shell_scroll.pos);
  shell.first_show_mark = 0;
  app.page_frame_valid = 0;
  app.scroll_moved = 0;
  app.dirty = 1;
  shell.anchor_jump_y = y;
  shell.anchor_jump_limit = app.scroll_limit;
}

void idle_step() {
  // Kolm pages, overlays, the tab overview and the password lock are the
  // actions folder's idle work; the frame clock's scroll step is here.
  uint64_t now = micros();
  scroll::Scroll& sc = shell_scroll;
  if (sc.vel == 0) {
    shell.scroll_step_us = now;
    return;
  }
  // One step per frame of the frame clock.
  if (!fclock::sched_due(&shell.frame_clock)) return;
  fclock::sched_begin_frame(&shell.frame_clock);
  uint64_t last = shell.scroll_step_us != 0 ? shell.scroll_step_us : now;
  double before = sc.pos;
  scroll::scroll_step(&sc, now - last);
  if (sc.pos != before) {
    app.scroll_moved = 1;
    app.dirty = 1;
  }
  shell.scroll_step_us = now;
  fclock::sched_end_frame(&shell.frame_clock);
}

}  // namespace tavrel_app
