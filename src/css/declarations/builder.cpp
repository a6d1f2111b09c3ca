// Declaration blocks and the declaration builder: every declaration of a
// block becomes one or more Decl records, shorthands expanded.
#include "css/declarations/builder.h"

#include <cstring>

#include "css/declarations/builder_internal.h"
#include "css/style/decl.h"
#include "css/style/props.h"
#include "css/values/color.h"
#include "css/values/gradient.h"
#include "css/values/grid.h"
#include "css/values/image.h"
#include "css/values/values.h"

namespace cascade {

namespace {

struct BuilderStats {
  uint64_t w_empty, w_ein, w_more, d_custom, d_pending, d_direct, d_cvsum, d_cvroh;
};
BuilderStats stats = {};

inline bool name_is(const Chain* name, const char* lit) {
  return node::chain_equal_ascii_small(name, lit, std::strlen(lit));
}

inline bool is_delim(const Cv* node, uint32_t cp) {
  return node != nullptr && node->kind == tok::kDelim && node::chain_len(node->text) == 1 &&
         node::chain_at(node->text, 0) == cp;
}

OkResult expand_all(Cv* value, bool important, rt::GcVec* out) {
  if (non_ws_count(value) != 1) return {0, false};
  Cv* kw = non_ws_at(value, 0);
  int32_t kind = keyword_kind(kw);
  if (kind == 0) return {0, false};
  for (uint32_t id = 0; id < property_count; ++id) {
    Result<Cv> v;
    if (kind == 3)
      v = property_inherited(id) ? made_up_word("inherit", 7) : made_up_initial();
    else
      v = single_value(kw);
    if (v.status != 0) return {1, false};
    OkResult r = append_one(id, v.value, important, out);
    if (r.status != 0) return r;
  }
  return {0, true};
}

bool is_image_item(const Cv* item) {
  if (item->kind == tok::kUrl) return true;
  if (item->kind != cv::kFunction) return false;
  return is_gradient_function(item) || is_url_function(item) || is_image_set_function(item);
}

OkResult expand_background(Cv* value, bool important, rt::GcVec* out) {
  uint64_t n = non_ws_count(value);
  if (n == 1 && keyword_kind(non_ws_at(value, 0)) != 0) {
    Cv* kw = non_ws_at(value, 0);
    OkResult r = append_item(kPropBackgroundColor, kw, important, out);
    if (r.status != 0) return r;
    r = append_item(kPropBackgroundImage, kw, important, out);
    if (r.status != 0) return r;
    return {0, true};
  }
  Result<Cv> tr = made_up_word("transparent", 11);
  if (tr.status != 0) return {1, false};
  OkResult r = append_one(kPropBackgroundColor, tr.value, important, out);
  if (r.status != 0) return r;

  Result<Cv> images = cv::list_new();
  if (images.status != 0) return {1, false};
  Result<Cv> positions = cv::list_new();
  if (positions.status != 0) return {1, false};
  Result<Cv> sizes = cv::list_new();
  if (sizes.status != 0) return {1, false};
  uint64_t n_images = 0, n_positions = 0, n_sizes = 0;
  bool after_slash = false, stop_at_comma = false;
  Cv* last_comma = nullptr;
  for (uint64_t i = 0; i < n; ++i) {
    Cv* item = non_ws_at(value, i);
    if (item->kind == tok::kComma) {
      if (stop_at_comma) break;
      last_comma = item;
    }
    if (is_delim(item, '/')) {
      after_slash = true;
      continue;
    }
    if (is_image_item(item)) {
      if (n_images > 0 && last_comma != nullptr) {
        if (cv::kids_append(images.value, last_comma) != 0) return {1, false};
      }
      if (cv::kids_append(images.value, item) != 0) return {1, false};
      ++n_images;
      if (item->kind == tok::kUrl || is_url_function(item) || is_image_set_function(item))
        stop_at_comma = true;
      continue;
    }
    if (is_repeat_word(item)) {
      r = append_item(kPropBackgroundRepeat, item, important, out);
      if (r.status != 0) return r;
      continue;
    }
    uint32_t color = 0;
    if (parse_color_value(item, &color) || is_current_color(item)) {
      r = append_item(kPropBackgroundColor, item, important, out);
      if (r.status != 0) return r;
      continue;
    }
    if (after_slash) {
      if (cv::kids_append(sizes.value, item) != 0) return {1, false};
      ++n_sizes;
    } else {
      if (cv::kids_append(positions.value, item) != 0) return {1, false};
      ++n_positions;
    }
  }
  if (n_images > 0) {
    r = append_one(kPropBackgroundImage, images.value, important, out);
    if (r.status != 0) return r;
  }
  if (n_positions > 0) {
    r = append_one(kPropBackgroundPosition, positions.value, important, out);
    if (r.status != 0) return r;
  }
  if (n_sizes > 0) {
    r = append_one(kPropBackgroundSize, sizes.value, important, out);
    if (r.status != 0) return r;
  }
  return {0, true};
}

OkResult expand_container(Cv* value, bool important, rt::GcVec* out) {
  uint64_t n = non_ws_count(value), slash = n;
  for (uint64_t i = 0; i < n; ++i)
    if (is_delim(non_ws_at(value, i), '/')) slash = i;
  if (slash == 0) return {0, false};
  OkResult r = append_item(kPropContainerName, non_ws_at(value, 0), important, out);
  if (r.status != 0) return r;
  if (slash + 1 < n) {
    r = append_item(kPropContainerType, non_ws_at(value, slash + 1), important, out);
    if (r.status != 0) return r;
  }
  return {0, true};
}

// gap, grid-gap and border-spacing: one or two items to an id pair.
OkResult expand_two(uint32_t first_id, uint32_t second_id, Cv* value, bool important,
                    rt::GcVec* out) {
  uint64_t n = non_ws_count(value);
  if (n == 0 || n > 2) return {0, false};
  OkResult r = append_item(first_id, non_ws_at(value, 0), important, out);
  if (r.status != 0) return r;
  r = append_item(second_id, non_ws_at(value, n == 2 ? 1 : 0), important, out);
  if (r.status != 0) return r;
  return {0, true};
}

}  // namespace

bool is_important_word(const Cv* node) {
  return node != nullptr && node->kind == tok::kIdent &&
         node::chain_equal_ascii_small(node->text, "important", 9);
}

bool is_bang_delim(const Cv* node) {
  return is_delim(node, '!');
}

OkResult expand_logical_pair(uint32_t start_id, uint32_t end_id, Cv* value, bool important,
                             rt::GcVec* out) {
  uint64_t n = non_ws_count(value);
  if (n == 0 || n > 2) return {0, false};
  OkResult r = append_item(start_id, non_ws_at(value, 0), important, out);
  if (r.status != 0) return r;
  r = append_item(end_id, non_ws_at(value, n == 2 ? 1 : 0), important, out);
  if (r.status != 0) return r;
  return {0, true};
}

OkResult append_declaration(Chain* name, Cv* value, bool important, rt::GcVec* out) {
  uint64_t n = non_ws_count(value);
  if (n == 0)
    ++stats.w_empty;
  else if (n == 1)
    ++stats.w_ein;
  else
    ++stats.w_more;
  uint64_t children = value == nullptr ? 0 : cv::cv_kids_count(value);
  uint32_t flags = important ? kDeclImportant : 0;

  if (is_custom_name(name)) {
    ++stats.d_custom;
    stats.d_cvsum += children;
    stats.d_cvroh += children;
    Result<Decl> d = decl_new_custom(name, value, flags);
    if (d.status != 0) return {1, false};
    OkResult r = decls_append(out, d.value);
    return {r.status, r.status == 0};
  }
  if (has_var(value)) {
    ++stats.d_pending;
    stats.d_cvsum += children;
    stats.d_cvroh += children;
    Result<Decl> d = decl_new_custom(name, value, flags);
    if (d.status != 0) return {1, false};
    d.value->prop = property_pending;
    OkResult r = decls_append(out, d.value);
    return {r.status, r.status == 0};
  }
  uint32_t id = property_id(name);
  if (id != property_unknown) {
    ++stats.d_direct;
    stats.d_cvsum += children;
    OkResult r = append_one(id, value, important, out);
    return {r.status, r.status == 0};
  }

  if (name_is(name, "all")) return expand_all(value, important, out);
  if (name_is(name, "border-radius")) return radius_shorthand(value, important, out);
  if (name_is(name, "outline")) return outline_shorthand(value, important, out);
  if (name_is(name, "font")) return font_shorthand(value, important, out);
  if (name_is(name, "background")) return expand_background(value, important, out);
  uint32_t start_id = 0, end_id = 0;
  if (logical_pair(name, &start_id, &end_id))
    return expand_logical_pair(start_id, end_id, value, important, out);
  if (is_inset_shorthand(name)) return expand_box(kPropTop, value, important, out);
  uint32_t group = shorthand_group(name);
  if (group != property_unknown) return expand_box(group, value, important, out);
  if (is_flex_shorthand(name)) return expand_flex(value, important, out);
  if (name_is(name, "container")) return expand_container(value, important, out);
  if (is_overflow_shorthand(name)) return expand_overflow(value, important, out);
  if (name_is(name, "gap") || name_is(name, "grid-gap"))
    return expand_two(kPropRowGap, kPropColumnGap, value, important, out);
  if (name_is(name, "border-spacing"))
    return expand_two(kPropBorderSpacingH, kPropBorderSpacingV, value, important, out);
  bool column = name_is(name, "grid-column"), row = name_is(name, "grid-row");
  if (column || row || name_is(name, "grid-area"))
    return grid_place_shorthand(value, important, column, row, out);
  if (name_is(name, "grid-template")) return grid_template_shorthand(value, important, out);
  // A grid value with auto-flow goes on to the remaining tests, none of
  // which takes the name grid.
  if (name_is(name, "grid") && !has_auto_flow(value))
    return grid_template_shorthand(value, important, out);
  if (is_flex_flow_shorthand(name)) return expand_flex_flow(value, important, out);
  uint32_t place = place_shorthand(name);
  if (place != property_unknown) return expand_place(place, value, important, out);
  uint32_t side = border_side_shorthand(name);
  if (side < 4) return expand_border_side(side, value, important, out);
  if (is_border_shorthand(name)) return expand_border(value, important, out);
  return {0, false};
}

Result<rt::GcVec> parse_block_declarations(Cv* block) {
  rt::VecResult vr = rt::gcvec_new();
  if (vr.status != 0) return {1, nullptr};
  rt::GcVec* out = vr.vec;
  uint64_t n = block == nullptr ? 0 : cv::cv_kids_count(block);
  uint64_t i = 0;
  while (i < n) {
    Cv* c = cv::cv_kid(block, i);
    int32_t kind = c == nullptr ? 0 : c->kind;
    if (kind == tok::kWhitespace || kind == tok::kSemicolon) {
      ++i;
      continue;
    }
    if (kind == tok::kAtKeyword) {
      while (i < n) {
        Cv* s = cv::cv_kid(block, i);
        if (s != nullptr && s->kind == tok::kSemicolon) break;
        ++i;
      }
      continue;
    }
    Chain* name = nullptr;
    bool named = false;
    uint64_t start = i;
    if (kind == tok::kIdent) {
      uint64_t j = i + 1;
      while (j < n) {
        Cv* w = cv::cv_kid(block, j);
        if (w == nullptr || w->kind != tok::kWhitespace) break;
        ++j;
      }
      Cv* next = j < n ? cv::cv_kid(block, j) : nullptr;
      if (next != nullptr && next->kind == tok::kColon) {
        named = true;
        name = c->text;
        start = j + 1;
      } else {
        start = j;
      }
    }
    Result<Cv> list = cv::list_new();
    if (list.status != 0) return {1, nullptr};
    uint32_t state = 0;
    uint64_t bang_at = 0;
    uint64_t k = start;
    for (; k < n; ++k) {
      Cv* item = cv::cv_kid(block, k);
      if (item != nullptr && item->kind == tok::kSemicolon) break;
      if (item == nullptr) continue;
      if (item->kind == tok::kWhitespace) {
        // whitespace leaves the state as it is
      } else if (state == 0 && is_bang_delim(item)) {
        state = 1;
        bang_at = cv::cv_kids_count(list.value);
      } else if (state == 1 && is_important_word(item)) {
        state = 2;
      } else {
        state = 0;
      }
      if (cv::kids_append(list.value, item) != 0) return {1, nullptr};
    }
    i = k < n ? k + 1 : k;
    if (!named) continue;
    bool important = state == 2;
    if (important) cv::cv_truncate(list.value, bang_at);
    OkResult r = append_declaration(name, list.value, important, out);
    if (r.status != 0) return {1, nullptr};
  }
  return {0, out};
}

uint64_t w_empty() {
  return stats.w_empty;
}
uint64_t w_ein() {
  return stats.w_ein;
}
uint64_t w_more() {
  return stats.w_more;
}
uint64_t d_custom() {
  return stats.d_custom;
}
uint64_t d_pending() {
  return stats.d_pending;
}
uint64_t d_direct() {
  return stats.d_direct;
}
uint64_t d_cvsum() {
  return stats.d_cvsum;
}
uint64_t d_cvroh() {
  return stats.d_cvroh;
}

}  // namespace cascade
