// Fitting a box that establishes a new block formatting context beside the
// floats of the context it sits in: the horizontal room beside the floats
// at a height, and the first height at which a width fits. Coordinates are
// those of the float context (x across the content box of the block that
// holds the floats, y down from its top), CSS pixels. Main thread only.
#pragma once

#include "layout/box/length.h"

namespace floatfit {

// The room beside the floats at y: left starts at start_left and is pushed
// right past the left floats' margin boxes; right starts at limit -
// right_term and is pulled left before the right floats (less right_term).
// False when the context holds no float or none overlaps y; left and right
// are written in every case.
bool bfc_edges(const box::FloatCtx* ctx, double* left, double* right, double y, double limit,
               double start_left, double right_term);

// The first y at or below y at which `needed` fits between the edges
// (within 0.001 px); the search follows the float edges and stops after
// 4,096 steps with the y reached.
double bfc_fit_y(const box::FloatCtx* ctx, double y, double limit, double start_left,
                 double right_term, double needed);

}  // namespace floatfit
