// Helpers shared by the files of the flow module: length resolution that
// treats a non-finite result as unresolved, text access of text boxes,
// white-space classes, item and vector helpers, and the module words that
// more than one file reads.
#pragma once

#include <cmath>
#include <cstdint>

#include "dom/node/node.h"
#include "layout/box/font.h"
#include "layout/flow/flow.h"

namespace flow {

// box::resolve, except that a result that is not finite (a NaN from calc(),
// an overflow) counts as unresolved, so that no such value enters geometry.
inline bool res(const Style* s, uint32_t slot, double reference, double* out) {
  double v = 0;
  if (s == nullptr || !box::resolve(s, slot, &v, reference) || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

inline uint32_t unit_of(const Style* s, uint32_t slot) {
  return s == nullptr ? cascade::kUnitAuto : cascade::style_unit(s, slot);
}

inline bool is_ws(uint32_t c) {
  return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0D || c == 0x0C;
}

inline bool is_digit(uint32_t c) {
  return c >= '0' && c <= '9';
}

inline uint32_t white_space_of(const Style* s) {
  return s == nullptr ? 0 : cascade::style_white_space(s);
}

// A value that is not finite (from a style the value parsers let through)
// counts as 0, so that it never reaches geometry.
inline double finite_or_zero(double v) {
  return std::isfinite(v) ? v : 0;
}

inline double font_size_of(const Style* s) {
  if (s == nullptr) return 16.0;
  double v = cascade::style_font_size(s);
  return std::isfinite(v) && v > 0 ? v : 0;
}

// The advance of a code point with letter-spacing, finite.
inline double advance_of(FontSet* set, const metrics::FontReq* req, const Style* s, uint32_t cp,
                         double size) {
  return finite_or_zero(box::font_advance_rq(set, req, s, cp, size));
}

// The DOM text node of a text box, or null.
inline node::Text* text_node(const Box* b) {
  node::Node* n = b->node;
  if (n == nullptr || n->kind != node::kText) return nullptr;
  return static_cast<node::Text*>(n);
}

inline node::Chain* text_chain(const Box* b) {
  node::Text* t = text_node(b);
  return t == nullptr ? nullptr : t->data.get();
}

inline MarginPair pair_of(double m) {
  return box::margin_add(box::margin_empty(), m);
}
inline MarginPair top_pair(const Box* b) {
  return {b->mtop_pos, b->mtop_neg};
}
inline MarginPair through_pair(const Box* b) {
  return {b->mlead_pos, b->mlead_neg};
}
inline MarginPair bottom_pair(const Box* b) {
  return {b->mbot_pos, b->mbot_neg};
}
inline void set_top_pair(Box* b, MarginPair p) {
  b->mtop_pos = p.pos;
  b->mtop_neg = p.neg;
}
inline void set_through_pair(Box* b, MarginPair p) {
  b->mlead_pos = p.pos;
  b->mlead_neg = p.neg;
}
inline void set_bottom_pair(Box* b, MarginPair p) {
  b->mbot_pos = p.pos;
  b->mbot_neg = p.neg;
}

inline bool is_placeholder(const Item* it) {
  return it->kind == kItemBox && item_count(it) == 1;
}
inline bool is_atomic_item(const Item* it) {
  return it->kind == kItemBox && item_count(it) == 0;
}

inline uint32_t append(rt::GcVec* v, const void* p) {
  return rt::gcvec_append_raw(v, reinterpret_cast<uint64_t>(p)).status;
}

// The measurement of the next word of a line from index j: the glue taken
// with it (a space or break opportunity and its width), the word's items
// [word_start, word_end) and their width; `nothing` when no item at all was
// taken (the line stands at a forced break).
struct WordSpan {
  uint64_t glue_end;
  uint64_t word_end;
  double lead;
  double width;
  bool nothing;
};
WordSpan next_word(const rt::GcVec* items, uint64_t j, uint64_t count);

// The text-width cache switch and counters (edges.cpp).
bool tw_cache_off();
void tw_count(bool hit);

// Module words of the content layout, read by the inline and block files.
struct ContentWords {
  uint32_t inherited_clamp;
  uint32_t cyclic_pct;
  uint32_t inline_offset;
};
extern ContentWords content_words;

// Memo switches and counters.
struct MemoWords {
  uint32_t memo_on;
  uint32_t check_on;
  uint64_t counters[19];
  uint64_t alloc[8];
};
extern MemoWords memo_words;

}  // namespace flow
