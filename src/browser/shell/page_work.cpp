// The page work between window events (see page_work.h).
#include "browser/shell/page_work.h"

#include <cmath>

#include "browser/host/base/area.h"
#include "browser/host/base/helpers.h"
#include "browser/host/media/media.h"
#include "browser/host/render/render.h"
#include "browser/host/standin/pump_standin.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/shell/shell.h"
#include "browser/tuning/tuning.h"
#include "paint/painter/painter.h"
#include "window/window.h"

namespace tavrel_app {

namespace {

// The scroll limit for the page at the current zoom.
void limit_for_page() {
  double doc_h = shell_page != nullptr ? shell_page->page_height : 0;
  double limit = doc_h * eff_zoom() - static_cast<double>(view_h(app.window_h));
  app.scroll_limit = limit > 0 ? limit : 0;
  scroll::scroll_set_limit(&shell_scroll, limit);
}

// Step 11: one zoom step; true when the zoom changed.
bool zoom_change() {
  uint64_t req = app.zoom_request;
  app.zoom_request = 0;
  int64_t direction = req == 1 ? 1 : (req == 2 ? -1 : 0);
  double before = eff_zoom();
  if (!zoom_stage(direction)) return false;
  painter::painter_set_scale(app.page_painter, eff_zoom());
  double css_pos = shell_scroll.pos / before;
  if (shell_page != nullptr) neu_umbrechen(*shell_page);
  // The script viewport and the live document come with the script engine.
  limit_for_page();
  scroll::scroll_set_pos(&shell_scroll, 0);
  scroll::scroll_jump(&shell_scroll, css_pos * eff_zoom());
  sag("ZOOMNEU", 7, zoom_percent(), static_cast<int64_t>(eff_zoom() * 1000));
  app.dirty = 1;
  app.page_frame_valid = 0;
  shell.first_show_mark = 0;
  shell.damage_mark = 0;
  return true;
}

}  // namespace

bool page_work_early() {
  // 1. The load tail's slices come with the page pump.
  return false;
}

bool page_work_late() {
  PageContext* pc = shell_page;
  app.page_changed = 0;
  // 5. Media.
  if (app.media_on != 0 && pc != nullptr && app.script_machine != nullptr &&
      shell.held_event_kind == 0 && app.drag_hold == 0) {
    const mem::MemBuf* base = pc->final_address.len > 0 ? &pc->final_address : &pc->address;
    if (media_tick(app.script_machine, app.client, base)) {
      app.chrome_dirty = 1;
      app.page_changed = 1;
      app.dirty = 1;
    }
  }
  // 6-7. Live updates and animations come with the page pump and the
  // animations subsystem.
  // 8. The start position of --sprung=, once after the first display.
  if (app.jumped == 0 && shell_tuning.jump_to >= 0 && load_tail.pending == 0 &&
      app.first_frame_shown != 0 && shell.held_event_kind == 0 && !window::pending(app.window) &&
      app.resize_pending == 0) {
    app.jumped = 1;
    limit_for_page();
    scroll::scroll_set_pos(&shell_scroll, static_cast<double>(shell_tuning.jump_to));
    app.dirty = 1;
    return true;
  }
  // 9. Media debug lines.
  uint64_t now = micros();
  if (media_dbg_on() && now - app.media_dbg_at_us > 10000000) {
    app.media_dbg_at_us = now;
    media_dbg("idle next-tick-ms", 99999999, 0);
    media_dbg("stall-hist <100 <300", app.stall_hist[0], app.stall_hist[1]);
    media_dbg("stall-hist <1000 >=1000", app.stall_hist[2], app.stall_hist[3]);
    media_dbg("stall-max-ms gc-max-ms", app.stall_max_ms, 0);
    media_dbg("idle net-pending", 0, app.nav_serial);
  }
  // 10. Lazy loading comes with the page pump.
  // 11. Zoom change.
  if (app.zoom_request != 0 && shell.held_event_kind == 0 && app.resize_pending == 0 &&
      app.drag_hold == 0) {
    if (zoom_change()) return true;
  }
  // 12. Late fallback fonts come with the UI font set.
  return false;
}

}  // namespace tavrel_app
