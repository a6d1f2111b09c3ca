// Stamps: passes over a laid-out subtree that set what depends only on
// styles and geometry — effective opacity, the accumulated transform (with
// the scroll offsets applied first), the clip rectangles with their rounded
// corners, and the font set — so that such changes patch the tree without a
// new layout. Also the geometry reset before a relayout and the mapping of
// points through a box's transform.
//
// Every pass visits the box before its children, children in order, and
// takes one breath checkpoint per box. The transform stamp must run before
// the clip stamp.
#pragma once

#include <cstdint>

#include "layout/box/box.h"

namespace cascade {
// Whether a style needs its own compositing layer: a filter or
// backdrop-filter list, a mask gradient, a blend mode other than normal, or
// a clip-path basic shape (inset, circle, ellipse, polygon). False for null.
bool style_needs_layer(const Style* s);
}  // namespace cascade

namespace box {

// A clip rectangle; (-1e9, -1e9, 1e9, 1e9) is no clip.
struct ClipRect {
  double x0, y0, x1, y1;
};
inline constexpr ClipRect kNoClipRect = {-1e9, -1e9, 1e9, 1e9};
inline constexpr double kIdentity[6] = {1, 0, 0, 1, 0, 0};

void box_stamp_alpha(Box* b, double parent_opacity);
void box_stamp_transform(Box* b, const double parent[6]);
void box_stamp_clip(Box* b, double x0, double y0, double x1, double y1);
void box_stamp_clip2(Box* b, ClipRect in_flow, ClipRect absolute, ClipRect fixed);
void box_stamp_font(Box* b, uint64_t fonts);
void reset_box_geometry(Box* b);

double clip_corner(const Style* s, uint32_t corner, double w, double h);
bool near(double a, double b);
// Packed corner value (mask * 1e6 + radius) of the child's corners that lie
// on the rectangle's rounded corners.
double clip_touch(const Box* child, ClipRect r, double r0, double r1, double r2, double r3);

double tmap_x(const Box* b, double x, double y);
double tmap_y(const Box* b, double x, double y);
bool tunmap(const Box* b, double x, double y, double* out_x, double* out_y);
double mrd(const double m[6], uint32_t i);

}  // namespace box
