// STAND-IN for the chrome's tab strip operations, command list and
// suggestion list as far as the start-up and the pending actions use them:
// clearing and starting the strip, opening, closing, activating tabs, the
// own-frame, position and full-screen marks, the lists' blocks, the chrome
// unit conversion and a tab's fresh history. The chrome subsystem replaces
// this file under the same names.
#pragma once

#include <cstdint>

#include "browser/host/standin/chrome_standin.h"

namespace chrome {

// The command panel of the address field.
struct CommandList {
  uint32_t open;
  int64_t choice;  // -1 none
  uint64_t n;      // rows after filtering
  uint64_t rows[8];
  uint64_t src_n;  // sources
  uint8_t src[8][256];
  uint64_t src_len[8];
};
// The suggestion list under the address field (fits its 1,024-byte block).
struct SuggestList {
  uint32_t open;
  int64_t sel;  // -1 none
  uint64_t n;
};

// The chrome bar's height in UI units.
inline constexpr int64_t kBarUnits = 40;
// UI units to device pixels (rounded).
int64_t ud(int64_t units);

// The tab strip: cleared, started with one empty active tab.
void reiter_neu(TabStrip* strip);
void reiter_init(TabStrip* strip);
// Appends an empty tab; its index, or kTabs when the strip is full. The
// active tab stays.
uint64_t reiter_auf(TabStrip* strip);
// Removes tab i (the tabs after it move down); the active index follows
// its tab, or goes to the tab before it when it was the one closed. The
// last tab is never removed.
void reiter_zu(TabStrip* strip, uint64_t i);
// Tab i's address bytes and length (0 for an unknown tab).
uint64_t reiter_adr_n(const TabStrip* strip, uint64_t i, const uint8_t** out);
void tab_set_active(TabStrip* strip, uint64_t i);
void tab_frame_set(TabStrip* strip, bool own);
void tab_set_pos(TabStrip* strip, int32_t pos);
void tab_fullscreen_set(TabStrip* strip, bool on);
void bef_neu(CommandList* c);
void bef_init(CommandList* c);
void vor_neu(SuggestList* s);
void vor_init(SuggestList* s);

}  // namespace chrome

namespace tabhist {
// A fresh history for the tab: its back and forward entries go.
void th_reset(uint64_t tab);
}  // namespace tabhist
