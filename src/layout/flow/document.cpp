// The document layout driver (see document.h).
#include "layout/flow/document.h"

#include "layout/box/stamp.h"
#include "layout/flow/entry.h"
#include "layout/flow/place.h"
#include "lib/gc/heap.h"

namespace flow {

namespace {

// Content layouts allowed per box before second passes are skipped.
constexpr uint64_t kPassesPerBox = 64;

uint64_t count_boxes(const Box* b) {
  uint64_t n = 1;
  uint64_t k = box::box_kids(b);
  for (uint64_t i = 0; i < k; ++i) {
    const Box* c = box::box_kid(b, i);
    if (c != nullptr) n += count_boxes(c);
  }
  return n;
}

}  // namespace

uint32_t layout_document(Box* root, double vw, double vh) {
  const Style* s = root->style;
  // Only the width available to the root is reduced by a stable gutter; the
  // sticky and absolute passes use the full viewport.
  double w = vw;
  uint32_t gutter = s == nullptr ? 0 : cascade::style_scrollbar_gutter(s);
  if (gutter == 1) {
    w = vw - 15;
  } else if (gutter == 2) {
    w = vw - 30;
  }
  uint64_t t0 = rt::gc_total_bytes();
  // The budget of repeated layouts holds for this document's layout only.
  struct Budget {
    explicit Budget(uint64_t n) { fl_pass_budget(n); }
    ~Budget() { fl_pass_budget(0); }
  } budget(kPassesPerBox * count_boxes(root) + 4096);
  FloatCtx fc = box::floatctx_new();
  uint32_t st = layout_block_avail(root, true, &fc, w, w, vh);
  if (st != 0) return st;
  // The root sits at its margin edge in the initial containing block; set
  // here so that a layout of an already laid-out tree places it the same.
  root->x = root->margin_left;
  root->y = root->margin_top;
  uint64_t t1 = rt::gc_total_bytes();
  place_tree(root, 0, 0);
  uint64_t t2 = rt::gc_total_bytes();
  fl_alf_add(2, t1 - t0);
  fl_alf_add(3, t2 - t1);

  double cx = (root->x + root->border_left) + root->padding_left;
  double cy = (root->y + root->border_top) + root->padding_top;
  double cw =
      root->w - root->border_left - root->border_right - root->padding_left - root->padding_right;
  double ch =
      root->h - root->border_top - root->border_bottom - root->padding_top - root->padding_bottom;
  sticky_pass(root, cx, cy, cw, ch, vw, vh);

  double ax = 0, ay = 0, aw = vw, ah = vh;
  if ((s != nullptr && s->position != 0) || contains_abs(root)) {
    ax = root->x + root->border_left;
    ay = root->y + root->border_top;
    aw = root->w - root->border_left - root->border_right;
    ah = root->h - root->border_top - root->border_bottom;
  }
  fl_fixed_cb()->active = 0;
  st = layout_abs_pass(root, ax, ay, aw, ah, vw, vh);
  if (st != 0) return st;
  fl_alf_add(4, rt::gc_total_bytes() - t2);
  return 0;
}

uint32_t relayout_document(Box* root, double vw, double vh) {
  box::reset_box_geometry(root);
  return layout_document(root, vw, vh);
}

}  // namespace flow
