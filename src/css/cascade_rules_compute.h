// Stand-in for the computed-style stage of the CSS values: the least that
// turns the cascade's winners into a Style so that the cascade can run end
// to end (display, colour, font size, width and height, text alignment,
// white-space, overflow, generated content, container type and names).
// The full stage replaces this file with the same entry point.
#pragma once

#include "css/cascade.h"

namespace cascade {

// The computed style of one element from the winner table's overall winners
// and the parent's style (null: initial values).
Result<Style> compute_style(const WinnerTable* winners, const Style* parent);

}  // namespace cascade
