// Placement of a laid-out box tree in page coordinates, and the shifting of
// laid-out content.
//
// While a tree is laid out, a box's x and y are relative to the content box
// of its parent; the line fragments and text runs of a block are relative to
// the block's own content box; the fragments and children of an inline box
// are in the space of the block that holds the line. place_tree turns all of
// them into page coordinates (origin at the top-left corner of the initial
// containing block), applies relative-position offsets and makes the static
// positions of absolutely positioned boxes absolute for the absolute pass.
//
// shift_kids moves the laid-out content of a box vertically without laying
// it out again (cell alignment, flex stretching, centred button content).
// Main thread only; nothing here allocates or fails.
#pragma once

#include "layout/flow/flow.h"

namespace flow {

// Places a laid-out subtree whose parent's content box starts at (ox, oy):
// entry point of accounting slot 15 around place_tree_axi.
void place_tree(Box* b, double ox, double oy);
void place_tree_axi(Box* b, double ox, double oy);

// Places the content of a box whose own position is final: its line
// fragments and text runs (with the relative offsets of its inline boxes),
// the static positions of its absolutely positioned children, and the
// subtrees of the others.
void place_content(Box* b);

// Adds (dx, dy) to every fragment or text run of a vector.
void move_frags(rt::GcVec* v, double dx, double dy);
void move_runs(rt::GcVec* v, double dx, double dy);

// Adds (dx, dy) to the box's static position unless that was done before
// (flag bit 9), then marks it done.
void static_to_viewport(Box* b, double dx, double dy);

// Applies the relative offsets of a block's inline boxes to the block's
// text runs (only once some box has had a non-zero inline offset).
void shift_block_inline_runs(Box* block);

// Moves by (dx, dy) the runs (of `runs`) of the text boxes inside an inline
// box, recursing into nested inline boxes with their own offsets added.
void shift_inline_runs(rt::GcVec* runs, Box* inline_box, double dx, double dy);

// Whether some box has had a non-zero relative offset on an inline box
// since the process started (never cleared).
bool fl_rel_seen();

// Moves the laid-out content of a box by dy: its children (an inline child
// with its inline fragments and subtree), its line fragments and its text
// runs. The box itself does not move.
void shift_kids(Box* b, double dy);

// Moves the inline fragments and the inline subtree of an inline box by dy.
void shift_inline_box(Box* b, double dy);

}  // namespace flow
