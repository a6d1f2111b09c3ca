// Anonymous table boxes: runs of misplaced children of tables, row groups
// and rows are wrapped in anonymous rows and cells, and misplaced table
// parts elsewhere in anonymous tables.
#include "css/style/style.h"
#include "layout/box/length.h"
#include "layout/build/build.h"

namespace build {

namespace {

constexpr uint32_t kOutOfFlow = box::kFlagAbs | box::kFlagFloat;
constexpr uint32_t kMisplaced = 0xFC;  // row group, row, cell, column group, column, caption

bool in_flow(const Box* b) {
  return (b->flags & kOutOfFlow) == 0;
}

uint32_t append_to(rt::GcVec* v, Box* b) {
  return rt::gcvec_append_raw(v, reinterpret_cast<uint64_t>(b)).status;
}

}  // namespace

uint32_t role_bit(uint32_t role) {
  return 1u << role;
}

uint32_t table_role(const Box* b) {
  if (b == nullptr || b->kind == box::kTextBox || b->style == nullptr) return 0;
  switch (cascade::style_display(b->style)) {
    case 8:
    case 11:
      return 1;
    case 12:
    case 13:
    case 14:
      return 2;
    case 9:
      return 3;
    case 10:
      return 4;
    case 16:
      return 5;
    case 15:
      return 6;
    case 17:
      return 7;
    default:
      return 0;
  }
}

bool table_blank(const Box* b) {
  if (b->kind != box::kTextBox) return false;
  const Node* n = b->node;
  if (n == nullptr) return true;
  return n->kind == node::kText && chain_all_space(static_cast<const node::Text*>(n)->data);
}

Result<Box> anon_table_box(Style* parent_style, uint32_t display, int32_t kind) {
  Result<cascade::Style> s = cascade::style_anonymous(parent_style);
  if (s.status != 0) return {s.status, nullptr};
  s.value->display = display;
  Result<Box> r = box::box_new(kind, s.value, nullptr);
  if (r.status != 0) return r;
  if (kind == box::kTable) r.value->flags |= box::kFlagTableBox | box::kFlagBfc;
  if (display == 10) r.value->flags |= box::kFlagBfc;
  return r;
}

uint32_t wrap_runs(Box* b, uint32_t mask, uint32_t display, int32_t kind) {
  uint64_t n = box::box_kids(b);
  if (n == 0) return 0;
  bool needed = false;
  for (uint64_t i = 0; i < n && !needed; ++i) {
    Box* c = box::box_kid(b, i);
    if (c == nullptr) continue;
    needed = (role_bit(table_role(c)) & mask) == 0 && in_flow(c) && !table_blank(c);
  }
  if (!needed) return 0;
  rt::VecResult list = rt::gcvec_new();
  if (list.status != 0) return list.status;
  rt::VecResult made = rt::gcvec_new();
  if (made.status != 0) return made.status;
  Box* wrapper = nullptr;
  for (uint64_t i = 0; i < n; ++i) {
    Box* c = box::box_kid(b, i);
    if (c == nullptr) continue;
    uint32_t st;
    bool improper = (role_bit(table_role(c)) & mask) == 0;
    if (improper && in_flow(c)) {
      if (table_blank(c) && wrapper == nullptr) continue;
      if (wrapper == nullptr) {
        Result<Box> w = anon_table_box(b->style, display, kind);
        if (w.status != 0) return w.status;
        wrapper = w.value;
        st = append_to(list.vec, wrapper);
        if (st == 0) st = append_to(made.vec, wrapper);
        if (st != 0) return st;
      }
      st = box::box_add(wrapper, c);
      if (box::is_block_level(c->kind)) wrapper->flags |= box::kFlagBlockKids;
    } else {
      st = append_to(list.vec, c);
      wrapper = nullptr;
    }
    if (st != 0) return st;
  }
  b->kids = list.vec;
  uint64_t m = rt::gcvec_length(made.vec);
  for (uint64_t i = 0; i < m; ++i) {
    uint32_t st = fix_table_boxes(rt::gcvec_read<Box>(made.vec, i));
    if (st != 0) return st;
  }
  return 0;
}

uint32_t fix_table_boxes(Box* b) {
  switch (table_role(b)) {
    case 1:
      return wrap_runs(b, 0xEC, 9, box::kBlock);
    case 2:
      return wrap_runs(b, 0x08, 9, box::kBlock);
    case 3:
      return wrap_runs(b, 0x10, 10, box::kBlock);
    default:
      break;
  }
  uint64_t n = box::box_kids(b);
  bool misplaced = false;
  for (uint64_t i = 0; i < n && !misplaced; ++i) {
    misplaced = (role_bit(table_role(box::box_kid(b, i))) & kMisplaced) != 0;
  }
  if (!misplaced) return 0;
  rt::VecResult list = rt::gcvec_new();
  if (list.status != 0) return list.status;
  Box* table = nullptr;
  for (uint64_t i = 0; i < n; ++i) {
    Box* c = box::box_kid(b, i);
    if (c == nullptr) continue;
    uint32_t st;
    if ((role_bit(table_role(c)) & kMisplaced) != 0 && in_flow(c)) {
      if (table == nullptr) {
        Result<Box> t = anon_table_box(b->style, 8, box::kTable);
        if (t.status != 0) return t.status;
        table = t.value;
        st = append_to(list.vec, table);
        if (st != 0) return st;
        b->flags |= box::kFlagBlockKids;
      }
      st = box::box_add(table, c);
    } else if (table != nullptr && table_blank(c)) {
      st = 0;
    } else {
      st = append_to(list.vec, c);
      table = nullptr;
    }
    if (st != 0) return st;
  }
  b->kids = list.vec;
  uint64_t m = rt::gcvec_length(list.vec);
  for (uint64_t i = 0; i < m; ++i) {
    Box* c = rt::gcvec_read<Box>(list.vec, i);
    if (c == nullptr || c->node != nullptr || table_role(c) != 1) continue;
    uint32_t st = fix_table_boxes(c);
    if (st != 0) return st;
    uint64_t k = box::box_kids(c);
    for (uint64_t j = 0; j < k; ++j) {
      st = fix_table_boxes(box::box_kid(c, j));
      if (st != 0) return st;
    }
  }
  return 0;
}

}  // namespace build
