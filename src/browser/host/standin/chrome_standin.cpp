// STAND-IN browser chrome and UI toolkit (see chrome_standin.h).
#include "browser/host/standin/chrome_standin.h"

#include <cmath>
#include <cstring>

#include "window/window.h"

namespace chrome {

namespace {
double g_scale = 1.0;

void copy_into(uint8_t* dst, uint64_t cap, uint64_t* len, const uint8_t* src, uint64_t n) {
  uint64_t k = n < cap ? n : cap;
  if (k != 0 && src != nullptr) std::memcpy(dst, src, k);
  *len = k;
}
}  // namespace

double ui_scale() {
  return g_scale;
}

void ui_scale_set(uint64_t percent) {
  double s = std::floor(static_cast<double>(percent) / 5.0 + 0.5) / 20.0;
  if (s >= 0.93 && s <= 1.07) s = 1.0;
  if (s < 1.0) s = 1.0;
  if (s > 4.0) s = 4.0;
  g_scale = s;
}

void tab_title_set(TabStrip* strip, uint64_t tab, const uint8_t* title, uint64_t n) {
  if (strip == nullptr || tab >= kTabs) return;
  copy_into(strip->title[tab], 256, &strip->title_len[tab], title, n);
}

void tab_adr_set(TabStrip* strip, uint64_t tab, const uint8_t* address, uint64_t n) {
  if (strip == nullptr || tab >= kTabs) return;
  copy_into(strip->address[tab], 512, &strip->address_len[tab], address, n);
}

void tab_fav_set(TabStrip* strip, uint64_t tab, const uint32_t*, uint64_t side) {
  if (strip == nullptr || tab >= kTabs) return;
  strip->fav_present[tab] = 1;
  strip->fav_side[tab] = side;
}

void media_bar(canvas::Canvas* c, void*, void*, uint64_t, uint64_t, bool, double, double, double,
               double, int32_t, int32_t, int32_t, int32_t) {
  if (c != nullptr && c->pixels != nullptr) canvas::canvas_clear(c, 0xE0202020u);
}

}  // namespace chrome

namespace tabhist {

namespace {
constexpr uint64_t kEntries = 64;
constexpr uint64_t kEntryBytes = 1024;
constexpr uint64_t kClosed = 16;
struct Entry {
  uint8_t bytes[kEntryBytes];
  uint64_t len;
};
// A tab's history: count entries, `at` the current one.
struct TabHistory {
  uint64_t count;
  uint64_t at;
  Entry e[kEntries];
};
TabHistory g_hist[chrome::kTabs];
Entry g_closed[kClosed];
uint64_t g_closed_n = 0;

void set_entry(Entry* e, const uint8_t* address, uint64_t n) {
  e->len = n < kEntryBytes ? n : kEntryBytes;
  if (e->len != 0) std::memcpy(e->bytes, address, e->len);
}
}  // namespace

// A new entry after the current one; the forward entries are dropped, the
// oldest one when the history is full.
void th_push(uint64_t tab, const uint8_t* address, uint64_t n) {
  if (tab >= chrome::kTabs) return;
  TabHistory* h = &g_hist[tab];
  uint64_t next = h->count == 0 ? 0 : h->at + 1;
  if (next >= kEntries) {
    std::memmove(&h->e[0], &h->e[1], sizeof(Entry) * (kEntries - 1));
    next = kEntries - 1;
  }
  set_entry(&h->e[next], address, n);
  h->at = next;
  h->count = next + 1;
}

void th_replace(uint64_t tab, const uint8_t* address, uint64_t n) {
  if (tab >= chrome::kTabs) return;
  TabHistory* h = &g_hist[tab];
  if (h->count == 0) h->count = 1, h->at = 0;
  set_entry(&h->e[h->at], address, n);
}

uint64_t th_count(uint64_t tab) {
  return tab < chrome::kTabs ? g_hist[tab].count : 0;
}

uint64_t th_current(uint64_t tab, const uint8_t** out) {
  if (tab >= chrome::kTabs || g_hist[tab].count == 0) return 0;
  *out = g_hist[tab].e[g_hist[tab].at].bytes;
  return g_hist[tab].e[g_hist[tab].at].len;
}

void th_reset() {
  std::memset(g_hist, 0, sizeof g_hist);
  g_closed_n = 0;
}

// The back and forward entries go; the current entry, if any, stays as the
// only one.
void th_keep_current(uint64_t tab) {
  if (tab >= chrome::kTabs) return;
  TabHistory* h = &g_hist[tab];
  if (h->count == 0) return;
  if (h->at != 0) std::memcpy(&h->e[0], &h->e[h->at], sizeof(Entry));
  h->count = 1;
  h->at = 0;
}

bool th_go(uint64_t tab, int32_t step, mem::MemBuf* out) {
  if (tab >= chrome::kTabs || (step != -1 && step != 1)) return false;
  TabHistory* h = &g_hist[tab];
  if (h->count == 0) return false;
  if (step < 0 && h->at == 0) return false;
  if (step > 0 && h->at + 1 >= h->count) return false;
  h->at = step < 0 ? h->at - 1 : h->at + 1;
  out->len = 0;
  mem::buf_push_bytes(out, h->e[h->at].bytes, h->e[h->at].len);
  return true;
}

uint64_t th_back_n(uint64_t tab) {
  return tab < chrome::kTabs && g_hist[tab].count != 0 ? g_hist[tab].at : 0;
}

uint64_t th_forward_n(uint64_t tab) {
  if (tab >= chrome::kTabs || g_hist[tab].count == 0) return 0;
  return g_hist[tab].count - 1 - g_hist[tab].at;
}

void th_close(uint64_t i, uint64_t n) {
  if (n > chrome::kTabs) n = chrome::kTabs;
  if (i >= n) return;
  for (uint64_t j = i; j + 1 < n; ++j) std::memcpy(&g_hist[j], &g_hist[j + 1], sizeof(TabHistory));
  g_hist[n - 1].count = 0, g_hist[n - 1].at = 0;
}

void closed_push(const uint8_t* address, uint64_t n, uint64_t) {
  if (n == 0) return;
  if (g_closed_n == kClosed) {
    std::memmove(&g_closed[0], &g_closed[1], sizeof(Entry) * (kClosed - 1));
    g_closed_n = kClosed - 1;
  }
  set_entry(&g_closed[g_closed_n++], address, n);
}

bool closed_pop(mem::MemBuf* out) {
  if (g_closed_n == 0) return false;
  Entry* e = &g_closed[--g_closed_n];
  out->len = 0;
  mem::buf_push_bytes(out, e->bytes, e->len);
  return true;
}

uint64_t closed_count() {
  return g_closed_n;
}

}  // namespace tabhist

namespace theme {

void theme_new(Theme* t, bool dark) {
  static const uint32_t kLight[8] = {0xFFFFFFFF, 0xFFF3F3F5, 0xFF1E1E24, 0xFF6E6E74,
                                     0xFF2A5DB0, 0xFFD0D0D6, 0xFFB00020, 0xFFFFFFFF};
  static const uint32_t kDark[8] = {0xFF1E1E24, 0xFF2A2A30, 0xFFE8E8EC, 0xFF9A9AA0,
                                    0xFF7AA7F0, 0xFF44444C, 0xFFFF6670, 0xFF1E1E24};
  std::memcpy(t->colours, dark ? kDark : kLight, sizeof t->colours);
  t->dark = dark ? 1 : 0;
  t->scale = 1000;
}

}  // namespace theme

namespace tavrel_app {

Chrome* chrome_record = nullptr;
FindState find_state;

void draw_bar(double progress) {
  if (chrome_record == nullptr) return;
  ++chrome_record->bar_draws;
  chrome_record->bar_progress = progress;
}

void draw_tab() {
  if (chrome_record != nullptr) ++chrome_record->tab_draws;
}

void find_clear() {
  find_state.selection = 0;
  find_state.selection_drag = 0;
  for (void*& h : find_state.hits) h = nullptr;
  if (find_state.bar_open != 0) {
    find_state.bar_open = 0;
    find_state.table_len = 0;
  }
}

void over_update_append(const mem::MemBuf*, mem::MemBuf* body) {
  static const char kText[] =
      "<section><h2>Aktualisierung</h2><p>Keine Aktualisierung.</p></section>";
  mem::buf_push_bytes(body, kText, sizeof kText - 1);
}

uint64_t ui_percent(window::Surface* s) {
  if (s == nullptr) return 100;
  uint64_t t = window::dpi(s) * 1000 / 96;
  if (t == 0) return 100;
  uint64_t p = (t + 5) / 10;
  return p < 50 ? 50 : p;
}

namespace {
uint64_t g_frame_reports = 0, g_table_maps = 0, g_prints = 0, g_shots = 0;
}
uint32_t table_open = 0;
uint32_t ctx_menu_open = 0;

// The own frame: the bar's height is the caption, the three window buttons
// (46 units each) sit at the right end, and the rest of the width drags.
void frame_report(window::Surface* s, const chrome::TabStrip*, uint64_t width) {
  ++g_frame_reports;
  if (s == nullptr) return;
  int64_t w = static_cast<int64_t>(width);
  int64_t buttons = static_cast<int64_t>(3 * 46 * chrome::ui_scale() + 0.5);
  window::frame_height_set(s, static_cast<int64_t>(40 * chrome::ui_scale() + 0.5));
  window::button_zone_set(s, w > buttons ? w - buttons : 0, w);
  window::click_zone_set(s, w > buttons ? w - buttons : 0);
}
uint64_t frame_report_n() {
  return g_frame_reports;
}
void maxi_abgleichen(window::Surface*, chrome::TabStrip*) {}
void table_map(chrome::TabStrip*, uint64_t, uint64_t) {
  ++g_table_maps;
}
uint64_t table_map_n() {
  return g_table_maps;
}
void print(const mem::MemBuf*, uint64_t, uint64_t) {
  ++g_prints;
}
void shot_page(bool, const mem::MemBuf*, uint64_t, uint64_t, int64_t) {
  ++g_shots;
}
uint64_t print_n() {
  return g_prints;
}
uint64_t shot_n() {
  return g_shots;
}

}  // namespace tavrel_app
