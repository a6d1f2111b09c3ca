// The shorthand expansions: the four-sided groups, overflow, the place-
// shorthands, flex, flex-flow, the border shorthands, font, outline and
// border-radius, with the made-up values that stand in for omitted parts.
// Items are shared with the parsed value, never copied; each produced
// declaration gets its item wrapped in a new list node, which value
// compaction reduces to the item.
#include <cstring>

#include "css/declarations/builder.h"
#include "css/declarations/builder_internal.h"
#include "css/style/decl.h"
#include "css/style/props.h"
#include "css/style/style.h"
#include "css/values/color.h"
#include "css/values/font.h"
#include "css/values/values.h"

namespace cascade {

namespace {

inline bool name_is(const Chain* name, const char* lit) {
  return node::chain_equal_ascii_small(name, lit, std::strlen(lit));
}

// A new token node of the kind with the ASCII text.
Result<Cv> token_node(int32_t kind, const char* text, uint64_t n) {
  Result<Cv> t = cv::cv_new(kind);
  if (t.status != 0) return t;
  Result<Chain> c = cv::chain_from_ascii(text, n);
  if (c.status != 0) return {1, nullptr};
  t.value->text = c.value;
  return t;
}

Result<Cv> made_up(int32_t kind, const char* text, uint64_t n) {
  Result<Cv> t = token_node(kind, text, n);
  if (t.status != 0) return t;
  return single_value(t.value);
}

constexpr OkResult kOk = {0, true};
constexpr OkResult kReject = {0, false};
constexpr OkResult kNoMemory = {1, false};

}  // namespace

OkResult append_one(uint32_t id, Cv* value, bool important, rt::GcVec* out) {
  Result<Decl> d = decl_new(id, value, important ? kDeclImportant : 0);
  if (d.status != 0) return {1, false};
  return decls_append(out, d.value);
}

// One declaration of the id whose value is a new list holding the item.
OkResult append_item(uint32_t id, Cv* item, bool important, rt::GcVec* out) {
  Result<Cv> l = single_value(item);
  if (l.status != 0) return {1, false};
  return append_one(id, l.value, important, out);
}

// ---------------------------------------------------------------------------
// Name tests and helpers
// ---------------------------------------------------------------------------

bool is_inset_shorthand(const Chain* name) {
  return name_is(name, "inset");
}

uint32_t shorthand_group(const Chain* name) {
  if (name_is(name, "margin")) return kPropMarginTop;
  if (name_is(name, "padding")) return kPropPaddingTop;
  if (name_is(name, "border-width")) return kPropBorderTopWidth;
  if (name_is(name, "border-style")) return kPropBorderTopStyle;
  if (name_is(name, "border-color")) return kPropBorderTopColor;
  return property_unknown;
}

bool is_border_shorthand(const Chain* name) {
  return name_is(name, "border");
}

uint32_t border_side_shorthand(const Chain* name) {
  if (name_is(name, "border-top")) return 0;
  if (name_is(name, "border-right")) return 1;
  if (name_is(name, "border-bottom")) return 2;
  if (name_is(name, "border-left")) return 3;
  return 4;
}

bool is_flex_shorthand(const Chain* name) {
  return name_is(name, "flex");
}
bool is_flex_flow_shorthand(const Chain* name) {
  return name_is(name, "flex-flow");
}

uint32_t place_shorthand(const Chain* name) {
  if (name_is(name, "place-content")) return kPropAlignContent;
  if (name_is(name, "place-items")) return kPropAlignItems;
  if (name_is(name, "place-self")) return kPropAlignSelf;
  return property_unknown;
}

bool is_overflow_shorthand(const Chain* name) {
  return name_is(name, "overflow");
}

uint64_t box_index(uint64_t n, uint64_t side) {
  if (n == 1) return 0;
  if (n == 2) return side & 1;
  if (n == 3) return side == 3 ? 1 : side;
  return side;
}

Result<Cv> made_up_value(int32_t kind, uint32_t digit) {
  char c = static_cast<char>('0' + digit);
  return made_up(kind, &c, 1);
}

Result<Cv> made_up_initial() {
  return made_up(tok::kIdent, "initial", 7);
}
Result<Cv> made_up_word(const char* text, uint64_t n) {
  return made_up(tok::kIdent, text, n);
}
Result<Cv> made_up_medium() {
  return made_up(tok::kIdent, "medium", 6);
}

// ---------------------------------------------------------------------------
// Four-sided groups, overflow, place-, flex, flex-flow
// ---------------------------------------------------------------------------

OkResult expand_box(uint32_t first_id, Cv* value, bool important, rt::GcVec* out) {
  uint64_t n = non_ws_count(value);
  if (n == 0 || n > 4) return kReject;
  for (uint64_t s = 0; s < 4; ++s) {
    OkResult r = append_item(first_id + static_cast<uint32_t>(s), non_ws_at(value, box_index(n, s)),
                             important, out);
    if (r.status != 0) return r;
  }
  return kOk;
}

namespace {

// Two longhands from one or two items.
OkResult expand_pair(uint32_t first_id, uint32_t second_id, Cv* value, bool important,
                     rt::GcVec* out) {
  uint64_t n = non_ws_count(value);
  if (n == 0 || n > 2) return kReject;
  OkResult r = append_item(first_id, non_ws_at(value, 0), important, out);
  if (r.status != 0) return r;
  r = append_item(second_id, non_ws_at(value, n == 2 ? 1 : 0), important, out);
  if (r.status != 0) return r;
  return kOk;
}

}  // namespace

OkResult expand_overflow(Cv* value, bool important, rt::GcVec* out) {
  return expand_pair(kPropOverflowX, kPropOverflowY, value, important, out);
}

OkResult expand_place(uint32_t first_id, Cv* value, bool important, rt::GcVec* out) {
  uint32_t second = first_id == kPropAlignContent ? kPropJustifyContent
                    : first_id == kPropAlignItems ? kPropJustifyItems
                                                  : kPropJustifySelf;
  return expand_pair(first_id, second, value, important, out);
}

OkResult expand_flex(Cv* value, bool important, rt::GcVec* out) {
  uint64_t n = non_ws_count(value);
  if (n == 0 || n > 3) return kReject;
  Cv* grow = nullptr;
  Cv* shrink = nullptr;
  Cv* basis = nullptr;
  Result<Cv> g = {0, nullptr}, s = {0, nullptr}, b = {0, nullptr};
  Cv* only = n == 1 ? non_ws_at(value, 0) : nullptr;
  if (is_ident_word(only, "none", 4)) {
    g = made_up_value(tok::kNumber, 0);
    if (g.status == 0) s = made_up_value(tok::kNumber, 0);
    if (s.status == 0 && g.status == 0) b = single_value(only);
  } else if (is_ident_word(only, "auto", 4)) {
    g = made_up_value(tok::kNumber, 1);
    if (g.status == 0) s = made_up_value(tok::kNumber, 1);
    if (s.status == 0 && g.status == 0) b = made_up_word("auto", 4);
  } else if (is_ident_word(only, "initial", 7)) {
    g = made_up_value(tok::kNumber, 0);
    if (g.status == 0) s = made_up_value(tok::kNumber, 1);
    if (s.status == 0 && g.status == 0) b = made_up_word("auto", 4);
  } else {
    for (uint64_t i = 0; i < n; ++i) {
      Cv* item = non_ws_at(value, i);
      if (item->kind == tok::kNumber && shrink == nullptr && basis == nullptr) {
        if (grow == nullptr)
          grow = item;
        else
          shrink = item;
      } else if (basis == nullptr) {
        basis = item;
      } else {
        return kReject;
      }
    }
    g = grow != nullptr ? single_value(grow) : made_up_value(tok::kNumber, 1);
    if (g.status == 0)
      s = shrink != nullptr ? single_value(shrink) : made_up_value(tok::kNumber, 1);
    if (g.status == 0 && s.status == 0)
      b = basis != nullptr ? single_value(basis) : made_up_value(tok::kPercentage, 0);
  }
  if (g.status != 0 || s.status != 0 || b.status != 0) return kNoMemory;
  OkResult r = append_one(kPropFlexGrow, g.value, important, out);
  if (r.status == 0) r = append_one(kPropFlexShrink, s.value, important, out);
  if (r.status == 0) r = append_one(kPropFlexBasis, b.value, important, out);
  if (r.status != 0) return r;
  return kOk;
}

OkResult expand_flex_flow(Cv* value, bool important, rt::GcVec* out) {
  uint64_t n = non_ws_count(value);
  if (n == 0 || n > 2) return kReject;
  for (uint64_t i = 0; i < n; ++i) {
    Cv* item = non_ws_at(value, i);
    uint32_t code = 0;
    OkResult r = kOk;
    if (value_flex_direction(item, &code))
      r = append_item(kPropFlexDirection, item, important, out);
    else if (value_flex_wrap(item, &code))
      r = append_item(kPropFlexWrap, item, important, out);
    if (r.status != 0) return r;
  }
  return kOk;
}

// ---------------------------------------------------------------------------
// Border shorthands
// ---------------------------------------------------------------------------

namespace {

enum Part : uint32_t { kPartNone = 0, kPartWidth, kPartStyle, kPartColor };

Part border_part(const Cv* item) {
  if (value_border_style(item) != 0 || is_ident_word(item, "none", 4)) return kPartStyle;
  uint32_t color = 0;
  if (parse_color_value(item, &color)) return kPartColor;
  double w = 0;
  uint32_t unit = 0;
  if (parse_border_width(item, &w, &unit)) return kPartWidth;
  return kPartNone;
}

uint32_t part_first_id(Part p) {
  return p == kPartWidth   ? kPropBorderTopWidth
         : p == kPartStyle ? kPropBorderTopStyle
                           : kPropBorderTopColor;
}

// The made-up value of a missing part.
Result<Cv> missing_value(Part p) {
  return p == kPartWidth ? made_up_medium() : made_up_initial();
}

// sides: 1 for a border side shorthand (first side `side`), 4 for border.
OkResult expand_border_sides(uint32_t side, uint32_t sides, Cv* value, bool important,
                             rt::GcVec* out) {
  uint64_t n = non_ws_count(value);
  if (n == 0 || n > 3) return kReject;
  bool complete = true;
  bool seen[4] = {false, false, false, false};
  for (uint64_t i = 0; i < n; ++i) {
    Cv* item = non_ws_at(value, i);
    Part p = border_part(item);
    if (p == kPartNone) {
      complete = false;
      continue;
    }
    seen[p] = true;
    Result<Cv> l = single_value(item);
    if (l.status != 0) return kNoMemory;
    for (uint32_t k = 0; k < sides; ++k) {
      OkResult r = append_one(part_first_id(p) + side + k, l.value, important, out);
      if (r.status != 0) return r;
    }
  }
  if (complete) {
    for (Part p : {kPartWidth, kPartStyle, kPartColor}) {
      if (seen[p]) continue;
      for (uint32_t k = 0; k < sides; ++k) {
        Result<Cv> v = missing_value(p);
        if (v.status != 0) return kNoMemory;
        OkResult r = append_one(part_first_id(p) + side + k, v.value, important, out);
        if (r.status != 0) return r;
      }
    }
  }
  return kOk;
}

}  // namespace

OkResult expand_border_side(uint32_t side, Cv* value, bool important, rt::GcVec* out) {
  return expand_border_sides(side, 1, value, important, out);
}

OkResult expand_border(Cv* value, bool important, rt::GcVec* out) {
  return expand_border_sides(0, 4, value, important, out);
}

// ---------------------------------------------------------------------------
// font
// ---------------------------------------------------------------------------

bool font_system_keyword(const Cv* item) {
  static const char* const kWords[] = {"caption",     "icon",          "menu",
                                       "message-box", "small-caption", "status-bar"};
  for (const char* w : kWords)
    if (is_ident_word(item, w, std::strlen(w))) return true;
  return false;
}

bool font_variant_or_width_word(const Cv* item) {
  static const char* const kWords[] = {"small-caps", "ultra-condensed", "extra-condensed",
                                       "condensed",  "semi-condensed",  "semi-expanded",
                                       "expanded",   "extra-expanded",  "ultra-expanded"};
  for (const char* w : kWords)
    if (is_ident_word(item, w, std::strlen(w))) return true;
  return false;
}

bool font_size_token(const Cv* item) {
  if (item == nullptr) return false;
  if (item->kind == tok::kDimension || item->kind == tok::kPercentage) return true;
  if (item->kind == tok::kNumber) return chain_number(item->text) == 0.0;
  if (item->kind == cv::kFunction) return true;
  double px = 0;
  return font_size_keyword(item, &px) || is_ident_word(item, "smaller", 7) ||
         is_ident_word(item, "larger", 6) || is_ident_word(item, "xxx-large", 9);
}

bool is_angle_token(const Cv* item) {
  if (item == nullptr || item->kind != tok::kDimension) return false;
  const Chain* u = item->unit;
  return node::chain_equal_ascii_small(u, "deg", 3) || node::chain_equal_ascii_small(u, "rad", 3) ||
         node::chain_equal_ascii_small(u, "grad", 4) || node::chain_equal_ascii_small(u, "turn", 4);
}

OkResult font_shorthand(Cv* value, bool important, rt::GcVec* out) {
  static const uint32_t kIds[5] = {kPropFontStyle, kPropFontWeight, kPropFontSize, kPropLineHeight,
                                   kPropFontFamily};
  uint64_t n = non_ws_count(value);
  if (n == 0) return kReject;
  if (n == 1) {
    Cv* item = non_ws_at(value, 0);
    if (keyword_kind(item) != 0) {
      Result<Cv> l = single_value(item);
      if (l.status != 0) return kNoMemory;
      for (uint32_t id : kIds) {
        OkResult r = append_one(id, l.value, important, out);
        if (r.status != 0) return r;
      }
      return kOk;
    }
    if (font_system_keyword(item)) {
      static const char* const kWords[5] = {"normal", "normal", "small", "normal", "sans-serif"};
      for (int k = 0; k < 5; ++k) {
        Result<Cv> v = made_up_word(kWords[k], std::strlen(kWords[k]));
        if (v.status != 0) return kNoMemory;
        OkResult r = append_one(kIds[k], v.value, important, out);
        if (r.status != 0) return r;
      }
      return kOk;
    }
  }

  // Prefix (style, weight, variant and width words) and size.
  uint64_t count = value_count(value);
  Cv* style = nullptr;
  Cv* weight = nullptr;
  Cv* size = nullptr;
  Cv* line_height = nullptr;
  uint32_t prefix = 0;
  uint64_t i = 0;
  for (; i < count && size == nullptr; ++i) {
    Cv* item = value_at(value, i);
    if (item == nullptr || item->kind == tok::kWhitespace) continue;
    bool taken = false;
    uint32_t code = 0;
    if (prefix < 4) {
      if (is_ident_word(item, "normal", 6)) {
        taken = true;
      } else if (style == nullptr && value_font_style(item, &code)) {
        style = item;
        taken = true;
        if (is_ident_word(item, "oblique", 7)) {
          uint64_t j = i + 1;
          while (j < count && value_at(value, j) != nullptr &&
                 value_at(value, j)->kind == tok::kWhitespace)
            ++j;
          if (j < count && is_angle_token(value_at(value, j))) i = j;
        }
      } else if (weight == nullptr && value_font_weight(item, 400, &code)) {
        weight = item;
        taken = true;
      } else if (font_variant_or_width_word(item)) {
        taken = true;
      }
    }
    if (taken) {
      ++prefix;
      continue;
    }
    if (!font_size_token(item)) return kReject;
    size = item;
  }
  if (size == nullptr) return kReject;

  auto skip_ws = [&](uint64_t j) {
    while (j < count &&
           (value_at(value, j) == nullptr || value_at(value, j)->kind == tok::kWhitespace))
      ++j;
    return j;
  };
  // Line height after a solidus.
  uint64_t j = skip_ws(i);
  if (j < count && is_solidus(value_at(value, j))) {
    j = skip_ws(j + 1);
    if (j >= count) return kReject;
    line_height = value_at(value, j);
    i = j + 1;
  }

  // Family: identifiers, strings, commas and whitespace up to the last item
  // that is not whitespace.
  uint64_t from = skip_ws(i), end = count;
  while (end > from && (value_at(value, end - 1) == nullptr ||
                        value_at(value, end - 1)->kind == tok::kWhitespace))
    --end;
  if (from >= end) return kReject;
  Result<Cv> family = cv::list_new();
  if (family.status != 0) return kNoMemory;
  for (uint64_t k = from; k < end; ++k) {
    Cv* item = value_at(value, k);
    if (item == nullptr) continue;
    int32_t kind = item->kind;
    if (kind != tok::kIdent && kind != tok::kString && kind != tok::kComma &&
        kind != tok::kWhitespace)
      return kReject;
    if (cv::kids_append(family.value, item) != 0) return kNoMemory;
  }

  Cv* parts[5] = {style, weight, size, line_height, nullptr};
  for (int k = 0; k < 5; ++k) {
    Result<Cv> v;
    if (k == 4)
      v = family;
    else if (parts[k] != nullptr)
      v = single_value(parts[k]);
    else
      v = made_up_word("normal", 6);
    if (v.status != 0) return kNoMemory;
    OkResult r = append_one(kIds[k], v.value, important, out);
    if (r.status != 0) return r;
  }
  return kOk;
}

// ---------------------------------------------------------------------------
// outline and border-radius
// ---------------------------------------------------------------------------

OkResult outline_shorthand(Cv* value, bool important, rt::GcVec* out) {
  uint64_t n = non_ws_count(value);
  if (n == 0 || n > 3) return kReject;
  if (n == 1 && keyword_kind(non_ws_at(value, 0)) != 0) {
    Result<Cv> l = single_value(non_ws_at(value, 0));
    if (l.status != 0) return kNoMemory;
    for (uint32_t id : {119u, 120u, 121u}) {
      OkResult r = append_one(id, l.value, important, out);
      if (r.status != 0) return r;
    }
    return kOk;
  }
  Cv* width = nullptr;
  Cv* style = nullptr;
  Cv* color = nullptr;
  for (uint64_t i = 0; i < n; ++i) {
    Cv* item = non_ws_at(value, i);
    uint32_t c = 0;
    double w = 0;
    uint32_t unit = 0;
    if (style == nullptr && (value_border_style(item) != 0 || is_ident_word(item, "none", 4) ||
                             is_ident_word(item, "auto", 4)))
      style = item;
    else if (color == nullptr && (parse_color_value(item, &c) || is_ident_word(item, "invert", 6) ||
                                  is_current_color(item)))
      color = item;
    else if (width == nullptr && parse_border_width(item, &w, &unit))
      width = item;
    else
      return kReject;
  }
  Cv* parts[3] = {width, style, color};
  Result<Cv> values[3];
  for (int k = 0; k < 3; ++k) {
    values[k] = parts[k] != nullptr ? single_value(parts[k]) : made_up_initial();
    if (values[k].status != 0) return kNoMemory;
  }
  for (int k = 0; k < 3; ++k) {
    OkResult r = append_one(kPropOutlineWidth + k, values[k].value, important, out);
    if (r.status != 0) return r;
  }
  return kOk;
}

Cv* radius_pick(const Cv* value, uint64_t index, bool vertical) {
  uint64_t n = non_ws_count(value), seen = 0;
  bool in_vertical = false;
  for (uint64_t i = 0; i < n; ++i) {
    Cv* item = non_ws_at(value, i);
    if (is_solidus(item)) {
      in_vertical = true;
      continue;
    }
    if (in_vertical != vertical) continue;
    if (seen == index) return item;
    ++seen;
  }
  return nullptr;
}

OkResult radius_shorthand(Cv* value, bool important, rt::GcVec* out) {
  uint64_t n = non_ws_count(value), h = 0, v = 0;
  bool vertical = false;
  for (uint64_t i = 0; i < n; ++i) {
    if (is_solidus(non_ws_at(value, i)))
      vertical = true;
    else if (vertical)
      ++v;
    else
      ++h;
  }
  if (h == 0 || h > 4 || v > 4) return kReject;
  for (uint64_t c = 0; c < 4; ++c) {
    Result<Cv> l = single_value(radius_pick(value, box_index(h, c), false));
    if (l.status != 0) return kNoMemory;
    if (v > 0) {
      Result<Cv> ws = cv::cv_new(tok::kWhitespace);
      if (ws.status != 0) return kNoMemory;
      if (cv::kids_append(l.value, ws.value) != 0) return kNoMemory;
      if (cv::kids_append(l.value, radius_pick(value, box_index(v, c), true)) != 0)
        return kNoMemory;
    }
    OkResult r =
        append_one(kPropBorderTopLeftRadius + static_cast<uint32_t>(c), l.value, important, out);
    if (r.status != 0) return r;
  }
  return kOk;
}

}  // namespace cascade
