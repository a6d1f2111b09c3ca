// Filters, blend modes, shadows, masks and the other paint-effect values.
#include "css/values/effects.h"

#include "css/style/style.h"
#include "css/syntax/tokenizer.h"
#include "css/values/color.h"
#include "css/values/values.h"
#include "lib/gc/rt.h"
#include "std/text/math.h"

namespace cascade {

namespace {

// A px length that is not an identifier.
bool px_length(const Cv* k, double em, double rem, double* out) {
  if (k == nullptr || k->kind == tok::kIdent) return false;
  double v = 0;
  uint32_t u = 0;
  if (!parse_length(k, &v, &u, em, rem) || u != 0) return false;
  *out = v;
  return true;
}

// One shadow over the kids of `list` from `from` up to its next comma.
// Answers where reading stopped (the comma's index or the end).
struct Shadow {
  double len[4];
  uint32_t count;
  uint32_t color;
  bool inset;
};

uint64_t read_shadow(const Cv* value, uint64_t from, const Style* style, double em, double rem,
                     Shadow* s) {
  s->len[0] = s->len[1] = s->len[2] = s->len[3] = 0;
  s->count = 0;
  s->color = style->colors[0];
  s->inset = false;
  uint64_t n = vals_nws_count(value), i = from;
  for (; i < n; ++i) {
    const Cv* k = vals_nws_at(value, i);
    if (k->kind == tok::kComma) break;
    double v = 0;
    uint32_t c = 0;
    if (is_word(k, "inset")) {
      s->inset = true;
    } else if (s->count < 4 && px_length(k, em, rem, &v)) {
      s->len[s->count++] = v;
    } else if (is_current_color(k)) {
      s->color = style->colors[0];
    } else if (parse_color_value(k, &c)) {
      s->color = c;
    }
  }
  return i;
}

}  // namespace

uint32_t filter_kind(const Cv* fn) {
  static const char* const kNames[] = {"blur",       "brightness", "contrast", "grayscale",
                                       "hue-rotate", "invert",     "opacity",  "saturate",
                                       "sepia",      "drop-shadow"};
  if (fn == nullptr || fn->kind != cv::kFunction) return 0;
  for (uint32_t i = 0; i < 10; ++i) {
    uint64_t n = 0;
    while (kNames[i][n] != 0) ++n;
    if (chain_is_word(fn->text, kNames[i], n)) return i + 1;
  }
  return 0;
}

void parse_filter_list(const Cv* value, Style* style, bool backdrop, double em, double rem) {
  uint64_t n = vals_nws_count(value);
  if (n == 1 && is_ident_none(vals_nws_at(value, 0))) {
    FltSide* fx = style->flt_side;
    if (fx != nullptr) (backdrop ? fx->backdrop_count : fx->filter_count) = 0;
    return;
  }
  if (n > 6) return;
  uint32_t kinds[6] = {0, 0, 0, 0, 0, 0}, colors[6] = {0, 0, 0, 0, 0, 0};
  double amounts[6] = {0, 0, 0, 0, 0, 0}, xs[6] = {0, 0, 0, 0, 0, 0}, ys[6] = {0, 0, 0, 0, 0, 0};
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* fn = vals_nws_at(value, i);
    uint32_t kind = filter_kind(fn);
    if (kind == 0 || (kind == 10 && backdrop)) return;
    kinds[i] = kind;
    const Cv* arg = fn_arg(fn, 0);
    double v = 0;
    switch (kind) {
      case 1:
        if (arg != nullptr) {
          uint32_t u = 0;
          if (!parse_length(arg, &v, &u, em, rem) || u != 0 || v < 0) return;
        }
        amounts[i] = v;
        break;
      case 5:
        if (arg != nullptr && !value_angle(arg, &v)) return;
        amounts[i] = v;
        break;
      case 10: {
        double len[3] = {0, 0, 0};
        uint32_t count = 0, color = style->colors[0];
        uint64_t m = cv::cv_kids_count(fn);
        for (uint64_t j = 0; j < m; ++j) {
          const Cv* k = cv::cv_kid(fn, j);
          if (k == nullptr || k->kind == tok::kWhitespace) continue;
          double d = 0;
          uint32_t c = 0;
          if (count < 3 && px_length(k, em, rem, &d))
            len[count++] = d;
          else if (is_current_color(k))
            color = style->colors[0];
          else if (parse_color_value(k, &c))
            color = c;
          else
            return;
        }
        if (count < 2) return;
        xs[i] = len[0];
        ys[i] = len[1];
        amounts[i] = len[2];
        colors[i] = color;
        break;
      }
      default:
        v = 1.0;
        if (arg != nullptr && (!number_or_percent(arg, &v) || v < 0)) return;
        if ((kind == 4 || kind == 6 || kind == 7 || kind == 9) && v > 1) v = 1;
        amounts[i] = v;
        break;
    }
  }
  FltSide* fx = style->flt_side;
  if (fx == nullptr) {
    Result<FltSide> made = fltside_new();
    if (made.status != 0 || made.value == nullptr) return;
    style->flt_side = made.value;
    fx = made.value;
  }
  for (int i = 0; i < 6; ++i) {
    if (backdrop) {
      fx->backdrop_kinds[i] = kinds[i];
      fx->backdrop_values[i] = amounts[i];
    } else {
      fx->filter_kinds[i] = kinds[i];
      fx->filter_values[i] = amounts[i];
      fx->filter_x[i] = xs[i];
      fx->filter_y[i] = ys[i];
      fx->filter_colors[i] = colors[i];
    }
  }
  (backdrop ? fx->backdrop_count : fx->filter_count) = static_cast<uint32_t>(n);
}

uint32_t value_blend_mode(const Cv* item) {
  static const char* const kModes[] = {"multiply", "screen",     "overlay",   "darken",
                                       "lighten",  "difference", "exclusion", "plus-lighter"};
  for (uint32_t i = 0; i < 8; ++i) {
    uint64_t n = 0;
    while (kModes[i][n] != 0) ++n;
    if (is_ident_word(item, kModes[i], n)) return i + 1;
  }
  return 0;
}

void parse_shadow(const Cv* value, Style* style, bool box, double em, double rem) {
  if (is_ident_none(vals_nws_at(value, 0))) {
    (box ? style->has_box_shadow : style->has_text_shadow) = 0;
    return;
  }
  Shadow s;
  read_shadow(value, 0, style, em, rem, &s);
  if (s.count < 2) return;
  if (box) {
    for (int i = 0; i < 4; ++i) style->box_shadow[i] = s.len[i];
    style->box_shadow_color = s.color;
    style->has_box_shadow = 1;
    style->box_shadow_inset = s.inset ? 1 : 0;
  } else {
    for (int i = 0; i < 3; ++i) style->text_shadow[i] = s.len[i];
    style->text_shadow_color = s.color;
    style->has_text_shadow = 1;
  }
}

void parse_shadow_more(const Cv* value, Style* style, double em, double rem) {
  style->more_shadow_count = 0;
  uint64_t n = vals_nws_count(value), i = 0;
  while (i < n && vals_nws_at(value, i)->kind != tok::kComma) ++i;
  while (i < n && style->more_shadow_count < 3) {
    Shadow s;
    i = read_shadow(value, i + 1, style, em, rem, &s);
    if (s.count < 2) continue;
    uint32_t k = style->more_shadow_count++;
    for (int j = 0; j < 4; ++j) style->more_shadows[4 * k + j] = s.len[j];
    style->more_shadow_colors[k] = s.color;
    style->more_shadow_inset[k] = s.inset ? 1 : 0;
  }
}

uint32_t mask_grad_read(const Cv* fn, double* out_direction, double* out_positions,
                        double* out_alphas, double width, double height) {
  if (fn == nullptr) return 0;
  double dx = 0, dy = 1;
  double pos[8], alpha[8];
  bool placed[8];
  uint32_t count = 0;
  uint64_t n = cv::cv_kids_count(fn), i = 0;
  bool first = true;
  while (i <= n) {
    // Up to six items of this segment.
    const Cv* items[6];
    uint32_t m = 0;
    for (; i < n; ++i) {
      const Cv* k = cv::cv_kid(fn, i);
      if (k == nullptr || k->kind == tok::kWhitespace) continue;
      if (k->kind == tok::kComma) break;
      if (m < 6) items[m++] = k;
    }
    ++i;  // past the comma (or the end)
    bool is_first = first;
    first = false;
    double a = 0;
    if (is_first && m > 0 && is_word(items[0], "to")) {
      int32_t x = 0, y = 0;
      for (uint32_t j = 1; j < m; ++j) {
        if (is_word(items[j], "left"))
          x = -1;
        else if (is_word(items[j], "right"))
          x = 1;
        else if (is_word(items[j], "top"))
          y = -1;
        else if (is_word(items[j], "bottom"))
          y = 1;
      }
      if (x != 0 && y != 0) {
        double d = math::sqrt(width * width + height * height);
        if (d > 0) {
          dx = x * height / d;
          dy = y * width / d;
        } else {
          dx = 0;
          dy = 0;
        }
      } else if (x != 0 || y != 0) {
        dx = x;
        dy = y;
      }
      continue;
    }
    if (is_first && m > 0 && value_angle(items[0], &a)) {
      dx = math::sin(a);
      dy = -math::sin(a + math::kPi / 2);
      continue;
    }
    if (m == 0 && i > n) break;
    uint32_t c = 0;
    if (count >= 8) continue;
    if (m == 0 || !parse_color_value(items[0], &c)) return 0;
    alpha[count] = (c >> 24) / 255.0;
    placed[count] = false;
    pos[count] = 0;
    if (m >= 2) {
      double v = 0;
      uint32_t u = 0;
      if (items[1]->kind == tok::kPercentage) {
        pos[count] = chain_number(items[1]->text) / 100;
        placed[count] = true;
      } else if (parse_length(items[1], &v, &u, 16, 16) && u == 0) {
        double span = (width * dx < 0 ? -width * dx : width * dx) +
                      (height * dy < 0 ? -height * dy : height * dy);
        if (span > 0) {
          pos[count] = v / span;
          placed[count] = true;
        }
      }
    }
    ++count;
  }
  if (count < 2) return 0;
  if (!placed[0]) pos[0] = 0, placed[0] = true;
  if (!placed[count - 1]) pos[count - 1] = 1.0, placed[count - 1] = true;
  for (uint32_t j = 1; j < count; ++j) {
    if (placed[j]) continue;
    uint32_t end = j;
    while (!placed[end]) ++end;
    double start = pos[j - 1], stop = pos[end];
    uint32_t gaps = end - (j - 1);
    for (uint32_t q = j; q < end; ++q) pos[q] = start + (stop - start) * (q - (j - 1)) / gaps;
    j = end;
  }
  out_direction[0] = dx;
  out_direction[1] = dy;
  for (uint32_t j = 0; j < count; ++j) {
    out_positions[j] = pos[j];
    out_alphas[j] = alpha[j];
  }
  return count;
}

uint32_t style_filter_n(const Style* s) {
  return s == nullptr || s->flt_side == nullptr ? 0 : s->flt_side->filter_count;
}
uint32_t style_filter_kind(const Style* s, uint64_t i) {
  return s == nullptr || s->flt_side == nullptr
             ? 0
             : (rt::check_index(i, 6), s->flt_side->filter_kinds[i]);
}
double style_filter_v(const Style* s, uint64_t i) {
  return s == nullptr || s->flt_side == nullptr
             ? 0
             : (rt::check_index(i, 6), s->flt_side->filter_values[i]);
}
double style_filter_x(const Style* s, uint64_t i) {
  return s == nullptr || s->flt_side == nullptr ? 0
                                                : (rt::check_index(i, 6), s->flt_side->filter_x[i]);
}
double style_filter_y(const Style* s, uint64_t i) {
  return s == nullptr || s->flt_side == nullptr ? 0
                                                : (rt::check_index(i, 6), s->flt_side->filter_y[i]);
}
uint32_t style_filter_c(const Style* s, uint64_t i) {
  return s == nullptr || s->flt_side == nullptr
             ? 0
             : (rt::check_index(i, 6), s->flt_side->filter_colors[i]);
}
uint32_t style_bfilter_n(const Style* s) {
  return s == nullptr || s->flt_side == nullptr ? 0 : s->flt_side->backdrop_count;
}
uint32_t style_bfilter_kind(const Style* s, uint64_t i) {
  return s == nullptr || s->flt_side == nullptr
             ? 0
             : (rt::check_index(i, 6), s->flt_side->backdrop_kinds[i]);
}
double style_bfilter_v(const Style* s, uint64_t i) {
  return s == nullptr || s->flt_side == nullptr
             ? 0
             : (rt::check_index(i, 6), s->flt_side->backdrop_values[i]);
}
Cv* style_mask_grad(const Style* s) {
  return s == nullptr ? nullptr : s->mask_grad.get();
}
Style* style_mask_rad(const Style* s) {
  return s == nullptr ? nullptr : s->mask_rad.get();
}
uint32_t style_object_fit(const Style* s) {
  return s == nullptr ? 0 : s->object_fit;
}
uint32_t style_line_clamp(const Style* s) {
  return s == nullptr || s->line_clamp_set == 0 ? 0 : s->line_clamp;
}
void* style_clip_path(const Style* s) {
  return s == nullptr ? nullptr : s->clip_path.get();
}
void* style_clip_alt(const Style* s) {
  return s == nullptr ? nullptr : s->clip_alt.get();
}
uint32_t style_clip_rule(const Style* s) {
  return s == nullptr ? 0 : s->clip_rule;
}
void style_set_clip_path(Style* s, void* form) {
  if (s != nullptr) s->clip_path = form;
}
void style_set_clip_alt(Style* s, void* form) {
  if (s != nullptr) s->clip_alt = form;
}

}  // namespace cascade
