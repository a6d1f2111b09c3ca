// STAND-IN for what the application shell uses of the page update (anchor
// following, the damage rectangle, the inline-layout memo statistics, which
// it takes from the layout) and the generators' memo counters. No anchor is
// ever armed, no damage is ever accumulated and the memo counters are 0.
// The page update and generator subsystems replace this file under the
// same names.
#pragma once

#include <cstdint>

namespace anker {
// An anchor armed and moved less than 3 s ago.
bool anchor_open();
// The anchor target's y in CSS pixels; -1 when there is none.
double anchor_y();
// Restarts the anchor's settle clock.
void anchor_followup();
}  // namespace anker

namespace page {
// Side i (0 left, 1 top, 2 right, 3 bottom) of the accumulated damage
// rectangle in CSS pixels.
double page_damage(uint32_t i);
// The inline-layout memo statistic of the index.
int64_t page_ifc_stat(uint32_t i);
}  // namespace page

namespace gen {
uint64_t susp_calls();
uint64_t susp_fresh();
}  // namespace gen
