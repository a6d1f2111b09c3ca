// Inline items: flattening an inline formatting context into words, spaces,
// inline box edges, atomic inlines, out-of-flow placeholders, forced breaks
// and break opportunities; measuring text word by word with kerning,
// letter-spacing and emoji sequences under the white-space modes, with the
// word cache of text nodes; laying out atomic inlines; the line-height split
// and baselines of atomic inlines; and the white-space helpers of the
// intrinsic widths.
#include "layout/box/replaced.h"
#include "layout/flow/flow_internal.h"

namespace flow {

namespace {

constexpr uint64_t kRecordLimit = 40000;
constexpr uint32_t kFlagWidget = 0x40000;
constexpr uint32_t kFlagFormPadding = 0x20000000;

struct WordCacheState {
  uint32_t off;
  uint64_t miss[8];
};
WordCacheState wc = {};

box::Result<Item> push_item(rt::GcVec* items, int32_t kind, Style* style, Box* b, double width,
                            int32_t count = 0, int32_t first = 0) {
  box::Result<Item> r = box::item_new(kind, style, b);
  if (r.status != 0) return r;
  r.value->w = width;
  r.value->end = count;
  r.value->start = first;
  uint32_t st = append(items, r.value);
  if (st != 0) return {st, nullptr};
  return r;
}

box::Result<node::WTok> push_token(rt::GcVec* tokens, int32_t kind, int32_t count, int32_t first,
                                   double width) {
  box::Result<node::WTok> t = node::wtok_new(kind, count, first, width);
  if (t.status != 0) return t;
  uint32_t st = append(tokens, t.value);
  if (st != 0) return {st, nullptr};
  return t;
}

int32_t clamp_i32(uint64_t v) {
  return v > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(v);
}

// The mode word of a white-space value: bit 0 spaces kept, bit 1 line
// feeds kept.
uint32_t mode_of(uint32_t ws) {
  uint32_t m = 0;
  if (ws == 1 || ws == 3) m |= 1;
  if (ws == 1 || ws == 3 || ws == 4) m |= 2;
  return m;
}

// The reason the word cache cannot be used, or -1 when it can.
int cache_miss(const node::Text* t, const node::WCache* c, uint64_t n, uint64_t fonts,
               uint64_t epoch, double size, double ls, uint32_t mode, const box::FontReqKey& key) {
  if (c == nullptr) return 0;
  if (c->text.get() != t->data.get()) return 1;
  if (c->text_length != n) return 2;
  if (c->box_font_word != fonts) return 3;
  if (c->font_epoch != epoch) return 4;
  if (c->font_size != size || c->second_style_value != ls || c->flags != mode) return 5;
  for (int i = 0; i < 7; ++i) {
    if (c->font_key[i] != key.words[i]) return 6;
  }
  return -1;
}

}  // namespace

void fl_wc_off(uint32_t v) {
  wc.off = v;
}

uint64_t fl_wc_miss(uint32_t i) {
  return wc.miss[i < 8 ? i : 7];
}

// ---------------------------------------------------------------------------
// Building items
// ---------------------------------------------------------------------------

uint32_t build_items_axi(Box* container, rt::GcVec* items, bool* space, bool* content,
                         bool definite, double available, double containing_height) {
  uint64_t n = box::box_kids(container);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(container, i);
    if (k == nullptr) continue;
    if (is_out_of_flow(k)) {
      box::Result<Item> r = push_item(items, kItemBox, k->style, k, 0, 1, is_abs(k) ? 2 : 1);
      if (r.status != 0) return r.status;
      continue;
    }
    if (k->kind == box::kTextBox) {
      StatusFlag r = text_items(k, items, space, content);
      if (r.status != 0) return r.status;
    } else if (k->kind == box::kAtomic) {
      StatusFlag r = layout_atomic(k, definite, available, containing_height);
      if (r.status != 0) return r.status;
      box::Result<Item> it =
          push_item(items, kItemBox, k->style, k, k->margin_left + k->w + k->margin_right);
      if (it.status != 0) return it.status;
      *space = false;
      *content = true;
    } else if (k->kind == box::kInline) {
      if ((k->flags & box::kFlagBr) != 0) {
        box::Result<Item> it = push_item(items, kItemBreak, k->style, k, 0);
        if (it.status != 0) return it.status;
        *space = false;
        continue;
      }
      resolve_edges(k, available);
      resolve_relative(k, false, available, 0);
      box::Result<Item> start = push_item(items, kItemStart, k->style, k,
                                          k->margin_left + k->border_left + k->padding_left);
      if (start.status != 0) return start.status;
      uint32_t st = build_items(k, items, space, content, definite, available, containing_height);
      if (st != 0) return st;
      box::Result<Item> end = push_item(items, kItemEnd, k->style, k,
                                        k->padding_right + k->border_right + k->margin_right);
      if (end.status != 0) return end.status;
    }
  }
  return 0;
}

StatusFlag text_items_axi(Box* b, rt::GcVec* items, bool* space, bool* content) {
  Style* s = b->style;
  node::Text* t = text_node(b);
  node::Chain* chain = t == nullptr ? nullptr : t->data.get();
  uint64_t n = node::chain_len(chain);
  FontSet* set = box::box_font_set(b);
  double size = font_size_of(s);
  metrics::FontReq req = box::font_req(s);
  double sadv = advance_of(set, &req, s, 0x20, size);
  box::FontReqKey key;
  box::font_req_key(s, &key);
  uint32_t mode = mode_of(white_space_of(s));
  bool keep_spaces = (mode & 1) != 0;
  bool keep_lf = (mode & 2) != 0;
  double ls = s == nullptr ? 0 : cascade::style_letter_spacing(s);
  uint64_t epoch = box::font_epoch();

  if (wc.off == 0 && t != nullptr) {
    const node::WCache* c = t->word_cache;
    int miss = cache_miss(t, c, n, b->fonts, epoch, size, ls, mode, key);
    if (miss >= 0) {
      ++wc.miss[miss];
    } else {
      uint64_t tn = rt::gcvec_length(c->tokens);
      for (uint64_t i = 0; i < tn; ++i) {
        const node::WTok* tok = rt::gcvec_read<node::WTok>(c->tokens, i);
        uint32_t st = 0;
        if (tok->kind == 4) {
          st = push_item(items, kItemOpportunity, s, nullptr, 0).status;
        } else if (tok->kind == 1) {
          *space = false;
          st = push_item(items, kItemWord, s, b, tok->width, tok->first_value, tok->second_value)
                   .status;
          *content = true;
        } else if (tok->kind == 3 && keep_lf) {
          st = push_item(items, kItemBreak, s, nullptr, 0).status;
          *space = false;
        } else if (keep_spaces) {
          st = push_item(items, kItemSpace, s, nullptr, tok->width).status;
          *content = true;
          *space = false;
        } else if (*content && !*space) {
          st = push_item(items, kItemSpace, s, nullptr, tok->width > 0 ? tok->width : sadv).status;
          *space = true;
        }
        if (st != 0) return {st, false};
      }
      return {0, true};
    }
  }

  rt::GcVec* tokens = nullptr;
  if (wc.off == 0 && t != nullptr && n <= kRecordLimit) {
    rt::VecResult v = rt::gcvec_new();
    if (v.status != 0) return {v.status, false};
    tokens = v.vec;
  }
  // The pending word: count, first index, width, previous and last code
  // point; the pending space item and its token.
  bool pending = false;
  uint64_t wn = 0, wf = 0;
  double ww = 0;
  uint32_t p = 0, q = 0;
  Item* space_item = nullptr;
  node::WTok* space_tok = nullptr;
  bool hyphen = false;
  box::EmojiSeq seq = box::eseq_new();
  uint32_t status = 0;

  auto emit_word = [&](double width) -> uint32_t {
    box::Result<Item> it = push_item(items, kItemWord, s, b, width, clamp_i32(wn), clamp_i32(wf));
    if (it.status != 0) return it.status;
    *content = true;
    if (tokens != nullptr) {
      box::Result<node::WTok> tk = push_token(tokens, 1, clamp_i32(wn), clamp_i32(wf), width);
      if (tk.status != 0) return tk.status;
    }
    pending = false;
    return 0;
  };

  uint64_t index = 0;
  node::chain_runs(chain, [&](const uint32_t* cps, uint64_t count) {
    for (uint64_t j = 0; j < count; ++j, ++index) {
      uint32_t c = cps[j];
      if (is_ws(c)) {
        box::eseq_reset(&seq);
        if (pending) {
          double w = ww;
          if (c != 0x0A && q != 0) w += metrics::fm_kern(set, &req, q, 0x20, size);
          if ((status = emit_word(w)) != 0) return false;
        }
        double cw =
            (keep_spaces && c != 0x0A) ? advance_of(set, &req, s, c, size) : (c == 0x0A ? 0 : sadv);
        node::WTok* tok = nullptr;
        if (tokens != nullptr) {
          box::Result<node::WTok> tk = push_token(tokens, c == 0x0A ? 3 : 2, 0, 0, cw);
          if ((status = tk.status) != 0) return false;
          tok = tk.value;
        }
        Item* emitted = nullptr;
        if (c == 0x0A && keep_lf) {
          box::Result<Item> it = push_item(items, kItemBreak, s, nullptr, 0);
          if ((status = it.status) != 0) return false;
          *space = false;
        } else if (keep_spaces) {
          box::Result<Item> it = push_item(items, kItemSpace, s, nullptr, cw);
          if ((status = it.status) != 0) return false;
          emitted = it.value;
          *content = true;
          *space = false;
        } else if (*content && !*space) {
          box::Result<Item> it = push_item(items, kItemSpace, s, nullptr, sadv);
          if ((status = it.status) != 0) return false;
          emitted = it.value;
          *space = true;
        }
        if (emitted != nullptr) {
          space_item = emitted;
          space_tok = (tokens != nullptr && c != 0x0A) ? tok : nullptr;
        }
        hyphen = false;
        p = 0;
        continue;
      }
      *space = false;
      if (hyphen && pending && is_break_letter(c)) {
        if ((status = emit_word(ww)) != 0) return false;
        if ((status = push_item(items, kItemOpportunity, s, nullptr, 0).status) != 0) return false;
        if (tokens != nullptr && (status = push_token(tokens, 4, 0, 0, 0).status) != 0)
          return false;
        box::eseq_reset(&seq);
      }
      if (!pending) {
        if (space_item != nullptr) {
          double k = metrics::fm_kern(set, &req, 0x20, c, size);
          if (k != 0) {
            space_item->w += k;
            if (space_tok != nullptr) space_tok->width += k;
          }
        }
        pending = true;
        wn = 0;
        wf = index;
        ww = 0;
        p = 0;
        space_item = nullptr;
        space_tok = nullptr;
      }
      double adv = advance_of(set, &req, s, c, size);
      if (p != 0) adv += metrics::fm_kern(set, &req, p, c, size);
      if (c == 0xFE0F && p != 0) adv += metrics::fm_vs16_delta(set, &req, p, size);
      ww += finite_or_zero(box::eseq_step(&seq, set, s, p, c, size, finite_or_zero(adv)));
      hyphen = c == '-' && p != 0 && (is_break_letter(p) || is_digit(p));
      ++wn;
      p = c;
      q = c;
    }
    return true;
  });
  if (status != 0) return {status, false};
  if (pending && (status = emit_word(ww)) != 0) return {status, false};
  if (tokens != nullptr) {
    status = node::wcache_set(t, n, b->fonts, epoch, key.words, mode, size, ls, tokens);
    if (status != 0) return {status, false};
  }
  return {0, true};
}

// ---------------------------------------------------------------------------
// Atomic inlines
// ---------------------------------------------------------------------------

StatusFlag layout_atomic_axi(Box* b, bool definite, double available, double containing_height) {
  resolve_edges(b, available);
  if (box::box_is_replaced(b)) {
    return {layout_replaced(b, definite, available, containing_height), true};
  }
  double extra = h_extra(b);
  double w = 0;
  if (res(b->style, kSlotWidth, available, &w)) {
    w = content_from_specified(b, w, extra);
  } else {
    w = auto_or_keyword_width(b, available - b->margin_left - b->margin_right - extra);
  }
  w = clamp_axis(b, true, kSlotMinWidth, kSlotMaxWidth, w, available, extra);
  resolve_relative(b, definite, available, containing_height);
  FloatCtx fc = box::floatctx_new();
  box::floatctx_init(&fc);
  return {layout_content(b, definite, &fc, w, available, containing_height), true};
}

void item_style_metrics(const Style* s, FontSet* set, double* ascent, double* descent) {
  metrics::FontReq req = box::font_req(s);
  double size = font_size_of(s);
  double a = metrics::fm_ascent(set, &req, size);
  double d = metrics::fm_descent(set, &req, size);
  double lh = s == nullptr ? a + d : finite_or_zero(box::used_line_height_rq(s, set, &req));
  double half = std::floor((lh - (a + d)) / 2);
  *ascent = a + half;
  *descent = lh - *ascent;
}

double atomic_outer_height(const Box* b) {
  return b->margin_top + b->h + b->margin_bottom;
}

double atomic_baseline(const Box* b) {
  const Style* s = b->style;
  double outer = atomic_outer_height(b);
  bool visible = s == nullptr || s->overflow == 0;
  if ((b->flags & kFlagWidget) == 0) {
    bool inline_flex = s != nullptr && s->display == 6;
    if ((visible || inline_flex) && b->baseline > 0) return b->margin_top + b->baseline;
    return outer;
  }
  FontSet* set = box::box_font_set(b);
  double size = font_size_of(s);
  metrics::FontReq req = box::font_req(s);
  if ((b->flags & box::kFlagInputText) != 0 && (b->flags & box::kFlagReplaced) != 0) {
    double inner = b->h - b->border_top - b->border_bottom - b->padding_top - b->padding_bottom;
    if (inner > 0 && s != nullptr) {
      return b->margin_top + b->border_top + b->padding_top +
             box::form_text_baseline(set, s, size, inner);
    }
  }
  double a = metrics::fm_ascent(set, &req, size);
  if ((b->flags & kFlagFormPadding) != 0 && a > 0) {
    return b->margin_top + b->border_top + b->padding_top + a;
  }
  if ((b->flags & box::kFlagButton) != 0 && b->baseline > 0 && visible) {
    return b->margin_top + b->baseline;
  }
  return (a > 0 && outer > a) ? b->margin_top + a : outer;
}

// ---------------------------------------------------------------------------
// White-space helpers
// ---------------------------------------------------------------------------

bool only_whitespace(const Box* b) {
  if (b->kind != box::kTextBox) return false;
  uint32_t ws = white_space_of(b->style);
  if (ws == 1 || ws == 3) return false;
  bool all = true;
  node::chain_runs(text_chain(b), [&](const uint32_t* cps, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
      if (!is_ws(cps[i])) {
        all = false;
        return false;
      }
    }
    return true;
  });
  return all;
}

bool whitespace_am_float(uint64_t index, const Box* parent) {
  uint64_t n = box::box_kids(parent);
  for (uint64_t i = index; i > 0; --i) {
    const Box* k = box::box_kid(parent, i - 1);
    if (k == nullptr || is_abs(k)) continue;
    if (!is_float(k)) return false;
    break;
  }
  for (uint64_t i = index + 1; i < n; ++i) {
    const Box* k = box::box_kid(parent, i);
    if (k == nullptr || is_abs(k)) continue;
    return is_float(k);
  }
  return true;
}

double text_edge_space(const Box* b, bool first) {
  if (b->kind != box::kTextBox) return 0;
  uint32_t ws = white_space_of(b->style);
  if (ws != 0 && ws != 2) return 0;
  const node::Chain* c = text_chain(b);
  uint64_t n = node::chain_len(c);
  if (n == 0) return 0;
  uint32_t cp = node::chain_at(c, first ? 0 : n - 1);
  if (!is_ws(cp)) return 0;
  metrics::FontReq req = box::font_req(b->style);
  return advance_of(box::box_font_set(b), &req, b->style, 0x20, font_size_of(b->style));
}

}  // namespace flow
