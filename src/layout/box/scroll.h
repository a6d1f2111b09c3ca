// Vertical scroll offsets of inner scroll containers (overflow scroll or
// auto). The offsets live in one module-wide table keyed by the container's
// DOM node, so they survive relayouts and box rebuilds; the transform stamp
// applies them to a laid-out tree by moving the container's content, and
// scroll_target finds the container that a wheel turn should scroll.
#pragma once

#include <cstdint>

#include "layout/box/box.h"

namespace box {

inline constexpr uint64_t kScrollSlots = 64;

uint64_t scroll_gen();
void scroll_clear();
// Offset stored for the node; 0 for null or no entry.
double scroll_get(const Node* n);
// Stores the offset unclamped; a new node or a changed value raises the
// generation. A full table drops its 32 oldest entries first.
void scroll_set(const Node* n, double offset);
uint64_t scroll_count();

bool is_scroll_box(const Box* b);
// The lowest bottom edge among the box's line fragments and its in-flow
// descendants (clipping children count with their margin box only), at
// least `start`.
double content_bottom(const Box* b, double start);
void scroll_shift_all(Box* b, double dy);
double scroll_height_of(const Box* b);
double scroll_max(const Box* b);
// Clamps the stored offset of a scroll box and moves its content to it.
void box_scroll_apply(Box* b);
// True, with the container's node in *out, when a scroll container under
// the point can still scroll in the direction of dy.
bool scroll_target(const Box* b, double x, double y, double dy, const Node** out);

}  // namespace box
