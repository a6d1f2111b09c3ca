// STAND-IN for the browser chrome and the UI toolkit as far as the page
// host calls them: the chrome record (window, its BGRX buffer, background,
// load-error mark, tab strip), the tab strip's fields that the page area
// reads and its per-tab titles, addresses and favicons, the UI scale, the
// tab history, the bar and tab-strip drawing (counted, nothing drawn), the
// find state, the media control bar (a plain dark strip), the about page's
// update section, the UI percent of a window and the theme's colour set.
// The chrome and UI-toolkit subsystems replace this file under the same
// names.
#pragma once

#include <cstdint>

#include "paint/canvas/canvas.h"
#include "std/text/mem.h"

namespace window {
struct Surface;
}

namespace chrome {

inline constexpr uint64_t kTabs = 32;

struct TabStrip {
  int32_t position;      // 0 top, 1 left
  int32_t side_shown;    // the side strip is open (else the collapsed rail)
  int64_t zoom_percent;  // the strip's zoom; 0 or 100 = none
  int32_t full_screen;
  int32_t bookmarks_shown;
  uint64_t active;  // active tab index
  uint32_t fav_present[kTabs];
  uint64_t fav_side[kTabs];
  uint8_t title[kTabs][256];
  uint64_t title_len[kTabs];
  uint8_t address[kTabs][512];
  uint64_t address_len[kTabs];
  // Tab count and the own-frame layout (the browser draws the title bar).
  uint64_t count;
  int32_t own_frame;
  uint64_t frame_scale;  // percent
};

// Device pixels per logical chrome unit (1.0 at start).
double ui_scale();
// Steps of 1/20; 93 to 107 percent snap to 1; clamped to 1..4.
void ui_scale_set(uint64_t percent);
void tab_title_set(TabStrip* strip, uint64_t tab, const uint8_t* title, uint64_t n);
void tab_adr_set(TabStrip* strip, uint64_t tab, const uint8_t* address, uint64_t n);
void tab_fav_set(TabStrip* strip, uint64_t tab, const uint32_t* pixels, uint64_t side);
// Draws the built-in media control bar into the canvas.
void media_bar(canvas::Canvas* c, void* ui_painter, void* font, uint64_t width, uint64_t height,
               bool video, double zoom, double time, double duration, double volume,
               int32_t load_state, int32_t paused, int32_t ended, int32_t muted);

}  // namespace chrome

namespace tabhist {
void th_push(uint64_t tab, const uint8_t* address, uint64_t n);
void th_replace(uint64_t tab, const uint8_t* address, uint64_t n);
// Readers: entries of a tab and the current entry's text.
uint64_t th_count(uint64_t tab);
uint64_t th_current(uint64_t tab, const uint8_t** out);
// Clears every tab's history.
void th_reset();
// Drops one tab's back and forward entries (the current one stays).
void th_keep_current(uint64_t tab);
// One step back (-1) or forward (+1) in tab's history: the entry's address
// into out and true, or false (out untouched) at the end.
bool th_go(uint64_t tab, int32_t step, mem::MemBuf* out);
// Entries before and after the current one.
uint64_t th_back_n(uint64_t tab);
uint64_t th_forward_n(uint64_t tab);
// Tab i of n closes: the histories after it move down.
void th_close(uint64_t i, uint64_t n);
// The reopen stack of closed tabs (the last 16 addresses).
void closed_push(const uint8_t* address, uint64_t n, uint64_t tab);
bool closed_pop(mem::MemBuf* out);
uint64_t closed_count();
}  // namespace tabhist

namespace theme {
struct Theme {
  uint32_t colours[8];  // background, surface, text, muted text, accent, border, ...
  uint32_t dark;
  uint32_t scale;  // per mille
};
void theme_new(Theme* t, bool dark);
}  // namespace theme

namespace tavrel_app {

struct Chrome {
  window::Surface* window;
  mem::MemBuf bgrx;  // the window's BGRX pixel buffer
  uint32_t background;
  uint32_t load_error;
  chrome::TabStrip* strip;
  // Bookkeeping for readers of this stand-in.
  uint64_t bar_draws;
  double bar_progress;
  uint64_t tab_draws;
};
// Null before the chrome exists.
extern Chrome* chrome_record;

// Draws the chrome bar with the progress (-1.0 none, 1.0 finished).
void draw_bar(double progress);
void draw_tab();

struct FindState {
  uint32_t selection;
  uint32_t selection_drag;
  void* hits[3];
  uint32_t bar_open;
  uint64_t table_len;
};
extern FindState find_state;
// Clears the selection and find state; closes an open find bar.
void find_clear();

void over_update_append(const mem::MemBuf* profile, mem::MemBuf* body);
// The UI scale in percent from the window's DPI (100 when unknown).
uint64_t ui_percent(window::Surface* s);

// Hands the window backend the own frame's button and drag zones for the
// tab layout at the width (counted here).
void frame_report(window::Surface* s, const chrome::TabStrip* strip, uint64_t width);
uint64_t frame_report_n();
// Syncs the chrome's maximised flag with the window.
void maxi_abgleichen(window::Surface* s, chrome::TabStrip* strip);
// Fills the tab overview table for tab i (counted here).
void table_map(chrome::TabStrip* strip, uint64_t tab, uint64_t arg);
uint64_t table_map_n();
// Printing to PDF and the page screenshot (counted here; the last address
// handed over is kept for readers).
void print(const mem::MemBuf* address, uint64_t css_w, uint64_t doc_h);
void shot_page(bool mode, const mem::MemBuf* address, uint64_t css_w, uint64_t css_h,
               int64_t scroll_css);
uint64_t print_n();
uint64_t shot_n();
// The chrome's own open flags: a chrome table, the context menu.
extern uint32_t table_open;
extern uint32_t ctx_menu_open;

}  // namespace tavrel_app
