// Flex items and lines (see flex.h).
#include "layout/flex/flex.h"

#include <cmath>
#include <cstddef>

#include "css/style/style.h"
#include "layout/box/length.h"

namespace flex {

namespace {

gc::TypeReg<FlexItem> reg_item(gc::kTypeFlexItem, "FlexItem", 0, {offsetof(FlexItem, box)});
gc::TypeReg<FlexLine> reg_line(gc::kTypeFlexLine, "FlexLine", 0);

constexpr uint32_t kAlignFlexStart = 1;
constexpr uint32_t kAlignFlexEnd = 2;
constexpr uint32_t kAlignCenter = 3;
constexpr uint32_t kAlignSpaceBetween = 4;
constexpr uint32_t kAlignSpaceAround = 5;
constexpr uint32_t kAlignSpaceEvenly = 6;
constexpr uint32_t kAlignStretch = 7;
constexpr uint32_t kAlignBaseline = 8;

double order_of(const Box* b) {
  return b->style == nullptr ? 0 : cascade::style_order(b->style);
}

double item_order(const void* r) {
  return static_cast<const FlexItem*>(r)->order;
}

bool in_flow(const Box* k) {
  return k != nullptr && (k->flags & box::kFlagAbs) == 0;
}

void reset_item(FlexItem* it) {
  it->min_content = it->max_content = 0;
  it->base = it->hypo = it->target = 0;
  it->min_main = 0;
  it->cross = it->main_pos = it->cross_pos = 0;
  it->baseline = it->violation = 0;
  it->max_main = kNoMax;
  it->order = order_of(it->box);
  it->frozen = 0;
}

// The list when it still matches the in-flow children one to one.
bool list_matches(const Box* c, const rt::GcVec* list) {
  uint64_t n = box::box_kids(c);
  uint64_t len = rt::gcvec_length(list);
  uint64_t j = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const Box* k = box::box_kid(c, i);
    if (!in_flow(k)) continue;
    if (j >= len || item_at(list, j)->box.get() != k) return false;
    ++j;
  }
  return j == len;
}

double grow_factor(const FlexItem* it) {
  const cascade::Style* s = it->box->style;
  double g = s == nullptr ? 0 : cascade::style_flex_grow(s);
  return std::isfinite(g) && g > 0 ? g : 0;
}

double shrink_factor(const FlexItem* it) {
  const cascade::Style* s = it->box->style;
  double f = s == nullptr ? 1 : cascade::style_flex_shrink(s);
  return std::isfinite(f) && f > 0 ? f : 0;
}

uint32_t unit(const cascade::Style* s, uint32_t slot) {
  return s == nullptr ? cascade::kUnitAuto : cascade::style_unit(s, slot);
}

}  // namespace

Result<FlexItem> flexitem_new(Box* b) {
  FlexItem* it = rt::gc_new<FlexItem>(gc::kTypeFlexItem);
  if (it == nullptr) return {1, nullptr};
  it->box = b;
  it->max_main = kNoMax;
  it->order = order_of(b);
  return {0, it};
}

Result<FlexLine> flexline_new() {
  FlexLine* l = rt::gc_new<FlexLine>(gc::kTypeFlexLine);
  if (l == nullptr) return {1, nullptr};
  return {0, l};
}

uint32_t order_sort(rt::GcVec* v, OrderKey key) {
  uint64_t n = rt::gcvec_length(v);
  if (n < 2) return 0;
  bool sorted = true;
  for (uint64_t i = 1; i < n && sorted; ++i) {
    sorted = !(key(reinterpret_cast<const void*>(rt::gcvec_read_raw(v, i - 1))) >
               key(reinterpret_cast<const void*>(rt::gcvec_read_raw(v, i))));
  }
  if (sorted) return 0;
  // Bottom-up merge sort through a scratch vector of plain words. Nothing
  // is allocated while the merge runs, and every record stays referenced
  // by the vector itself or was copied from it a moment ago, so the
  // collector cannot run in between. Equal keys keep their order, as an
  // insertion sort would.
  rt::VecResult scratch = rt::gcvec_new_raw();
  if (scratch.status != 0) return scratch.status;
  uint32_t st = rt::gcvec_slot(scratch.vec, n);
  if (st != 0) return st;
  uint64_t* a = rt::gcslots_addr(v);
  uint64_t* b = rt::gcslots_addr(scratch.vec);
  auto k = [&](uint64_t w) { return key(reinterpret_cast<const void*>(w)); };
  for (uint64_t width = 1; width < n; width *= 2) {
    for (uint64_t lo = 0; lo < n; lo += 2 * width) {
      uint64_t mid = lo + width < n ? lo + width : n;
      uint64_t hi = lo + 2 * width < n ? lo + 2 * width : n;
      uint64_t i = lo, j = mid, o = lo;
      while (i < mid && j < hi) b[o++] = k(a[j]) < k(a[i]) ? a[j++] : a[i++];
      while (i < mid) b[o++] = a[i++];
      while (j < hi) b[o++] = a[j++];
    }
    for (uint64_t i = 0; i < n; ++i) rt::gcvec_set_raw(v, i, b[i]);
  }
  return 0;
}

Result<rt::GcVec> flex_collect_axi(Box* c) {
  rt::GcVec* list = c->flex_items;
  if (list != nullptr && list_matches(c, list)) {
    bool sorted = true;
    double prev = -1e30;
    uint64_t n = rt::gcvec_length(list);
    for (uint64_t i = 0; i < n; ++i) {
      FlexItem* it = item_at(list, i);
      reset_item(it);
      if (it->order < prev) sorted = false;
      prev = it->order;
    }
    if (sorted) return {0, list};
  }
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return {v.status, nullptr};
  c->flex_items = v.vec;
  uint64_t n = box::box_kids(c);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(c, i);
    if (!in_flow(k)) continue;
    Result<FlexItem> it = flexitem_new(k);
    if (it.status != 0) return {it.status, nullptr};
    uint32_t st = rt::gcvec_append_raw(v.vec, reinterpret_cast<uint64_t>(it.value)).status;
    if (st != 0) return {st, nullptr};
  }
  uint32_t st = order_sort(v.vec, item_order);
  if (st != 0) return {st, nullptr};
  return {0, v.vec};
}

double flex_outer(const FlexItem* it, bool column, double size) {
  const Box* b = it->box;
  if (column) {
    return size + b->padding_top + b->padding_bottom + b->border_top + b->border_bottom +
           b->margin_top + b->margin_bottom;
  }
  return size + b->padding_left + b->padding_right + b->border_left + b->border_right +
         b->margin_left + b->margin_right;
}

double flex_outer_cross(const FlexItem* it, bool column) {
  const Box* b = it->box;
  if (column) return b->w + b->margin_left + b->margin_right;
  return b->h + b->margin_top + b->margin_bottom;
}

double flex_clamp(const FlexItem* it, double size) {
  double r = size;
  if (r > it->max_main) r = it->max_main;
  if (it->min_main > r) r = it->min_main;
  if (r < 0) r = 0;
  return r;
}

uint32_t flex_align_self(const cascade::Style* container, const cascade::Style* item) {
  uint32_t a = item == nullptr ? 0 : cascade::style_align_self(item);
  if (a != 0) return a;
  return container == nullptr ? kAlignStretch : cascade::style_align_items(container);
}

Result<rt::GcVec> flex_make_lines_axi(Box* c, rt::GcVec* items, bool column, bool multi,
                                      double available, double gap) {
  if (c->flex_lines == nullptr) {
    rt::VecResult v = rt::gcvec_new();
    if (v.status != 0) return {v.status, nullptr};
    c->flex_lines = v.vec;
  }
  rt::GcVec* lines = c->flex_lines;
  uint64_t n = rt::gcvec_length(items);
  uint64_t made = 0;
  uint64_t start = 0;
  while (start < n) {
    uint64_t end = n;
    if (multi) {
      double run = flex_outer(item_at(items, start), column, item_at(items, start)->hypo);
      end = start + 1;
      while (end < n) {
        double next =
            run + gap + flex_outer(item_at(items, end), column, item_at(items, end)->hypo);
        if (!(next <= available + 0.0001)) break;
        run = next;
        ++end;
      }
    }
    FlexLine* l = line_at(lines, made);
    if (l == nullptr) {
      Result<FlexLine> nl = flexline_new();
      if (nl.status != 0) return {nl.status, nullptr};
      l = nl.value;
      uint32_t st = rt::gcvec_append_raw(lines, reinterpret_cast<uint64_t>(l)).status;
      if (st != 0) return {st, nullptr};
    }
    l->start = start;
    l->end = end;
    l->cross = l->cross_pos = l->baseline = l->main = 0;
    ++made;
    start = end;
  }
  while (rt::gcvec_length(lines) > made) rt::gcvec_remove(lines, rt::gcvec_length(lines) - 1);
  return {0, lines};
}

void flex_resolve_line_axi(rt::GcVec* items, FlexLine* line, bool column, double available,
                           double gap) {
  uint64_t s = line->start, e = line->end;
  uint64_t n = e - s;
  double a = n >= 2 ? available - static_cast<double>(n - 1) * gap : available;
  double hypo_sum = 0;
  for (uint64_t i = s; i < e; ++i)
    hypo_sum += flex_outer(item_at(items, i), column, item_at(items, i)->hypo);
  bool grow = a > hypo_sum;
  for (uint64_t i = s; i < e; ++i) {
    FlexItem* it = item_at(items, i);
    it->frozen = 0;
    it->target = it->base;
    double factor = grow ? grow_factor(it) : shrink_factor(it);
    if (factor == 0 || (grow && it->base > it->hypo) || (!grow && it->hypo > it->base)) {
      it->frozen = 1;
      it->target = it->hypo;
    }
  }
  auto used = [&]() {
    double sum = 0;
    for (uint64_t i = s; i < e; ++i) {
      FlexItem* it = item_at(items, i);
      sum += flex_outer(it, column, it->frozen != 0 ? it->target : it->base);
    }
    return sum;
  };
  double initial_free = a - used();
  for (int round = 0; round < 64; ++round) {
    double free = a - used();
    uint64_t unfrozen = 0;
    double grow_sum = 0, shrink_sum = 0, scaled_sum = 0;
    for (uint64_t i = s; i < e; ++i) {
      FlexItem* it = item_at(items, i);
      if (it->frozen != 0) continue;
      ++unfrozen;
      grow_sum += grow_factor(it);
      shrink_sum += shrink_factor(it);
      scaled_sum += shrink_factor(it) * it->base;
    }
    if (unfrozen == 0) break;
    double in_use = grow ? grow_sum : shrink_sum;
    if (in_use < 1) {
      double scaled = initial_free * in_use;
      if (std::fabs(free) > std::fabs(scaled)) free = scaled;
    }
    double total_violation = 0;
    for (uint64_t i = s; i < e; ++i) {
      FlexItem* it = item_at(items, i);
      if (it->frozen != 0) continue;
      double unclamped = it->base;
      if (grow && grow_sum > 0) {
        unclamped = it->base + free * grow_factor(it) / grow_sum;
      } else if (!grow && scaled_sum > 0) {
        unclamped = it->base + free * (shrink_factor(it) * it->base) / scaled_sum;
      }
      it->target = flex_clamp(it, unclamped);
      it->violation = it->target - unclamped;
      total_violation += it->violation;
    }
    for (uint64_t i = s; i < e; ++i) {
      FlexItem* it = item_at(items, i);
      if (it->frozen != 0) continue;
      if (total_violation == 0 || (total_violation > 0 && it->violation > 0) ||
          (total_violation < 0 && it->violation < 0)) {
        it->frozen = 1;
      }
    }
    // A NaN total (from a non-finite size) would never settle.
    if (total_violation == 0 || !std::isfinite(total_violation)) break;
  }
}

double flex_line_main(const rt::GcVec* items, const FlexLine* line, bool column, double gap) {
  double sum = 0;
  for (uint64_t i = line->start; i < line->end; ++i) {
    const FlexItem* it = item_at(items, i);
    sum += flex_outer(it, column, it->target);
  }
  uint64_t n = line->end - line->start;
  if (n >= 2) sum += static_cast<double>(n - 1) * gap;
  return sum;
}

void flex_place_lines_axi(rt::GcVec* lines, uint32_t align, uint64_t count, bool stretch_allowed,
                          double free, double gap) {
  if (free < 0) {
    if (align == kAlignSpaceBetween) align = kAlignFlexStart;
    if (align == kAlignSpaceAround || align == kAlignSpaceEvenly) align = kAlignCenter;
  }
  double n = static_cast<double>(count);
  double start = 0, step = gap, extra = 0;
  if (align == kAlignStretch && stretch_allowed && free > 0) {
    extra = free / n;
  } else if (align == kAlignFlexEnd) {
    start = free;
  } else if (align == kAlignCenter) {
    start = free / 2;
  } else if (align == kAlignSpaceBetween) {
    if (count >= 2) step = gap + free / (n - 1);
  } else if (align == kAlignSpaceAround) {
    start = free / n / 2;
    step = gap + free / n;
  } else if (align == kAlignSpaceEvenly) {
    start = free / (n + 1);
    step = gap + free / (n + 1);
  }
  double p = start;
  uint64_t len = rt::gcvec_length(lines);
  for (uint64_t i = 0; i < len && i < count; ++i) {
    FlexLine* l = line_at(lines, i);
    l->cross += extra;
    l->cross_pos = p;
    p = p + l->cross + step;
  }
}

double flex_max_baseline_axi(const Box* c, const rt::GcVec* items, const FlexLine* line,
                             bool column) {
  if (column) return 0;
  double best = 0;
  for (uint64_t i = line->start; i < line->end; ++i) {
    const FlexItem* it = item_at(items, i);
    if (flex_align_self(c->style, it->box->style) != kAlignBaseline) continue;
    if (it->baseline > best) best = it->baseline;
  }
  return best;
}

double flex_static_align(uint32_t align, bool distributed, double free) {
  if (align == kAlignFlexEnd) return free;
  if (align == kAlignCenter) return free / 2;
  if ((align == kAlignSpaceAround || align == kAlignSpaceEvenly) && distributed) return free / 2;
  return 0;
}

bool no_natural_size(const Box* b) {
  return (b->flags & box::kFlagSvg) != 0 && (b->flags & box::kFlagReplaced) != 0 &&
         !(b->natural_width > 0) && !(b->natural_height > 0) && !(b->natural_ratio > 0);
}

bool flex_pass_reusable(const Box* b) {
  if ((b->flags & box::kFlagBfc) == 0 || (b->flags & box::kFlagTextarea) != 0) return false;
  if (b->kind == box::kGrid || (b->flags & box::kFlagGridBox) != 0) return false;
  if (b->kind == box::kTable || (b->flags & box::kFlagTableBox) != 0) return false;
  const cascade::Style* s = b->style;
  if (unit(s, 13) != cascade::kUnitAuto) return false;
  if (s != nullptr && cascade::style_aspect_ratio(s) > 0) return false;
  if (b->kind == box::kFlex || (b->flags & box::kFlagFlexBox) != 0) {
    if (s == nullptr || cascade::style_flex_direction(s) < 2 || cascade::style_flex_wrap(s) != 0) {
      return false;
    }
    uint64_t n = box::box_kids(b);
    for (uint64_t i = 0; i < n; ++i) {
      const Box* k = box::box_kid(b, i);
      if (k == nullptr) continue;
      const cascade::Style* ks = k->style;
      if (unit(ks, 13) != cascade::kUnitAuto) return false;
      if (cascade::unit_pct(unit(ks, 23)) || cascade::unit_pct(unit(ks, 16)) ||
          cascade::unit_pct(unit(ks, 17))) {
        return false;
      }
    }
    return true;
  }
  return (b->flags & box::kFlagHeightDep) == 0;
}

}  // namespace flex
