// Media tick, reports and control bars (see media.h).
#include <cstring>

#include "browser/app/app_state.h"
#include "browser/host/base/area.h"
#include "browser/host/base/bgrx.h"
#include "browser/host/media/media.h"
#include "browser/host/standin/chrome_standin.h"
#include "browser/host/standin/player_standin.h"
#include "browser/vorrang/vorrang.h"
#include "layout/box/box.h"
#include "lib/gc/heap.h"
#include "paint/canvas/canvas.h"
#include "vclock/vclock.h"
#include "window/shellapi.h"

namespace tavrel_app {

namespace {

constexpr uint64_t kBarRows = 44;

// A media box of the page placed in device pixels.
struct Placed {
  box::Box* box;
  domjs::MedInfo info;
  int64_t x, y;
  double w, h;
};

bool media_ready(const rt::GcVec* boxes, const script::ScriptMachine* m) {
  return app.media_on != 0 && boxes != nullptr && m != nullptr &&
         domjs::host_med_count(const_cast<domjs::PageHost*>(&m->host)) > 0;
}

// The i-th considered box: replaced, with a DOM node and media information.
bool considered(const rt::GcVec* boxes, uint64_t i, script::ScriptMachine* m, double scroll_y,
                Placed* out) {
  box::Box* b = rt::gcvec_read<box::Box>(boxes, i);
  if (b == nullptr || b->node.get() == nullptr || (b->flags & box::kFlagReplaced) == 0)
    return false;
  if (!domjs::host_med_info(&m->host, b->node, &out->info)) return false;
  double z = eff_zoom();
  out->box = b;
  out->x = static_cast<int64_t>(b->x * z);
  out->y = static_cast<int64_t>(b->y * z - scroll_y);
  out->w = b->w * z;
  out->h = b->h * z;
  return true;
}

bool outside(const Placed& p, double min_w, double min_h, uint64_t vw, uint64_t vh) {
  return p.w < min_w || p.h < min_h || p.w > 4000 || p.h > 3000 || p.x < 0 ||
         p.x + 1 >= static_cast<int64_t>(vw) || p.y + static_cast<int64_t>(p.h) <= 0 ||
         p.y >= static_cast<int64_t>(vh);
}

}  // namespace

void loop_stall_meter() {
  uint64_t now = vclock::vclock_mono_us();
  uint64_t gc = rt::gc_pause_ns_total();
  if (app.stall_last_us != 0 && app.media_playing != 0) {
    uint64_t gap = (now - app.stall_last_us) / 1000;
    uint64_t k = gap < 100 ? 0 : gap < 300 ? 1 : gap < 1000 ? 2 : 3;
    ++app.stall_hist[k];
    if (gap > app.stall_max_ms) app.stall_max_ms = gap;
    if (gap >= 300) media_dbg("loop-stall ms gc-ms", gap, (gc - app.stall_last_gc_ns) / 1000000);
  }
  app.stall_last_us = now;
  app.stall_last_gc_ns = gc;
}

bool media_tick(script::ScriptMachine* m, http::HttpClient* c, const mem::MemBuf* base) {
  vorrang::vorrang_sub_set(37);
  bool changed = media_tick_w6(m, c, base);
  vorrang::vorrang_sub_set(0);
  return changed;
}

bool media_tick_w6(script::ScriptMachine* m, http::HttpClient* c, const mem::MemBuf* base) {
  loop_stall_meter();
  if (app.media_on == 0) return false;
  bool changed = false;
  bool has_doc = m != nullptr && m->document != nullptr;
  if (app.media_scanned == 0 && script::machine_is_loaded(m)) {
    app.media_scanned = 1;
    if (m->realm != 0 && m->document != nullptr && m->attached != 0) {
      uint64_t out = 0;
      domjs::host_med_scan(&out, &m->host, m->realm, m->document, 0, 4);
    }
  }
  domjs::MedCmd cmd;
  for (int k = 0; k < 16 && has_doc; ++k) {
    std::memset(&cmd, 0, offsetof(domjs::MedCmd, url));
    cmd.volume = 1.0;
    if (!domjs::host_med_cmd_next(&m->host, &cmd)) break;
    media_command(m, c, base, &cmd);
    changed = true;
  }
  bool playing = false;
  for (uint64_t i = 0; i < kMediaSlots; ++i) {
    player::Player* p = app.media_players[i];
    if (p == nullptr) continue;
    bool was_playing = p->playing != 0;
    int32_t flags = static_cast<int32_t>(player::pl_step(p));
    uint64_t now = vclock::vclock_mono_us();
    if (media_dbg_on() && now - app.media_dump_at_us > 2000000) {
      app.media_dump_at_us = now;
      uint64_t v[16];
      player::pl_dbg_state(p, v);
      for (uint64_t j = 0; j < 16; ++j) media_dbg("player-state", j, v[j]);
    }
    if (app.media_seek_pending[i] != 0) {
      flags |= 32;
      app.media_seek_pending[i] = 0;
    }
    if (p->playing != 0 || (p->has_video != 0 && p->video_busy != 0)) playing = true;
    if (p->has_video != 0 && p->shown_frames != app.media_last_frames[i]) {
      app.media_last_frames[i] = p->shown_frames;
      int64_t pts_ms = -1000;
      if (p->cur_frame >= 0 && p->cur_frame < 4 && p->timescale != 0)
        pts_ms = p->frame_pts[p->cur_frame] * 1000 / p->timescale;
      media_dbg("vframe pts-ms", static_cast<uint64_t>(pts_ms),
                static_cast<uint64_t>(player::pl_time(p) * 1000));
      changed = true;
    }
    if (flags != 0) changed = true;
    if ((was_playing || flags != 0) && has_doc)
      media_report_tick(m, app.media_elem_ids[i], p, flags);
  }
  if (script::machine_media_run(m) != 0) changed = true;
  app.media_playing = playing ? 1 : 0;
  return changed;
}

bool media_video_pass(uint32_t* pixels, uint64_t view_w, uint64_t view_h, const rt::GcVec* boxes,
                      script::ScriptMachine* m, double scroll_y) {
  if (pixels == nullptr || !media_ready(boxes, m)) return false;
  bool drew = false;
  for (uint64_t i = 0; i < rt::gcvec_length(boxes); ++i) {
    Placed p;
    if (!considered(boxes, i, m, scroll_y, &p) || p.info.is_video == 0) continue;
    if (outside(p, 8, 8, view_w, view_h)) continue;
    uint64_t w = static_cast<uint64_t>(p.w);
    if (static_cast<uint64_t>(p.x) + w > view_w) w = view_w - static_cast<uint64_t>(p.x);
    uint64_t rows = static_cast<uint64_t>(p.h);
    if (p.info.controls != 0 && rows > kBarRows) rows -= kBarRows;
    if (w == 0 || rows == 0) continue;
    uint32_t* buf = static_cast<uint32_t*>(mem::heap_alloc(w * rows * 4));
    if (buf == nullptr) continue;
    int64_t slot = mpl_find(p.info.elem_id);
    bool framed = slot >= 0 && app.media_players[slot]->has_video != 0 &&
                  player::pl_video_blit(app.media_players[slot], buf, w, rows);
    if (!framed && p.info.controls == 0) {
      mem::heap_free(buf, w * rows * 4);
      continue;
    }
    if (!framed) {
      for (uint64_t k = 0; k < w * rows; ++k) buf[k] = 0xff000000u;
    }
    for (uint64_t r = 0; r < rows; ++r) {
      int64_t y = p.y + static_cast<int64_t>(r);
      if (y < 0 || y >= static_cast<int64_t>(view_h)) continue;
      std::memcpy(pixels + static_cast<uint64_t>(y) * view_w + static_cast<uint64_t>(p.x),
                  buf + r * w, w * 4);
    }
    mem::heap_free(buf, w * rows * 4);
    drew = true;
  }
  return drew;
}

bool media_bars_draw(window::Surface* s, uint64_t window_w, uint64_t window_h,
                     const rt::GcVec* boxes, script::ScriptMachine* m, void* ui_painter, void* font,
                     double scroll_y) {
  if (!media_ready(boxes, m)) return false;
  const chrome::TabStrip* strip = current_strip();
  uint64_t px = page_x(strip), py = page_y(strip);
  uint64_t vw = view_w(window_w), vh = view_h(window_h);
  bool submitted = false;
  for (uint64_t i = 0; i < rt::gcvec_length(boxes); ++i) {
    Placed p;
    if (!considered(boxes, i, m, scroll_y, &p)) continue;
    if (outside(p, 40, 20, vw, vh)) continue;
    uint64_t w = static_cast<uint64_t>(p.w);
    if (static_cast<uint64_t>(p.x) + w > vw) w = vw - static_cast<uint64_t>(p.x);
    uint64_t h = static_cast<uint64_t>(p.h);
    if (p.info.is_video != 0 && p.info.controls == 0) continue;
    canvas::Canvas cv;
    canvas::canvas_new(&cv);
    if (!canvas::canvas_init(&cv, w, h)) continue;
    chrome::media_bar(&cv, ui_painter, font, w, h, p.info.is_video != 0, eff_zoom(), p.info.time,
                      p.info.duration, p.info.volume, p.info.load_state, p.info.paused,
                      p.info.ended, p.info.muted);
    mem::MemBuf rows;
    mem::buf_new(&rows);
    to_bgrx_window(&cv, &rows, 0, 0, w, h, 0);
    canvas::canvas_free(&cv);
    shellapi::ShellFrame f{};
    f.kind = 1;
    f.width = w;
    f.stride = w * 4;
    f.x = px + static_cast<uint64_t>(p.x);
    if (p.info.is_video == 0) {
      uint64_t skip = p.y < 0 ? static_cast<uint64_t>(-p.y) : 0;
      uint64_t top = p.y < 0 ? 0 : static_cast<uint64_t>(p.y);
      uint64_t visible = h > skip ? h - skip : 0;
      uint64_t room = vh - top;
      if (visible > room) visible = room;
      f.pixels = rows.data + skip * w * 4;
      f.height = visible;
      f.y = py + top;
      if (visible > 0 && s != nullptr && rows.len == w * h * 4) {
        shellapi::shell_submit_frame(s, &f);
        submitted = true;
      }
    } else if (h > kBarRows && p.y + static_cast<int64_t>(h) <= static_cast<int64_t>(vh) &&
               p.y + static_cast<int64_t>(h) - static_cast<int64_t>(kBarRows) >= 0) {
      f.pixels = rows.data + (h - kBarRows) * w * 4;
      f.height = kBarRows;
      f.y = py +
            static_cast<uint64_t>(p.y + static_cast<int64_t>(h) - static_cast<int64_t>(kBarRows));
      if (s != nullptr && rows.len == w * h * 4) {
        shellapi::shell_submit_frame(s, &f);
        submitted = true;
      }
    }
    mem::buf_free(&rows);
  }
  return submitted;
}

bool media_bar_click(script::ScriptMachine* m, const rt::GcVec* boxes, double x, double y) {
  if (!media_ready(boxes, m)) return false;
  for (uint64_t n = rt::gcvec_length(boxes); n > 0; --n) {
    box::Box* b = rt::gcvec_read<box::Box>(boxes, n - 1);
    if (b == nullptr || b->node.get() == nullptr || (b->flags & box::kFlagReplaced) == 0) continue;
    if (!(x >= b->x && x < b->x + b->w && y >= b->y && y < b->y + b->h)) continue;
    domjs::MedInfo info;
    if (!domjs::host_med_info(&m->host, b->node, &info)) continue;
    if (info.controls == 0) return false;
    double lx = x - b->x;
    uint32_t action = 0;
    double value = 0;
    if (info.is_video != 0 && y - b->y < b->h - 40) {
      action = 1;
    } else if (lx < 46) {
      action = 1;
    } else if (lx >= 146 && lx <= 270) {
      double f = (lx - 150) / 116;
      f = f < 0 ? 0 : f > 1 ? 1 : f;
      if (info.duration > 0) {
        action = 2;
        value = f * info.duration;
      }
    } else if (lx >= 272) {
      action = 3;
    }
    if (action == 0) return true;
    return domjs::host_med_ui(&m->host, m->realm, b->node, action, value);
  }
  return false;
}

}  // namespace tavrel_app
