// Stand-in page-update, image, bar and animation-budget switches (see
// standin_page.h).
#include "browser/tuning/standin/standin_page.h"

namespace page {
UpdateSwitches update_switches = {true, true, 1,    0,    0,     true, false,
                                  true, true, true, true, false, 1};
void page_bxpart_switch(bool on) {
  update_switches.bxpart = on;
}
void page_geomdmg_switch(bool on) {
  update_switches.geomdmg = on;
}
void page_post_defer_set(uint32_t v) {
  update_switches.post_defer = v;
}
void page_upddbg_set(uint32_t level) {
  update_switches.upddbg = level;
}
void page_shallow_off_set(uint32_t off) {
  update_switches.shallow_off = off;
}
void page_sheet_delta_switch(bool on) {
  update_switches.sheet_delta = on;
}
void page_sheetearly_switch(bool on) {
  update_switches.sheetearly = on;
}
void page_sheet_delta_anc_switch(bool on) {
  update_switches.sheet_delta_anc = on;
}
void page_tw_switch(bool on) {
  update_switches.tw = on;
}
void page_gskip_switch(bool on) {
  update_switches.gskip = on;
}
void page_casc_switch(bool on) {
  update_switches.casc_reuse = on;
}
void page_casc_verify(bool on) {
  update_switches.casc_verify = on;
}
void page_dmg_tscale_set(uint32_t on) {
  update_switches.dmg_tscale = on;
}
}  // namespace page

namespace images {
namespace {
int32_t lazy = 1;
}
void lazy_on_set(int32_t on) {
  lazy = on;
}
int32_t lazy_on() {
  return lazy;
}
}  // namespace images

namespace barskip {
namespace {
bool skip_on = true;
bool part_on = true;
}  // namespace
void bs_enable(bool on) {
  skip_on = on;
}
void bs_part_enable(bool on) {
  part_on = on;
}
bool bs_enabled() {
  return skip_on;
}
bool bs_part_enabled() {
  return part_on;
}
}  // namespace barskip

namespace animbudget {
BudgetSettings budget_settings = {4, 0, 0};
void ab_set_share(uint64_t share) {
  if (share >= 1 && share <= 32) budget_settings.share = share;
}
void ab_set_small_share(uint64_t share) {
  if (share <= 32) budget_settings.small_share = share;
}
void ab_set_smooth(uint32_t on) {
  budget_settings.smooth = on;
}
}  // namespace animbudget

namespace tavrel_app {
uint64_t wslow_calibrate() {
  return 100;
}
}  // namespace tavrel_app
