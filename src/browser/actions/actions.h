// The shell's work between window events that is not page work: once per
// main-loop turn the pending tab or window action left by key handlers,
// menus and page requests, the History-API address, the new-tab page and
// the periodic profile saves; then the requests page scripts leave for the
// browser (new tabs, logins, dropdowns, dialogs, clipboard, colours, form
// posts, navigations); the idle work when the wait ended with nothing to
// handle, and the focus and system-colour events. The fields these steps
// add to the application state live in `acts` below until the application
// state record carries them.
#pragma once

#include <cstdint>

#include "browser/app/app_state.h"
#include "browser/area/area.h"
#include "browser/host/standin/chrome_standin.h"
#include "browser/setup/setup.h"
#include "std/text/mem.h"

namespace window {
struct Surface;
}

namespace tavrel_app {

// Pending action codes (one slot; a later setter overwrites).
enum PendingAction : uint32_t {
  kActNone = 0,
  kActBack = 1,
  kActForward = 2,
  kActReload = 3,
  kActReopen = 4,
  kActNextTab = 5,
  kActPrevTab = 6,
  kActTabIndex = 7,  // argument: tab index, 99 the last tab
  kActStartPage = 8,
  kActNewTab = 9,  // argument: 0 background, else foreground
  kActCloseTab = 10,
  kActPrint = 11,
  kActFullscreen = 12,
  kActScreenshot = 13,
  kActCloseOthers = 14,  // argument: the tab to keep
};

inline constexpr uint64_t kPendingUrl = 4096;
inline constexpr uint64_t kTabLimit = 32;

// What one turn's steps reach besides their own fields: the shell's
// records (run2 fills it once; the chrome and editor come from `setup`).
struct ActionLinks {
  window::Surface* window;
  PageContext* page;
  Theme* theme;
  script::ScriptMachine* machine;
  double zoom;    // page zoom (device pixels per CSS pixel)
  uint32_t dark;  // the window's dark-mode flag
  uint64_t window_w;
  uint64_t window_h;
  uint64_t* view_state;  // the paint pass's view words (the layout rebuild clears one)
};

// Fields of the application state used by the pending actions, the page
// requests and the idle work.
struct ActionState {
  // ---- Pending tab and window actions ----
  uint32_t pending_action;
  uint32_t pending_arg;
  uint8_t pending_url[kPendingUrl];
  uint64_t pending_url_len;
  uint32_t history_step;
  uint32_t newtab_page_pending;
  uint32_t fullscreen;
  uint64_t hist_seq_seen;
  uint64_t cookies_saved_us;
  uint64_t idb_saved_us;
  uint64_t session_saved_us;
  uint32_t chrome_dirty;
  uint32_t first_show_mark;
  uint32_t editing_mark;  // the address field was being edited at the last paint
  mem::MemBuf* adr_text;  // the address field's text (the editor's buffer)
  // (The page's scroll position and motion are setup.scroll_state.)
  // ---- Page requests ----
  uint32_t page_busy;
  uint64_t last_input_us;
  uint64_t fill_seq;
  uint64_t fill_at_us;
  mem::MemBuf post_referrer;
  uint32_t post_pending;
  mem::MemBuf post_type;
  mem::MemBuf post_body;
  mem::MemBuf request_url;
  uint32_t pick_multiple;
  mem::MemBuf pick_accept;
  uint32_t pick_colour;
  uint32_t page_changed;  // a dialog result changed the page this turn
  // ---- Idle work ----
  void* kolm_page;
  uint32_t prof_overlay;
  uint64_t prof_overlay_at_us;
  uint32_t tab_map;
  uint64_t tab_map_at_us;
  uint32_t lock_after_s;
  bool accent_set;
  uint32_t accent_rgb;
  uint32_t dirty;
  uint32_t scroll_moved;
};
extern ActionState acts;

// Start values (tests and a fresh process).
void actions_reset();

// Queues an address for a new tab: ignored when empty or 4096 bytes or
// longer; else pending action 9 with the foreground flag as argument.
void tab_request(const uint8_t* address, uint64_t n, uint32_t foreground);
// Copies the active tab's stored address into the address text.
void tab_load(chrome::TabStrip* strip, mem::MemBuf* adr_text, editor::Editor* e);
// Starts a load of the address text: binds it to the editor, loads, and
// puts the scroll position and motion to 0.
void start_load(ActionLinks* links);

// Results of a turn's step.
enum TurnResult : uint32_t { kTurnGoOn = 0, kTurnRestart = 1 };

// Custom frame, History-API address, new-tab page, the pending action and
// the periodic saves at `now_us`.
uint32_t actions_turn(ActionLinks* links, uint64_t now_us);
// Performs one pending action (code and argument already taken).
void action_run(ActionLinks* links, uint32_t code, uint32_t arg);
// The periodic saves (cookies and Web Storage, IndexedDB, session).
void periodic_saves(ActionLinks* links, uint64_t now_us);

// The page's requests, polled in their fixed order.
uint32_t page_requests_turn(ActionLinks* links, uint64_t now_us);
// True when the last input lies less than 2 s before now.
bool user_activation(uint64_t now_us);

// Idle work when the wait ended without an event.
void idle_work(ActionLinks* links, uint64_t now_us);
// Event kind 9: the window gained (1) or lost (0) the focus.
void on_focus(ActionLinks* links, int32_t active);
// Event kind 8: the system colours changed.
void on_syscolours(ActionLinks* links);

}  // namespace tavrel_app
