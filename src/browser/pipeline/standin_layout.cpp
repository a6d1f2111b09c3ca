// Stand-in document layout driver (see the header).
#include "browser/pipeline/standin_layout.h"

#include "layout/flow/flow.h"

namespace flow {

namespace {
uint64_t g_items = 0;
}

LayoutResult layout_document(box::Box* root, double width, double height) {
  if (root == nullptr) return {0, false};
  box::FloatCtx fc = box::floatctx_new();
  uint32_t st = layout_block(root, true, &fc, width, height);
  ++g_items;
  return {st, st == 0};
}

uint64_t fl_t_items() {
  return g_items;
}

}  // namespace flow
