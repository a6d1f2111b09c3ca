// Intrinsic widths: the min-content and max-content widths of any box,
// computed over its subtree (text, inline content with floats and forced
// breaks, block content, flex rows, table rows, grid templates with auto and
// flexible tracks), with the per-box cache and the text-width cache of text
// nodes.
#include <memory>

#include "css/values/grid.h"
#include "css/values/track.h"
#include "layout/box/replaced.h"
#include "layout/flow/flow_internal.h"

namespace flow {

namespace {

constexpr uint32_t kFlagFormPadding = 0x20000000;
constexpr uint64_t kGridColumns = 32;
constexpr uint64_t kGridItems = 200;

double dmax(double a, double b) {
  return a > b ? a : b;
}
double dmin(double a, double b) {
  return a < b ? a : b;
}

bool is_row_flex(const Box* b) {
  return is_flex_box(b) && (b->style == nullptr || b->style->flex_direction < 2);
}

void cache(Box* b, double mn, double mx) {
  b->min_content = mn;
  b->max_content = mx;
  b->widths_ok = 1;
}

// The pair of a child measured from its parent (own true).
void child_pair(Box* k, double* mn, double* mx) {
  if (k->kind != box::kTextBox) resolve_edges(k, 0);
  intrinsic_widths(k, mn, mx);
}

void inline_content(Box* b, double* out_min, double* out_max) {
  double floats = 0, lmin = 0, line = 0, best = 0;
  bool broke = false;
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (k == nullptr || is_abs(k)) continue;
    double mn = 0, mx = 0;
    if (is_float(k)) {
      child_pair(k, &mn, &mx);
      double e = k->margin_left + k->margin_right + h_extra(k);
      lmin = dmax(lmin, mn + e);
      floats += mx + e;
      continue;
    }
    if (k->kind == box::kTextBox && only_whitespace(k) && whitespace_am_float(i, b)) continue;
    child_pair(k, &mn, &mx);
    double e = 0;
    if (k->kind == box::kAtomic) e = k->margin_left + k->margin_right + h_extra(k);
    if (k->kind == box::kInline) e = k->margin_left + k->margin_right;
    mn += e;
    mx += e;
    if (k->kind == box::kInline && (k->flags & box::kFlagBr) != 0) {
      best = dmax(best, line);
      line = 0;
      broke = true;
    }
    lmin = dmax(lmin, mn);
    line += mx;
  }
  best = dmax(best, line);
  double mx = floats + best;
  double mn = lmin;
  if (b->kind != box::kInline && mx > 0 && !broke) {
    Box* first = nullptr;
    Box* last = nullptr;
    for (uint64_t i = 0; i < n; ++i) {
      Box* k = box::box_kid(b, i);
      if (k == nullptr || is_out_of_flow(k)) continue;
      // White space that the loop left out adds nothing and trims nothing:
      // trimming it would make the box narrower than its floats.
      if (k->kind == box::kTextBox && only_whitespace(k) && whitespace_am_float(i, b)) continue;
      if (first == nullptr) first = k;
      last = k;
    }
    if (first != nullptr) {
      double trim = text_edge_space(first, true);
      if (!(first == last && only_whitespace(first))) trim += text_edge_space(last, false);
      mx = dmax(mx - trim, 0);
      mn = dmin(mn, mx);
    }
  }
  *out_min = mn;
  *out_max = mx;
}

void block_content(Box* b, double* out_min, double* out_max) {
  double smin = 0, bmin = 0, smax = 0, fl = 0;
  uint64_t items = 0;
  bool row_like = table_row_like(b);
  bool grid = is_grid_box(b);
  bool row_flex = is_row_flex(b);
  double spacing = row_like ? table_hspacing(b) : 0;
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (k == nullptr || is_abs(k)) continue;
    double mn = 0, mx = 0;
    child_pair(k, &mn, &mx);
    if (disp_of(k) == 17) mx = mn;
    double e = k->margin_left + k->margin_right + h_extra(k);
    double before = smin;
    smin += mn + e;
    bmin = dmax(bmin, mn + e);
    if (row_like) {
      smin = before + mn + e + spacing;
      bmin = smin;
      smax += spacing + mx + e;
    } else if (grid) {
      bmin = smin;
      smax += mx + e;
    } else if (row_flex) {
      smax += flex_fixed_contribution(k, mn, mx) + e;
      if (!only_whitespace(k)) ++items;
    } else if (is_float(k)) {
      fl += mx + e;
      smax = dmax(smax, fl);
    } else {
      smax = dmax(smax, mx + e);
      fl = 0;
    }
  }
  double mx = smax;
  double mn = bmin;
  if (row_flex) {
    double g = grid_gap_of(b, kSlotColumnGap, true, 0);
    double gaps = items >= 2 ? g * static_cast<double>(items - 1) : 0;
    mx += gaps;
    if (b->style == nullptr || b->style->flex_wrap == 0) mn = smin + gaps;
  }
  if (grid) {
    const track::TrackList* t =
        b->style == nullptr ? nullptr : cascade::style_grid_columns(b->style);
    bool simple = t == nullptr;
    if (t != nullptr && t->auto_repeat == 0) {
      simple = true;
      uint64_t tn = track::tracklist_count(t);
      for (uint64_t i = 0; i < tn && simple; ++i) {
        const track::Track* tr = track::tracklist_at(t, i);
        if (tr == nullptr || !track::ts_is_intrinsic(tr->min_kind) ||
            !track::ts_is_intrinsic(tr->max_kind)) {
          simple = false;
        }
      }
    }
    double fixed = grid_fixed_sum(b, false);
    double gmin = 0, gmax = 0;
    bool ok = simple ? grid_auto_intrinsic(b, &gmin, &gmax) : grid_flex_intrinsic(b, &gmin, &gmax);
    if (ok) {
      mn = gmin;
      mx = gmax;
    }
    mn = dmax(fixed, mn);
    mx = dmax(mx, fixed);
  }
  *out_min = mn;
  *out_max = mx;
}

// Items of a grid with their outer pairs, placed; false when the measure
// declines (allocation failure, no columns, too many columns or items). The
// arrays live off the stack, since grids nest; the grid record itself stays
// in the caller's frame.
struct GridSetup {
  int64_t col_offset;
  uint64_t columns;
  uint64_t count;
  double gap;
  double imin[kGridItems], imax[kGridItems];
  int64_t start[kGridItems], end[kGridItems];
};

bool grid_setup(Box* b, grid::Grid** grid_out, GridSetup* out) {
  box::Result<rt::GcVec> items = grid_collect(b);
  if (items.status != 0) return false;
  box::Result<grid::Grid> g = grid::grid_new(b->style);
  if (g.status != 0) return false;
  double cg = grid_gap_of(b, kSlotColumnGap, true, 0);
  double rg = grid_gap_of(b, kSlotRowGap, true, 0);
  g.value->col_gap = cg;
  g.value->row_gap = rg;
  if (grid::grid_build(g.value, items.value, false, 0, 0) != 0) return false;
  uint64_t cols = rt::gcvec_length(g.value->columns);
  uint64_t n = rt::gcvec_length(g.value->items);
  if (cols == 0 || cols > kGridColumns || n > kGridItems) return false;
  *grid_out = g.value;
  out->col_offset = g.value->col_offset;
  out->columns = cols;
  out->count = 0;
  out->gap = g.value->col_gap;
  for (uint64_t i = 0; i < n; ++i) {
    grid::GridItem* it = rt::gcvec_read<grid::GridItem>(g.value->items, i);
    Box* k = it->box;
    double mn = 0, mx = 0;
    child_pair(k, &mn, &mx);
    double e = k->margin_left + k->margin_right + h_extra(k);
    int64_t s = it->col_start < 0 ? 0 : it->col_start;
    int64_t t = it->col_end > static_cast<int64_t>(cols) ? static_cast<int64_t>(cols) : it->col_end;
    if (t <= s) t = s + 1;
    if (t > static_cast<int64_t>(cols)) continue;
    uint64_t j = out->count++;
    out->imin[j] = mn + e;
    out->imax[j] = mx + e;
    out->start[j] = s;
    out->end[j] = t;
  }
  return true;
}

grid::GTrack* grid_column(const grid::Grid* g, uint64_t c) {
  return grid::grid_col(g, c);
}

}  // namespace

// ---------------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------------

void intrinsic_widths_in(Box* b, double* out_min, double* out_max, bool own) {
  *out_min = 0;
  *out_max = 0;
  if (b->kind == box::kTextBox) {
    text_widths(b, out_min, out_max);
    return;
  }
  if (own && b->widths_ok == 1) {
    *out_min = b->min_content;
    *out_max = b->max_content;
    return;
  }
  const Style* s = b->style;
  if (box::box_is_replaced(b)) {
    bool wpct = cascade::unit_pct(unit_of(s, kSlotWidth));
    bool hpct = cascade::unit_pct(unit_of(s, kSlotHeight));
    double w = 0, h = 0;
    bool wk = !wpct && res(s, kSlotWidth, 0, &w);
    bool hk = !hpct && res(s, kSlotHeight, 0, &h);
    if (wk) w = content_from_specified(b, w, h_extra(b));
    if (hk) h = content_from_specified(b, h, v_extra(b));
    double ow = 0, oh = 0;
    box::replaced_size(b, wk, hk, &ow, &oh, w, h);
    if (s != nullptr) ow = box::clamp_size(s, kSlotMinWidth, kSlotMaxWidth, false, ow, 0);
    if (!std::isfinite(ow)) ow = 0;
    *out_max = ow;
    *out_min = wpct ? 0 : ow;
    cache(b, *out_min, *out_max);
    return;
  }
  double w = 0;
  if (own && b->kind != box::kInline && unit_of(s, kSlotWidth) == cascade::kUnitPx &&
      res(s, kSlotWidth, 0, &w)) {
    w = clamp_intrinsic(b, content_from_specified(b, w, h_extra(b)));
    *out_min = w;
    *out_max = w;
    return;
  }
  if (contains_inline_size(b)) {
    w = clamp_intrinsic(b, is_grid_box(b) ? grid_fixed_sum(b, false) : 0);
    *out_min = w;
    *out_max = w;
    if (own) cache(b, w, w);
    return;
  }
  double mn = 0, mx = 0;
  if ((b->flags & box::kFlagBlockKids) == 0 && !is_flex_box(b) && !is_grid_box(b) &&
      !is_table_box(b) && !table_inner(b)) {
    inline_content(b, &mn, &mx);
  } else {
    block_content(b, &mn, &mx);
    if (is_table_box(b)) {
      TableWidths t = table_grid_widths_try(b);
      if (t.status == 0 && t.ok) {
        mn = dmax(mn, t.min);
        mx = dmax(mn, t.max);
      }
      double sp = table_hspacing(b);
      mn += sp;
      mx += sp;
    }
  }
  if ((b->flags & kFlagFormPadding) != 0) {
    mn = std::ceil(mn - 0.0001);
    mx = std::ceil(mx - 0.0001);
  }
  if (b->kind == box::kInline) {
    mn += h_extra(b);
    mx += h_extra(b);
  } else {
    mn = clamp_intrinsic(b, mn);
    mx = clamp_intrinsic(b, mx);
  }
  *out_min = mn;
  *out_max = mx;
  if (own) cache(b, mn, mx);
}

void intrinsic_widths_axi(Box* b, double* min, double* max) {
  intrinsic_widths_in(b, min, max, true);
}

double content_min_width(Box* b) {
  double mn = 0, mx = 0;
  intrinsic_widths_in(b, &mn, &mx, false);
  return mn;
}

double min_content_width(Box* b) {
  double mn = 0, mx = 0;
  intrinsic_widths(b, &mn, &mx);
  return mn;
}

double max_content_width(Box* b) {
  double mn = 0, mx = 0;
  intrinsic_widths(b, &mn, &mx);
  return mx;
}

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

void text_widths(Box* b, double* min, double* max) {
  node::Text* t = text_node(b);
  if (tw_cache_off() || t == nullptr) {
    text_widths_raw(b, min, max);
    return;
  }
  const Style* s = b->style;
  box::FontReqKey key;
  box::font_req_key(s, &key);
  uint64_t n = node::chain_len(t->data);
  uint64_t epoch = box::font_epoch();
  uint32_t ws = white_space_of(s);
  double size = font_size_of(s);
  double ls = s == nullptr ? 0 : cascade::style_letter_spacing(s);
  const node::TwCache* c = t->width_cache;
  bool hit = c != nullptr && c->text.get() == t->data.get() && c->text_length == n &&
             c->box_font_word == b->fonts && c->font_epoch == epoch && c->font_size == size &&
             c->second_style_value == ls && c->white_space == ws;
  for (int i = 0; hit && i < 7; ++i) hit = c->font_key[i] == key.words[i];
  if (hit) {
    tw_count(true);
    *min = c->min_width;
    *max = c->max_width;
    return;
  }
  tw_count(false);
  text_widths_raw(b, min, max);
  node::twcache_set(t, n, b->fonts, epoch, key.words, ws, size, ls, *min, *max);
}

void text_widths_raw(Box* b, double* out_min, double* out_max) {
  const Style* s = b->style;
  FontSet* set = box::box_font_set(b);
  metrics::FontReq req = box::font_req(s);
  double size = font_size_of(s);
  uint32_t ws = white_space_of(s);
  bool collapse = ws == 0 || ws == 2;
  double longest = 0, word = 0, line = 0;
  uint32_t q = 0;
  bool armed = false, hyphen = false, prev_ws = false;
  box::EmojiSeq seq = box::eseq_new();
  node::chain_runs(text_chain(b), [&](const uint32_t* cps, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
      uint32_t c = cps[i];
      if (is_ws(c)) {
        if (collapse && prev_ws) continue;
        prev_ws = true;
        uint32_t m = collapse ? 0x20 : c;
        longest = dmax(longest, word);
        line += advance_of(set, &req, s, m, size);
        if (q != 0 && c != 0x0A) {
          line += metrics::fm_kern(set, &req, q, 0x20, size);
          armed = true;
        }
        word = 0;
        q = 0;
        box::eseq_reset(&seq);
        hyphen = false;
        continue;
      }
      prev_ws = false;
      if (hyphen && is_break_letter(c)) {
        longest = dmax(longest, word);
        word = 0;
        q = 0;
      }
      hyphen = c == '-' && q != 0 && (is_break_letter(q) || is_digit(q));
      double kern = q != 0 ? metrics::fm_kern(set, &req, q, c, size) : 0;
      if (armed) {
        line += metrics::fm_kern(set, &req, 0x20, c, size);
        armed = false;
      }
      if (c == 0xFE0F && q != 0) kern += metrics::fm_vs16_delta(set, &req, q, size);
      double adv = advance_of(set, &req, s, c, size) + kern;
      double inc = finite_or_zero(box::eseq_step(&seq, set, s, q, c, size, finite_or_zero(adv)));
      word += inc;
      line += inc;
      q = c;
    }
    return true;
  });
  longest = dmax(longest, word);
  if (ws == 1 || ws == 2) {
    *out_min = *out_max = ceil64(line);
  } else {
    *out_min = ceil64(longest);
    *out_max = ceil64(line);
  }
}

double flex_fixed_contribution(Box* item, double min, double max) {
  const Style* s = item->style;
  if (s == nullptr || s->flex_grow != 0 || s->flex_shrink != 0) return max;
  double basis = 0;
  if (unit_of(s, kSlotFlexBasis) != cascade::kUnitPx || !res(s, kSlotFlexBasis, 0, &basis))
    return max;
  double b = content_from_specified(item, basis, h_extra(item));
  if (unit_of(s, kSlotWidth) == cascade::kUnitAuto &&
      unit_of(s, kSlotMinWidth) == cascade::kUnitAuto && s->overflow == 0 && min > b) {
    b = min;
  }
  return clamp_intrinsic(item, b);
}

// ---------------------------------------------------------------------------
// Grids
// ---------------------------------------------------------------------------

double grid_fixed_sum(Box* b, bool rows) {
  const Style* s = b->style;
  if (s == nullptr) return 0;
  const track::TrackList* t = rows ? cascade::style_grid_rows(s) : cascade::style_grid_columns(s);
  if (t == nullptr || (!rows && t->subgrid != 0)) return 0;
  double sum = 0;
  uint64_t k = track::tracklist_count(t);
  for (uint64_t i = 0; i < k; ++i) {
    const track::Track* tr = track::tracklist_at(t, i);
    if (tr == nullptr) continue;
    if (tr->max_kind == track::kLength) {
      sum += tr->max_value;
    } else if (tr->min_kind == track::kLength) {
      sum += tr->min_value;
    }
  }
  if (k >= 2)
    sum +=
        grid_gap_of(b, rows ? kSlotRowGap : kSlotColumnGap, true, 0) * static_cast<double>(k - 1);
  return sum;
}

bool grid_auto_intrinsic(Box* b, double* out_min, double* out_max) {
  std::unique_ptr<GridSetup> setup(new GridSetup());
  GridSetup& gs = *setup;
  grid::Grid* g = nullptr;
  if (!grid_setup(b, &g, &gs)) return false;
  double cmin[kGridColumns] = {}, cmax[kGridColumns] = {};
  for (uint64_t i = 0; i < gs.count; ++i) {
    if (gs.end[i] - gs.start[i] != 1) continue;
    uint64_t c = static_cast<uint64_t>(gs.start[i]);
    cmin[c] = dmax(cmin[c], gs.imin[i]);
    cmax[c] = dmax(cmax[c], gs.imax[i]);
  }
  for (uint64_t i = 0; i < gs.count; ++i) {
    int64_t span = gs.end[i] - gs.start[i];
    if (span <= 1) continue;
    double smin = gs.gap * static_cast<double>(span - 1);
    double smax = smin;
    for (int64_t c = gs.start[i]; c < gs.end[i]; ++c) {
      smin += cmin[static_cast<uint64_t>(c)];
      smax += cmax[static_cast<uint64_t>(c)];
    }
    uint64_t last = static_cast<uint64_t>(gs.end[i] - 1);
    if (gs.imin[i] > smin) cmin[last] += gs.imin[i] - smin;
    if (gs.imax[i] > smax) cmax[last] += gs.imax[i] - smax;
  }
  const track::TrackList* t = cascade::style_grid_columns(b->style);
  if (gs.col_offset == 0 && t != nullptr) {
    uint64_t explicit_n = track::tracklist_count(t);
    for (uint64_t c = 0; c < explicit_n && c < gs.columns; ++c) {
      const track::Track* tr = track::tracklist_at(t, c);
      if (tr != nullptr && tr->max_kind == track::kMinContent) cmax[c] = cmin[c];
    }
  }
  double gaps = gs.gap * static_cast<double>(gs.columns - 1);
  double mn = gaps, mx = gaps;
  for (uint64_t c = 0; c < gs.columns; ++c) {
    mn += cmin[c];
    mx += cmax[c];
  }
  *out_min = mn;
  *out_max = mx;
  return true;
}

bool grid_flex_intrinsic(Box* b, double* out_min, double* out_max) {
  std::unique_ptr<GridSetup> setup(new GridSetup());
  GridSetup& gs = *setup;
  grid::Grid* g = nullptr;
  if (!grid_setup(b, &g, &gs) || gs.count == 0) return false;
  enum Kind { kFixed, kIntrinsic, kFlexible };
  Kind kind[kGridColumns] = {};
  double factor[kGridColumns] = {}, base[kGridColumns] = {};
  double cmin[kGridColumns] = {}, cmax[kGridColumns] = {};
  bool any_flex = false;
  for (uint64_t c = 0; c < gs.columns; ++c) {
    const grid::GTrack* tr = grid_column(g, c);
    if (tr == nullptr) return false;
    if (tr->max_kind == track::kFr) {
      if (tr->min_kind != track::kLength && !track::ts_is_intrinsic(tr->min_kind)) return false;
      kind[c] = kFlexible;
      factor[c] = tr->max_value;
      if (tr->min_kind == track::kLength) base[c] = tr->min_value;
      any_flex = true;
    } else if (tr->max_kind == track::kLength) {
      kind[c] = kFixed;
      cmin[c] = cmax[c] = tr->max_value;
    } else if (track::ts_is_intrinsic(tr->max_kind)) {
      kind[c] = kIntrinsic;
    } else {
      return false;
    }
  }
  if (!any_flex) return false;
  bool flexible[kGridItems] = {};
  for (uint64_t i = 0; i < gs.count; ++i) {
    for (int64_t c = gs.start[i]; c < gs.end[i]; ++c) {
      if (kind[static_cast<uint64_t>(c)] == kFlexible) flexible[i] = true;
    }
    if (gs.end[i] - gs.start[i] != 1) continue;
    uint64_t c = static_cast<uint64_t>(gs.start[i]);
    if (kind[c] != kFixed) cmin[c] = dmax(cmin[c], gs.imin[i]);
    if (kind[c] == kIntrinsic) cmax[c] = dmax(cmax[c], gs.imax[i]);
  }
  for (uint64_t i = 0; i < gs.count; ++i) {
    int64_t span = gs.end[i] - gs.start[i];
    if (span <= 1 || flexible[i]) continue;
    int64_t last = -1;
    double smin = gs.gap * static_cast<double>(span - 1);
    double smax = smin;
    for (int64_t c = gs.start[i]; c < gs.end[i]; ++c) {
      uint64_t u = static_cast<uint64_t>(c);
      smin += cmin[u];
      smax += cmax[u];
      if (kind[u] == kIntrinsic) last = c;
    }
    if (last < 0) continue;
    uint64_t l = static_cast<uint64_t>(last);
    if (gs.imin[i] > smin) cmin[l] += gs.imin[i] - smin;
    if (gs.imax[i] > smax) cmax[l] += gs.imax[i] - smax;
  }
  double gaps = gs.gap * static_cast<double>(gs.columns - 1);
  double mn = gaps;
  for (uint64_t c = 0; c < gs.columns; ++c) {
    mn += kind[c] == kFlexible ? dmax(cmin[c], base[c]) : cmin[c];
  }
  double f = 0;
  for (uint64_t c = 0; c < gs.columns; ++c) {
    if (kind[c] != kFlexible) continue;
    double v = dmax(cmin[c], base[c]);
    f = dmax(f, factor[c] > 1 ? v / factor[c] : v);
  }
  for (uint64_t i = 0; i < gs.count; ++i) {
    if (!flexible[i]) continue;
    int64_t span = gs.end[i] - gs.start[i];
    double rest = gs.imax[i] - gs.gap * static_cast<double>(span - 1);
    double sum = 0;
    for (int64_t c = gs.start[i]; c < gs.end[i]; ++c) {
      uint64_t u = static_cast<uint64_t>(c);
      if (kind[u] == kFlexible) {
        sum += factor[u];
      } else {
        rest -= cmax[u];
      }
    }
    f = dmax(f, sum >= 1 ? rest / sum : rest);
  }
  double mx = gaps;
  for (uint64_t c = 0; c < gs.columns; ++c) {
    mx += kind[c] == kFlexible ? dmax(f * factor[c], dmax(cmin[c], base[c])) : cmax[c];
  }
  *out_min = mn;
  *out_max = dmax(mn, mx);
  return true;
}

}  // namespace flow
