// The inline layout driver: one inline formatting context becomes a stack
// of line boxes fitted between the float edges, with floats and absolutely
// positioned boxes met in the content, re-measurement of lines taller than
// the line height, text-wrap balance, line clamp (own or inherited), time
// slices, the baseline and the content height, and the inline layout memo
// around it. Also the greedy line count and the balance width.
#include <cstring>

#include "css/values/effects.h"
#include "layout/flow/flow_internal.h"

namespace flow {

namespace {

constexpr double kFit = 1e-4;
constexpr uint64_t kFnvBasis = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;
constexpr uint32_t kFlagPlacedFloat = 0x40;

bool is_glue(const Item* it) {
  return it->kind == kItemSpace || it->kind == kItemOpportunity;
}

// Skips the glue at a line start: break opportunities always, spaces unless
// they are kept.
uint64_t skip_glue(const rt::GcVec* items, uint64_t i, uint64_t count, bool keep_spaces) {
  while (i < count) {
    const Item* it = item_at(items, i);
    if (it->kind == kItemOpportunity || (it->kind == kItemSpace && !keep_spaces)) {
      ++i;
    } else {
      break;
    }
  }
  return i;
}

struct Band {
  double left;
  double right;
  double avail;
};

Band band_at(const FloatCtx* floats, double y, double height, double width) {
  Band b;
  b.left = box::float_left_edge(floats, y, height, 0);
  b.right = box::float_right_edge(floats, y, height, width);
  b.avail = b.right - b.left;
  return b;
}

bool no_float_lists(const FloatCtx* f) {
  return f->left_floats == nullptr && f->right_floats == nullptr;
}

}  // namespace

WordSpan next_word(const rt::GcVec* items, uint64_t j, uint64_t count) {
  WordSpan w = {j, j, 0, 0, false};
  uint64_t k = j;
  if (k < count && is_glue(item_at(items, k))) {
    w.lead = item_at(items, k)->w;
    ++k;
  }
  w.glue_end = k;
  bool has_word = false;
  bool has_atomic = false;
  while (k < count) {
    const Item* it = item_at(items, k);
    if (it->kind == kItemSpace || it->kind == kItemBreak || it->kind == kItemOpportunity) break;
    if (is_atomic_item(it)) {
      if (!has_word && !has_atomic) {
        w.width += it->w;
        ++k;
      }
      break;
    }
    if (it->kind == kItemWord) has_word = true;
    if (!is_placeholder(it)) w.width += it->w;
    ++k;
  }
  w.word_end = k;
  w.nothing = k == j;
  return w;
}

double fit_limit(double a, double b) {
  return a > b ? b : a;
}

uint64_t ifc_bits(double x) {
  uint64_t v = 0;
  std::memcpy(&v, &x, sizeof v);
  return v;
}

uint64_t ifc_mix(uint64_t h, uint64_t v) {
  return (h ^ v) * kFnvPrime;
}

uint32_t greedy_line_count(const rt::GcVec* items, uint64_t count, bool pre_wrap, double width) {
  double limit = width + kFit;
  uint32_t lines = 0;
  uint64_t i = 0;
  while (true) {
    i = skip_glue(items, i, count, pre_wrap);
    if (i >= count) break;
    uint64_t s = i;
    uint64_t end = s;
    double used = 0;
    uint64_t j = s;
    bool first = true;
    while (j < count) {
      WordSpan w = next_word(items, j, count);
      if (w.nothing) {
        if (item_at(items, j)->kind == kItemBreak) end = j + 1;
        break;
      }
      if (!first && used + w.lead + w.width > limit) break;
      used += w.lead + w.width;
      end = w.word_end;
      j = w.word_end;
      first = false;
    }
    if (end == s) end = s + 1;
    if (line_has_content(items, s, end)) ++lines;
    i = end;
  }
  return lines;
}

double balance_width(const rt::GcVec* items, uint64_t count, bool pre_wrap, double width) {
  for (uint64_t i = 0; i < count; ++i) {
    const Item* it = item_at(items, i);
    if (it->kind == kItemBox && (item_first(it) == 1 || item_first(it) == 2)) return width;
  }
  uint32_t k = greedy_line_count(items, count, pre_wrap, width);
  if (k < 2 || k > 6) return width;
  double lo = 0, hi = width;
  for (int halvings = 0; hi - lo > 1.0 / 64 && halvings < 40; ++halvings) {
    double mid = (lo + hi) / 2;
    if (greedy_line_count(items, count, pre_wrap, mid) > k) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return hi;
}

StatusFlag layout_inline_axi(Box* b, FloatCtx* floats, bool definite, double* out, double W,
                             double ch) {
  rt::GcVec* runs_aside = b->runs;
  b->runs = nullptr;
  ifc_clear(b);
  const Style* style = b->style;
  FontSet* set = box::box_font_set(b);
  uint32_t own_clamp = style == nullptr ? 0 : cascade::style_line_clamp(style);
  MemoWords& mw = memo_words;

  // Memo lookup.
  bool keyed = false;
  bool store_next = false;
  bool hit = false;
  uint64_t key = 0, sh = kFnvBasis, th = kFnvBasis, sth = kFnvBasis;
  IfcMemo* memo = b->ifc_memo;
  if (mw.memo_on != 0 && no_float_lists(floats) && own_clamp == 0 &&
      content_words.inherited_clamp == 0 && b->kind != box::kInline) {
    sth = ifc_mix(sth, ifc_bits(W));
    sth = ifc_mix(sth, reinterpret_cast<uint64_t>(set));
    sth = ifc_mix(sth, box::font_epoch());
    sth = ifc_mix(sth, static_cast<uint32_t>(b->kind));
    sh = ifc_mix(sh, reinterpret_cast<uint64_t>(style));
    StatusFlag walk = ifc_walk(b, &sh, &th, &sth, nullptr);
    if (walk.status != 0) return walk;
    if (!walk.flag) {
      ++mw.counters[2];
    } else {
      keyed = true;
      key = (((sh ^ th) * kFnvPrime) ^ sth) * kFnvPrime | 1;
      if (memo == nullptr) {
        ++mw.counters[4];
      } else if (memo->key != key) {
        ++mw.counters[5];
        if (memo->in0 != sh) ++mw.counters[7];
        if (memo->in1 != th) ++mw.counters[8];
        if (memo->in2 != sth) ++mw.counters[9];
      } else if (memo->out0 != W) {
        ++mw.counters[6];
      } else if (memo->valid == 1) {
        if (mw.check_on == 0) return ifc_restore(b, memo, out, runs_aside, W);
        hit = true;
      } else {
        store_next = true;
      }
    }
  }

  // Items.
  uint64_t mark = box::item_pool_top();
  rt::VecResult iv = rt::gcvec_new();
  if (iv.status != 0) return {iv.status, false};
  rt::GcVec* items = iv.vec;
  bool space = false, content = false;
  uint64_t before = rt::gc_total_bytes();
  uint32_t st = build_items(b, items, &space, &content, definite, W, ch);
  fl_alf_add(7, rt::gc_total_bytes() - before);
  if (st != 0) return {st, false};
  kerncross::core_across_items(items);
  *out = 0;
  uint64_t count = rt::gcvec_length(items);
  if (count == 0) {
    b->baseline = 0;
    box::item_pool_release(mark);
    return {0, true};
  }

  // Set up.
  rt::VecResult lv = rt::gcvec_new();
  if (lv.status != 0) return {lv.status, false};
  b->lines = lv.vec;
  rt::VecResult ov = rt::gcvec_new();
  if (ov.status != 0) return {ov.status, false};
  rt::GcVec* open = ov.vec;
  double lh = style == nullptr ? 0 : finite_or_zero(box::used_line_height_fm(style, set));
  uint32_t ws = white_space_of(style);
  uint32_t wrap_mode = style == nullptr ? 0 : cascade::style_text_wrap(style);
  bool keep_spaces = ws == 1 || ws == 3;
  bool wrap = ws != 1 && ws != 2 && wrap_mode != 3;
  double bw = W;
  if (wrap && wrap_mode == 1 && no_float_lists(floats))
    bw = balance_width(items, count, ws == 3, W);
  uint32_t clamp = own_clamp;
  if (clamp == 0 && content_words.inherited_clamp != 0 && b->kind != box::kInline) {
    clamp = content_words.inherited_clamp;
  }
  b->clamp_runs = 0;
  double y = 0;
  uint32_t lines = 0;
  uint64_t i = 0;
  double clamp_bottom = 0, clamp_x = 0;
  int32_t clamp_runs = 0;
  double last_baseline = 0;

  auto place_float_item = [&](Item* it, double at) -> uint32_t {
    Box* f = it->box;
    if ((f->flags & kFlagPlacedFloat) != 0) return 0;
    StatusFlag r = place_float(f, floats, definite, W, at, ch);
    if (r.status != 0) return r.status;
    f->flags |= kFlagPlacedFloat;
    return 0;
  };

  while (i < count) {
    fl_slice_check();
    i = skip_glue(items, i, count, keep_spaces);
    if (i >= count) break;
    while (i < count && is_placeholder(item_at(items, i))) {
      Item* it = item_at(items, i);
      if (item_first(it) == 2) {
        it->box->static_x = 0;
        it->box->static_y = y;
      } else if ((st = place_float_item(it, y)) != 0) {
        return {st, false};
      }
      ++i;
    }
    if (i >= count) break;
    uint64_t s = i;
    Band band = band_at(floats, y, lh, W);
    uint32_t remeasure = 0;
    uint64_t end = s;
    while (true) {
      // Measure the line from s: words are taken until one stops it.
      double used = 0;
      end = s;
      uint64_t j = s;
      bool moved = false;
      while (j < count) {
        WordSpan w = next_word(items, j, count);
        if (w.nothing) {
          end = j + 1;  // the forced break ends the line
          break;
        }
        double limit = fit_limit(band.avail, bw) + kFit;
        if (wrap && used > 0 && used + w.lead + w.width > limit) break;
        if (wrap && used == 0 && w.width > limit) {
          double ny = box::float_next_y(floats, y);
          if (ny > y) {
            y = ny;
            band = band_at(floats, y, lh, W);
            moved = true;
            break;
          }
        }
        used += w.lead + w.width;
        end = w.word_end;
        for (uint64_t f = w.glue_end; f < w.word_end; ++f) {
          Item* it = item_at(items, f);
          if (!is_placeholder(it) || item_first(it) != 1) continue;
          if ((it->box->flags & kFlagPlacedFloat) != 0) continue;
          if (!(used > 0) || !line_has_content(items, s, f)) continue;
          if ((used - w.lead) + float_outer_width(it->box, W) <= limit) {
            if ((st = place_float_item(it, y)) != 0) return {st, false};
            band = band_at(floats, y, lh, W);
          }
        }
        j = w.word_end;
      }
      if (moved) continue;
      if (end == s) end = s + 1;
      if (remeasure < 2 && line_has_content(items, s, end)) {
        double above = 0, below = 0;
        line_extent(b, items, s, end, open, &above, &below);
        if (above + below > lh) {
          Band tall = band_at(floats, y, above + below, W);
          if (tall.left != band.left || tall.right != band.right) {
            band = tall;
            ++remeasure;
            continue;
          }
        }
      }
      break;
    }
    if (!line_has_content(items, s, end)) {
      i = end;
      continue;
    }
    double h = 0, bl = 0;
    st = place_line(b, items, s, end, open, &h, &bl, y, band.left, band.avail);
    if (st != 0) return {st, false};
    box::Result<Frag> lf = box::frag_new(b);
    if (lf.status != 0) return {lf.status, false};
    lf.value->x = band.left;
    lf.value->y = y;
    lf.value->w = band.avail;
    lf.value->h = h;
    if ((st = append(b->lines, lf.value)) != 0) return {st, false};
    last_baseline = bl;
    double y2 = y + h;
    ++lines;
    if (clamp != 0 && lines == clamp) {
      clamp_bottom = y2;
      clamp_x = band.left + band.avail;
      if (b->runs != nullptr) clamp_runs = static_cast<int32_t>(rt::gcvec_length(b->runs));
    }
    for (uint64_t k = s; k < end; ++k) {
      Item* it = item_at(items, k);
      if (!is_placeholder(it)) continue;
      if (item_first(it) == 2) {
        it->box->static_x = 0;
        it->box->static_y = y;
      } else if ((st = place_float_item(it, y2)) != 0) {
        return {st, false};
      }
    }
    y = y2;
    i = end;
  }

  b->baseline = lines > 0 ? last_baseline + b->border_top + b->padding_top : 0;
  *out = y;
  if (clamp != 0 && lines > clamp && clamp_runs > 0) {
    *out = clamp_bottom;
    b->clamp_runs = clamp_runs;
    b->clamp_x = clamp_x;
  }

  if (keyed) {
    if (hit) {
      StatusFlag same = ifc_same(b, memo, *out);
      if (same.status != 0) return same;
      if (!same.flag) ++mw.counters[3];
    }
    ++mw.counters[1];
    if (store_next || mw.check_on != 0) {
      st = ifc_store(b, key, sh, th, sth, W, *out);
    } else {
      st = ifc_note(b, key, sh, th, sth, W);
    }
    if (st != 0) return {st, false};
  }
  box::item_pool_release(mark);
  return {0, true};
}

}  // namespace flow
