// Scrolling: the page canvas shifted by the scroll distance with only the
// uncovered band repainted, the rows of fixed-position boxes repainted at
// their place and where the shift carried their old image, the page's
// script told the new position, and inner scroll containers scrolled.
#pragma once

#include <cstdint>

#include "browser/app/app_state.h"

namespace tavrel_app {

inline constexpr uint64_t kFixedWork = 130;

// dy: device rows scrolled (positive: the page moved up); width: CSS
// pixels; view height and scroll offset: device pixels. False when the
// canvas is not complete (a full band paint makes it complete).
bool paint_roll(painter::Painter* p, box::Box* root, rt::GcVec** slot, int64_t dy,
                uint32_t background, double width, double view_h, double scroll);
bool paint_fixed_rows(painter::Painter* p, box::Box* root, rt::GcVec** slot, uint32_t background,
                      int64_t dy, double width, double view_h, double scroll);
// The fixed-row repaint list of the last paint_fixed_rows.
uint64_t fixed_repaint_n();
void fixed_repaint_at(uint64_t i, uint64_t* top, uint64_t* bottom);
// Tells the page's script the scroll offset (CSS pixels).
void scroll_report(PageContext& pc, double offset);
// Scrolls the scroll container under (x, y) (page CSS pixels) by delta;
// false when none takes it.
bool inner_scroll(box::Box* root, double x, double y, double delta);

}  // namespace tavrel_app
