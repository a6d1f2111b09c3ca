// Math functions (calc() and its family) evaluated on the component-value tree.
#include "css/values/calc.h"

#include "css/syntax/scan.h"
#include "css/syntax/tokenizer.h"
#include "css/values/calc_internal.h"
#include "css/values/values.h"
#include "std/text/math.h"

namespace cascade {

namespace {

using cv::Cv;

constexpr double kPiCalc = 3.141592653589793;

bool is_op(const Cv* c, uint32_t a, uint32_t b) {
  if (c == nullptr || c->kind != tok::kDelim || node::chain_len(c->text) == 0) return false;
  uint32_t ch = node::chain_at(c->text, 0);
  return ch == a || ch == b;
}

bool plain(const CalcVal& v) {
  return v.has_px == 0 && v.has_pct == 0;
}
double scalar(const CalcVal& v) {
  return v.px + v.num;
}
double cmp_sum(const CalcVal& v) {
  return v.px + v.pct + v.num;
}

CalcVal number(double x) {
  CalcVal v = calc_bad();
  v.num = x;
  v.has_num = 1;
  v.valid = 1;
  return v;
}

CalcVal scaled(CalcVal v, double k) {
  v.px *= k;
  v.pct *= k;
  v.num *= k;
  return v;
}

// The square root with NaN, zeros and +infinity passed through; negative
// arguments have been refused by the caller.
double root(double x) {
  if (x != x || x == 0) return x;
  if (x > 1e308 && x * 2 == x) return x;
  return math::sqrt(x);
}

struct FnName {
  const char* name;
  uint64_t len;
};

}  // namespace

bool is_calc_function(const Cv* value) {
  static const FnName kNames[] = {{"calc", 4}, {"min", 3},   {"max", 3},  {"clamp", 5}, {"abs", 3},
                                  {"sign", 4}, {"round", 5}, {"mod", 3},  {"rem", 3},   {"sqrt", 4},
                                  {"pow", 3},  {"hypot", 5}, {"log", 3},  {"exp", 3},   {"sin", 3},
                                  {"cos", 3},  {"tan", 3},   {"atan", 4}, {"atan2", 5}};
  if (value == nullptr || value->kind != cv::kFunction) return false;
  for (const FnName& f : kNames) {
    if (node::chain_equal_ascii_small(value->text, f.name, f.len)) return true;
  }
  return false;
}

CalcVal calc_bad() {
  return CalcVal{0, 0, 0, 0, 0, 0, 0};
}

CalcVal calc_add(CalcVal a, CalcVal b, double k) {
  if (a.valid == 0 || b.valid == 0) return calc_bad();
  CalcVal v;
  v.px = a.px + k * b.px;
  v.pct = a.pct + k * b.pct;
  v.num = a.num + k * b.num;
  v.has_px = a.has_px | b.has_px;
  v.has_pct = a.has_pct | b.has_pct;
  v.has_num = a.has_num | b.has_num;
  v.valid = 1;
  return v;
}

CalcVal calc_wie(CalcVal tmpl, double x) {
  CalcVal v = calc_bad();
  if (tmpl.has_px != 0) {
    v.px = x;
    v.has_px = 1;
  } else {
    v.num = x;
    v.has_num = 1;
  }
  v.valid = 1;
  return v;
}

CalcVal calc_sum(const Cv* node, uint64_t* pos, uint64_t end, uint32_t depth, double em,
                 double rem) {
  CalcVal v = calc_product(node, pos, end, depth, em, rem);
  for (;;) {
    uint64_t i = m_skip_ws(node, *pos, end);
    if (i >= end) {
      *pos = end;
      return v;
    }
    const Cv* k = cv::cv_kid(node, i);
    if (!is_op(k, '+', '-')) {
      *pos = i;
      return v;
    }
    double sign = node::chain_at(k->text, 0) == '+' ? 1 : -1;
    *pos = i + 1;
    CalcVal w = calc_product(node, pos, end, depth, em, rem);
    v = calc_add(v, w, sign);
  }
}

CalcVal calc_product(const Cv* node, uint64_t* pos, uint64_t end, uint32_t depth, double em,
                     double rem) {
  CalcVal v = calc_atom(node, pos, end, depth, em, rem);
  for (;;) {
    uint64_t i = m_skip_ws(node, *pos, end);
    if (i >= end) {
      *pos = end;
      return v;
    }
    const Cv* k = cv::cv_kid(node, i);
    if (!is_op(k, '*', '/')) {
      *pos = i;
      return v;
    }
    bool mul = node::chain_at(k->text, 0) == '*';
    *pos = i + 1;
    CalcVal w = calc_atom(node, pos, end, depth, em, rem);
    if (v.valid == 0 || w.valid == 0) {
      v = calc_bad();
      continue;
    }
    if (mul) {
      if (plain(w)) {
        v = scaled(v, w.num);
      } else if (plain(v)) {
        w = scaled(w, v.num);
        v = w;
      } else {
        v = calc_bad();
      }
    } else {
      // A NaN divisor passes the test and spreads into the result.
      if (!plain(w) || w.num == 0) {
        v = calc_bad();
      } else {
        v = scaled(v, 1 / w.num);
      }
    }
  }
}

CalcVal calc_atom(const Cv* node, uint64_t* pos, uint64_t end, uint32_t depth, double em,
                  double rem) {
  uint64_t i = m_skip_ws(node, *pos, end);
  if (i >= end) {
    *pos = end;
    return calc_bad();
  }
  *pos = i + 1;
  if (depth > kCalcDepthMax) return calc_bad();
  const Cv* k = cv::cv_kid(node, i);
  if (k == nullptr) return calc_bad();
  CalcVal v = calc_bad();
  switch (k->kind) {
    case tok::kNumber:
      return number(chain_number(k->text));
    case tok::kPercentage:
      v.pct = chain_number(k->text);
      v.has_pct = 1;
      v.valid = 1;
      return v;
    case tok::kDimension: {
      uint8_t known = 0;
      double f = unit_factor(k, &known, em, rem);
      if (known == 0) return calc_bad();
      v.px = chain_number(k->text) * f;
      v.has_px = 1;
      v.valid = 1;
      return v;
    }
    case cv::kParenBlock: {
      uint64_t p = 0;
      return calc_sum(k, &p, cv::cv_kids_count(k), depth + 1, em, rem);
    }
    case cv::kFunction:
      return calc_of(k, depth + 1, em, rem);
    default:
      return calc_bad();
  }
}

CalcVal calc_of(const Cv* fn, uint32_t depth, double em, double rem) {
  if (fn == nullptr) return calc_bad();
  const node::Chain* name = fn->text;
  auto is = [&](const char* w, uint64_t n) { return node::chain_equal_ascii_small(name, w, n); };
  if (is("calc", 4)) {
    uint64_t p = 0;
    return calc_sum(fn, &p, cv::cv_kids_count(fn), depth, em, rem);
  }
  uint32_t d = depth + 1;
  if (is("min", 3)) return calc_minmax(fn, d, 1, em, rem);
  if (is("max", 3)) return calc_minmax(fn, d, 0, em, rem);
  if (is("clamp", 5)) return calc_clamp(fn, d, em, rem);
  if (is("abs", 3)) return calc_abs_sign(fn, d, 1, em, rem);
  if (is("sign", 4)) return calc_abs_sign(fn, d, 0, em, rem);
  if (is("round", 5)) return calc_round_mod(fn, d, 0, em, rem);
  if (is("mod", 3)) return calc_round_mod(fn, d, 1, em, rem);
  if (is("rem", 3)) return calc_round_mod(fn, d, 2, em, rem);
  if (is("sqrt", 4)) return calc_mathfn(fn, d, 0, em, rem);
  if (is("pow", 3)) return calc_mathfn(fn, d, 1, em, rem);
  if (is("hypot", 5)) return calc_mathfn(fn, d, 2, em, rem);
  if (is("log", 3)) return calc_mathfn(fn, d, 3, em, rem);
  if (is("exp", 3)) return calc_mathfn(fn, d, 4, em, rem);
  if (is("sin", 3)) return calc_trig(fn, d, 0, em, rem);
  if (is("cos", 3)) return calc_trig(fn, d, 1, em, rem);
  if (is("tan", 3)) return calc_trig(fn, d, 2, em, rem);
  if (is("atan", 4)) return calc_trig(fn, d, 3, em, rem);
  if (is("atan2", 5)) return calc_trig(fn, d, 4, em, rem);
  return calc_bad();
}

namespace {

// Walks the comma-separated pieces of a function's kids, skipping empty
// ones; `take` gets each piece's value and answers false to stop.
template <typename F>
bool each_arg(const Cv* fn, uint32_t depth, double em, double rem, F take) {
  uint64_t n = cv::cv_kids_count(fn);
  uint64_t start = 0;
  while (start < n) {
    uint64_t stop = start;
    while (stop < n) {
      const Cv* k = cv::cv_kid(fn, stop);
      if (k != nullptr && k->kind == tok::kComma) break;
      ++stop;
    }
    if (stop > start) {
      uint64_t p = start;
      CalcVal v = calc_sum(fn, &p, stop, depth, em, rem);
      if (v.valid == 0) return false;
      if (!take(v)) return true;
    }
    start = stop + 1;
  }
  return true;
}

}  // namespace

int64_t calc_args(const Cv* fn, uint32_t depth, CalcVal out[4], double em, double rem,
                  int64_t max) {
  int64_t count = 0;
  if (max <= 0) return 0;
  bool ok = each_arg(fn, depth, em, rem, [&](const CalcVal& v) {
    if (count < 4) out[count] = v;
    ++count;
    return count < max;
  });
  return ok ? count : -1;
}

CalcVal calc_minmax(const Cv* fn, uint32_t depth, uint8_t is_min, double em, double rem) {
  CalcVal best = calc_bad();
  bool any = false, bad = false;
  bool ok = each_arg(fn, depth, em, rem, [&](const CalcVal& v) {
    if (!any) {
      best = v;
      any = true;
      return true;
    }
    if (v.has_px != best.has_px || v.has_pct != best.has_pct) {
      bad = true;
      return false;
    }
    double a = cmp_sum(v), b = cmp_sum(best);
    if (is_min ? a < b : a > b) best = v;
    return true;
  });
  if (!ok || bad || !any) return calc_bad();
  return best;
}

CalcVal calc_clamp(const Cv* fn, uint32_t depth, double em, double rem) {
  CalcVal a[4];
  if (calc_args(fn, depth, a, em, rem, 3) != 3) return calc_bad();
  double s0 = cmp_sum(a[0]), s1 = cmp_sum(a[1]), s2 = cmp_sum(a[2]);
  if (s0 > s1) return a[0];
  if (s1 > s2) return a[2];
  return a[1];
}

CalcVal calc_abs_sign(const Cv* fn, uint32_t depth, uint8_t is_abs, double em, double rem) {
  CalcVal a[4];
  if (calc_args(fn, depth, a, em, rem, 1) != 1 || a[0].has_pct != 0) return calc_bad();
  double x = scalar(a[0]);
  if (is_abs) return calc_wie(a[0], __builtin_fabs(x));
  return number(x > 0 ? 1 : x < 0 ? -1 : 0);
}

CalcVal calc_round_mod(const Cv* fn, uint32_t depth, uint32_t mode, double em, double rem) {
  CalcVal a[4];
  int64_t n = calc_args(fn, depth, a, em, rem, 3);
  if (n != 2 && n != 3) return calc_bad();
  const CalcVal& value = n == 2 ? a[0] : a[1];
  const CalcVal& step = n == 2 ? a[1] : a[2];
  if (value.has_pct != 0 || step.has_pct != 0 || value.has_px != step.has_px) return calc_bad();
  double x = scalar(value), s = scalar(step);
  if (s == 0) return calc_bad();
  double r = 0;
  if (mode == 0) {
    double q = x / s;
    double t = math::trunc(q);
    double f = q - t;
    if (f >= 0.5)
      t += 1;
    else if (f <= -0.5)
      t -= 1;
    r = t * s;
  } else {
    r = math::fmod(x, s);
    if (mode == 1 && !(r == 0) && ((r < 0) != (s < 0))) r += s;
  }
  return calc_wie(value, r);
}

CalcVal calc_mathfn(const Cv* fn, uint32_t depth, uint32_t mode, double em, double rem) {
  CalcVal a[4];
  int64_t n = calc_args(fn, depth, a, em, rem, 4);
  if (n < 1) return calc_bad();
  for (int64_t i = 0; i < n && i < 4; ++i) {
    if (a[i].has_pct != 0) return calc_bad();
  }
  switch (mode) {
    case 0: {  // sqrt
      if (n != 1 || !plain(a[0])) return calc_bad();
      double x = a[0].num;
      if (x < 0) return calc_bad();
      return number(root(x));
    }
    case 1:  // pow
      if (n != 2 || !plain(a[0]) || !plain(a[1])) return calc_bad();
      return number(math::powf(a[0].num, a[1].num));
    case 2: {  // hypot
      double sum = 0;
      for (int64_t i = 0; i < n; ++i) {
        if (a[i].has_px != a[0].has_px) return calc_bad();
        double s = scalar(a[i]);
        sum += s * s;
      }
      if (sum < 0) return calc_bad();
      return calc_wie(a[0], root(sum));
    }
    case 3: {  // log
      for (int64_t i = 0; i < n; ++i) {
        if (!plain(a[i])) return calc_bad();
      }
      double x = a[0].num;
      if (!(x > 0)) return calc_bad();
      if (n == 1) return number(math::ln(x));
      double b = a[1].num;
      if (!(b > 0)) return calc_bad();
      return number(math::ln(x) / math::ln(b));
    }
    default:  // exp
      if (n != 1 || !plain(a[0])) return calc_bad();
      return number(math::exp(a[0].num));
  }
}

CalcVal calc_trig(const Cv* fn, uint32_t depth, uint32_t mode, double em, double rem) {
  CalcVal a[4];
  int64_t n = calc_args(fn, depth, a, em, rem, 2);
  if (n < 1) return calc_bad();
  if (mode == 4) {
    if (n != 2 || !plain(a[0]) || !plain(a[1])) return calc_bad();
    return number(math::atan2(a[0].num, a[1].num) * 180 / kPiCalc);
  }
  if (!plain(a[0])) return calc_bad();
  double x = a[0].num;
  switch (mode) {
    case 0:
      return number(math::sin(x));
    case 1:
      return number(math::sin(x + kPiCalc / 2));
    case 2: {
      double c = math::sin(x + kPiCalc / 2);
      if (c == 0) return number(__builtin_nan(""));
      return number(math::sin(x) / c);
    }
    default:
      return number(math::atan(x) * 180 / kPiCalc);
  }
}

bool parse_length_full(const Cv* value, double* out_value, double* out_second, uint32_t* out_unit,
                       double em, double rem) {
  *out_second = 0;
  if (!is_calc_function(value)) return parse_length(value, out_value, out_unit, em, rem);
  CalcVal v = calc_of(value, 0, em, rem);
  if (v.valid == 0) return false;
  if (v.has_num != 0 && v.has_px == 0 && v.has_pct == 0) {
    if (v.num != 0) return false;
    *out_value = 0;
    *out_unit = 0;
    return true;
  }
  if (v.has_pct != 0 && v.has_px != 0) {
    *out_value = v.px;
    *out_second = v.pct;
    *out_unit = 6;
    return true;
  }
  if (v.has_pct != 0) {
    *out_value = v.pct;
    *out_unit = 1;
    return true;
  }
  *out_value = v.px;
  *out_unit = 0;
  return true;
}

}  // namespace cascade
