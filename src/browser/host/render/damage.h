// Damage painting: after a page update only the damaged rows, or a damaged
// rectangle narrow enough, are repainted into the existing page canvas;
// the rows it changed are reported for conversion and presentation. A
// debug verification repaints the whole band and counts the differences.
#pragma once

#include <cstdint>

#include "lib/gc/vec.h"

namespace box {
struct Box;
}
namespace painter {
struct Painter;
}

namespace tavrel_app {

inline constexpr double kDamageMargin = 24.0;

// The page's paint-order operations from the slot, built into it when the
// slot is empty; null when they cannot be built. The slot must lie in a
// registered root range.
rt::GcVec* scroll_paint_list(box::Box* root, rt::GcVec** slot);

// y0, y1: device rows (y1 exclusive); x0, x1: device columns (0 and 1e9 for
// the full width); width: viewport width in CSS pixels; view height and
// scroll offset: device pixels. True when the damage was repainted.
bool paint_damage(painter::Painter* p, box::Box* root, rt::GcVec** slot, uint64_t y0, uint64_t y1,
                  uint32_t background, double width, double view_h, double scroll, double x0,
                  double x1);
bool paint_damage_w7(painter::Painter* p, box::Box* root, rt::GcVec** slot, uint64_t y0,
                     uint64_t y1, uint32_t background, double width, double view_h, double scroll,
                     double x0, double x1);
// Repaints the whole band and writes "DMGCHK" with the differing bytes and
// their extent.
void damage_check(painter::Painter* p, box::Box* root, uint32_t background, double width,
                  double height, double top);
// The rows the last damage paint reported (both 0: none).
uint64_t damage_row0();
uint64_t damage_row1();

}  // namespace tavrel_app
