// Kerning across inline items: when a word is split over two DOM text nodes
// (a span boundary that adds nothing visible between two letters), the
// kerning between the last letter of one text item and the first letter of
// the next is added to the width of the first, so that the line is as wide
// as the same letters in one text node. Runs once over an inline formatting
// context's item list, after the items are built and before lines are
// broken. Main thread only.
#pragma once

#include "layout/box/box.h"
#include "lib/gc/vec.h"

namespace kerncross {

// Adds the kerning between adjacent text items of different text boxes in
// the same font to the first item of each pair (items: a vector of
// box::Item).
void core_across_items(rt::GcVec* items);

// True when two text boxes use the same font set, the same font-size and
// equal font request keys.
bool same_font(const box::Box* a, const box::Box* b);

}  // namespace kerncross
