// Flex items and lines: the FlexItem and FlexLine records that a flex
// container keeps between layouts, the collection of its items in `order`
// order (reusing the previous list when nothing changed), outer sizes and
// min/max clamping of main sizes, line breaking, the resolution of flexible
// lengths (grow and shrink with freezing), the line main size, the placement
// of lines on the cross axis by align-content, and the alignment helpers
// that need nothing of content layout. The container layout that drives
// these steps, sizes and lays out the items lives with block layout (it
// calls back into it).
//
// A container whose flex-direction is row or row-reverse has a horizontal
// main axis; column and column-reverse make it a column container (the
// argument `column` of the operations). Sizes held in a FlexItem are
// content-box sizes in CSS pixels (f64); an outer size adds the paddings,
// borders and margins on that axis. Operations that allocate return the
// runtime's status (0 ok, 1 out of memory). Main thread only.
#pragma once

#include <cstdint>

#include "layout/box/box.h"
#include "lib/gc/vec.h"

namespace flex {

using box::Box;
template <typename T>
using Result = box::Result<T>;

// No maximum main size.
inline constexpr double kNoMax = 1e9;

// One in-flow child of a flex container.
struct FlexItem {
  gc::Field<Box> box;
  double min_content;  // min-content content width (row containers)
  double max_content;  // max-content content width (row containers)
  double base;         // flex base size
  double hypo;         // hypothetical main size
  double target;       // used main size
  double min_main;
  double max_main;   // kNoMax = none
  double cross;      // content size on the cross axis
  double main_pos;   // margin-box offset on the main axis (left / top)
  double cross_pos;  // margin-box offset on the cross axis (top / left)
  double baseline;   // first baseline from the margin-box top (row containers)
  double violation;  // working value of flexible-length resolution
  double order;
  int32_t frozen;
  double measured_height;  // content height of the measuring layout (column)
  double measured_cross;   // content width of that layout
  double measured_basis;   // its containing width
  uint8_t measured;        // 1 while the three belong to this container layout
};

// One flex line: items [start, end) of the container's list.
struct FlexLine {
  uint64_t start;
  uint64_t end;
  double cross;      // cross size
  double cross_pos;  // offset from the cross-start side of the content box
  double baseline;   // largest baseline of its baseline-aligned items
  double main;       // outer used main size with the gaps
};

Result<FlexItem> flexitem_new(Box* b);
Result<FlexLine> flexline_new();

inline FlexItem* item_at(const rt::GcVec* items, uint64_t i) {
  return rt::gcvec_read<FlexItem>(items, i);
}
inline FlexLine* line_at(const rt::GcVec* lines, uint64_t i) {
  return rt::gcvec_read<FlexLine>(lines, i);
}

// Sorts a vector of references stably by a key (ascending); allocates one
// scratch vector (status 0 or out of memory, the vector then unchanged).
using OrderKey = double (*)(const void* record);
uint32_t order_sort(rt::GcVec* v, OrderKey key);

// The container's item list in `order` order (status, list); the list is
// stored in the container box and reused while the in-flow children and
// the sortedness of their orders are unchanged.
Result<rt::GcVec> flex_collect_axi(Box* container);

// size + the main-axis paddings, borders and margins of the item.
double flex_outer(const FlexItem* it, bool column, double size);
// The laid-out border-box size on the cross axis plus the cross margins.
double flex_outer_cross(const FlexItem* it, bool column);
// The size limited by the max, then raised by the min main size; never
// negative.
double flex_clamp(const FlexItem* it, double size);
// align-self, or the container's align-items when it is auto.
uint32_t flex_align_self(const cascade::Style* container, const cascade::Style* item);

// Breaks the items into lines (status, the container's line list).
Result<rt::GcVec> flex_make_lines_axi(Box* container, rt::GcVec* items, bool column,
                                      bool multi_line, double available, double gap);
// Resolves the flexible lengths of one line: target main sizes.
void flex_resolve_line_axi(rt::GcVec* items, FlexLine* line, bool column, double available,
                           double gap);
// Sum of the outer target main sizes of the line's items plus the gaps.
double flex_line_main(const rt::GcVec* items, const FlexLine* line, bool column, double gap);
// Places the lines on the cross axis (align-content already mapped to the
// flex-start/flex-end scale).
void flex_place_lines_axi(rt::GcVec* lines, uint32_t align, uint64_t count, bool stretch_allowed,
                          double free, double gap);
// The largest first-baseline offset of the line's baseline-aligned items
// (0 for a column container).
double flex_max_baseline_axi(const Box* container, const rt::GcVec* items, const FlexLine* line,
                             bool column);
// Offset of a static position: flex-end the free space, center half of it,
// space-around and space-evenly half of it when distribution is allowed,
// anything else 0.
double flex_static_align(uint32_t align, bool distributed, double free);
// Whether a box laid out with an indefinite height keeps a valid layout when
// its height becomes definite.
bool flex_pass_reusable(const Box* b);
// Whether the box is a replaced svg without width, height or viewBox.
bool no_natural_size(const Box* b);

}  // namespace flex
