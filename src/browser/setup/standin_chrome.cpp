// STAND-IN tab strip operations and lists (see standin_chrome.h).
#include "browser/setup/standin_chrome.h"

#include <cstring>

namespace chrome {

int64_t ud(int64_t units) {
  return static_cast<int64_t>(static_cast<double>(units) * ui_scale() + 0.5);
}

void reiter_neu(TabStrip* strip) {
  std::memset(strip, 0, sizeof(TabStrip));
}

void reiter_init(TabStrip* strip) {
  strip->count = 1;
  strip->active = 0;
}

uint64_t reiter_auf(TabStrip* strip) {
  if (strip->count >= kTabs) return kTabs;
  uint64_t i = strip->count++;
  strip->title_len[i] = 0;
  strip->address_len[i] = 0;
  strip->fav_present[i] = 0;
  return i;
}

void reiter_zu(TabStrip* strip, uint64_t i) {
  if (i >= strip->count || strip->count <= 1) return;
  for (uint64_t j = i; j + 1 < strip->count; ++j) {
    std::memcpy(strip->title[j], strip->title[j + 1], sizeof strip->title[j]);
    strip->title_len[j] = strip->title_len[j + 1];
    std::memcpy(strip->address[j], strip->address[j + 1], sizeof strip->address[j]);
    strip->address_len[j] = strip->address_len[j + 1];
    strip->fav_present[j] = strip->fav_present[j + 1];
    strip->fav_side[j] = strip->fav_side[j + 1];
  }
  --strip->count;
  if (strip->active > i || (strip->active == i && i > 0)) --strip->active;
}

uint64_t reiter_adr_n(const TabStrip* strip, uint64_t i, const uint8_t** out) {
  if (i >= strip->count) return 0;
  *out = strip->address[i];
  return strip->address_len[i];
}

void tab_set_active(TabStrip* strip, uint64_t i) {
  if (i < strip->count) strip->active = i;
}

void tab_frame_set(TabStrip* strip, bool own) {
  strip->own_frame = own ? 1 : 0;
}

void tab_set_pos(TabStrip* strip, int32_t pos) {
  strip->position = pos;
}

void tab_fullscreen_set(TabStrip* strip, bool on) {
  strip->full_screen = on ? 1 : 0;
}

void bef_neu(CommandList* c) {
  std::memset(c, 0, sizeof(CommandList));
}

void bef_init(CommandList* c) {
  c->open = 0;
  c->choice = -1;
  c->n = 0;
  c->src_n = 0;
}

void vor_neu(SuggestList* s) {
  std::memset(s, 0, sizeof(SuggestList));
}

void vor_init(SuggestList* s) {
  s->open = 0;
  s->sel = -1;
  s->n = 0;
}

}  // namespace chrome

namespace tabhist {

void th_reset(uint64_t tab) {
  th_keep_current(tab);
}

}  // namespace tabhist
