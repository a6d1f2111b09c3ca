// Block and inline layout of boxes: box edges and sizes under box-sizing
// and min/max limits with the sizing keywords, intrinsic (min-content and
// max-content) widths with their caches, inline items (measured words,
// spaces, inline box edges, atomic inlines, breaks) with the word cache,
// line extents and placement with text runs and inline fragments, the
// inline layout driver with floats, line clamp and balancing, the inline
// layout memo, floats and block children with margin collapsing and
// clearance, and the content layout entries that dispatch a box by its kind.
//
// Lengths are f64 CSS pixels relative to the parent's content box; resolved
// lengths are floored to 1/64 px, text widths and line runs are rounded up
// to 1/64 px (ceil64). Routines that allocate return a status (0 ok, else the
// runtime's out-of-memory status) that every caller hands back at once.
//
// The module is split over several files of namespace flow: edges.cpp (box
// edges, sizes, predicates, axis helpers), intrinsic.cpp (intrinsic widths),
// items.cpp (inline items, atomic inlines, white-space helpers), line.cpp
// (line extent and placement), inline.cpp (inline layout driver, balancing),
// memo.cpp (inline layout memo), block.cpp (floats and block children) and
// content.cpp (content layout entries). Bodies named *_axi are reached
// through the accounting entry points (entry.h). Main thread only.
#pragma once

#include <cstdint>

#include "css/style/style.h"
#include "font/select/metrics.h"
#include "layout/box/box.h"
#include "layout/box/length.h"
#include "lib/gc/vec.h"

namespace flow {

using box::Box;
using box::FloatCtx;
using box::Frag;
using box::IfcMemo;
using box::Item;
using box::MarginPair;
using box::TextRun;
using cascade::Style;
using metrics::FontSet;

// A status with a second answer.
struct StatusFlag {
  uint32_t status;
  bool flag;
};

// Length slots of a style.
enum Slot : uint32_t {
  kSlotMarginTop = 0,
  kSlotMarginRight = 1,
  kSlotMarginBottom = 2,
  kSlotMarginLeft = 3,
  kSlotPaddingTop = 4,
  kSlotBorderTop = 8,
  kSlotWidth = 12,
  kSlotHeight = 13,
  kSlotMinWidth = 14,
  kSlotMaxWidth = 15,
  kSlotMinHeight = 16,
  kSlotMaxHeight = 17,
  kSlotTop = 18,
  kSlotRight = 19,
  kSlotBottom = 20,
  kSlotLeft = 21,
  kSlotLineHeight = 22,
  kSlotFlexBasis = 23,
  kSlotRowGap = 24,
  kSlotColumnGap = 25,
};

// Inline item kinds.
enum ItemKind : int32_t {
  kItemWord = 0,
  kItemSpace = 1,
  kItemBox = 2,  // atomic inline (count 0) or out-of-flow placeholder (count 1)
  kItemStart = 3,
  kItemEnd = 4,
  kItemBreak = 5,
  kItemOpportunity = 6,
};

// Item fields under the names inline layout gives them (the Item record
// keeps count in `end` and first in `start`).
inline int32_t item_count(const Item* it) {
  return it->end;
}
inline int32_t item_first(const Item* it) {
  return it->start;
}
inline Item* item_at(const rt::GcVec* v, uint64_t i) {
  return rt::gcvec_read<Item>(v, i);
}

// ---------------------------------------------------------------------------
// Box edges, sizes and axis helpers
// ---------------------------------------------------------------------------
double border_width(const Style* s, uint32_t slot, uint32_t side);
void resolve_edges(Box* b, double containing_width);
double h_extra(const Box* b);
double v_extra(const Box* b);
double content_from_specified(const Box* b, double specified, double extra);
double specified_to_border(const Box* b, double specified, double extra);
double clamp_axis(Box* b, bool definite, uint32_t min_slot, uint32_t max_slot, double value,
                  double reference, double extra);
double clamp_width(Box* b, bool definite, double value, double reference);
double clamp_height(Box* b, bool definite, double value, double reference);
double clamp_intrinsic(const Box* b, double value);
bool keyword_size_axis(Box* b, uint32_t slot, bool is_height, double* out, double available);
double auto_or_keyword_width(Box* b, double available);
double shrink_to_fit_axi(Box* b, double available);
double ceil64(double x);

bool is_out_of_flow(const Box* b);
bool is_float(const Box* b);
bool is_abs(const Box* b);
bool is_flex_box(const Box* b);
bool is_fixed(const Box* b);
bool is_sticky(const Box* b);
bool positioned(const Box* b);
bool contains_abs(const Box* b);
bool contains_inline_size(const Box* b);
bool contains_size(const Box* b);

double ax_margin_start(const Box* b, bool vertical);
double ax_margin_end(const Box* b, bool vertical);
double ax_extra(const Box* b, bool vertical);
uint32_t ax_size_slot(bool vertical);
uint32_t ax_min_slot(bool vertical);
uint32_t ax_max_slot(bool vertical);
uint32_t ax_margin_start_slot(bool vertical);
uint32_t ax_margin_end_slot(bool vertical);
double flex_no_limit();
double fabs2(double x);
uint32_t align_phys(uint32_t value, bool horizontal);
uint32_t align_norm(uint32_t value, bool reversed);

bool is_break_letter(uint32_t cp);
bool is_break_alnum(uint32_t cp);

// Statistics and switches.
void fl_gskip_off(uint32_t v);
uint32_t fl_gskip();
uint64_t fl_gl_stat(uint32_t i);
void fl_gl_count(uint32_t i);
void fl_tw_off(uint32_t v);
uint64_t fl_tw_stat(uint32_t i);

// ---------------------------------------------------------------------------
// Intrinsic widths
// ---------------------------------------------------------------------------
void intrinsic_widths_in(Box* b, double* min, double* max, bool own);
void intrinsic_widths_axi(Box* b, double* min, double* max);
double content_min_width(Box* b);
double min_content_width(Box* b);
double max_content_width(Box* b);
void text_widths(Box* b, double* min, double* max);
void text_widths_raw(Box* b, double* min, double* max);
double flex_fixed_contribution(Box* item, double min, double max);
double grid_fixed_sum(Box* b, bool rows);
bool grid_auto_intrinsic(Box* b, double* min, double* max);
bool grid_flex_intrinsic(Box* b, double* min, double* max);

// ---------------------------------------------------------------------------
// Inline items
// ---------------------------------------------------------------------------
uint32_t build_items_axi(Box* container, rt::GcVec* items, bool* space, bool* content,
                         bool definite, double available, double containing_height);
StatusFlag text_items_axi(Box* text, rt::GcVec* items, bool* space, bool* content);
StatusFlag layout_atomic_axi(Box* b, bool definite, double available, double containing_height);
void item_style_metrics(const Style* s, FontSet* set, double* ascent, double* descent);
double atomic_outer_height(const Box* b);
double atomic_baseline(const Box* b);
bool only_whitespace(const Box* b);
bool whitespace_am_float(uint64_t index, const Box* parent);
double text_edge_space(const Box* b, bool first);
// Word cache switch and miss counters.
void fl_wc_off(uint32_t v);
uint64_t fl_wc_miss(uint32_t i);

// ---------------------------------------------------------------------------
// Line placement and fragments
// ---------------------------------------------------------------------------
void line_extent_axi(Box* container, rt::GcVec* items, uint64_t start, uint64_t end,
                     rt::GcVec* open, double* above, double* below);
uint32_t place_line_axi(Box* container, rt::GcVec* items, uint64_t start, uint64_t end,
                        rt::GcVec* open, double* height, double* baseline, double y, double left,
                        double available);
bool line_has_content(const rt::GcVec* items, uint64_t start, uint64_t end);
uint32_t open_fragment(Box* b, double x, double baseline);
void close_fragment(Box* b, double x);

// ---------------------------------------------------------------------------
// Inline layout driver and line balancing
// ---------------------------------------------------------------------------
StatusFlag layout_inline_axi(Box* b, FloatCtx* floats, bool definite, double* out, double available,
                             double containing_height);
double balance_width(const rt::GcVec* items, uint64_t count, bool pre_wrap, double width);
uint32_t greedy_line_count(const rt::GcVec* items, uint64_t count, bool pre_wrap, double width);
double fit_limit(double a, double b);
uint64_t ifc_bits(double x);
uint64_t ifc_mix(uint64_t h, uint64_t v);

// ---------------------------------------------------------------------------
// Inline layout memo
// ---------------------------------------------------------------------------
StatusFlag ifc_walk_axi(Box* b, uint64_t* style_hash, uint64_t* text_hash, uint64_t* structure_hash,
                        rt::GcVec* styles);
uint32_t ifc_note(Box* b, uint64_t key, uint64_t style_hash, uint64_t text_hash,
                  uint64_t structure_hash, double width);
uint32_t ifc_store_axi(Box* b, uint64_t key, uint64_t style_hash, uint64_t text_hash,
                       uint64_t structure_hash, double width, double content_height);
StatusFlag ifc_restore_axi(Box* b, IfcMemo* memo, double* out, rt::GcVec* runs_aside, double width);
StatusFlag ifc_same(Box* b, IfcMemo* memo, double content_height);
void ifc_clear(Box* b);
void ifc_edges(Box* b, double width);
uint32_t ifc_frags_collect(Box* b, rt::GcVec* out);
box::Result<Frag> ifc_frag_copy(const Frag* f);
void fl_ifc_set(uint32_t memo, uint32_t check);
uint64_t fl_ifc_stat(uint32_t i);
uint64_t fl_alf(uint32_t i);
// Adds bytes to an entry of the allocation table (0-7).
void fl_alf_add(uint32_t i, uint64_t bytes);

// ---------------------------------------------------------------------------
// Floats and block children
// ---------------------------------------------------------------------------
uint32_t layout_block_children_axi(Box* b, bool child_definite, FloatCtx* floats, bool auto_height,
                                   MarginPair* top, MarginPair* bottom, uint8_t* no_content,
                                   double* content_height, double width,
                                   double child_containing_height);
StatusFlag place_float_axi(Box* f, FloatCtx* floats, bool definite, double width, double y,
                           double containing_height);
double float_outer_width(Box* f, double width);
double bfc_min_border_width(Box* b, double width);
bool bottom_open(const Box* b);
void trim_block_end(Box* b, double height);
void trim_through(Box* b, double y);

// ---------------------------------------------------------------------------
// Content layout entries
// ---------------------------------------------------------------------------
uint32_t layout_block(Box* b, bool definite, FloatCtx* floats, double width,
                      double containing_height);
uint32_t layout_block_avail_axi(Box* b, bool definite, FloatCtx* floats, double available,
                                double containing_width, double containing_height);
uint32_t layout_content_report_axi(Box* b, bool definite, bool settled, FloatCtx* floats,
                                   double* report, double width, double available,
                                   double containing_height, double settled_height);
uint32_t layout_content(Box* b, bool definite, FloatCtx* floats, double width, double available,
                        double containing_height);
uint32_t layout_content_settled(Box* b, FloatCtx* floats, double width, double available,
                                double height);
uint32_t layout_replaced_axi(Box* b, bool definite, double containing_width,
                             double containing_height);
void solve_margins(Box* b, bool left_auto, bool right_auto, double total, double width,
                   double extra);
void resolve_relative(Box* b, bool definite, double containing_width, double containing_height);
bool min_height_zero(const Box* b);

// Module words of the content layout.
uint32_t inherited_clamp();
uint32_t cyclic_percentage();
uint32_t inline_offset_word();

}  // namespace flow

#include "layout/floatfit/floatfit.h"
#include "layout/flow/container.h"
#include "layout/flow/entry.h"
#include "layout/flow/place.h"
#include "layout/kerncross/kerncross.h"
