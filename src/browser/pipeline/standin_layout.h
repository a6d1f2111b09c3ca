// Stand-in for the document layout driver of block and inline layout: lays
// the root box out as a block of the viewport width with the block and
// inline layout bodies, and the layout's two statistic counters. The
// document layout driver replaces this file under the same names.
#pragma once

#include <cstdint>

#include "layout/box/box.h"

namespace flow {

struct LayoutResult {
  uint32_t status;
  bool ok;  // the layout completed
};

LayoutResult layout_document(box::Box* root, double width, double height);
uint64_t fl_t_items();

}  // namespace flow
