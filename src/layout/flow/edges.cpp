// Box edges (margins, borders, paddings), sizes under box-sizing, min/max
// clamping with the sizing keywords, shrink-to-fit, the 1/64 px rounding,
// the predicates about a box, the axis helpers of flex layout, the
// word-break letter classes and the grid and text-width statistics.
#include <cmath>

#include "layout/box/replaced.h"
#include "layout/flow/flow_internal.h"

namespace flow {

namespace {

struct Stats {
  uint32_t gskip;
  uint64_t grid[8];
  uint32_t tw_off;
  uint64_t tw[2];
};
Stats stats = {};

constexpr uint32_t kFlagFormPadding = 0x20000000;
constexpr uint32_t kFlagBuilderMark = 0x40000000;

bool needs_definite(uint32_t unit) {
  return unit == cascade::kUnitPercent || unit == cascade::kUnitCalc ||
         unit == cascade::kUnitStretch;
}

// The fit-content width inside the shrink-to-fit slot; marks the box.
double fit_content(Box* b, double available) {
  ax_enter(12);
  double mn = 0, mx = 0;
  intrinsic_widths(b, &mn, &mx);
  double w = mn > available ? mn : available;
  if (mx < w) w = mx;
  b->flags |= box::kFlagContentSized;
  ax_leave();
  return w;
}

}  // namespace

// ---------------------------------------------------------------------------
// Edges and sizes
// ---------------------------------------------------------------------------

double border_width(const Style* s, uint32_t slot, uint32_t side) {
  if (s == nullptr || side > 3) return 0;
  uint32_t style = s->border_styles[side];
  if (style == 0 || style == 1) return 0;
  double v = cascade::style_length(s, slot);
  if (!(v > 0)) return 0;
  if (v < 1) return 1;
  if (!std::isfinite(v)) return 0;
  return std::floor(v);
}

void resolve_edges(Box* b, double cw) {
  const Style* s = b->style;
  double* margins[4] = {&b->margin_top, &b->margin_right, &b->margin_bottom, &b->margin_left};
  double* paddings[4] = {&b->padding_top, &b->padding_right, &b->padding_bottom, &b->padding_left};
  double* borders[4] = {&b->border_top, &b->border_right, &b->border_bottom, &b->border_left};
  for (uint32_t i = 0; i < 4; ++i) {
    double v = 0;
    *margins[i] = res(s, kSlotMarginTop + i, cw, &v) ? v : 0;
    v = 0;
    *paddings[i] = res(s, kSlotPaddingTop + i, cw, &v) ? v : 0;
  }
  if ((b->flags & kFlagFormPadding) != 0) {
    b->padding_left += 4;
    b->padding_right += 16;
    b->padding_top += 1;
    b->padding_bottom += 1;
  }
  for (uint32_t i = 0; i < 4; ++i) *borders[i] = border_width(s, kSlotBorderTop + i, i);
}

double h_extra(const Box* b) {
  return b->border_left + b->padding_left + b->padding_right + b->border_right;
}

double v_extra(const Box* b) {
  return b->border_top + b->padding_top + b->padding_bottom + b->border_bottom;
}

double content_from_specified(const Box* b, double specified, double extra) {
  if ((b->flags & box::kFlagTextarea) != 0) {
    double t = box::textarea_ua_size(b, specified);
    if (t > 0) return t;
  }
  if (b->style != nullptr && b->style->box_sizing == 1) {
    double v = specified - extra;
    return v < 0 ? 0 : v;
  }
  return specified;
}

double specified_to_border(const Box* b, double specified, double extra) {
  return (b->style != nullptr && b->style->box_sizing == 1) ? specified : specified + extra;
}

double clamp_axis(Box* b, bool definite, uint32_t min_slot, uint32_t max_slot, double value,
                  double reference, double extra) {
  const Style* s = b->style;
  if (s == nullptr) return value;
  bool height = min_slot == kSlotMinHeight;
  double available = reference - extra;
  if (!height) available -= b->margin_left + b->margin_right;
  double r = value;
  uint32_t mu = unit_of(s, max_slot);
  if (mu != cascade::kUnitNone && (definite || !needs_definite(mu))) {
    double k = 0;
    if (keyword_size_axis(b, max_slot, height, &k, available)) {
      if (k < r) r = k;
    } else if (res(s, max_slot, reference, &k)) {
      double c = content_from_specified(b, k, extra);
      if (c < r) r = c;
    }
  }
  uint32_t nu = unit_of(s, min_slot);
  if (nu != cascade::kUnitAuto && (definite || !needs_definite(nu))) {
    double k = 0;
    if (keyword_size_axis(b, min_slot, height, &k, available)) {
      if (k > r) r = k;
    } else if (res(s, min_slot, reference, &k)) {
      double c = content_from_specified(b, k, extra);
      if (c > r) r = c;
    }
  }
  return r;
}

double clamp_width(Box* b, bool definite, double value, double reference) {
  return clamp_axis(b, definite, kSlotMinWidth, kSlotMaxWidth, value, reference, h_extra(b));
}

double clamp_height(Box* b, bool definite, double value, double reference) {
  return clamp_axis(b, definite, kSlotMinHeight, kSlotMaxHeight, value, reference, v_extra(b));
}

double clamp_intrinsic(const Box* b, double value) {
  const Style* s = b->style;
  if (s == nullptr) return value;
  double extra = h_extra(b);
  uint32_t mu = unit_of(s, kSlotMaxWidth);
  if (mu != cascade::kUnitNone && !cascade::unit_pct(mu)) {
    double k = 0;
    if (res(s, kSlotMaxWidth, 0, &k)) {
      double c = content_from_specified(b, k, extra);
      if (c < value) value = c;
    }
  }
  uint32_t nu = unit_of(s, kSlotMinWidth);
  if (nu != cascade::kUnitAuto && !cascade::unit_pct(nu)) {
    double k = 0;
    if (res(s, kSlotMinWidth, 0, &k)) {
      double c = content_from_specified(b, k, extra);
      if (c > value) value = c;
    }
  }
  return value;
}

bool keyword_size_axis(Box* b, uint32_t slot, bool is_height, double* out, double available) {
  uint32_t u = unit_of(b->style, slot);
  if (u < cascade::kUnitMinContent || u > cascade::kUnitStretch) return false;
  if (u == cascade::kUnitStretch) {
    *out = available < 0 ? 0 : available;
    return true;
  }
  if (is_height) return false;
  if (u == cascade::kUnitMinContent || u == cascade::kUnitMaxContent) {
    double mn = 0, mx = 0;
    intrinsic_widths(b, &mn, &mx);
    *out = u == cascade::kUnitMinContent ? mn : mx;
    return true;
  }
  *out = fit_content(b, available);
  return true;
}

double auto_or_keyword_width(Box* b, double available) {
  double w = 0;
  if (keyword_size_axis(b, kSlotWidth, false, &w, available)) return w;
  return fit_content(b, available);
}

double shrink_to_fit_axi(Box* b, double available) {
  double mn = 0, mx = 0;
  intrinsic_widths(b, &mn, &mx);
  double w = available;
  if (mn > w) w = mn;
  if (w > mx) w = mx;
  b->flags |= box::kFlagContentSized;
  return w;
}

double ceil64(double x) {
  double s = x * 64;
  double r = std::floor(s + 0.5);
  if (std::fabs(s - r) < 0.0001) return r / 64;
  return std::ceil(s) / 64;
}

// ---------------------------------------------------------------------------
// Predicates
// ---------------------------------------------------------------------------

bool is_out_of_flow(const Box* b) {
  return (b->flags & (box::kFlagAbs | box::kFlagFloat)) != 0;
}
bool is_float(const Box* b) {
  return (b->flags & box::kFlagFloat) != 0;
}
bool is_abs(const Box* b) {
  return (b->flags & box::kFlagAbs) != 0;
}
bool is_flex_box(const Box* b) {
  return b->kind == box::kFlex || (b->flags & box::kFlagFlexBox) != 0;
}
bool is_fixed(const Box* b) {
  return b->style != nullptr && b->style->position == 3;
}
bool is_sticky(const Box* b) {
  return b->style != nullptr && b->style->position == 4;
}

bool positioned(const Box* b) {
  return (b->style != nullptr && b->style->position != 0) || contains_abs(b);
}

bool contains_abs(const Box* b) {
  return b->style != nullptr && b->kind != box::kInline && b->kind != box::kTextBox &&
         (b->flags & kFlagBuilderMark) == 0 && (b->style->contain & (4 | 8)) != 0;
}

bool contains_inline_size(const Box* b) {
  return b->style != nullptr && b->kind != box::kInline && b->kind != box::kTextBox &&
         b->style->display != 10 && (b->style->contain & (1 | 2)) != 0;
}

bool contains_size(const Box* b) {
  return b->style != nullptr && b->kind != box::kInline && b->kind != box::kTextBox &&
         b->style->display != 10 && (b->style->contain & 1) != 0;
}

// ---------------------------------------------------------------------------
// Axis helpers
// ---------------------------------------------------------------------------

double ax_margin_start(const Box* b, bool vertical) {
  return vertical ? b->margin_top : b->margin_left;
}
double ax_margin_end(const Box* b, bool vertical) {
  return vertical ? b->margin_bottom : b->margin_right;
}
double ax_extra(const Box* b, bool vertical) {
  return vertical ? v_extra(b) : h_extra(b);
}
uint32_t ax_size_slot(bool vertical) {
  return vertical ? kSlotHeight : kSlotWidth;
}
uint32_t ax_min_slot(bool vertical) {
  return vertical ? kSlotMinHeight : kSlotMinWidth;
}
uint32_t ax_max_slot(bool vertical) {
  return vertical ? kSlotMaxHeight : kSlotMaxWidth;
}
uint32_t ax_margin_start_slot(bool vertical) {
  return vertical ? kSlotMarginTop : kSlotMarginLeft;
}
uint32_t ax_margin_end_slot(bool vertical) {
  return vertical ? kSlotMarginBottom : kSlotMarginRight;
}
double flex_no_limit() {
  return 1e9;
}
double fabs2(double x) {
  return x < 0 ? 0 - x : x;
}

uint32_t align_phys(uint32_t value, bool horizontal) {
  if (value == 11) return 9;
  if (value == 12) return horizontal ? 10 : 9;
  return value;
}

uint32_t align_norm(uint32_t value, bool reversed) {
  if (value == 9) return reversed ? 2 : 1;
  if (value == 10) return reversed ? 1 : 2;
  return value;
}

bool is_break_letter(uint32_t cp) {
  if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z')) return true;
  return cp >= 0xC0 && cp < 0x2000 && cp != 0xD7 && cp != 0xF7;
}

bool is_break_alnum(uint32_t cp) {
  return is_break_letter(cp) || is_digit(cp);
}

// ---------------------------------------------------------------------------
// Statistics
// ---------------------------------------------------------------------------

void fl_gskip_off(uint32_t v) {
  stats.gskip = v;
}
uint32_t fl_gskip() {
  return stats.gskip;
}
uint64_t fl_gl_stat(uint32_t i) {
  return stats.grid[i < 7 ? i : 7];
}
void fl_gl_count(uint32_t i) {
  ++stats.grid[i < 7 ? i : 7];
}
void fl_tw_off(uint32_t v) {
  stats.tw_off = v;
}
uint64_t fl_tw_stat(uint32_t i) {
  return stats.tw[i == 0 ? 0 : 1];
}

// Read and counted by the intrinsic widths.
bool tw_cache_off() {
  return stats.tw_off != 0;
}
void tw_count(bool hit) {
  ++stats.tw[hit ? 0 : 1];
}

}  // namespace flow
