// Content layout entries: a block-level box in an available width (edges,
// width from a length, a keyword, the fill rule or shrink-to-fit, auto
// margins), a box's content at a known width (height from a length, a
// keyword, aspect-ratio, textarea rows or the caller; dispatch to table,
// grid, flex, block children or inline content; border-box size; collapsed
// margin pairs), replaced elements, relative offsets and the module words
// that reach a box's descendants (inherited line clamp, cyclic percentages).
#include "css/values/effects.h"
#include "layout/box/replaced.h"
#include "layout/flow/flow_internal.h"

namespace flow {

ContentWords content_words = {};

namespace {

constexpr uint32_t kFlagFillWidth = 0x2000;
constexpr uint32_t kFlagOwnHeight = 0x40000000;

bool pct_unit(const Style* s, uint32_t slot) {
  return cascade::unit_pct(unit_of(s, slot));
}

}  // namespace

uint32_t inherited_clamp() {
  return content_words.inherited_clamp;
}
uint32_t cyclic_percentage() {
  return content_words.cyclic_pct;
}
uint32_t inline_offset_word() {
  return content_words.inline_offset;
}

uint32_t layout_block(Box* b, bool definite, FloatCtx* floats, double width, double ch) {
  return layout_block_avail(b, definite, floats, width, width, ch);
}

uint32_t layout_block_avail_axi(Box* b, bool definite, FloatCtx* floats, double available,
                                double cw, double ch) {
  resolve_edges(b, cw);
  const Style* s = b->style;
  if (box::box_is_replaced(b)) {
    uint32_t st = layout_replaced(b, definite, cw, ch);
    if (st != 0) return st;
    set_top_pair(b, pair_of(b->margin_top));
    set_bottom_pair(b, pair_of(b->margin_bottom));
    set_through_pair(b, pair_of(b->margin_top));
    b->flags &= ~static_cast<uint32_t>(box::kFlagCollapseThrough);
    return 0;
  }
  double extra = h_extra(b);
  bool left_auto = s != nullptr && box::length_is_auto(s, kSlotMarginLeft);
  bool right_auto = s != nullptr && box::length_is_auto(s, kSlotMarginRight);
  double w = 0;
  bool resolved = res(s, kSlotWidth, cw, &w);
  if (resolved && pct_unit(s, kSlotWidth) && content_words.cyclic_pct != 0) resolved = false;
  if (resolved) {
    w = clamp_axis(b, true, kSlotMinWidth, kSlotMaxWidth, content_from_specified(b, w, extra), cw,
                   extra);
    solve_margins(b, left_auto, right_auto, cw, w, extra);
  } else {
    if (left_auto) b->margin_left = 0;
    if (right_auto) b->margin_right = 0;
    double aw = available - b->margin_left - b->margin_right - extra;
    if (!(aw > 0)) aw = 0;
    double k = 0;
    if (is_table_box(b) || (b->flags & box::kFlagButton) != 0) {
      w = clamp_axis(b, true, kSlotMinWidth, kSlotMaxWidth, shrink_to_fit(b, aw), cw, extra);
      solve_margins(b, left_auto, right_auto, available, w, extra);
    } else if (keyword_size_axis(b, kSlotWidth, false, &k, aw)) {
      w = clamp_axis(b, true, kSlotMinWidth, kSlotMaxWidth, k, cw, extra);
      solve_margins(b, left_auto, right_auto, available, w, extra);
    } else {
      w = clamp_axis(b, true, kSlotMinWidth, kSlotMaxWidth, aw, cw, extra);
      if (w != aw) solve_margins(b, left_auto, right_auto, available, w, extra);
    }
  }
  uint32_t st = layout_content(b, definite, floats, w, cw, ch);
  if (st != 0) return st;
  resolve_relative(b, definite, cw, ch);
  return 0;
}

void solve_margins(Box* b, bool left_auto, bool right_auto, double total, double width,
                   double extra) {
  double free = total - width - extra;
  if (left_auto && right_auto) {
    if (free < 0) {
      b->margin_left = 0;
      b->margin_right = free;
    } else {
      b->margin_left = free / 2;
      b->margin_right = free - b->margin_left;
    }
  } else if (left_auto) {
    b->margin_left = free - b->margin_right;
  } else {
    b->margin_right = free - b->margin_left;
  }
}

uint32_t layout_content_report_axi(Box* b, bool definite, bool settled, FloatCtx* floats,
                                   double* report, double width, double, double ch,
                                   double settled_height) {
  const Style* s = b->style;
  double hx = h_extra(b);
  double vx = v_extra(b);
  double h = 0;
  bool fixed = false;
  if (res(s, kSlotHeight, ch, &h) && !(pct_unit(s, kSlotHeight) && !definite)) {
    h = content_from_specified(b, h, vx);
    fixed = true;
  }
  if (!fixed && definite &&
      keyword_size_axis(b, kSlotHeight, true, &h, ch - b->margin_top - b->margin_bottom - vx)) {
    fixed = true;
  }
  if (!fixed && s != nullptr && s->aspect_ratio > 0 && std::isfinite(s->aspect_ratio)) {
    double r = s->aspect_ratio;
    if (s->box_sizing == 1) {
      h = (width + hx) / r - vx;
      if (h < 0) h = 0;
    } else {
      h = width / r;
    }
    fixed = true;
  }
  if (!fixed && (b->flags & box::kFlagTextarea) != 0) {
    double t = box::textarea_auto_height(b);
    if (t > 0) {
      h = t;
      fixed = true;
    }
  }
  if (settled) {
    h = settled_height;
    fixed = true;
  }
  MarginPair first = box::margin_empty();
  MarginPair last = box::margin_empty();
  uint8_t no_content = 1;
  double c = 0;
  bool bfc = box::is_bfc_root(b);
  FloatCtx own = box::floatctx_new();
  FloatCtx* ctx = floats;
  if (bfc) {
    box::floatctx_init(&own);
    ctx = &own;
  }
  ContentWords saved = content_words;
  uint32_t clamp = s == nullptr ? 0 : cascade::style_line_clamp(s);
  if (clamp != 0) {
    content_words.inherited_clamp = clamp;
  } else if (bfc) {
    content_words.inherited_clamp = 0;
  }
  content_words.cyclic_pct = (b->flags & box::kFlagContentSized) != 0 ? 1 : 0;
  uint32_t st = 0;
  if (is_table_box(b)) {
    st = layout_table(b, fixed, &c, width, h);
    no_content = 0;
  } else if (is_grid_box(b)) {
    st = layout_grid(b, fixed, &c, width, h);
    no_content = 0;
  } else if (is_flex_box(b)) {
    st = layout_flex(b, fixed, definite, &c, width, h, ch);
    no_content = 0;
  } else if ((b->flags & box::kFlagBlockKids) != 0) {
    bool child_def = fixed;
    double child_ch = h;
    if ((b->flags & kFlagOwnHeight) != 0) {
      child_def = definite;
      child_ch = ch;
    }
    st = layout_block_children(b, child_def, ctx, !fixed, &first, &last, &no_content, &c, width,
                               child_ch);
  } else {
    StatusFlag r = layout_inline(b, ctx, fixed, &c, width, h);
    st = r.status;
    if (rt::gcvec_length(b->lines) > 0) no_content = 0;
  }
  if (st != 0) return st;
  content_words.inherited_clamp = saved.inherited_clamp;
  content_words.cyclic_pct = saved.cyclic_pct;
  if (bfc && !fixed) {
    double low = box::float_lowest(&own);
    if (low > c) c = low;
  }
  if (!fixed && contains_size(b) && !is_grid_box(b)) c = 0;
  if (!std::isfinite(c)) c = 0;
  *report = c;
  double base = fixed ? h : c;
  double hc = clamp_axis(b, definite, kSlotMinHeight, kSlotMaxHeight, base, ch, vx);
  if (hc != base) no_content = 0;
  // A height is never negative (negative margins collapsing into the
  // content) and never other than finite.
  if (!(hc > 0) || !std::isfinite(hc)) hc = 0;
  b->w = width + hx;
  b->h = hc + vx;
  if ((b->flags & box::kFlagButton) != 0 && (s == nullptr || s->overflow == 0) && c >= 0 &&
      c < hc) {
    shift_kids(b, (hc - c) / 2);
  }
  MarginPair mt = pair_of(b->margin_top);
  MarginPair mb = pair_of(b->margin_bottom);
  bool empty = no_content == 1 && hc == 0 && vx == 0 && !bfc && min_height_zero(b);
  if (empty) {
    MarginPair t = box::margin_join(box::margin_join(mt, mb), box::margin_join(first, last));
    set_top_pair(b, t);
    set_bottom_pair(b, t);
    b->flags |= box::kFlagCollapseThrough;
  } else {
    set_top_pair(b, box::margin_join(mt, first));
    set_bottom_pair(b, box::margin_join(mb, last));
    b->flags &= ~static_cast<uint32_t>(box::kFlagCollapseThrough);
  }
  set_through_pair(b, box::margin_join(mt, first));
  if (bfc || is_out_of_flow(b)) {
    set_top_pair(b, mt);
    set_bottom_pair(b, mb);
    b->flags &= ~static_cast<uint32_t>(box::kFlagCollapseThrough);
  }
  return 0;
}

uint32_t layout_content(Box* b, bool definite, FloatCtx* floats, double width, double available,
                        double ch) {
  double report = 0;
  return layout_content_report(b, definite, false, floats, &report, width, available, ch, 0);
}

uint32_t layout_content_settled(Box* b, FloatCtx* floats, double width, double available,
                                double height) {
  double report = 0;
  return layout_content_report(b, false, true, floats, &report, width, available, 0, height);
}

uint32_t layout_replaced_axi(Box* b, bool definite, double cw, double ch) {
  const Style* s = b->style;
  double hx = h_extra(b);
  double vx = v_extra(b);
  double w = 0, h = 0;
  bool wk = res(s, kSlotWidth, cw, &w);
  bool hk = res(s, kSlotHeight, ch, &h) && !(pct_unit(s, kSlotHeight) && !definite);
  if (wk) {
    w = content_from_specified(b, w, hx);
  } else {
    double aw = cw - b->margin_left - b->margin_right - hx;
    if (aw < 0) aw = 0;
    if ((b->flags & kFlagFillWidth) != 0) {
      w = aw;
      wk = true;
    } else if (keyword_size_axis(b, kSlotWidth, false, &w, aw)) {
      wk = true;
    }
  }
  if (hk) {
    h = content_from_specified(b, h, vx);
  } else if (definite) {
    double ah = ch - vx;
    if (keyword_size_axis(b, kSlotHeight, true, &h, ah < 0 ? 0 : ah)) hk = true;
  }
  double ow = 0, oh = 0;
  box::replaced_size(b, wk, hk, &ow, &oh, w, h);
  double r = box::box_ratio(b);
  double cw2 = clamp_axis(b, true, kSlotMinWidth, kSlotMaxWidth, ow, cw, hx);
  if (cw2 != ow && !hk && r > 0) oh = cw2 / r;
  ow = cw2;
  double ch2 = clamp_axis(b, definite, kSlotMinHeight, kSlotMaxHeight, oh, ch, vx);
  if (ch2 != oh) {
    if (!wk && r > 0) ow = clamp_axis(b, true, kSlotMinWidth, kSlotMaxWidth, ch2 * r, cw, hx);
    oh = ch2;
  }
  if (!(ow > 0)) ow = 0;
  if (!(oh > 0)) oh = 0;
  if (!std::isfinite(ow)) ow = 0;
  if (!std::isfinite(oh)) oh = 0;
  b->w = ow + hx;
  b->h = oh + vx;
  resolve_relative(b, definite, cw, ch);
  return 0;
}

void resolve_relative(Box* b, bool definite, double cw, double ch) {
  b->rel_dx = 0;
  b->rel_dy = 0;
  const Style* s = b->style;
  if (s == nullptr || s->position != 1) return;
  double v = 0;
  if (res(s, kSlotLeft, cw, &v)) {
    b->rel_dx = v;
  } else if (res(s, kSlotRight, cw, &v)) {
    b->rel_dx = -v;
  }
  auto vertical = [&](uint32_t slot, double* out) {
    uint32_t u = unit_of(s, slot);
    if (u == cascade::kUnitPx || (cascade::unit_pct(u) && definite)) return res(s, slot, ch, out);
    return false;
  };
  if (vertical(kSlotTop, &v)) {
    b->rel_dy = v;
  } else if (vertical(kSlotBottom, &v)) {
    b->rel_dy = -v;
  }
  if (b->kind == box::kInline && (b->rel_dx != 0 || b->rel_dy != 0)) {
    content_words.inline_offset = 1;
  }
}

bool min_height_zero(const Box* b) {
  uint32_t u = unit_of(b->style, kSlotMinHeight);
  if (u == cascade::kUnitAuto) return true;
  return u == cascade::kUnitPx && cascade::style_length(b->style, kSlotMinHeight) == 0;
}

}  // namespace flow
