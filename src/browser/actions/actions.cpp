// Pending tab and window actions, periodic saves, page requests, idle work
// and the focus and system-colour events (see actions.h).
#include "browser/actions/actions.h"

#include <cstring>

#include "browser/actions/standin_page.h"
#include "browser/host/base/area.h"
#include "browser/host/base/helpers.h"
#include "browser/host/standin/profile_standin.h"
#include "browser/host/standin/pump_standin.h"
#include "lib/windows/dlg/sysdlg.h"
#include "window/shellapi.h"
#include "window/window.h"

namespace tavrel_app {

ActionState acts;

namespace {

constexpr uint64_t kCookieEvery = 8000000;
constexpr uint64_t kIdbEvery = 1000000;
constexpr uint64_t kSessionEvery = 3000000;
constexpr uint64_t kActivation = 2000000;
constexpr uint64_t kFillAgain = 1500000;
constexpr uint64_t kOverlayEvery = 500000;
constexpr uint64_t kTabMapEvery = 600000;

constexpr char kFsDone[] = "self.__tavrel_in&&__tavrel_in.fsdone&&__tavrel_in.fsdone(0)";
static_assert(sizeof kFsDone - 1 == 59);
constexpr char kFill[] = "self.__tavrel_in&&__tavrel_in.fill&&__tavrel_in.fill()";
static_assert(sizeof kFill - 1 == 54);
constexpr char kWinFocus[] = "self.__tavrel_in&&__tavrel_in.winfocus";

void set_text(mem::MemBuf* b, const uint8_t* p, uint64_t n) {
  b->len = 0;
  mem::buf_push_bytes(b, p, n);
}

// Runs a page input call made of the bytes.
void page_call(ActionLinks* l, const char* text, uint64_t n) {
  mem::MemBuf call;
  mem::buf_new(&call);
  mem::buf_push_bytes(&call, text, n);
  in_run(&call, l->page);
  mem::buf_free(&call);
}

chrome::TabStrip* strip() {
  return setup.tabs;
}

}  // namespace

void actions_reset() {
  mem::MemBuf* adr = acts.adr_text;
  std::memset(static_cast<void*>(&acts), 0, sizeof acts);
  acts.adr_text = adr;
  acts.lock_after_s = 900;
}

void tab_request(const uint8_t* address, uint64_t n, uint32_t foreground) {
  if (n == 0 || n >= kPendingUrl) return;
  std::memcpy(acts.pending_url, address, n);
  acts.pending_url_len = n;
  acts.pending_arg = foreground;
  acts.pending_action = kActNewTab;
}

void tab_load(chrome::TabStrip* s, mem::MemBuf* adr_text, editor::Editor* e) {
  const uint8_t* p = nullptr;
  uint64_t n = s != nullptr ? chrome::reiter_adr_n(s, s->active, &p) : 0;
  set_text(adr_text, p, n);
  if (e != nullptr) edit_take(e, adr_text);
}

void start_load(ActionLinks* l) {
  edit_take(&setup.editor, acts.adr_text);
  if (load_start_fn != nullptr) load_start_fn(l->page, acts.adr_text);
  setup.scroll_state.position = 0.0;
  setup.scroll_state.velocity = 0.0;
}

namespace {

// Closes tab i of the strip: its address goes onto the reopen stack, its
// history and the tab go.
void close_tab(uint64_t i) {
  chrome::TabStrip* s = strip();
  const uint8_t* p = nullptr;
  uint64_t n = chrome::reiter_adr_n(s, i, &p);
  tabhist::closed_push(p, n, i);
  tabhist::th_close(i, s->count);
  chrome::reiter_zu(s, i);
}

}  // namespace

void action_run(ActionLinks* l, uint32_t code, uint32_t arg) {
  chrome::TabStrip* s = strip();
  if (s == nullptr) return;
  uint64_t n = s->count, a = s->active;
  bool load = false;
  switch (code) {
    case kActBack:
    case kActForward:
      if (tabhist::th_go(a, code == kActBack ? -1 : 1, acts.adr_text)) {
        // The load replaces the history entry it lands on instead of
        // pushing a new one.
        acts.history_step = 1;
        app.history_move = 1;
        load = true;
      }
      break;
    case kActReload:
      tab_load(s, acts.adr_text, &setup.editor);
      load = acts.adr_text->len != 0;
      break;
    case kActStartPage:
      if (settings != nullptr && settings->start_page_len != 0) {
        uint64_t sn = settings->start_page_len < 512 ? settings->start_page_len : 512;
        set_text(acts.adr_text, settings->start_page, sn);
        load = true;
      }
      break;
    case kActNextTab:
    case kActPrevTab:
    case kActTabIndex: {
      if (n == 0) break;
      uint64_t target = code == kActNextTab   ? (a + 1) % n
                        : code == kActPrevTab ? (a + n - 1) % n
                                              : (arg == 99 ? n - 1 : arg);
      if (target < n && target != a) {
        chrome::tab_set_active(s, target);
        tab_load(s, acts.adr_text, &setup.editor);
        load = acts.adr_text->len != 0;
      }
      break;
    }
    case kActReopen:
      if (n < kTabLimit && tabhist::closed_pop(acts.adr_text)) {
        uint64_t i = chrome::reiter_auf(s);
        if (i < kTabLimit) {
          chrome::tab_set_active(s, i);
          tabhist::th_reset(i);
          load = true;
        }
      }
      break;
    case kActNewTab:
      if (acts.pending_url_len > 0 && n < kTabLimit) {
        uint64_t i = chrome::reiter_auf(s);
        if (i < kTabLimit) {
          tabhist::th_reset(i);
          if (arg == 0) {
            chrome::tab_adr_set(s, i, acts.pending_url, acts.pending_url_len);
            chrome::tab_title_set(s, i, acts.pending_url, acts.pending_url_len);
            chrome::tab_set_active(s, a);
          } else {
            chrome::tab_set_active(s, i);
            set_text(acts.adr_text, acts.pending_url, acts.pending_url_len);
            load = true;
          }
        }
      }
      acts.pending_url_len = 0;
      break;
    case kActCloseTab:
      if (n > 1 && arg < n) {
        close_tab(arg);
        if (arg == a) {
          tab_load(s, acts.adr_text, &setup.editor);
          load = acts.adr_text->len != 0;
        }
      }
      break;
    case kActCloseOthers:
      if (arg < n && n > 1) {
        uint64_t k = arg;
        for (uint64_t j = n; j-- > 0;) {
          if (j == k) continue;
          close_tab(j);
          if (j < k) --k;
        }
        chrome::tab_set_active(s, k);
        if (arg != a) {
          tab_load(s, acts.adr_text, &setup.editor);
          load = acts.adr_text->len != 0;
        }
      }
      break;
    case kActPrint: {
      double zoom = l->zoom > 0.0 ? l->zoom : 1.0;
      print(acts.adr_text, static_cast<uint64_t>(css_w(l->window_w)),
            static_cast<uint64_t>(l->page->page_height / zoom));
      break;
    }
    case kActScreenshot: {
      double zoom = l->zoom > 0.0 ? l->zoom : 1.0;
      int64_t sc = static_cast<int64_t>(setup.scroll_state.position);
      shot_page(arg != 0, acts.adr_text, static_cast<uint64_t>(css_w(l->window_w)),
                static_cast<uint64_t>(css_h(l->window_h)),
                static_cast<int64_t>(static_cast<double>(sc) / zoom));
      break;
    }
    case kActFullscreen: {
      uint32_t target = acts.fullscreen == 0 ? 1 : 0;
      if (l->window == nullptr || window::fullscreen(l->window, target) == 0) break;
      acts.fullscreen = target;
      char hook[sizeof kFsDone];
      std::memcpy(hook, kFsDone, sizeof kFsDone);
      hook[57] = target != 0 ? '1' : '0';
      page_call(l, hook, sizeof kFsDone - 1);
      chrome::tab_fullscreen_set(s, target != 0);
      lage_umbauen(l->window, l->page->painter, &setup.chrome_canvas, &setup.chrome, l->window_w,
                   l->window_h, l->view_state, l->theme, l->page);
      acts.first_show_mark = 0;
      break;
    }
    default:
      break;
  }
  if (load) start_load(l);
}

void periodic_saves(ActionLinks* l, uint64_t now) {
  http::HttpClient* client = l->page != nullptr ? l->page->client : nullptr;
  if (now - acts.cookies_saved_us > kCookieEvery) {
    acts.cookies_saved_us = now;
    cookies_sichern(client, 0);
    ls_sichern(l->machine, 0);
  }
  if (now - acts.idb_saved_us > kIdbEvery) {
    acts.idb_saved_us = now;
    idb_sichern(l->machine, 0);
  }
  if (now - acts.session_saved_us > kSessionEvery) {
    acts.session_saved_us = now;
    sitzung_sichern(strip(), 0);
  }
}

uint32_t actions_turn(ActionLinks* l, uint64_t now) {
  chrome::TabStrip* s = strip();
  // 1. Custom frame.
  if (s != nullptr && s->own_frame != 0) frame_report(l->window, s, l->window_w);
  // 3. History-API address.
  if (domjs::requests.hist_seq != acts.hist_seq_seen) {
    acts.hist_seq_seen = domjs::requests.hist_seq;
    const mem::MemBuf* h = &domjs::requests.hist_url;
    if (acts.editing_mark == 0 && h->len != 0) {
      set_text(acts.adr_text, h->data, h->len);
      edit_take(&setup.editor, acts.adr_text);
      if (s != nullptr) chrome::tab_adr_set(s, s->active, h->data, h->len);
      acts.chrome_dirty = 1;
    }
  }
  // 4. New-tab page.
  if (acts.newtab_page_pending != 0) {
    acts.newtab_page_pending = 0;
    static const uint8_t kNew[] = "tavrel://neu";
    set_text(acts.adr_text, kNew, sizeof kNew - 1);
    start_load(l);
    return kTurnRestart;
  }
  // 5. The pending action.
  if (acts.pending_action != 0) {
    uint32_t code = acts.pending_action, arg = acts.pending_arg;
    acts.pending_action = 0;
    action_run(l, code, arg);
    acts.history_step = 0;
    return kTurnRestart;
  }
  // 6. Periodic saves.
  periodic_saves(l, now);
  return kTurnGoOn;
}

// ---------------------------------------------------------------------------
// Page requests
// ---------------------------------------------------------------------------

bool user_activation(uint64_t now) {
  return now >= acts.last_input_us && now - acts.last_input_us < kActivation;
}

uint32_t page_requests_turn(ActionLinks* l, uint64_t now) {
  bool idle = acts.page_busy == 0;
  // 1. Open.
  if (idle && domjs::open_wunsch(&acts.request_url)) {
    if (acts.request_url.len <= 4096 && user_activation(now)) {
      tab_request(acts.request_url.data, acts.request_url.len, 1);
    }
    return kTurnRestart;
  }
  // 2. Save-password offer.
  pw_offer_check();
  if (pw_bubble_show()) acts.chrome_dirty = 1;
  // 3. Login fill.
  if (idle) {
    uint64_t seq = domjs::requests.load_seq;
    if (seq != acts.fill_seq) {
      acts.fill_seq = seq;
      acts.fill_at_us = now;
      page_call(l, kFill, sizeof kFill - 1);
    } else if (acts.fill_at_us != 0 && now - acts.fill_at_us > kFillAgain) {
      acts.fill_at_us = 0;
      page_call(l, kFill, sizeof kFill - 1);
    }
  }
  // 4. Full screen from the page.
  uint32_t fs = domjs::requests.fullscreen_word;
  domjs::requests.fullscreen_word = 0;
  if (fs == 1 && acts.fullscreen == 0 && user_activation(now)) acts.pending_action = kActFullscreen;
  if (fs == 2 && acts.fullscreen == 1) acts.pending_action = kActFullscreen;
  // 5. Dropdown.
  if (idle) {
    mem::MemBuf texts;
    mem::buf_new(&texts);
    if (domjs::dd_wunsch(&texts)) {
      if (user_activation(now) && texts.len != 0) {
        double z = l->zoom > 0.0 ? l->zoom : 1.0;
        chrome::TabStrip* s = strip();
        int64_t px = s != nullptr ? static_cast<int64_t>(page_x(s)) : 0;
        int64_t py = s != nullptr ? static_cast<int64_t>(page_y(s)) : 0;
        int64_t left = px + static_cast<int64_t>(domjs::dd_value(0) * z);
        int64_t top = py + static_cast<int64_t>(domjs::dd_value(1) * z);
        int64_t w = static_cast<int64_t>(domjs::dd_value(2) * z);
        int64_t h = static_cast<int64_t>(domjs::dd_value(3) * z);
        double u = chrome::ui_scale() > 0.0 ? chrome::ui_scale() : 1.0;
        ctx_menu_open = 0;
        dropdown::dd_open(static_cast<int64_t>(left / u), static_cast<int64_t>(top / u),
                          static_cast<int64_t>(w / u), static_cast<int64_t>(h / u), &texts,
                          static_cast<int64_t>(domjs::dd_value(4)));
        acts.chrome_dirty = 1;
      } else {
        dd_antwort(l->machine, -1);
      }
    }
    mem::buf_free(&texts);
  }
  // 6. Native dialog result.
  uint32_t sd = sysdlg::sd_poll();
  if (sd != 0 && sd != 1) {
    sd_finished(l->machine, sd);
    acts.page_changed = 1;
  }
  // 7. File choice.
  if (idle && domjs::filewahl_wunsch(&acts.pick_multiple, &acts.pick_accept)) {
    if (user_activation(now)) {
      ctx_menu_open = 0;
      if (sysdlg::sd_poll() != 1) {
        if (!sd_files_start(acts.pick_multiple)) fw_oeffnen(acts.pick_multiple, &acts.pick_accept);
        acts.chrome_dirty = 1;
      }
    }
    return kTurnRestart;
  }
  // 8. Clipboard write.
  if (idle && domjs::requests.clip_items != 0) {
    domjs::requests.clip_items = 0;
    clip_page_write(l->machine);
  }
  // 9. Clipboard read.
  if (idle && domjs::cliprq_wunsch()) {
    clip_page_read(l->machine);
    return kTurnRestart;
  }
  // 10. Colour pick.
  if (idle && domjs::colorpick_wunsch(&acts.pick_colour)) {
    if (user_activation(now) && sysdlg::sd_poll() != 1) {
      ctx_menu_open = 0;
      if (!sysdlg::sd_begin_color(acts.pick_colour)) color_js(l->machine, 0, acts.pick_colour);
    }
    return kTurnRestart;
  }
  // 11. Form post.
  if (idle && domjs::post_wunsch(&acts.request_url, &acts.post_type, &acts.post_body)) {
    set_text(&acts.post_referrer, acts.adr_text->data, acts.adr_text->len);
    acts.post_pending = 1;
    app.post_pending = 1;
    set_text(&app.post_content_type, acts.post_type.data, acts.post_type.len);
    set_text(&app.post_body, acts.post_body.data, acts.post_body.len);
    set_text(&app.post_referer, acts.post_referrer.data, acts.post_referrer.len);
    set_text(acts.adr_text, acts.request_url.data, acts.request_url.len);
    start_load(l);
    acts.post_pending = 0;
    app.post_pending = 0;
    return kTurnRestart;
  }
  // 12. Navigation.
  if (idle && domjs::nav_wunsch(&acts.request_url)) {
    if (app.laut != 0) {
      mem::MemBuf line;
      mem::buf_new(&line);
      mem::buf_push_bytes(&line, "NAV ", 4);
      mem::buf_push_bytes(&line, acts.request_url.data, acts.request_url.len);
      mem::buf_push(&line, '\n');
      mem::buf_flush(&line, 1);
      mem::buf_free(&line);
    }
    set_text(acts.adr_text, acts.request_url.data, acts.request_url.len);
    start_load(l);
    return kTurnRestart;
  }
  return kTurnGoOn;
}

// ---------------------------------------------------------------------------
// Idle work, focus and system colours
// ---------------------------------------------------------------------------

void idle_work(ActionLinks* l, uint64_t now) {
  // 1. Kolm page.
  if (acts.kolm_page != nullptr &&
      kolmseite::kolm_takt(acts.adr_text, view_w(l->window_w), view_h(l->window_h),
                           static_cast<uint8_t>(l->dark))) {
    acts.dirty = 1;
  }
  // 2. Profiler overlay.
  if (acts.prof_overlay != 0 && now - acts.prof_overlay_at_us > kOverlayEvery) {
    acts.prof_overlay_at_us = now;
    acts.chrome_dirty = 1;
    acts.dirty = 1;
  }
  // 3. Tab overview.
  if (acts.tab_map != 0 && table_open == 0 && ctx_menu_open == 0 &&
      now - acts.tab_map_at_us > kTabMapEvery) {
    acts.tab_map_at_us = now;
    table_map(strip(), acts.tab_map - 100, acts.tab_map);
    acts.dirty = 1;
  }
  // 4. Password auto-lock.
  if (pw_store.unlocked != 0 && pw_store.busy == 0 && acts.lock_after_s > 0) {
    uint64_t last =
        acts.last_input_us > pw_store.unlocked_us ? acts.last_input_us : pw_store.unlocked_us;
    uint64_t limit = static_cast<uint64_t>(acts.lock_after_s) * 1000000;
    if (last > 0 && now > last && now - last > limit) pw_lock();
  }
  // 5. Frame clock and smooth scroll.
  if (frameclock::sched_due(&setup.frame_clock, now)) {
    frameclock::sched_begin_frame(&setup.frame_clock, now);
    uint64_t hz = setup.frame_clock.hz != 0 ? setup.frame_clock.hz : 60;
    scroll::scroll_step(&setup.scroll_state, 1000000 / hz);
    acts.dirty = 1;
    acts.scroll_moved = 1;
    frameclock::sched_end_frame(&setup.frame_clock);
  }
}

void on_focus(ActionLinks* l, int32_t active) {
  mem::MemBuf call;
  mem::buf_new(&call);
  mem::buf_push_bytes(&call, kWinFocus, sizeof kWinFocus - 1);
  mem::buf_push(&call, '(');
  buf_dec(&call, active);
  mem::buf_push(&call, ')');
  in_run(&call, l->page);
  mem::buf_free(&call);
  acts.dirty = 1;
}

void on_syscolours(ActionLinks* l) {
  bool dark = l->window != nullptr && window::dark(l->window);
  if (dark) {
    chrome::theme_dark(l->theme);
  } else {
    chrome::theme_light(l->theme);
  }
  if (l->window != nullptr) shellapi::shell_ctl2(l->window, 7, chrome::th_bar(l->theme), 1);
  if (acts.accent_set) chrome::theme_set_accent2(l->theme, acts.accent_rgb);
  acts.dirty = 1;
}

}  // namespace tavrel_app
