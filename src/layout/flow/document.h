// Document layout: the driver that lays a whole box tree out for a
// viewport, the absolute pass that lays out and places absolutely
// positioned and fixed boxes against their containing blocks, and the
// sticky pass that shifts sticky boxes against the viewport within their
// containing blocks.
//
// Order of one document layout: block layout of the root (relative
// coordinates), tree placement in page coordinates (place.h), the sticky
// pass, the absolute pass. The passes work in page coordinates, CSS pixels
// in f64. Layout steps that allocate return the runtime's status (0 ok,
// else out of memory), which ends the document layout at once. Main thread
// only; module-level state (the fixed-position containing block) has no
// lock.
#pragma once

#include "layout/flow/flow.h"

namespace flow {

// ---- Document driver ----
// Lays out and places the whole tree for a viewport; 0 or the failing
// step's status.
uint32_t layout_document(Box* root, double viewport_width, double viewport_height);
// Clears every box's previous layout results, then layout_document.
uint32_t relayout_document(Box* root, double viewport_width, double viewport_height);

// ---- Absolute positioning ----
// The containing block of fixed boxes while the pass is inside a subtree
// whose root has layout or paint containment.
struct FixedCb {
  uint32_t active;
  double x, y, w, h;
};
FixedCb* fl_fixed_cb();

// Handles the descendants of p whose absolutely positioned boxes use the
// containing block (x, y, w, h).
uint32_t layout_abs_pass(Box* p, double x, double y, double w, double h, double vw, double vh);
// Makes p's padding box the containing block of its descendants (and of
// fixed ones too when p has layout or paint containment).
uint32_t layout_abs_pass_in(Box* p, double vw, double vh);
// Lays out and positions one absolutely positioned box with the phase
// counters (5: bytes, 6: boxes).
uint32_t layout_absolute(Box* b, double x, double y, double w, double h);
// Entry point of accounting slot 14.
uint32_t layout_absolute_in(Box* b, double x, double y, double w, double h);
uint32_t layout_absolute_in_axi(Box* b, double x, double y, double w, double h);

// ---- Sticky positioning ----
// Handles the descendants of p, whose content box is (x, y, w, h).
void sticky_pass(Box* p, double x, double y, double w, double h, double vw, double vh);
// Computes and applies one sticky box's offset within the containing block
// (the content box of its parent).
void apply_sticky(Box* b, double x, double y, double w, double h, double vw, double vh);
// Moves a box and its subtree (absolutely positioned descendants excepted)
// by (dx, dy).
void shift_tree(Box* b, double dx, double dy);

}  // namespace flow
