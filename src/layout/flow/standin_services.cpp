// Stand-in for the document-level layout services: accounting slots and the
// entry points over them, layout time slices, kerning across inline items
// and fitting beside floats (see standin_services.h).
#include "layout/flow/standin_services.h"

#include "breath/breath.h"
#include "layout/box/font.h"
#include "lib/gc/heap.h"
#include "vclock/vclock.h"

namespace flow {

namespace {

constexpr uint64_t kSlots = 48;
constexpr uint64_t kStackMax = 127;

struct Accounting {
  uint64_t totals[kSlots];
  uint32_t stack[128];
  uint64_t depth;
  uint64_t overflow;  // opens beyond the recorded 127
  uint64_t mark;
};
Accounting acct = {};

struct Slices {
  uint64_t budget_us;
  BetweenFn between;
  uint64_t calls;
  uint32_t tick;
  uint64_t slice_t0;
};
Slices slices = {};

void charge(uint64_t now) {
  if (acct.depth > 0) acct.totals[acct.stack[acct.depth - 1]] += now - acct.mark;
}

// Runs a body inside a slot; the slot is closed on every path.
template <typename F>
auto in_slot(uint32_t slot, F body) {
  ax_enter(slot);
  auto r = body();
  ax_leave();
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Accounting
// ---------------------------------------------------------------------------

void ax_enter(uint32_t slot) {
  uint64_t now = rt::gc_total_bytes();
  charge(now);
  if (acct.depth < kStackMax) {
    acct.stack[acct.depth++] = slot < kSlots ? slot : 0;
  } else {
    ++acct.overflow;
  }
  acct.mark = now;
}

void ax_leave() {
  uint64_t now = rt::gc_total_bytes();
  charge(now);
  if (acct.overflow > 0) {
    --acct.overflow;
  } else if (acct.depth > 0) {
    --acct.depth;
  }
  acct.mark = now;
}

void ax_reset() {
  acct.depth = 0;
  acct.overflow = 0;
  acct.mark = rt::gc_total_bytes();
}

uint64_t ax_total(uint64_t slot) {
  return slot < kSlots ? acct.totals[slot] : 0;
}

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

uint32_t build_items(Box* c, rt::GcVec* items, bool* space, bool* content, bool definite,
                     double available, double ch) {
  return in_slot(
      1, [&] { return build_items_axi(c, items, space, content, definite, available, ch); });
}

StatusFlag ifc_restore(Box* b, IfcMemo* memo, double* out, rt::GcVec* runs, double width) {
  return in_slot(2, [&] { return ifc_restore_axi(b, memo, out, runs, width); });
}

uint32_t ifc_store(Box* b, uint64_t key, uint64_t sh, uint64_t th, uint64_t st, double width,
                   double content_height) {
  return in_slot(3, [&] { return ifc_store_axi(b, key, sh, th, st, width, content_height); });
}

StatusFlag layout_inline(Box* b, FloatCtx* floats, bool definite, double* out, double available,
                         double ch) {
  return in_slot(4, [&] { return layout_inline_axi(b, floats, definite, out, available, ch); });
}

uint32_t layout_block_children(Box* b, bool child_definite, FloatCtx* floats, bool auto_height,
                               MarginPair* top, MarginPair* bottom, uint8_t* no_content,
                               double* content_height, double width, double child_ch) {
  return in_slot(5, [&] {
    return layout_block_children_axi(b, child_definite, floats, auto_height, top, bottom,
                                     no_content, content_height, width, child_ch);
  });
}

uint32_t layout_replaced(Box* b, bool definite, double cw, double ch) {
  return in_slot(9, [&] { return layout_replaced_axi(b, definite, cw, ch); });
}

StatusFlag layout_atomic(Box* b, bool definite, double available, double ch) {
  return in_slot(10, [&] { return layout_atomic_axi(b, definite, available, ch); });
}

void intrinsic_widths(Box* b, double* min, double* max) {
  ax_enter(11);
  intrinsic_widths_axi(b, min, max);
  ax_leave();
}

double shrink_to_fit(Box* b, double available) {
  return in_slot(12, [&] { return shrink_to_fit_axi(b, available); });
}

StatusFlag place_float(Box* f, FloatCtx* floats, bool definite, double width, double y, double ch) {
  return in_slot(13, [&] { return place_float_axi(f, floats, definite, width, y, ch); });
}

uint32_t layout_content_report(Box* b, bool definite, bool settled, FloatCtx* floats,
                               double* report, double width, double available, double ch,
                               double settled_height) {
  return in_slot(16, [&] {
    return layout_content_report_axi(b, definite, settled, floats, report, width, available, ch,
                                     settled_height);
  });
}

uint32_t layout_block_avail(Box* b, bool definite, FloatCtx* floats, double available, double cw,
                            double ch) {
  return in_slot(17,
                 [&] { return layout_block_avail_axi(b, definite, floats, available, cw, ch); });
}

void line_extent(Box* c, rt::GcVec* items, uint64_t start, uint64_t end, rt::GcVec* open,
                 double* above, double* below) {
  ax_enter(18);
  line_extent_axi(c, items, start, end, open, above, below);
  ax_leave();
}

uint32_t place_line(Box* c, rt::GcVec* items, uint64_t start, uint64_t end, rt::GcVec* open,
                    double* height, double* baseline, double y, double left, double available) {
  return in_slot(19, [&] {
    return place_line_axi(c, items, start, end, open, height, baseline, y, left, available);
  });
}

StatusFlag ifc_walk(Box* b, uint64_t* sh, uint64_t* th, uint64_t* st, rt::GcVec* styles) {
  return in_slot(20, [&] { return ifc_walk_axi(b, sh, th, st, styles); });
}

StatusFlag text_items(Box* text, rt::GcVec* items, bool* space, bool* content) {
  return in_slot(39, [&] { return text_items_axi(text, items, space, content); });
}

// ---------------------------------------------------------------------------
// Time slices
// ---------------------------------------------------------------------------

uint64_t now_us_fl() {
  return vclock::vclock_mono_us();
}

void ruf_fl(BetweenFn callback) {
  if (callback != nullptr) callback();
}

void fl_slice_budget(uint64_t budget_us) {
  slices.budget_us = budget_us;
}

void fl_between_fn(BetweenFn callback) {
  slices.between = callback;
}

uint64_t fl_rufe() {
  return slices.calls;
}

void fl_null() {
  slices.calls = 0;
  slices.tick = 0;
  slices.slice_t0 = now_us_fl();
}

void fl_slice_check() {
  ++slices.tick;
  if (slices.tick % 8 != 0 || slices.budget_us == 0) return;
  uint64_t now = now_us_fl();
  if (now - slices.slice_t0 < slices.budget_us) return;
  ++slices.calls;
  if (slices.between != nullptr) {
    breath::breath_site_set(5);
    ruf_fl(slices.between);
  }
  slices.slice_t0 = now_us_fl();
}

}  // namespace flow

// ---------------------------------------------------------------------------
// Kerning across inline items
// ---------------------------------------------------------------------------

namespace kerncross {

namespace {

const node::Chain* text_chain(const box::Box* b) {
  const node::Node* n = b->node;
  if (n == nullptr || n->kind != node::kText) return nullptr;
  return static_cast<const node::Text*>(n)->data;
}

}  // namespace

bool same_font(const box::Box* a, const box::Box* b) {
  if (a->fonts != b->fonts || a->style == nullptr || b->style == nullptr) return false;
  if (cascade::style_font_size(a->style) != cascade::style_font_size(b->style)) return false;
  box::FontReqKey ka, kb;
  box::font_req_key(a->style, &ka);
  box::font_req_key(b->style, &kb);
  for (int i = 0; i < 7; ++i) {
    if (ka.words[i] != kb.words[i]) return false;
  }
  return true;
}

void core_across_items(rt::GcVec* items) {
  uint64_t n = rt::gcvec_length(items);
  if (n < 2) return;
  box::Item* prev = nullptr;
  for (uint64_t i = 0; i < n; ++i) {
    box::Item* s = flow::item_at(items, i);
    if (s == nullptr) continue;
    if (s->kind != flow::kItemWord) {
      bool edge = (s->kind == flow::kItemStart || s->kind == flow::kItemEnd) && s->w == 0;
      if (!edge) prev = nullptr;
      continue;
    }
    if (prev == nullptr) {
      prev = s;
      continue;
    }
    box::Box* pb = prev->box;
    box::Box* sb = s->box;
    if (pb != nullptr && sb != nullptr && pb != sb && flow::item_count(prev) > 0 &&
        flow::item_count(s) > 0 && same_font(pb, sb)) {
      uint32_t a = node::chain_at(text_chain(pb), static_cast<uint64_t>(flow::item_first(prev)) +
                                                      flow::item_count(prev) - 1);
      uint32_t b = node::chain_at(text_chain(sb), static_cast<uint64_t>(flow::item_first(s)));
      if (a != 0 && b != 0 && a != 0x20 && b != 0x20) {
        const cascade::Style* st = s->style;
        metrics::FontReq req = box::font_req(st);
        double k = metrics::fm_kern(box::box_font_set(sb), &req, a, b,
                                    st == nullptr ? 16.0 : cascade::style_font_size(st));
        if (k != 0) prev->w += k;
      }
    }
    prev = s;
  }
}

}  // namespace kerncross

// ---------------------------------------------------------------------------
// Fitting beside floats
// ---------------------------------------------------------------------------

namespace floatfit {

bool bfc_edges(const box::FloatCtx* ctx, double* left, double* right, double y, double limit,
               double start_left, double right_term) {
  *left = start_left;
  *right = limit - right_term;
  if (box::float_mark(ctx, 1) == 0 && box::float_mark(ctx, 2) == 0) return false;
  double l = box::float_left_edge_solid(ctx, y, 1.0, -1e9);
  double r = box::float_right_edge_solid(ctx, y, 1.0, 1e9);
  bool has_left = l > -1e8;
  bool has_right = r < 1e8;
  if (!has_left && !has_right) return false;
  if (has_left && l > *left) *left = l;
  if (has_right && *right > r - right_term) *right = r - right_term;
  return true;
}

double bfc_fit_y(const box::FloatCtx* ctx, double y, double limit, double start_left,
                 double right_term, double needed) {
  double need = needed - 0.001;
  for (int i = 0; i < 4096; ++i) {
    double l = 0, r = 0;
    if (!bfc_edges(ctx, &l, &r, y, limit, start_left, right_term)) return y;
    if (r - l >= need) return y;
    double ny = box::float_next_y(ctx, y);
    if (!(ny > y)) return y;
    y = ny;
  }
  return y;
}

}  // namespace floatfit
