// STAND-IN for the fragment-anchor following of the page update: the anchor
// that navigation armed with the address's fragment is the first element
// of the shown page whose id equals it; it counts as open until its target
// has kept its place for 3 s. The page update replaces this file under the
// same names.
#pragma once

namespace anker {
// An anchor armed and moved less than 3 s ago.
bool anchor_open();
// The anchor target's y in CSS pixels; -1 when there is none.
double anchor_y();
// Restarts the anchor's settle clock.
void anchor_followup();
}  // namespace anker
