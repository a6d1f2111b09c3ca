// Line placement: the extent of a line above and below its baseline from the
// strut and the items on it, horizontal alignment, text runs (one per word),
// vertical alignment of atomic inlines, static positions of out-of-flow
// boxes, and the fragments of inline boxes, one per line they touch.
#include "layout/flow/flow_internal.h"

namespace flow {

namespace {

double dmax(double a, double b) {
  return a > b ? a : b;
}

// Font figures of the container for vertical-align.
struct ContainerFont {
  double ascent;
  double descent;
  double xheight;
};

ContainerFont container_font(const Box* c) {
  FontSet* set = box::box_font_set(c);
  metrics::FontReq req = box::font_req(c->style);
  double size = font_size_of(c->style);
  return {metrics::fm_ascent(set, &req, size), metrics::fm_descent(set, &req, size),
          finite_or_zero(metrics::fm_xheight(set, &req, size))};
}

uint32_t valign_of(const Box* b) {
  return b->style == nullptr ? 0 : b->style->vertical_align;
}

bool keeps_spaces(const Style* s) {
  uint32_t ws = white_space_of(s);
  return ws == 1 || ws == 3;
}

bool run_kind(int32_t kind) {
  return kind == kItemWord || kind == kItemSpace || kind == kItemOpportunity;
}

}  // namespace

bool line_has_content(const rt::GcVec* items, uint64_t start, uint64_t end) {
  for (uint64_t i = start; i < end; ++i) {
    const Item* it = item_at(items, i);
    if (it == nullptr) continue;
    switch (it->kind) {
      case kItemWord:
      case kItemBreak:
        return true;
      case kItemBox:
        if (item_count(it) == 0) return true;
        break;
      case kItemSpace:
        if (keeps_spaces(it->style)) return true;
        break;
      case kItemStart:
      case kItemEnd:
        if (it->w != 0) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

void line_extent_axi(Box* c, rt::GcVec* items, uint64_t start, uint64_t end, rt::GcVec* open,
                     double* above, double* below) {
  FontSet* set = box::box_font_set(c);
  double a = 0, d = 0;
  item_style_metrics(c->style, set, &a, &d);
  uint64_t no = rt::gcvec_length(open);
  for (uint64_t i = 0; i < no; ++i) {
    const Box* b = rt::gcvec_read<Box>(open, i);
    double ba = 0, bd = 0;
    item_style_metrics(b->style, set, &ba, &bd);
    a = dmax(a, ba);
    d = dmax(d, bd);
  }
  bool font_ready = false;
  ContainerFont cf = {0, 0, 0};
  const Style* last_style = nullptr;
  bool have_last = false;
  double la = 0, ld = 0;
  for (uint64_t i = start; i < end; ++i) {
    const Item* it = item_at(items, i);
    if (it == nullptr || it->kind == kItemEnd) continue;
    if (is_atomic_item(it)) {
      const Box* b = it->box;
      double outer = atomic_outer_height(b);
      uint32_t va = valign_of(b);
      if ((va == 3 || va == 4 || va == 5) && !font_ready) {
        cf = container_font(c);
        font_ready = true;
      }
      if (va == 1 || va == 2) continue;
      if (va == 3) {
        double m = cf.xheight / 2 + outer / 2;
        a = dmax(a, m);
        d = dmax(d, outer - m);
      } else if (va == 4) {
        a = dmax(a, cf.ascent);
        d = dmax(d, outer - cf.ascent);
      } else if (va == 5) {
        a = dmax(a, outer - cf.descent);
        d = dmax(d, cf.descent);
      } else {
        double bl = atomic_baseline(b);
        a = dmax(a, bl);
        d = dmax(d, outer - bl);
      }
      continue;
    }
    const Style* s = it->style;
    if (!have_last || s != last_style) {
      item_style_metrics(s, set, &la, &ld);
      last_style = s;
      have_last = true;
    }
    a = dmax(a, la);
    d = dmax(d, ld);
  }
  for (uint64_t i = start; i < end; ++i) {
    const Item* it = item_at(items, i);
    if (it == nullptr || !is_atomic_item(it)) continue;
    uint32_t va = valign_of(it->box);
    double outer = atomic_outer_height(it->box);
    if ((va == 1 || va == 2) && outer > a + d) {
      if (va == 1) {
        d = outer - a;
      } else {
        a = outer - d;
      }
    }
  }
  *above = a;
  *below = d;
}

uint32_t place_line_axi(Box* c, rt::GcVec* items, uint64_t start, uint64_t end, rt::GcVec* open,
                        double* out_height, double* out_baseline, double y, double left,
                        double available) {
  double a = 0, d = 0;
  ax_enter(18);
  line_extent_axi(c, items, start, end, open, &a, &d);
  ax_leave();
  double height = a + d;
  double baseline = y + a;
  double bottom = y + height;

  // Content width over the line without its trailing glue.
  uint64_t trimmed = end;
  while (trimmed > start) {
    const Item* it = item_at(items, trimmed - 1);
    if (it != nullptr && (it->kind == kItemSpace || it->kind == kItemOpportunity)) {
      --trimmed;
    } else {
      break;
    }
  }
  double content = 0;
  bool run_open = false;
  const Box* run_box = nullptr;
  double run_w = 0;
  for (uint64_t i = start; i < trimmed; ++i) {
    const Item* it = item_at(items, i);
    if (it == nullptr) continue;
    bool ends = run_open && (!run_kind(it->kind) || (it->kind == kItemWord && run_box != nullptr &&
                                                     it->box.get() != run_box));
    if (ends) {
      content += ceil64(run_w);
      run_open = false;
    }
    if (run_kind(it->kind)) {
      if (!run_open) {
        run_open = true;
        run_box = nullptr;
        run_w = 0;
      }
      if (it->kind == kItemWord && run_box == nullptr) run_box = it->box;
      run_w += it->w;
    } else if (!is_placeholder(it)) {
      content += it->w;
    }
  }
  if (run_open) content += ceil64(run_w);

  uint32_t align = c->style == nullptr ? 0 : c->style->text_align;
  double x0 = left;
  if (align == 1) x0 = left + (available - content);
  if (align == 2) x0 = left + (available - content) / 2;

  uint64_t no = rt::gcvec_length(open);
  for (uint64_t i = 0; i < no; ++i) {
    uint32_t st = open_fragment(rt::gcvec_read<Box>(open, i), x0, baseline);
    if (st != 0) return st;
  }

  bool font_ready = false;
  ContainerFont cf = {0, 0, 0};
  double pen = x0;
  run_open = false;
  run_box = nullptr;
  double run_x = 0;
  run_w = 0;
  for (uint64_t i = start; i < end; ++i) {
    Item* it = item_at(items, i);
    if (it == nullptr) continue;
    bool ends = run_open && (!run_kind(it->kind) || (it->kind == kItemWord && run_box != nullptr &&
                                                     it->box.get() != run_box));
    if (ends) {
      pen = run_x + ceil64(run_w);
      run_open = false;
    }
    Box* b = it->box;
    if (run_kind(it->kind) && (it->kind != kItemWord || b != nullptr)) {
      if (!run_open) {
        run_open = true;
        run_box = nullptr;
        run_x = pen;
        run_w = 0;
      }
      if (it->kind == kItemWord) {
        if (run_box == nullptr) run_box = b;
        if (c->runs == nullptr) {
          rt::VecResult v = rt::gcvec_new();
          if (v.status != 0) return v.status;
          c->runs = v.vec;
        }
        box::Result<TextRun> r = box::textrun_new(b, b->style);
        if (r.status != 0) return r.status;
        r.value->x = pen;
        r.value->y = baseline;
        r.value->w = it->w;
        r.value->start = item_first(it);
        r.value->end = item_first(it) + item_count(it);
        uint32_t st = append(c->runs, r.value);
        if (st != 0) return st;
      }
      pen += it->w;
      run_w += it->w;
      continue;
    }
    switch (it->kind) {
      case kItemStart: {
        uint32_t st = open_fragment(b, pen + b->margin_left, baseline);
        if (st != 0) return st;
        st = append(open, b);
        if (st != 0) return st;
        pen += it->w;
        break;
      }
      case kItemEnd: {
        double e = pen + it->w;
        close_fragment(b, e - b->margin_right);
        uint64_t len = rt::gcvec_length(open);
        if (len > 0) rt::gcvec_remove(open, len - 1);
        pen = e;
        break;
      }
      case kItemBox: {
        if (item_count(it) == 1) {
          b->static_x = pen;
          b->static_y = y;
          break;
        }
        double outer = atomic_outer_height(b);
        uint32_t va = valign_of(b);
        if ((va == 3 || va == 4 || va == 5) && !font_ready) {
          cf = container_font(c);
          font_ready = true;
        }
        double top = 0;
        switch (va) {
          case 1:
            top = y;
            break;
          case 2:
            top = bottom - outer;
            break;
          case 3:
            top = baseline - cf.xheight / 2 - outer / 2;
            break;
          case 4:
            top = baseline - cf.ascent;
            break;
          case 5:
            top = baseline + cf.descent - outer;
            break;
          default:
            top = baseline - atomic_baseline(b);
            break;
        }
        b->x = pen + b->margin_left;
        b->y = top + b->margin_top;
        pen += it->w;
        break;
      }
      case kItemBreak:
        if (b != nullptr) {
          uint32_t st = open_fragment(b, pen, baseline);
          if (st != 0) return st;
          close_fragment(b, pen);
        }
        break;
      default:
        pen += it->w;
        break;
    }
  }
  if (run_open) pen = run_x + ceil64(run_w);
  no = rt::gcvec_length(open);
  for (uint64_t i = 0; i < no; ++i) close_fragment(rt::gcvec_read<Box>(open, i), pen);
  *out_height = height;
  *out_baseline = baseline;
  return 0;
}

uint32_t open_fragment(Box* b, double x, double baseline) {
  FontSet* set = box::box_font_set(b);
  metrics::FontReq req = box::font_req(b->style);
  double size = font_size_of(b->style);
  double a = metrics::fm_ascent(set, &req, size);
  double d = metrics::fm_descent(set, &req, size);
  box::Result<Frag> f = box::frag_new(b);
  if (f.status != 0) return f.status;
  f.value->x = x;
  f.value->y = baseline - a - b->padding_top - b->border_top;
  f.value->w = 0;
  f.value->h = a + d + b->padding_top + b->padding_bottom + b->border_top + b->border_bottom;
  if (b->frags == nullptr) {
    rt::VecResult v = rt::gcvec_new();
    if (v.status != 0) return v.status;
    b->frags = v.vec;
  }
  return append(b->frags, f.value);
}

void close_fragment(Box* b, double x) {
  uint64_t n = rt::gcvec_length(b->frags);
  if (n == 0) return;
  Frag* f = rt::gcvec_read<Frag>(b->frags, n - 1);
  f->w = x - f->x;
}

}  // namespace flow
