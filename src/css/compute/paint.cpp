// The paint stage of compute_style: background colour, image, size,
// position, repeat and clip; corner radii; opacity and visibility; blend
// mode, filters and backdrop filters; box and text shadows; mask images;
// clip paths; object-fit and object-position; the line clamp; and, in
// compute_leap_paint, text-overflow and the outline.
#include <cstddef>

#include "css/compute/clip.h"
#include "css/compute/compute.h"
#include "css/compute/stage_internal.h"
#include "css/style/decl.h"
#include "css/style/style.h"
#include "css/values/calc.h"
#include "css/values/color.h"
#include "css/values/effects.h"
#include "css/values/gradient.h"
#include "css/values/image.h"
#include "css/values/values.h"

namespace cascade {

using namespace cstage;

namespace {

constexpr uint32_t kKwInherit = 1;
constexpr uint32_t kKwInitial = 2;

// Cascade rank of the user-agent stylesheet's normal declarations, and the
// first rank of the page author's.
constexpr uint32_t kRankAuthor = 512;
constexpr uint32_t kRankUserAgentEnd = 256;

// The author styled the element's box: a background colour, or any border
// width, style or colour.
bool author_styled_box(const WinnerTable* w) {
  auto authored = [w](uint32_t id) {
    return win_decl_of(w, id) != nullptr && w->win_level[id] >= kRankAuthor;
  };
  if (authored(kPropBackgroundColor)) return true;
  for (uint32_t id = kPropBorderTopWidth; id <= kPropBorderLeftWidth; ++id) {
    if (authored(id)) return true;
  }
  for (uint32_t id = kPropBorderTopStyle; id <= kPropBorderLeftColor; ++id) {
    if (authored(id)) return true;
  }
  return false;
}

void compute_radii(const WinnerTable* w, Style* s, double fs, double rem) {
  for (uint32_t k = 0; k < 4; ++k) {
    Decl* d = win_decl_of(w, kPropBorderTopLeftRadius + k);
    if (d == nullptr) continue;
    Cv* h = non_ws_at(d->value, 0);
    Cv* v = non_ws_at(d->value, 1);
    if (v == nullptr) v = h;
    Cv* parts[2] = {h, v};
    for (uint32_t axis = 0; axis < 2; ++axis) {
      double value = 0;
      uint32_t unit = 0;
      // A negative radius is no radius; the entry keeps its value.
      if (parse_length(parts[axis], &value, &unit, fs, rem) && value >= 0) {
        s->radii[2 * k + axis] = value;
        s->radius_units[2 * k + axis] = unit;
      }
    }
  }
  // Native rounding of form controls gives way to author styling: corners
  // that only the user-agent stylesheet rounds are squared once the author
  // paints the box.
  Decl* top_left = win_decl_of(w, kPropBorderTopLeftRadius);
  if (top_left != nullptr && w->win_level[kPropBorderTopLeftRadius] < kRankUserAgentEnd &&
      author_styled_box(w)) {
    for (uint32_t i = 0; i < 8; ++i) {
      s->radii[i] = 0;
      s->radius_units[i] = kUnitPx;
    }
  }
}

void compute_background_image(const WinnerTable* w, Style* s, double fs, double rem,
                              uint32_t* status) {
  Decl* d = win_decl_of(w, kPropBackgroundImage);
  if (d == nullptr) return;
  s->bg_img_above = 0;
  Cv* v = first_value(d);
  if (is_ident_none(v)) {
    s->gradient_kind = 0;
    s->bg_image = nullptr;
  } else if (is_image_set_function(v)) {
    s->bg_image = image_set_pick(v);
  } else if (is_url_function(v)) {
    s->bg_image = first_string_arg(v);
  } else if (tk_is(v, cv::kFunction)) {
    parse_gradient(v, s, fs, rem);
  } else if (tk_is(v, tok::kUrl)) {
    s->bg_image = v;
  }
  *status = parse_bg_more_layers(d->value, s, fs, rem);
}

uint32_t compute_mask_image(const WinnerTable* w, Style* s, double fs, double rem) {
  Decl* d = win_decl_of(w, kPropMaskImage);
  if (d == nullptr) return 0;
  Cv* v = first_value(d);
  if (is_ident_none(v)) {
    s->mask_image = nullptr;
    s->mask_grad = nullptr;
    s->mask_rad = nullptr;
  } else if (is_fn(v, "linear-gradient") || is_fn(v, "-webkit-linear-gradient")) {
    // Linear mask gradients are read again at paint time, against the box.
    s->mask_grad = v;
  } else if (is_gradient_function(v)) {
    Result<Style> holder = style_new();
    if (holder.status != 0) return holder.status;
    parse_gradient(v, holder.value, fs, rem);
    if (holder.value->gradient_kind == 2 || holder.value->gradient_kind == 3) {
      s->mask_grad = v;
      s->mask_rad = holder.value;
    }
  } else if (tk_is(v, tok::kUrl)) {
    s->mask_image = v;
  } else if (is_url_function(v)) {
    s->mask_image = first_string_arg(v);
  }
  return 0;
}

uint32_t compute_clips(const WinnerTable* w, Style* s, double fs, double rem) {
  if (Decl* d = win_decl_of(w, kPropClipPath)) {
    clip::FormResult r = clip::form_read(d->value, fs, rem);
    if (r.status != 0) return r.status;
    if (r.value != nullptr) {
      clip::FormResult copy = clip::form_without_token(r.value);
      if (copy.status != 0) return copy.status;
      s->clip_path = copy.value;
    }
  }
  if (Decl* d = win_decl_of(w, kPropClip)) {
    clip::FormResult r = clip::form_read_clip(d->value, fs, rem);
    if (r.status != 0) return r.status;
    if (r.value != nullptr) {
      clip::FormResult copy = clip::form_without_token(r.value);
      if (copy.status != 0) return copy.status;
      s->clip_alt = copy.value;
    }
  }
  if (Decl* d = win_decl_of(w, kPropClipRule)) {
    uint32_t rule = clip::rule_read(d->value);
    if (rule != 2) s->clip_rule = rule;
  }
  return 0;
}

// A parent that paints its text with its background gradient passes that
// clip on to a child without a background of its own.
void inherit_text_clip(const WinnerTable* w, Style* s, const Style* parent) {
  if (parent == nullptr || parent->background_clip != 3 || parent->gradient_kind == 0) return;
  if (s->gradient_kind != 0 || win_decl_of(w, kPropBackgroundClip) != nullptr) return;
  if ((s->colors[5] >> 24) != 0) return;
  s->background_clip = 3;
  s->gradient_kind = parent->gradient_kind;
  s->gradient_angle = parent->gradient_angle;
  s->gradient_corner = parent->gradient_corner;
  s->gradient_count = parent->gradient_count;
  s->gradient_repeating = parent->gradient_repeating;
  s->gradient_shape = parent->gradient_shape;
  for (uint32_t i = 0; i < 6; ++i) s->gradient_geo[i] = parent->gradient_geo[i];
  for (uint32_t i = 0; i < 12; ++i) {
    s->gradient_colors[i] = parent->gradient_colors[i];
    s->gradient_pos[i] = parent->gradient_pos[i];
    s->gradient_pos_pct[i] = parent->gradient_pos_pct[i];
    s->gradient_pos_calc[i] = parent->gradient_pos_calc[i];
  }
}

}  // namespace

uint32_t compute_paint(const WinnerTable* w, Style* s, const Style* parent) {
  const double fs = s->font_size;
  const double rem = root_font_size;

  // Inherited paint fields.
  s->visibility = parent->visibility;
  for (uint32_t i = 0; i < 3; ++i) s->text_shadow[i] = parent->text_shadow[i];
  s->text_shadow_color = parent->text_shadow_color;
  s->has_text_shadow = parent->has_text_shadow;

  if (Decl* d = win_decl_of(w, kPropBackgroundColor)) {
    Cv* v = first_value(d);
    uint32_t kind = keyword_kind(v);
    uint32_t c = 0;
    if (kind == kKwInherit) {
      s->colors[5] = parent->colors[5];
    } else if (kind == kKwInitial) {
      s->colors[5] = 0;
    } else if (is_current_color(v)) {
      s->colors[5] = s->colors[0];
    } else if (parse_color_value(v, &c)) {
      s->colors[5] = c;
    } else if (is_ident_transparent(v)) {
      s->colors[5] = 0;
    }
  }

  compute_radii(w, s, fs, rem);

  if (Decl* d = win_decl_of(w, kPropOpacity)) {
    Cv* v = first_value(d);
    if (keyword_kind(v) == kKwInherit) {
      s->opacity = parent->opacity;
    } else if (tk_number(v)) {
      s->opacity = clamp_unit(number_of(v));
    } else if (tk_percent(v)) {
      s->opacity = clamp_unit(number_of(v) / 100);
    }
  }

  if (Cv* v = win_first(w, kPropVisibility)) {
    if (is_word(v, "visible")) {
      s->visibility = 0;
    } else if (is_word(v, "hidden")) {
      s->visibility = 1;
    } else if (is_word(v, "collapse")) {
      s->visibility = 2;
    }
  }

  if (Cv* v = win_first(w, kPropBackgroundClip)) {
    if (is_word(v, "border-box")) {
      s->background_clip = 0;
    } else if (is_word(v, "padding-box")) {
      s->background_clip = 1;
    } else if (is_word(v, "content-box")) {
      s->background_clip = 2;
    } else if (is_word(v, "text")) {
      s->background_clip = 3;
    }
  }

  if (Decl* d = win_decl_of(w, kPropMixBlendMode)) s->blend_mode = value_blend_mode(first_value(d));

  if (Cv* v = win_whole(w, kPropFilter)) parse_filter_list(v, s, false, fs, rem);
  if (Cv* v = win_whole(w, kPropBackdropFilter)) parse_filter_list(v, s, true, fs, rem);

  if (Decl* d = win_decl_of(w, kPropObjectFit)) {
    Cv* v = first_value(d);
    uint32_t fit = 0;
    if (is_word(v, "contain")) {
      fit = 1;
    } else if (is_word(v, "cover")) {
      fit = 2;
    } else if (is_word(v, "none")) {
      fit = 3;
    } else if (is_word(v, "scale-down")) {
      fit = 4;
    }
    s->object_fit = fit;
  }

  if (Cv* v = win_whole(w, kPropObjectPosition)) {
    // The background-position reader does the reading; the background's own
    // position is kept aside meanwhile.
    const double pos[2] = {s->bg_pos[0], s->bg_pos[1]};
    const uint32_t units[2] = {s->bg_pos_units[0], s->bg_pos_units[1]};
    const uint32_t geo_set = s->bg_geo_set;
    s->bg_pos[0] = 50;
    s->bg_pos[1] = 50;
    s->bg_pos_units[0] = kUnitPercent;
    s->bg_pos_units[1] = kUnitPercent;
    parse_bg_position(v, s, fs, rem);
    for (uint32_t i = 0; i < 2; ++i) {
      s->object_position[i] = s->bg_pos[i];
      s->object_position_units[i] = s->bg_pos_units[i];
      s->bg_pos[i] = pos[i];
      s->bg_pos_units[i] = units[i];
    }
    s->bg_geo_set = geo_set;
  }

  if (Decl* d = win_decl_of(w, kPropLineClamp)) {
    Cv* v = first_value(d);
    if (tk_number(v)) {
      double x = number_of(v);
      if (x >= 1 && x < 100000) s->line_clamp = static_cast<uint32_t>(x);
    } else {
      s->line_clamp = 0;
    }
  }

  if (Cv* v = win_whole(w, kPropBoxShadow)) {
    parse_shadow(v, s, true, fs, rem);
    parse_shadow_more(v, s, fs, rem);
  }
  if (Cv* v = win_whole(w, kPropTextShadow)) parse_shadow(v, s, false, fs, rem);

  uint32_t status = 0;
  compute_background_image(w, s, fs, rem, &status);
  if (status != 0) return status;
  status = compute_mask_image(w, s, fs, rem);
  if (status != 0) return status;
  status = compute_clips(w, s, fs, rem);
  if (status != 0) return status;

  if (Cv* v = win_whole(w, kPropBackgroundSize)) parse_bg_size(v, s, fs, rem);
  if (Cv* v = win_whole(w, kPropBackgroundPosition)) parse_bg_position(v, s, fs, rem);
  if (Cv* v = win_whole(w, kPropBackgroundRepeat)) parse_bg_repeat(v, s);

  inherit_text_clip(w, s, parent);
  return 0;
}

uint32_t compute_leap_paint(const WinnerTable* w, Style* s) {
  if (is_word(win_first(w, kPropTextOverflow), "ellipsis")) s->text_overflow = 1;

  Cv* style_value = win_first(w, kPropOutlineStyle);
  s->outline_style = is_word(style_value, "auto") ? 4 : value_border_style(style_value);
  if (s->outline_style == 0) return 0;

  // Outline lengths resolve rem against 16 px on every element.
  const double fs = s->font_size;
  constexpr double kOutlineRem = 16;
  if (Cv* v = win_first(w, kPropOutlineWidth)) {
    double value = 0, pct = 0;
    uint32_t unit = 0;
    bool ok = (is_calc_function(v) || tk_dimension(v))
                  ? parse_length_full(v, &value, &pct, &unit, fs, kOutlineRem)
                  : parse_border_width(v, &value, &unit);
    // A negative width draws no outline ring; it is not stored.
    if (ok && unit == kUnitPx && value >= 0) s->outline_width = value;
  }

  s->outline_color = s->colors[0];
  if (Cv* v = win_first(w, kPropOutlineColor)) {
    uint32_t c = 0;
    if (!is_current_color(v) && parse_color_value(v, &c)) s->outline_color = c;
  }

  if (Cv* v = win_first(w, kPropOutlineOffset)) {
    double value = 0, pct = 0;
    uint32_t unit = 0;
    if (parse_length_full(v, &value, &pct, &unit, fs, kOutlineRem) && unit == kUnitPx)
      s->outline_offset = value;
  }
  return 0;
}

}  // namespace cascade
