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
struct TabHistory {
  uint64_t count;
  uint8_t current[2048];
  uint64_t current_len;
};
TabHistory g_hist[chrome::kTabs];

void set_current(TabHistory* h, const uint8_t* address, uint64_t n) {
  h->current_len = n < sizeof h->current ? n : sizeof h->current;
  if (h->current_len != 0) std::memcpy(h->current, address, h->current_len);
}
}  // namespace

void th_push(uint64_t tab, const uint8_t* address, uint64_t n) {
  if (tab >= chrome::kTabs) return;
  TabHistory* h = &g_hist[tab];
  if (h->count < kEntries) ++h->count;
  set_current(h, address, n);
}

void th_replace(uint64_t tab, const uint8_t* address, uint64_t n) {
  if (tab >= chrome::kTabs) return;
  TabHistory* h = &g_hist[tab];
  if (h->count == 0) h->count = 1;
  set_current(h, address, n);
}

uint64_t th_count(uint64_t tab) {
  return tab < chrome::kTabs ? g_hist[tab].count : 0;
}

uint64_t th_current(uint64_t tab, const uint8_t** out) {
  if (tab >= chrome::kTabs) return 0;
  *out = g_hist[tab].current;
  return g_hist[tab].current_len;
}

void th_reset() {
  std::memset(g_hist, 0, sizeof g_hist);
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

}  // namespace tavrel_app
