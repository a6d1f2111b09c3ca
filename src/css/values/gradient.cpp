// Gradient functions and the background-size, -position and -repeat values.
#include "css/values/gradient.h"

#include "css/style/style.h"
#include "css/syntax/tokenizer.h"
#include "css/values/calc.h"
#include "css/values/color.h"
#include "css/values/image.h"
#include "css/values/values.h"
#include "std/text/math.h"

namespace cascade {

namespace {

constexpr double kPi = math::kPi;

// The non-whitespace items of one comma-separated segment of a function.
struct Segment {
  uint64_t from;  // kid index of the segment's first kid
  uint64_t to;    // kid index of its comma, or the kid count
};

// The next segment starting at kid `from`; false past the end.
bool next_segment(const Cv* fn, uint64_t from, Segment* seg) {
  uint64_t n = cv::cv_kids_count(fn);
  if (from > n) return false;
  uint64_t to = from;
  while (to < n) {
    const Cv* k = cv::cv_kid(fn, to);
    if (k != nullptr && k->kind == tok::kComma) break;
    ++to;
  }
  seg->from = from;
  seg->to = to;
  return true;
}

bool is_angle(const Cv* item) {
  double a = 0;
  return item != nullptr && item->kind == tok::kDimension && value_angle(item, &a);
}

bool is_extent(const Cv* item, uint32_t* extent) {
  if (is_word(item, "farthest-corner"))
    *extent = 0;
  else if (is_word(item, "closest-side"))
    *extent = 1;
  else if (is_word(item, "farthest-side"))
    *extent = 2;
  else if (is_word(item, "closest-corner"))
    *extent = 3;
  else
    return false;
  return true;
}

// One axis of the centre: fraction and px offset.
void axis_of(uint32_t kind, double value, uint32_t fraction, bool horizontal, double* frac,
             double* off) {
  uint32_t low = horizontal ? 0 : 2, high = horizontal ? 1 : 3;
  if (kind == low) {
    *frac = 0;
  } else if (kind == high) {
    *frac = 1;
  } else if (kind == 4) {
    *frac = 0.5;
  } else if (kind == 5) {
    if (fraction != 0) {
      *frac = value;
    } else {
      *frac = 0;
      *off = value;
    }
  }
}

}  // namespace

double side_angle(int32_t x, int32_t y) {
  if (x == 0 && y < 0) return 0;
  if (x > 0 && y == 0) return kPi / 2;
  if (x < 0 && y == 0) return 3 * kPi / 2;
  if (x > 0 && y < 0) return kPi / 4;
  if (x > 0 && y > 0) return 3 * kPi / 4;
  if (x < 0 && y > 0) return 5 * kPi / 4;
  if (x < 0 && y < 0) return 7 * kPi / 4;
  return kPi;
}

uint32_t corner_code(int32_t x, int32_t y) {
  if (x == 0 || y == 0) return 0;
  return 1 | (x > 0 ? 2 : 0) | (y > 0 ? 4 : 0);
}

bool grad_term(const Cv* item, uint32_t* out_kind, double* out_value, uint32_t* out_fraction,
               double em, double rem) {
  static const char* const kWords[] = {"left", "right", "top", "bottom", "center"};
  static const uint32_t kLens[] = {4, 5, 3, 6, 6};
  for (uint32_t i = 0; i < 5; ++i) {
    if (is_ident_word(item, kWords[i], kLens[i])) {
      *out_kind = i;
      *out_value = 0;
      *out_fraction = 0;
      return true;
    }
  }
  double v = 0;
  uint32_t u = 0;
  if (!parse_length(item, &v, &u, em, rem)) return false;
  *out_kind = 5;
  *out_value = u == 1 ? v / 100 : v;
  *out_fraction = u == 1 ? 1 : 0;
  return true;
}

void grad_set_position(Style* style, uint32_t count, const uint32_t* kinds, const double* values,
                       const uint32_t* fractions) {
  double* g = style->gradient_geo;
  g[2] = 0.5, g[3] = 0, g[4] = 0.5, g[5] = 0;
  if (count == 1) {
    uint32_t k = kinds[0];
    if (k == 2 || k == 3)
      axis_of(k, values[0], fractions[0], false, &g[4], &g[5]);
    else if (k != 4)
      axis_of(k, values[0], fractions[0], true, &g[2], &g[3]);
    return;
  }
  if (count == 2) {
    bool swap = kinds[0] == 2 || kinds[0] == 3 || kinds[1] == 0 || kinds[1] == 1;
    uint32_t h = swap ? 1 : 0, v = swap ? 0 : 1;
    axis_of(kinds[h], values[h], fractions[h], true, &g[2], &g[3]);
    axis_of(kinds[v], values[v], fractions[v], false, &g[4], &g[5]);
    return;
  }
  for (uint32_t i = 0; i < count && i < 4; ++i) {
    uint32_t k = kinds[i];
    if (k > 3) continue;  // center leaves its axis centred; stray lengths belong to a side
    bool horizontal = k <= 1;
    double* frac = horizontal ? &g[2] : &g[4];
    double* off = horizontal ? &g[3] : &g[5];
    bool far = k == 1 || k == 3;
    if (i + 1 < count && kinds[i + 1] == 5) {
      double val = values[i + 1];
      if (fractions[i + 1] != 0) {
        *frac = far ? 1 - val : val;
        *off = 0;
      } else {
        *frac = far ? 1 : 0;
        *off = far ? -val : val;
      }
      ++i;
    } else {
      *frac = far ? 1 : 0;
      *off = 0;
    }
  }
}

bool gradient_prelude(const Cv* fn, Style* style, bool conic, double em, double rem) {
  Segment seg;
  if (!next_segment(fn, 0, &seg)) return false;
  // Is every item a prelude item?
  uint64_t items = 0;
  for (uint64_t i = seg.from; i < seg.to; ++i) {
    const Cv* k = cv::cv_kid(fn, i);
    if (k == nullptr || k->kind == tok::kWhitespace) continue;
    ++items;
    uint32_t kind = 0, frac = 0, extent = 0;
    double v = 0;
    if (is_word(k, "at") || grad_term(k, &kind, &v, &frac, em, rem)) continue;
    if (!conic && (is_word(k, "circle") || is_word(k, "ellipse") || is_extent(k, &extent)))
      continue;
    if (conic && (is_word(k, "from") || is_angle(k))) continue;
    return false;
  }
  if (items == 0) return false;
  bool after_at = false, from = false, circle = false, ellipse = false;
  uint32_t extent = 0, radii = 0, terms = 0;
  double radius[2] = {0, 0};
  uint32_t radius_frac[2] = {0, 0};
  uint32_t kinds[4];
  double values[4];
  uint32_t fracs[4];
  for (uint64_t i = seg.from; i < seg.to; ++i) {
    const Cv* k = cv::cv_kid(fn, i);
    if (k == nullptr || k->kind == tok::kWhitespace) continue;
    uint32_t kind = 0, frac = 0, ext = 0;
    double v = 0;
    if (is_word(k, "at")) {
      after_at = true;
    } else if (is_word(k, "from")) {
      from = true;
    } else if (from && is_angle(k)) {
      value_angle(k, &style->gradient_angle);
      from = false;
    } else if (is_word(k, "circle")) {
      circle = true;
    } else if (is_word(k, "ellipse")) {
      ellipse = true;
    } else if (is_extent(k, &ext)) {
      extent = ext;
    } else if (grad_term(k, &kind, &v, &frac, em, rem)) {
      if (after_at) {
        if (terms < 4) {
          kinds[terms] = kind;
          values[terms] = v;
          fracs[terms] = frac;
          ++terms;
        }
      } else if (kind == 5 && radii < 2) {
        radius[radii] = v;
        radius_frac[radii] = frac;
        ++radii;
      }
    }
  }
  if (!conic) {
    uint32_t shape;
    if (radii == 0) {
      shape = (circle ? 1 : 0) | (extent << 1);
    } else {
      bool round = circle || (radii == 1 && !ellipse);
      if (radii == 1) {
        radius[1] = radius[0];
        radius_frac[1] = radius_frac[0];
      }
      shape = (round ? 1 : 0) | (4u << 1) | (radius_frac[0] != 0 ? 16 : 0) |
              (radius_frac[1] != 0 ? 32 : 0);
      style->gradient_geo[0] = radius[0];
      style->gradient_geo[1] = radius[1];
    }
    style->gradient_shape = shape;
  }
  if (terms > 0) grad_set_position(style, terms, kinds, values, fracs);
  return true;
}

void parse_gradient(const Cv* fn, Style* style, double em, double rem) {
  static const struct {
    const char* name;
    uint32_t len;
    uint32_t kind;
    uint32_t repeating;
  } kNames[] = {{"linear-gradient", 15, 1, 0},
                {"radial-gradient", 15, 2, 0},
                {"conic-gradient", 14, 3, 0},
                {"repeating-linear-gradient", 25, 1, 1},
                {"repeating-radial-gradient", 25, 2, 1},
                {"repeating-conic-gradient", 24, 3, 1}};
  uint32_t kind = 0;
  style->gradient_repeating = 0;
  if (fn == nullptr || fn->kind != cv::kFunction) return;
  for (const auto& n : kNames) {
    if (chain_is_word(fn->text, n.name, n.len)) {
      kind = n.kind;
      style->gradient_repeating = n.repeating;
    }
  }
  if (kind == 0) return;
  bool conic = kind == 3;
  style->gradient_kind = kind;
  style->gradient_angle = conic ? 0 : kPi;
  style->gradient_corner = 0;
  style->gradient_count = 0;
  style->gradient_shape = 0;
  const double geo[6] = {0, 0, 0.5, 0, 0.5, 0};
  for (int i = 0; i < 6; ++i) style->gradient_geo[i] = geo[i];
  bool prelude = kind != 1 && gradient_prelude(fn, style, conic, em, rem);
  uint32_t current = style->colors[0];
  Segment seg;
  uint64_t index = 0;
  for (uint64_t from = 0; next_segment(fn, from, &seg); from = seg.to + 1, ++index) {
    if (index == 0 && prelude) continue;
    bool have_color = false, have_pos = false, to = false, from_word = false;
    int32_t dx = 0, dy = 0;
    uint32_t color = 0, pos_kind = 0;
    double pos = -1.0, pos_calc = 0;
    auto store = [&](double p, uint32_t pk, double pc) {
      uint32_t c = style->gradient_count;
      if (c >= 12) return;
      style->gradient_colors[c] = color;
      style->gradient_pos[c] = p;
      style->gradient_pos_pct[c] = pk;
      style->gradient_pos_calc[c] = pc;
      style->gradient_count = c + 1;
    };
    for (uint64_t i = seg.from; i < seg.to; ++i) {
      const Cv* k = cv::cv_kid(fn, i);
      if (k == nullptr || k->kind == tok::kWhitespace) continue;
      if (index == 0 && !conic) {
        if (k->kind == tok::kDimension && chain_word(k->unit, "deg")) {
          style->gradient_angle = chain_number(k->text) * kPi / 180;
          continue;
        }
        if (k->kind == tok::kDimension && chain_word(k->unit, "turn")) {
          style->gradient_angle = chain_number(k->text) * 2 * kPi;
          continue;
        }
        if (is_word(k, "to")) {
          to = true;
          continue;
        }
        if (to && (is_word(k, "top") || is_word(k, "bottom"))) {
          dy = is_word(k, "top") ? -1 : 1;
          continue;
        }
        if (to && (is_word(k, "left") || is_word(k, "right"))) {
          dx = is_word(k, "left") ? -1 : 1;
          continue;
        }
      }
      if (index == 0 && conic) {
        if (is_word(k, "from")) {
          from_word = true;
          continue;
        }
        if (from_word && is_angle(k)) {
          value_angle(k, &style->gradient_angle);
          from_word = false;
          continue;
        }
      }
      // A colour stop item.
      uint32_t c = 0;
      if (is_current_color(k)) {
        color = current;
        have_color = true;
        continue;
      }
      if (parse_color_value(k, &c)) {
        color = c;
        have_color = true;
        continue;
      }
      double p = 0, pc = 0;
      uint32_t pk = 0;
      bool got = false;
      if (k->kind == tok::kPercentage) {
        p = chain_number(k->text) / 100;
        pk = 1;
        got = true;
      } else if (conic && is_angle(k)) {
        double a = 0;
        value_angle(k, &a);
        p = a / (2 * kPi);
        pk = 1;
        got = true;
      } else {
        double v = 0, second = 0;
        uint32_t unit = 0;
        if (parse_length_full(k, &v, &second, &unit, em, rem)) {
          if (unit == 1) {
            p = v / 100, pk = 1, got = true;
          } else if (unit == 6) {
            if (!conic) p = v, pc = second / 100, pk = 2, got = true;
          } else {
            p = v, pk = 0, got = true;
          }
        }
      }
      if (!got) continue;
      if (have_pos && have_color) store(pos, pos_kind, pos_calc);
      pos = p, pos_kind = pk, pos_calc = pc;
      have_pos = true;
    }
    if (index == 0 && to) {
      style->gradient_angle = side_angle(dx, dy);
      style->gradient_corner = corner_code(dx, dy);
    }
    if (have_color) {
      if (have_pos)
        store(pos, pos_kind, pos_calc);
      else
        store(-1.0, 0, 0);
    }
  }
  if (style->gradient_count < 2) style->gradient_kind = 0;
}

// ---------------------------------------------------------------------------
// Backgrounds
// ---------------------------------------------------------------------------

bool is_ident_transparent(const Cv* item) {
  return is_word(item, "transparent");
}

double clamp01(double x) {
  return x < 0 ? 0 : x > 1 ? 1 : x;
}

bool parse_length_or_percent(const Cv* item, double* out_value, uint32_t* out_unit, double em,
                             double rem) {
  return parse_length(item, out_value, out_unit, em, rem);
}

bool is_repeat_word(const Cv* item) {
  return is_word(item, "repeat") || is_word(item, "no-repeat") || is_word(item, "repeat-x") ||
         is_word(item, "repeat-y") || is_word(item, "space") || is_word(item, "round");
}

void parse_bg_size(const Cv* value, Style* style, double em, double rem) {
  uint64_t n = vals_nws_count(value);
  if (n == 0) return;
  const Cv* first = vals_nws_at(value, 0);
  if (is_word(first, "cover") || is_word(first, "contain")) {
    style->bg_size_keyword = is_word(first, "cover") ? 1 : 2;
    style->bg_geo_set = 1;
    return;
  }
  for (uint64_t i = 0; i < 2; ++i) {
    double v = 0;
    uint32_t u = 0;
    if (i < n && parse_length(vals_nws_at(value, i), &v, &u, em, rem)) {
      style->bg_size[i] = v;
      style->bg_size_units[i] = u;
    } else {
      style->bg_size[i] = 0;
      style->bg_size_units[i] = 2;
    }
  }
  style->bg_size_keyword = 0;
  style->bg_geo_set = 1;
}

void parse_bg_position(const Cv* value, Style* style, double em, double rem) {
  // Axes: 0 x, 1 y, 2 none.
  uint32_t free_axis = 0, pending = 2;
  bool read = false;
  uint64_t n = vals_nws_count(value);
  const Cv* only = nullptr;
  auto set = [&](uint32_t axis, double v, uint32_t u) {
    style->bg_pos[axis] = v;
    style->bg_pos_units[axis] = u;
  };
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* k = vals_nws_at(value, i);
    double v = 0;
    uint32_t u = 0;
    if (is_word(k, "left") || is_word(k, "right")) {
      set(0, is_word(k, "left") ? 0 : 100, 1);
      free_axis = 1;
      pending = 0;
    } else if (is_word(k, "top") || is_word(k, "bottom")) {
      set(1, is_word(k, "top") ? 0 : 100, 1);
      free_axis = 2;
      pending = 1;
    } else if (is_word(k, "center")) {
      if (free_axis == 0) {
        set(0, 50, 1);
        free_axis = 1;
      } else {
        set(1, 50, 1);
        free_axis = 2;
      }
      pending = 2;
    } else if (parse_length(k, &v, &u, em, rem)) {
      if (pending != 2) {
        set(pending, v, u);
        pending = 2;
      } else if (free_axis == 0) {
        set(0, v, u);
        free_axis = 1;
      } else {
        set(1, v, u);
        free_axis = 2;
      }
    } else {
      continue;
    }
    read = true;
    only = k;
  }
  if (!read) return;
  if (n == 1) {
    if (is_word(only, "top") || is_word(only, "bottom"))
      set(0, 50, 1);
    else
      set(1, 50, 1);
  }
  style->bg_geo_set = 1;
}

void parse_bg_repeat(const Cv* value, Style* style) {
  style->bg_geo_set = 1;
  const Cv* first = vals_nws_at(value, 0);
  style->bg_repeat = is_word(first, "no-repeat")  ? 1
                     : is_word(first, "repeat-x") ? 2
                     : is_word(first, "repeat-y") ? 3
                                                  : 0;
}

uint32_t parse_bg_more_layers(const Cv* value, Style* style, double em, double rem) {
  style->bg_next = nullptr;
  if (value == nullptr || value->kind != cv::kList || vals_nws_count(value) < 2) return 0;
  uint32_t counter = style->gradient_kind != 0 ? 1 : 0;
  Style* last = style;
  bool chained = false;
  uint64_t n = vals_count(value);
  bool look = false;  // the next non-whitespace item opens a layer
  for (uint64_t i = 0; i < n; ++i) {
    Cv* k = vals_at(value, i);
    if (k == nullptr || k->kind == tok::kWhitespace) continue;
    if (k->kind == tok::kComma) {
      look = true;
      continue;
    }
    if (!look) continue;
    look = false;
    if (is_gradient_function(k)) {
      if (style->gradient_kind == 0 && !chained) {
        parse_gradient(k, style, em, rem);
        if (style->gradient_kind != 0) ++counter;
      } else {
        Result<Style> holder = style_new();
        if (holder.status != 0) return holder.status;
        parse_gradient(k, holder.value, em, rem);
        if (holder.value->gradient_kind != 0) {
          last->bg_next = holder.value;
          last = holder.value;
          chained = true;
          ++counter;
        }
      }
    } else if (k->kind == tok::kUrl || is_url_function(k) || is_image_set_function(k)) {
      if (style->bg_image.get() != nullptr) continue;
      Cv* image = k->kind == tok::kUrl ? k
                  : is_url_function(k) ? first_string_arg(k)
                                       : image_set_pick(k);
      if (image == nullptr) continue;
      style->bg_image = image;
      style->bg_img_above = counter;
    }
  }
  return 0;
}

uint32_t style_bg_img_above(const Style* s) {
  return s == nullptr ? 0 : s->bg_img_above;
}
Style* style_bg_next(const Style* s) {
  return s == nullptr ? nullptr : s->bg_next.get();
}
Style* style_border_image(const Style* s) {
  return s == nullptr ? nullptr : static_cast<Style*>(s->border_image.get());
}
double style_border_image_slice(const Style* s) {
  return s == nullptr ? 0 : s->border_image_slice;
}

}  // namespace cascade
