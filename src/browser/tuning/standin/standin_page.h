// Stand-in for the switches of the page update, the page's images, the
// chrome bar's redraw, the animation frame budget and the page pump's clock
// calibration that are not built yet: each switch with its setter and
// default. The real modules replace this file under the same names.
#pragma once

#include <cstdint>

namespace page {
struct UpdateSwitches {
  bool bxpart;           // partial box rebuilds (true)
  bool geomdmg;          // geometry-snapshot damage (true)
  uint32_t post_defer;   // 1
  uint32_t upddbg;       // 0 none, 1, 2
  uint32_t shallow_off;  // 0: shallow sibling restyle on
  bool sheet_delta;      // true
  bool sheetearly;       // false
  bool sheet_delta_anc;  // true
  bool tw;               // layout text-width cache (true)
  bool gskip;            // reuse of unchanged grids (true)
  bool casc_reuse;       // true
  bool casc_verify;      // false
  uint32_t dmg_tscale;   // 1
};
extern UpdateSwitches update_switches;
void page_bxpart_switch(bool on);
void page_geomdmg_switch(bool on);
void page_post_defer_set(uint32_t v);
void page_upddbg_set(uint32_t level);
void page_shallow_off_set(uint32_t off);
void page_sheet_delta_switch(bool on);
void page_sheetearly_switch(bool on);
void page_sheet_delta_anc_switch(bool on);
void page_tw_switch(bool on);
void page_gskip_switch(bool on);
void page_casc_switch(bool on);
void page_casc_verify(bool on);
void page_dmg_tscale_set(uint32_t on);
}  // namespace page

namespace images {
void lazy_on_set(int32_t on);
int32_t lazy_on();
}  // namespace images

namespace barskip {
void bs_enable(bool on);
void bs_part_enable(bool on);
bool bs_enabled();
bool bs_part_enabled();
}  // namespace barskip

namespace animbudget {
struct BudgetSettings {
  uint64_t share;        // 4; taken only when 1 to 32
  uint64_t small_share;  // 0: none; taken only when at most 32
  uint32_t smooth;       // 0
};
extern BudgetSettings budget_settings;
void ab_set_share(uint64_t share);
void ab_set_small_share(uint64_t share);
void ab_set_smooth(uint32_t on);
}  // namespace animbudget

namespace tavrel_app {
// The page pump's CPU-time scale in percent, measured against the wall
// clock; the stand-in measures nothing and answers 100.
uint64_t wslow_calibrate();
}  // namespace tavrel_app
