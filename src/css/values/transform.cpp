// Transform lists, transform-origin, timing functions and transitions.
#include "css/values/transform.h"

#include "css/style/props.h"
#include "css/style/style.h"
#include "css/syntax/tokenizer.h"
#include "css/values/values.h"
#include "std/text/math.h"

namespace cascade {

namespace {

double cosine(double a) {
  return math::sin(a + math::kPi / 2);
}

bool number_token(const Cv* item, double* out) {
  if (item == nullptr || item->kind != tok::kNumber) return false;
  *out = chain_number(item->text);
  return true;
}

bool length_arg(const Cv* fn, uint64_t i, double em, double rem, double* v, uint32_t* u) {
  return parse_length(fn_arg(fn, i), v, u, em, rem);
}

// One transform function into operation slot k; false refuses the list.
bool read_function(const Cv* fn, TxSide* tx, uint32_t k, double em, double rem) {
  double* a = tx->args + 6 * k;
  uint32_t* u = tx->arg_units + 6 * k;
  uint64_t count = fn_arg_count(fn);
  const Chain* name = fn->text;
  auto op = [&](uint32_t kind, uint32_t unit_count) {
    tx->kinds[k] = kind;
    for (uint32_t j = 0; j < unit_count; ++j) u[j] = 5;
  };
  if (chain_word(name, "translate") || chain_word(name, "translate3d")) {
    double x = 0, y = 0;
    uint32_t ux = 0, uy = 0;
    if (!length_arg(fn, 0, em, rem, &x, &ux)) return false;
    if (count >= 2 && !length_arg(fn, 1, em, rem, &y, &uy)) return false;
    tx->kinds[k] = 1;
    a[0] = x, a[1] = y, u[0] = ux, u[1] = uy;
    return true;
  }
  if (chain_word(name, "translatex") || chain_word(name, "translatey")) {
    double v = 0;
    uint32_t uv = 0;
    if (!length_arg(fn, 0, em, rem, &v, &uv)) return false;
    tx->kinds[k] = 1;
    uint32_t at = chain_word(name, "translatex") ? 0 : 1;
    a[at] = v;
    u[at] = uv;
    return true;
  }
  if (chain_word(name, "translatez") || chain_word(name, "perspective")) {
    tx->kinds[k] = 1;
    return true;
  }
  if (chain_word(name, "scale")) {
    double s = 0, t = 0;
    if (!number_or_percent(fn_arg(fn, 0), &s)) return false;
    t = s;
    if (count >= 2 && !number_or_percent(fn_arg(fn, 1), &t)) return false;
    op(2, 2);
    a[0] = s, a[1] = t;
    return true;
  }
  if (chain_word(name, "scalex") || chain_word(name, "scaley")) {
    double s = 0;
    if (!number_or_percent(fn_arg(fn, 0), &s)) return false;
    op(2, 2);
    bool x = chain_word(name, "scalex");
    a[0] = x ? s : 1, a[1] = x ? 1 : s;
    return true;
  }
  if (chain_word(name, "scale3d")) {
    double s = 0, t = 0;
    if (!number_or_percent(fn_arg(fn, 0), &s) || !number_or_percent(fn_arg(fn, 1), &t))
      return false;
    op(2, 2);
    a[0] = s, a[1] = t;
    return true;
  }
  if (chain_word(name, "scalez")) {
    op(2, 2);
    a[0] = 1, a[1] = 1;
    return true;
  }
  if (chain_word(name, "rotate") || chain_word(name, "rotatez")) {
    double r = 0;
    if (!value_angle(fn_arg(fn, 0), &r)) return false;
    op(3, 1);
    a[0] = r;
    return true;
  }
  if (chain_word(name, "rotatex") || chain_word(name, "rotatey")) {
    double r = 0;
    if (!value_angle(fn_arg(fn, 0), &r)) return false;
    op(2, 2);
    bool x = chain_word(name, "rotatex");
    a[0] = x ? 1 : cosine(r), a[1] = x ? cosine(r) : 1;
    return true;
  }
  if (chain_word(name, "rotate3d")) {
    double x = 0, y = 0, z = 0, r = 0;
    if (count != 4 || !number_token(fn_arg(fn, 0), &x) || !number_token(fn_arg(fn, 1), &y) ||
        !number_token(fn_arg(fn, 2), &z) || !value_angle(fn_arg(fn, 3), &r))
      return false;
    double ax = x < 0 ? -x : x, ay = y < 0 ? -y : y, az = z < 0 ? -z : z;
    if (az >= ax && az >= ay) {
      op(3, 1);
      a[0] = z < 0 ? -r : r;
    } else if (ax >= ay) {
      op(2, 2);
      a[0] = 1, a[1] = cosine(r);
    } else {
      op(2, 2);
      a[0] = cosine(r), a[1] = 1;
    }
    return true;
  }
  if (chain_word(name, "skew") || chain_word(name, "skewx") || chain_word(name, "skewy")) {
    double s = 0, t = 0;
    if (!value_angle(fn_arg(fn, 0), &s)) return false;
    if (chain_word(name, "skew") && count >= 2 && !value_angle(fn_arg(fn, 1), &t)) return false;
    op(4, 2);
    bool y = chain_word(name, "skewy");
    a[0] = y ? 0 : s, a[1] = y ? s : t;
    return true;
  }
  if (chain_word(name, "matrix")) {
    double m[6];
    if (count != 6) return false;
    for (uint64_t j = 0; j < 6; ++j)
      if (!number_token(fn_arg(fn, j), &m[j])) return false;
    op(5, 6);
    for (int j = 0; j < 6; ++j) a[j] = m[j];
    return true;
  }
  if (chain_word(name, "matrix3d")) {
    double m[16];
    if (count != 16) return false;
    for (uint64_t j = 0; j < 16; ++j)
      if (!number_token(fn_arg(fn, j), &m[j])) return false;
    double w = m[15] == 0 ? 1 : m[15];
    op(5, 6);
    const int pick[6] = {0, 1, 4, 5, 12, 13};
    for (int j = 0; j < 6; ++j) a[j] = m[pick[j]] / w;
    return true;
  }
  return false;
}

struct Timing {
  const char* word;
  uint32_t len;
  double b[4];
};
const Timing kTimings[5] = {{"linear", 6, {0, 0, 1, 1}},
                            {"ease", 4, {0.25, 0.1, 0.25, 1}},
                            {"ease-in", 7, {0.42, 0, 1, 1}},
                            {"ease-out", 8, {0, 0, 0.58, 1}},
                            {"ease-in-out", 11, {0.42, 0, 0.58, 1}}};

}  // namespace

bool value_transform(const Cv* value, Style* style, double em, double rem) {
  if (is_ident_none(vals_nws_at(value, 0))) {
    style->transform_count = 0;
    style->has_transform = 0;
    style->tx_side = nullptr;
    return true;
  }
  Result<TxSide> made = txside_new();
  style->tx_side = made.value;
  style->transform_count = 0;
  style->has_transform = 0;
  if (made.status != 0 || made.value == nullptr) return true;
  TxSide* tx = made.value;
  uint64_t n = vals_nws_count(value);
  uint32_t k = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* item = vals_nws_at(value, i);
    if (item->kind != cv::kFunction) return false;
    if (k == 8) break;
    if (!read_function(item, tx, k, em, rem)) return false;
    ++k;
  }
  style->transform_count = k;
  style->has_transform = k > 0 ? 1 : 0;
  return true;
}

void value_transform_origin(const Cv* value, Style* style, double em, double rem) {
  double pos[2] = {50, 50};
  uint32_t unit[2] = {1, 1};
  uint32_t p = 0;
  uint64_t n = vals_nws_count(value);
  for (uint64_t i = 0; i < n && p < 2; ++i) {
    const Cv* item = vals_nws_at(value, i);
    double v = 0;
    uint32_t u = 0;
    if (is_word(item, "left") || is_word(item, "right")) {
      pos[0] = is_word(item, "left") ? 0 : 100;
      unit[0] = 1;
      p = 1;
    } else if (is_word(item, "top") || is_word(item, "bottom")) {
      pos[1] = is_word(item, "top") ? 0 : 100;
      unit[1] = 1;
      p = p == 0 ? 1 : 2;
    } else if (is_word(item, "center")) {
      pos[p] = 50;
      unit[p] = 1;
      ++p;
    } else if (parse_length(item, &v, &u, em, rem)) {
      pos[p] = v;
      unit[p] = u;
      ++p;
    }
  }
  for (int j = 0; j < 2; ++j) {
    style->transform_origin[j] = pos[j];
    style->transform_origin_units[j] = unit[j];
  }
}

bool value_timing(const Cv* item, Style* style, uint32_t* out_code) {
  for (uint32_t c = 0; c < 5; ++c) {
    if (is_ident_word(item, kTimings[c].word, kTimings[c].len)) {
      for (int j = 0; j < 4; ++j) style->transition_bezier[j] = kTimings[c].b[j];
      *out_code = c;
      return true;
    }
  }
  if (!is_fn(item, "cubic-bezier") || fn_arg_count(item) != 4) return false;
  double b[4];
  for (uint64_t j = 0; j < 4; ++j) {
    const Cv* a = fn_arg(item, j);
    if (a == nullptr || a->kind != tok::kNumber) return false;
    b[j] = chain_number(a->text);
  }
  for (int j = 0; j < 4; ++j) style->transition_bezier[j] = b[j];
  *out_code = 5;
  return true;
}

void value_transition(const Cv* value, Style* style) {
  double duration = 0, delay = 0;
  uint32_t timing = 1, property = 1, times = 0;
  uint64_t n = vals_nws_count(value);
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* item = vals_nws_at(value, i);
    if (item->kind == tok::kComma) break;
    double t = 0;
    uint32_t code = 0;
    if (value_time(item, &t)) {
      if (times == 0)
        duration = t;
      else if (times == 1)
        delay = t;
      ++times;
    } else if (value_timing(item, style, &code)) {
      timing = code;
    } else if (is_word(item, "all")) {
      property = 1;
    } else if (is_ident_none(item)) {
      property = 0;
    } else if (item->kind == tok::kIdent) {
      uint32_t id = property_id(item->text);
      if (id != property_unknown) property = id + 2;
    }
  }
  style->transition_duration = duration;
  style->transition_delay = delay;
  style->transition_timing = timing;
  style->transition_property = property;
}

double ease_eval(const Style* style, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  double x1 = style->transition_bezier[0], y1 = style->transition_bezier[1];
  double x2 = style->transition_bezier[2], y2 = style->transition_bezier[3];
  double lo = 0, hi = 1, t = x;
  for (int i = 0; i < 24; ++i) {
    double u = 1 - t;
    double xt = 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t;
    if (xt > x)
      hi = t;
    else
      lo = t;
    t = (lo + hi) / 2;
  }
  double u = 1 - t;
  return 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t;
}

}  // namespace cascade
