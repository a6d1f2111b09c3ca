// compute_style: inheritance, font size, display, the element's paint
// colours and the keyword properties, with the box lengths, border styles
// and border colours. The remaining property groups are the stages in
// paint.cpp, text.cpp, font.cpp and layout.cpp of this folder.
#include "css/compute/compute.h"

#include "css/compute/stage_internal.h"
#include "css/style/decl.h"
#include "css/style/style.h"
#include "css/values/calc.h"
#include "css/values/color.h"
#include "css/values/font.h"
#include "css/values/values.h"

namespace cascade {

using namespace cstage;

// Property ids read here.
namespace {

constexpr uint32_t kKwInherit = 1;
constexpr uint32_t kKwInitial = 2;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kSlotLineHeight = 22;
}  // namespace

// ---------------------------------------------------------------------------
// Helpers of the interface
// ---------------------------------------------------------------------------

Cv* first_value(const Decl* decl) {
  return decl == nullptr ? nullptr : non_ws_at(decl->value, 0);
}

bool is_ident_word_any_unit_em(const Cv* node) {
  if (node == nullptr) return false;
  return is_calc_function(node) || node->kind == tok::kDimension;
}

uint32_t display_default_of(const WinnerTable* winners) {
  if (winners == nullptr) return 0;
  const Decl* own = winners->win_decl[kPropDisplay];
  for (int level = 5; level >= 0; --level) {
    const Decl* d = winners->best_decl[kPropDisplay * 6 + static_cast<uint32_t>(level)];
    if (d == nullptr || d == own) continue;
    uint32_t code = 0;
    if (value_display(first_value(d), &code)) return code;
  }
  return 0;
}

namespace {

// ---------------------------------------------------------------------------
// Font size
// ---------------------------------------------------------------------------

void compute_font_size(const WinnerTable* w, Style* s, const Style* parent, double rem) {
  const double p = parent->font_size;
  const uint32_t a = parent->font_size_fixed;
  const uint32_t k = parent->font_size_keyword;

  const bool parent_mono = style_family_is_mono(parent);
  bool mono = parent_mono;
  if (Decl* ff = win_decl_of(w, kPropFontFamily)) {
    uint32_t kind = keyword_kind(first_value(ff));
    if (kind == kKwInitial) {
      mono = false;
    } else if (kind == 0) {
      mono = family_value_is_mono(ff->value);
    }
  }

  double size = p;
  uint32_t fixed = a;
  uint32_t index = k;
  bool from_keyword = false;
  if (Decl* d = win_decl_of(w, kPropFontSize)) {
    Cv* v = first_value(d);
    uint32_t kind = keyword_kind(v);
    double px = 0;
    if (kind == kKwInherit || kind > kKwInitial) {
      // The parent's size, flag and keyword stay.
    } else if (kind == kKwInitial) {
      size = 16;
      fixed = 0;
      index = 4;
      from_keyword = true;
    } else if (font_size_keyword(v, &px)) {
      size = px;
      fixed = 0;
      index = font_kw_index(v);
      from_keyword = true;
    } else if (is_word(v, "smaller")) {
      size = p / 1.2;
      index = 0;
    } else if (is_word(v, "larger")) {
      size = p * 1.2;
      index = 0;
    } else if (is_word(v, "xxx-large")) {
      size = 48;
      fixed = 0;
      index = 8;
      from_keyword = true;
    } else if (tk_percent(v)) {
      size = p * number_of(v) / 100;
      index = 0;
      // A negative percentage would make a negative font size.
      if (!(size >= 0)) size = 0;
    } else {
      double value = 0, pct = 0;
      uint32_t unit = 0;
      if (v != nullptr && parse_length_full(v, &value, &pct, &unit, p, rem)) {
        index = 0;
        if (unit == kUnitPx) {
          size = value;
          fixed = unit_font_relative(v) ? a : 1;
        } else if (unit == kUnitPercent) {
          size = p * value / 100;
        } else if (unit == kUnitCalc) {
          size = value + p * pct / 100;
          fixed = value == 0 ? a : 1;
        } else {
          size = p;
        }
        if (!(size >= 0)) size = 0;
      }
    }
  }

  // Monospace text is set smaller by default: a size that does not come
  // from an absolute length is rescaled when the monospace state changes
  // here, or when a keyword is applied to monospace text.
  if (fixed == 0 && (mono != parent_mono || (from_keyword && mono))) {
    if (index > 0) {
      size = font_kw_px(index, mono);
    } else if (mono) {
      size = size * 13 / 16;
    } else {
      size = size * 16 / 13;
    }
  }
  s->font_size = size;
  s->font_size_fixed = fixed;
  s->font_size_keyword = index;
}

// ---------------------------------------------------------------------------
// Display
// ---------------------------------------------------------------------------

void compute_display(const WinnerTable* w, Style* s, const Style* parent) {
  Decl* d = win_decl_of(w, kPropDisplay);
  if (d == nullptr) return;
  Cv* v = first_value(d);
  uint32_t kind = keyword_kind(v);
  uint32_t code = 0;
  if (kind == kKwInherit) {
    s->display = parent->display;
  } else if (kind == kKwInitial) {
    s->display = 0;
  } else if (is_word(v, "-webkit-box") || is_word(v, "-webkit-inline-box")) {
    const bool inline_form = is_word(v, "-webkit-inline-box");
    Cv* orient = win_first(w, kPropBoxOrient);
    if (is_word(orient, "vertical") || is_word(orient, "block-axis")) {
      // A legacy vertical box lays out as a block; only it answers the
      // line clamp.
      s->display_variant = 1;
      s->line_clamp_set = 1;
      s->display = inline_form ? 2 : 1;
    } else {
      s->display = inline_form ? 6 : 5;
    }
  } else if (value_display(v, &code)) {
    s->display = code;
  } else if (is_word(v, "flow-root")) {
    s->display = 1;
    s->display_variant = 2;
  } else {
    s->display = display_default_of(w);
  }
}

// ---------------------------------------------------------------------------
// color, stroke, stroke-width, stroke-opacity, fill
// ---------------------------------------------------------------------------

void compute_paint_colors(const WinnerTable* w, Style* s, const Style* parent, double rem) {
  uint32_t c = 0;
  if (Decl* d = win_decl_of(w, kPropColor)) {
    Cv* v = first_value(d);
    uint32_t kind = keyword_kind(v);
    if (kind == kKwInitial) {
      s->colors[0] = kBlack;
    } else if (kind != kKwInherit && parse_color_value(v, &c)) {
      s->colors[0] = c;
    }
  }

  if (Decl* d = win_decl_of(w, kPropStroke)) {
    s->stroke_own = 1;
    Cv* v = first_value(d);
    uint32_t kind = keyword_kind(v);
    if (kind == kKwInherit) {
      s->stroke_kind = parent->stroke_kind;
      s->stroke_color = parent->stroke_color;
    } else if (kind == kKwInitial || is_ident_none(v)) {
      s->stroke_kind = 2;
    } else if (is_current_color(v)) {
      s->stroke_color = s->colors[0];
      s->stroke_kind = 1;
    } else if (parse_color_value(v, &c)) {
      s->stroke_color = c;
      s->stroke_kind = 1;
    }
  }

  if (Cv* v = win_first(w, kPropStrokeWidth)) {
    double value = 0;
    uint32_t unit = 0;
    bool ok = false;
    if (tk_number(v)) {
      value = number_of(v);
      ok = value >= 0;
    }
    if (!ok && parse_length(v, &value, &unit, s->font_size, rem))
      ok = unit == kUnitPx && value >= 0;
    if (ok) {
      s->stroke_width = value;
      s->stroke_width_set = 2;
    }
  }

  if (Cv* v = win_first(w, kPropStrokeOpacity)) {
    bool ok = true;
    double x = 0;
    if (tk_number(v)) {
      x = number_of(v);
    } else if (tk_percent(v)) {
      x = number_of(v) / 100;
    } else {
      ok = false;
    }
    if (ok) {
      s->stroke_opacity = clamp_unit(x);
      s->stroke_opacity_set = 2;
    }
  }

  if (Decl* d = win_decl_of(w, kPropFill)) {
    s->fill_own = 1;
    Cv* v = first_value(d);
    uint32_t kind = keyword_kind(v);
    if (kind == kKwInherit) {
      s->colors[6] = parent->colors[6];
      s->fill_kind = parent->fill_kind;
    } else if (kind == kKwInitial) {
      s->colors[6] = kBlack;
      s->fill_kind = 1;
    } else if (is_ident_none(v)) {
      s->fill_kind = 2;
    } else if (is_current_color(v)) {
      s->colors[6] = s->colors[0];
      s->fill_kind = 1;
    } else if (parse_color_value(v, &c)) {
      s->colors[6] = c;
      s->fill_kind = 1;
    }
  }
}

// ---------------------------------------------------------------------------
// Keyword properties
// ---------------------------------------------------------------------------

using KeywordParser = bool (*)(const Cv*, uint32_t*);

// One single-keyword row: inherit, initial, or the parser's code.
void keyword_row(const WinnerTable* w, uint32_t id, uint32_t* field, uint32_t parent_value,
                 uint32_t initial, KeywordParser parse) {
  Decl* d = win_decl_of(w, id);
  if (d == nullptr) return;
  Cv* v = first_value(d);
  uint32_t kind = keyword_kind(v);
  if (kind == kKwInherit) {
    *field = parent_value;
  } else if (kind == kKwInitial) {
    *field = initial;
  } else {
    uint32_t code = 0;
    if (parse(v, &code)) *field = code;
  }
}

// A number token truncated toward zero within -1e9..1e9.
bool whole_number(const Cv* v, double* out) {
  if (!tk_number(v)) return false;
  double x = number_of(v);
  if (x != x) return false;
  if (x > 1e9) x = 1e9;
  if (x < -1e9) x = -1e9;
  *out = static_cast<double>(static_cast<int64_t>(x));
  return true;
}

// A number token not below 0 (flex-grow, flex-shrink).
void factor_row(const WinnerTable* w, uint32_t id, double* field, double parent_value,
                double initial) {
  Decl* d = win_decl_of(w, id);
  if (d == nullptr) return;
  Cv* v = first_value(d);
  uint32_t kind = keyword_kind(v);
  if (kind == kKwInherit) {
    *field = parent_value;
  } else if (kind == kKwInitial) {
    *field = initial;
  } else if (tk_number(v)) {
    double x = number_of(v);
    if (x >= 0) *field = x;
  }
}

// justify-content, align-items, align-self, align-content: the two-word
// forms first, then the single keyword.
void align_row(const WinnerTable* w, uint32_t id, uint32_t* field, uint32_t parent_value,
               uint32_t initial, KeywordParser parse, bool auto_zero) {
  Decl* d = win_decl_of(w, id);
  if (d == nullptr) return;
  Cv* v = first_value(d);
  uint32_t kind = keyword_kind(v);
  uint32_t code = 0;
  if (kind == kKwInherit) {
    *field = parent_value;
  } else if (kind == kKwInitial) {
    *field = initial;
  } else if (value_align_pair(d, &code)) {
    *field = code;
  } else if (auto_zero && is_word(v, "auto")) {
    *field = 0;
  } else if (parse(v, &code)) {
    *field = code;
  }
}

void compute_aspect_ratio(const WinnerTable* w, Style* s, const Style* parent) {
  Decl* d = win_decl_of(w, kPropAspectRatio);
  if (d == nullptr) return;
  uint32_t kind = keyword_kind(first_value(d));
  if (kind == kKwInherit) {
    s->aspect_ratio = parent->aspect_ratio;
    s->aspect_ratio_auto = parent->aspect_ratio_auto;
    return;
  }
  if (kind == kKwInitial) {
    s->aspect_ratio = 0;
    s->aspect_ratio_auto = 0;
    return;
  }
  bool has_auto = false, bad = false, have_w = false, have_h = false;
  double wv = 0, hv = 0;
  uint64_t n = non_ws_count(d->value);
  if (n > 8) n = 8;
  for (uint64_t i = 0; i < n && !bad; ++i) {
    Cv* item = non_ws_at(d->value, i);
    if (is_word(item, "auto")) {
      has_auto = true;
    } else if (tk_number(item)) {
      if (!have_w) {
        wv = number_of(item);
        have_w = true;
      } else if (!have_h) {
        hv = number_of(item);
        have_h = true;
      } else {
        bad = true;
      }
    } else if (is_solidus(item)) {
      if (!have_w || have_h) bad = true;
    } else {
      bad = true;
    }
  }
  if (bad) return;
  s->aspect_ratio_auto = has_auto ? 1 : 0;
  double ratio = 0;
  if (have_w && have_h) {
    if (wv > 0 && hv > 0) ratio = wv / hv;
  } else if (have_w && wv > 0) {
    ratio = wv;
  }
  s->aspect_ratio = ratio;
}

void compute_margin_trim(const WinnerTable* w, Style* s, const Style* parent) {
  Decl* d = win_decl_of(w, kPropMarginTrim);
  if (d == nullptr) return;
  uint32_t kind = keyword_kind(first_value(d));
  if (kind == kKwInherit) {
    s->margin_trim = parent->margin_trim;
    return;
  }
  if (kind == kKwInitial) {
    s->margin_trim = 0;
    return;
  }
  uint32_t bits = 0;
  uint64_t n = non_ws_count(d->value);
  if (n > 6) n = 6;
  for (uint64_t i = 0; i < n; ++i) {
    Cv* item = non_ws_at(d->value, i);
    if (is_word(item, "block")) {
      bits |= 1 | 2;
    } else if (is_word(item, "inline")) {
      bits |= 4 | 8;
    } else if (is_word(item, "block-start")) {
      bits |= 1;
    } else if (is_word(item, "block-end")) {
      bits |= 2;
    } else if (is_word(item, "inline-start")) {
      bits |= 4;
    } else if (is_word(item, "inline-end")) {
      bits |= 8;
    } else if (is_word(item, "none")) {
      bits = 0;
    } else {
      return;
    }
  }
  s->margin_trim = bits;
}

void compute_z_index(const WinnerTable* w, Style* s, const Style* parent) {
  Decl* d = win_decl_of(w, kPropZIndex);
  if (d == nullptr) return;
  Cv* v = first_value(d);
  uint32_t kind = keyword_kind(v);
  double x = 0;
  if (kind == kKwInherit) {
    s->z_index = parent->z_index;
    s->z_index_auto = parent->z_index_auto;
  } else if (kind == kKwInitial || is_word(v, "auto")) {
    s->z_index = 0;
    s->z_index_auto = 1;
  } else if (whole_number(v, &x)) {
    s->z_index = x;
    s->z_index_auto = 0;
  }
}

void compute_order(const WinnerTable* w, Style* s, const Style* parent) {
  Decl* d = win_decl_of(w, kPropOrder);
  if (d == nullptr) return;
  Cv* v = first_value(d);
  uint32_t kind = keyword_kind(v);
  double x = 0;
  if (kind == kKwInherit) {
    s->order = parent->order;
  } else if (kind == kKwInitial) {
    s->order = 0;
  } else if (whole_number(v, &x)) {
    s->order = x;
  }
}

bool is_table_track_display(uint32_t display) {
  return display == 9 || (display >= 12 && display <= 16);
}

void compute_keywords(const WinnerTable* w, Style* s, const Style* parent) {
  keyword_row(w, kPropPosition, &s->position, parent->position, 0, value_position);
  keyword_row(w, kPropFloat, &s->float_, parent->float_, 0, value_float);
  keyword_row(w, kPropClear, &s->clear, parent->clear, 0, value_clear);
  keyword_row(w, kPropBoxSizing, &s->box_sizing, parent->box_sizing, 0, value_box_sizing);
  if (win_decl_of(w, kPropOverflowX) != nullptr || win_decl_of(w, kPropOverflowY) != nullptr) {
    keyword_row(w, kPropOverflowX, &s->overflow_x, parent->overflow_x, 0, value_overflow);
    keyword_row(w, kPropOverflowY, &s->overflow_y, parent->overflow_y, 0, value_overflow);
    overflow_resolve(s);
  }
  // Containment that cannot apply to table tracks is dropped; paint
  // containment clips a box whose overflow is visible.
  if (s->contain != 0 && is_table_track_display(s->display)) s->contain = 0;
  if ((s->contain & 8) != 0 && s->display != 0 && s->overflow_x == 0 && s->overflow_y == 0) {
    s->overflow_x = 4;
    s->overflow_y = 4;
    overflow_resolve(s);
  }
  keyword_row(w, kPropTextAlign, &s->text_align, parent->text_align, 0, value_text_align);
  keyword_row(w, kPropVerticalAlign, &s->vertical_align, parent->vertical_align, 0,
              value_vertical_align);
  keyword_row(w, kPropWhiteSpace, &s->white_space, parent->white_space, 0, value_white_space);
  keyword_row(w, kPropFlexDirection, &s->flex_direction, parent->flex_direction, 0,
              value_flex_direction);
  keyword_row(w, kPropFlexWrap, &s->flex_wrap, parent->flex_wrap, 0, value_flex_wrap);
  factor_row(w, kPropFlexGrow, &s->flex_grow, parent->flex_grow, 0);
  factor_row(w, kPropFlexShrink, &s->flex_shrink, parent->flex_shrink, 1);
  compute_aspect_ratio(w, s, parent);
  compute_margin_trim(w, s, parent);
  compute_z_index(w, s, parent);
  compute_order(w, s, parent);
  align_row(w, kPropJustifyContent, &s->justify_content, parent->justify_content, 13,
            value_justify_content, false);
  align_row(w, kPropAlignItems, &s->align_items, parent->align_items, 7, value_align_items, false);
  align_row(w, kPropAlignSelf, &s->align_self, parent->align_self, 0, value_align_items, true);
  align_row(w, kPropAlignContent, &s->align_content, parent->align_content, 7, value_align_content,
            false);
}

}  // namespace

// ---------------------------------------------------------------------------
// Box lengths, border styles and border colours
// ---------------------------------------------------------------------------

namespace {

void set_slot(Style* s, uint32_t slot, double value, double pct, uint32_t unit) {
  s->lengths[slot] = value;
  s->pcts[slot] = pct;
  s->units[slot] = unit;
}

void line_height_value(Style* s, uint32_t slot, const Cv* v, double fs, double rem) {
  if (is_word(v, "normal")) {
    set_slot(s, slot, 0, 0, kUnitNormal);
    return;
  }
  if (tk_number(v)) {
    double x = number_of(v);
    if (x >= 0) set_slot(s, slot, x, 0, kUnitNumber);
    return;
  }
  if (is_calc_function(v)) {
    CalcVal r = calc_of(v, 0, fs, rem);
    if (r.valid != 0 && r.has_num != 0 && r.has_px == 0 && r.has_pct == 0) {
      if (r.num >= 0) set_slot(s, slot, r.num, 0, kUnitNumber);
      return;
    }
  }
  double value = 0;
  uint32_t unit = 0;
  if (!parse_length(v, &value, &unit, fs, rem) || !(value >= 0)) return;
  if (unit == kUnitPercent) {
    set_slot(s, slot, value * fs / 100, 0, kUnitPx);
  } else {
    set_slot(s, slot, value, 0, unit);
  }
}

void border_width_value(Style* s, uint32_t slot, const Cv* v, double fs, double rem) {
  double value = 0;
  uint32_t unit = 0;
  if (!parse_border_width(v, &value, &unit)) return;
  if (tk_dimension(v)) {
    // The parser read the dimension with 16 px for em and rem: scale it by
    // the element's own font sizes instead.
    uint8_t known = 0;
    double factor = unit_factor(v, &known, fs, rem);
    if (known != 0) value = factor * number_of(v);
  }
  // A negative width is not a border width.
  if (!(value >= 0)) return;
  set_slot(s, slot, value, 0, unit);
}

}  // namespace

void compute_box_lengths(const WinnerTable* w, Style* s, const Style* parent, double fs,
                         double rem) {
  for (uint32_t id = kPropMarginTop; id <= kPropFlexBasis; ++id) {
    const uint32_t slot = id - kPropMarginTop;
    Decl* d = win_decl_of(w, id);
    if (d == nullptr) continue;
    Cv* v = first_value(d);
    uint32_t kind = keyword_kind(v);
    uint32_t unit = 0;
    if (kind == kKwInherit) {
      set_slot(s, slot, parent->lengths[slot], parent->pcts[slot], parent->units[slot]);
    } else if (kind == kKwInitial) {
      set_slot(s, slot, 0, 0, initial_unit(slot));
    } else if (slot_takes_auto(slot) && is_word(v, "auto")) {
      set_slot(s, slot, 0, 0, kUnitAuto);
    } else if ((slot == 15 || slot == 17) && is_ident_none(v)) {
      set_slot(s, slot, 0, 0, kUnitNone);
    } else if (slot_takes_keyword_size(slot) && keyword_size_unit(v, &unit)) {
      set_slot(s, slot, 0, 0, unit);
    } else if (slot == 23 && is_word(v, "content")) {
      set_slot(s, slot, 0, 0, kUnitAuto);
    } else if (slot == kSlotLineHeight) {
      line_height_value(s, slot, v, fs, rem);
    } else if (slot >= 8 && slot <= 11) {
      border_width_value(s, slot, v, fs, rem);
    } else {
      double value = 0, pct = 0;
      if (v == nullptr || !parse_length_full(v, &value, &pct, &unit, fs, rem)) continue;
      if (value < 0 && pct == 0 && !slot_allows_negative(slot)) continue;
      set_slot(s, slot, value, pct, unit);
    }
  }

  // Border styles.
  for (uint32_t side = 0; side < 4; ++side) {
    Decl* d = win_decl_of(w, kPropBorderTopStyle + side);
    if (d == nullptr) continue;
    Cv* v = first_value(d);
    uint32_t kind = keyword_kind(v);
    if (kind == kKwInherit) {
      s->border_styles[side] = parent->border_styles[side];
    } else if (kind == kKwInitial || is_ident_none(v)) {
      s->border_styles[side] = 0;
    } else {
      uint32_t code = value_border_style(v);
      if (code != 0) s->border_styles[side] = code;
    }
  }
  // A side without a border style has no border width.
  for (uint32_t side = 0; side < 4; ++side) {
    if (s->border_styles[side] == 0) set_slot(s, 8 + side, 0, 0, kUnitPx);
  }

  // Border colours default to the element's colour.
  for (uint32_t side = 0; side < 4; ++side) s->colors[1 + side] = s->colors[0];
  for (uint32_t side = 0; side < 4; ++side) {
    Decl* d = win_decl_of(w, kPropBorderTopColor + side);
    if (d == nullptr) continue;
    Cv* v = first_value(d);
    uint32_t kind = keyword_kind(v);
    uint32_t c = 0;
    if (kind == kKwInherit) {
      s->colors[1 + side] = parent->colors[1 + side];
    } else if (kind == kKwInitial || is_current_color(v)) {
      s->colors[1 + side] = s->colors[0];
    } else if (parse_color_value(v, &c)) {
      s->colors[1 + side] = c;
    }
  }
}

// ---------------------------------------------------------------------------
// compute_style
// ---------------------------------------------------------------------------

Result<Style> compute_style(const WinnerTable* winners, const Style* parent) {
  Result<Style> made = style_initial();
  if (made.status != 0) return made;
  Style* s = made.value;
  if (parent == nullptr) {
    Result<Style> stand = style_initial();
    if (stand.status != 0) return stand;
    parent = stand.value;
  }

  style_inherit_paint(s, parent);

  // The font size first: every other length depends on it. The document
  // element resolves rem against 16 px and then becomes the rem base.
  const bool root = computing_root != 0;
  double rem = root ? 16.0 : root_font_size;
  s->font_size = parent->font_size;
  compute_font_size(winners, s, parent, rem);
  const double fs = s->font_size;
  if (root) {
    root_fs_set(fs);
    rem = fs;
  }

  compute_display(winners, s, parent);
  compute_paint_colors(winners, s, parent, rem);

  s->lengths[kSlotLineHeight] = parent->lengths[kSlotLineHeight];
  s->pcts[kSlotLineHeight] = parent->pcts[kSlotLineHeight];
  s->units[kSlotLineHeight] = parent->units[kSlotLineHeight];
  compute_box_lengths(winners, s, parent, fs, rem);

  uint32_t status = compute_paint(winners, s, parent);
  if (status != 0) return {status, nullptr};
  status = compute_leap_paint(winners, s);
  if (status != 0) return {status, nullptr};

  s->text_align = parent->text_align;
  s->white_space = parent->white_space;
  status = compute_leap_text(winners, s, parent, rem);
  if (status != 0) return {status, nullptr};

  compute_keywords(winners, s, parent);

  status = compute_css2(winners, s, parent, fs, rem);
  if (status != 0) return {status, nullptr};
  status = compute_layout2(winners, s, parent, fs, rem);
  if (status != 0) return {status, nullptr};
  return {0, s};
}

}  // namespace cascade
