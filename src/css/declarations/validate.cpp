// Value validation for the CSS object model and @supports queries.
#include "css/declarations/validate.h"

#include "css/shapes/shape.h"
#include "css/style/decl.h"
#include "css/style/props.h"
#include "css/style/style.h"
#include "css/values/calc.h"
#include "css/values/cursor.h"
#include "css/values/grid.h"
#include "css/values/values.h"

namespace cascade {

namespace {

// A number token whose value survives a round trip through a signed 64-bit
// integer.
bool integral(const Cv* v) {
  if (v == nullptr || v->kind != tok::kNumber) return false;
  double d = chain_number(v->text);
  if (!(d > -9.2e18 && d < 9.2e18)) return false;
  return static_cast<double>(static_cast<int64_t>(d)) == d;
}

// Sizes: width, height and the min/max sizes.
bool size_valid(const Cv* item, bool max_size) {
  if (max_size ? is_ident_none(item) : is_word(item, "auto")) return true;
  if (is_word(item, "min-content") || is_word(item, "max-content") ||
      is_word(item, "fit-content") || is_word(item, "stretch"))
    return true;
  if (is_fn(item, "fit-content")) {
    if (fn_arg_count(item) != 1 || fn_parts(item, 0) != 1) return false;
    int32_t k = 0;
    double v = 0, p = 0;
    return breadth_of_pct(fn_arg(item, 0), &k, &v, &p, 16, 16) &&
           (k == track::kLength || k == track::kPercent || k == track::kLengthPercent);
  }
  double v = 0, p = 0;
  uint32_t u = 0;
  if (!parse_length_full(item, &v, &p, &u, 16, 16)) return false;
  if (is_calc_function(item)) return true;
  return v >= 0 && p >= 0;
}

}  // namespace

OkResult value_valid_text(tok::Tokens* store, const Chain* name, const uint32_t* text,
                          uint64_t count) {
  if (is_custom_name(name)) return {0, true};
  uint32_t id = property_id(name);
  uint32_t shorthand = chain_word(name, "grid")                                            ? 1
                       : chain_word(name, "grid-template")                                 ? 2
                       : (chain_word(name, "grid-column") || chain_word(name, "grid-row")) ? 3
                       : chain_word(name, "grid-area")                                     ? 4
                                                                                           : 0;
  if (id == property_unknown && shorthand == 0) return {0, true};
  tok::tokenize_ptr(store, text, count);
  cv::Cursor c;
  cv::parser_new(&c, store);
  cv::Result<Cv> list = cv::parse_component_value_list(&c);
  if (list.status != 0 || list.value == nullptr) return {0, false};
  switch (shorthand) {
    case 1:
      return value_valid_grid_short(list.value, true);
    case 2:
      return value_valid_grid_short(list.value, false);
    case 3:
      return value_valid_grid_lines(list.value, 2);
    case 4:
      return value_valid_grid_lines(list.value, 4);
    default:
      return value_valid(id, list.value);
  }
}

OkResult value_valid(uint32_t prop, const Cv* value) {
  if (value == nullptr) return {0, true};
  uint64_t n = vals_nws_count(value);
  if (n == 0) return {0, false};
  if (has_var(value)) return {0, true};
  const Cv* first = vals_nws_at(value, 0);
  if (n == 1 && keyword_kind(first) != 0) return {0, true};
  uint32_t code = 0;
  switch (prop) {
    case kPropCursor:
      return {0, cursor_value_valid(value)};
    case kPropPointerEvents:
      return {0, pevents_value_valid(value)};
    case kPropClipPath: {
      clip::FormResult f = clip::form_read(value, 16, 16);
      return {f.status, f.value != nullptr};
    }
    case kPropClip: {
      clip::FormResult f = clip::form_read_clip(value, 16, 16);
      return {f.status, f.value != nullptr};
    }
    case kPropClipRule:
      return {0, clip::rule_read(value) <= 1};
    case kPropGridTemplateColumns:
    case kPropGridTemplateRows: {
      if (n == 1 && is_ident_none(first)) return {0, true};
      for (uint64_t i = 0; i < n; ++i)
        if (is_calc_function(vals_nws_at(value, i))) return {0, true};
      Result<track::TrackList> list = parse_track_list(value, 16, 16);
      if (list.status != 0) return {1, false};
      if (list.value == nullptr) return {0, false};
      return tracelist_strict(value);
    }
    case kPropGridAutoColumns:
    case kPropGridAutoRows: {
      for (uint64_t i = 0; i < n; ++i) {
        const Cv* item = vals_nws_at(value, i);
        if (item->kind == cv::kSquareBlock) return {0, false};
        OkResult s = tracksize_strict(item);
        if (s.status != 0 || !s.ok) return s;
        Result<track::Track> t = track_size_of(item, 16, 16);
        if (t.status != 0) return {1, false};
        if (t.value == nullptr) return {0, false};
      }
      return {0, true};
    }
    case kPropGridAutoFlow: {
      uint32_t directions = 0, dense = 0;
      for (uint64_t i = 0; i < n; ++i) {
        const Cv* item = vals_nws_at(value, i);
        if (is_word(item, "row") || is_word(item, "column"))
          ++directions;
        else if (is_word(item, "dense"))
          ++dense;
      }
      return {0, directions <= 1 && dense <= 1 && value_grid_flow(value, &code)};
    }
    case kPropGridTemplateAreas: {
      if (n == 1 && is_ident_none(first)) return {0, true};
      Result<track::AreaMap> map = parse_grid_areas(value);
      return {map.status, map.value != nullptr};
    }
    case kPropGridColumnStart:
    case kPropGridColumnEnd:
    case kPropGridRowStart:
    case kPropGridRowEnd:
      return grid_line_strict(value);
    default:
      break;
  }
  // The remaining checks take exactly one item.
  bool one = n == 1;
  switch (prop) {
    case kPropFlexBasis: {
      if (!one || is_ident_none(first)) return {0, false};
      if (is_word(first, "auto") || is_word(first, "content") || is_word(first, "min-content") ||
          is_word(first, "max-content") || is_word(first, "fit-content"))
        return {0, true};
      double v = 0, p = 0;
      uint32_t u = 0;
      return {0, parse_length_full(first, &v, &p, &u, 16, 16) && v >= 0 && p >= 0};
    }
    case kPropWidth:
    case kPropHeight:
    case kPropMinWidth:
    case kPropMinHeight:
      return {0, one && size_valid(first, false)};
    case kPropMaxWidth:
    case kPropMaxHeight:
      return {0, one && size_valid(first, true)};
    case kPropZIndex:
      return {0, one && (is_word(first, "auto") || integral(first))};
    case kPropOrder:
      return {0, one && integral(first)};
    case kPropFlexGrow:
    case kPropFlexShrink:
      return {0, one && first->kind == tok::kNumber && chain_number(first->text) >= 0};
    case kPropDisplay:
      return {0, one && value_display(first, &code)};
    case kPropPosition:
      return {0, one && value_position(first, &code)};
    case kPropFloat:
      return {0, one && value_float(first, &code)};
    case kPropClear:
      return {0, one && value_clear(first, &code)};
    case kPropBoxSizing:
      return {0, one && value_box_sizing(first, &code)};
    case kPropFlexDirection:
      return {0, one && value_flex_direction(first, &code)};
    case kPropFlexWrap:
      return {0, one && value_flex_wrap(first, &code)};
    default:
      return {0, true};
  }
}

}  // namespace cascade
