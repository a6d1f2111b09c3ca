// CSS colour values read into packed 0xAARRGGBB colours.
#include "css/values/color.h"

#include "css/syntax/tokenizer.h"
#include "css/values/values.h"
#include "std/text/math.h"

namespace cascade {

using cv::Cv;
using node::Chain;

namespace {

// Nesting of colour functions inside colour functions (color-mix,
// light-dark); deeper values are refused.
constexpr uint32_t kMaxColorNesting = 32;
uint32_t color_nesting = 0;

bool name_is(const Chain* text, const NamedColor& c) {
  return node::chain_len(text) == c.len && node::chain_starts_ascii_small(text, c.name, c.len);
}

// Reads up to four channel values of rgb() or hsl(): whitespace, commas and
// "/" are skipped. `hsl` takes dimensions in deg as bare numbers.
bool read_channels(const Cv* fn, bool hsl, double* vals, bool* pct, uint32_t* count) {
  uint64_t n = cv::cv_kids_count(fn);
  uint32_t c = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* k = cv::cv_kid(fn, i);
    if (k == nullptr || k->kind == tok::kWhitespace || k->kind == tok::kComma || is_solidus(k))
      continue;
    bool is_pct = k->kind == tok::kPercentage;
    if (!(k->kind == tok::kNumber || is_pct ||
          (hsl && k->kind == tok::kDimension && chain_word(k->unit, "deg"))))
      return false;
    if (c == 4) return false;
    vals[c] = chain_number(k->text);
    pct[c] = is_pct;
    ++c;
  }
  if (c < 3) return false;
  *count = c;
  return true;
}

uint32_t alpha_of(double v, bool is_pct) {
  double a = is_pct ? v / 100 : v;
  return clamp255(a * 255);
}

double fract(double t) {
  if (!(t - t == 0)) return 0;  // not finite
  double f = t - math::trunc(t);
  if (f < 0) f += 1;
  if (f >= 1) f = 0;
  return f;
}

}  // namespace

uint32_t clamp255(double x) {
  if (!(x > 0)) return 0;
  if (x >= 255) return 255;
  return static_cast<uint32_t>(x + 0.5);
}

uint32_t hex_value(uint32_t cp) {
  if (cp >= '0' && cp <= '9') return cp - '0';
  if (cp >= 'a' && cp <= 'f') return cp - 'a' + 10;
  if (cp >= 'A' && cp <= 'F') return cp - 'A' + 10;
  return 16;
}

double hue_to_rgb(double p, double q, double t) {
  t = fract(t);
  if (6 * t < 1) return p + (q - p) * 6 * t;
  if (2 * t < 1) return q;
  if (3 * t < 2) return p + (q - p) * (2.0 / 3.0 - t) * 6;
  return p;
}

bool is_current_color(const Cv* value) {
  return is_word(value, "currentcolor");
}

bool parse_color_or_current(const Cv* value, uint32_t current, uint32_t* out) {
  if (is_current_color(value)) {
    *out = current;
    return true;
  }
  return parse_color_value(value, out);
}

bool parse_color_value(const Cv* value, uint32_t* out) {
  if (value == nullptr) return false;
  if (value->kind == tok::kHash) return parse_hex_color(value->text, out);
  if (value->kind == cv::kFunction) {
    if (color_nesting >= kMaxColorNesting) return false;
    ++color_nesting;
    bool ok = parse_rgb_function(value, out) || parse_light_dark_function(value, out) ||
              parse_color_mix_function(value, out) || parse_hsl_function(value, out);
    --color_nesting;
    return ok;
  }
  return named_color(value, out);
}

bool parse_hex_color(const Chain* text, uint32_t* out) {
  uint64_t n = node::chain_len(text);
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  uint32_t d[8] = {};
  for (uint64_t i = 0; i < n; ++i) {
    d[i] = hex_value(node::chain_at(text, i));
    if (d[i] == 16) return false;
  }
  uint32_t r, g, b, a = 255;
  if (n <= 4) {
    r = d[0] * 17, g = d[1] * 17, b = d[2] * 17;
    if (n == 4) a = d[3] * 17;
  } else {
    r = d[0] * 16 + d[1], g = d[2] * 16 + d[3], b = d[4] * 16 + d[5];
    if (n == 8) a = d[6] * 16 + d[7];
  }
  *out = (a << 24) | (r << 16) | (g << 8) | b;
  return true;
}

bool named_color(const Cv* value, uint32_t* out) {
  if (value == nullptr || value->kind != tok::kIdent) return false;
  for (const NamedColor& c : kBasicColors) {
    if (name_is(value->text, c)) {
      *out = c.argb;
      return true;
    }
  }
  if (is_word(value, "transparent")) {
    *out = 0;
    return true;
  }
  return named_color_ext(value, out);
}

bool named_color_ext(const Cv* value, uint32_t* out) {
  if (value == nullptr || value->kind != tok::kIdent) return false;
  uint64_t len = node::chain_len(value->text);
  if (len > kExtLongest) return false;
  for (uint32_t i = kExtByLength[len]; i < kExtByLength[len + 1]; ++i) {
    if (name_is(value->text, kExtColors[i])) {
      *out = kExtColors[i].argb;
      return true;
    }
  }
  return false;
}

bool parse_rgb_function(const Cv* value, uint32_t* out) {
  if (!is_fn(value, "rgb") && !is_fn(value, "rgba")) return false;
  double v[4];
  bool pct[4];
  uint32_t n = 0;
  if (!read_channels(value, false, v, pct, &n)) return false;
  uint32_t ch[3];
  for (int i = 0; i < 3; ++i) ch[i] = clamp255(pct[i] ? v[i] * 255 / 100 : v[i]);
  uint32_t a = n == 4 ? alpha_of(v[3], pct[3]) : 255;
  *out = (a << 24) | (ch[0] << 16) | (ch[1] << 8) | ch[2];
  return true;
}

bool parse_hsl_function(const Cv* value, uint32_t* out) {
  if (!is_fn(value, "hsl") && !is_fn(value, "hsla")) return false;
  double v[4];
  bool pct[4];
  uint32_t n = 0;
  if (!read_channels(value, true, v, pct, &n)) return false;
  double h = v[0] / 360;
  if (!(h - h == 0)) h = 0;
  double s = v[1] / 100, l = v[2] / 100;
  s = s < 0 ? 0 : s > 1 ? 1 : s;
  l = l < 0 ? 0 : l > 1 ? 1 : l;
  if (!(s == s)) s = 0;
  if (!(l == l)) l = 0;
  double q = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  double p = 2 * l - q;
  uint32_t r = clamp255(hue_to_rgb(p, q, h + 1.0 / 3.0) * 255);
  uint32_t g = clamp255(hue_to_rgb(p, q, h) * 255);
  uint32_t b = clamp255(hue_to_rgb(p, q, h - 1.0 / 3.0) * 255);
  uint32_t a = n == 4 ? alpha_of(v[3], pct[3]) : 255;
  *out = (a << 24) | (r << 16) | (g << 8) | b;
  return true;
}

bool parse_color_mix_function(const Cv* value, uint32_t* out) {
  if (!is_fn(value, "color-mix")) return false;
  uint64_t n = cv::cv_kids_count(value);
  uint32_t section = 0;
  bool in_seen = false;
  bool have_w[3] = {false, false, false}, have_c[3] = {false, false, false};
  double w[3] = {0, 0, 0};
  uint32_t c[3] = {0, 0, 0};
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* k = cv::cv_kid(value, i);
    if (k == nullptr || k->kind == tok::kWhitespace) continue;
    if (k->kind == tok::kComma) {
      if (++section > 2) return false;
      continue;
    }
    if (section == 0) {
      if (is_word(k, "in")) in_seen = true;
      continue;
    }
    if (k->kind == tok::kPercentage) {
      double p = chain_number(k->text);
      if (have_w[section] || p < 0) return false;
      w[section] = p;
      have_w[section] = true;
      continue;
    }
    if (have_c[section] || !parse_color_value(k, &c[section])) return false;
    have_c[section] = true;
  }
  if (section != 2 || !in_seen || !have_c[1] || !have_c[2]) return false;
  double w1 = w[1], w2 = w[2];
  if (!have_w[1] && !have_w[2]) {
    w1 = 50;
    w2 = 50;
  } else if (!have_w[1]) {
    w1 = 100 - w2;
  } else if (!have_w[2]) {
    w2 = 100 - w1;
  }
  double sum = w1 + w2;
  if (w1 < 0 || w2 < 0 || !(sum > 0)) return false;
  double mult = sum < 100 ? sum / 100 : 1;
  double f1 = w1 / sum, f2 = w2 / sum;
  double a1 = (c[1] >> 24) / 255.0, a2 = (c[2] >> 24) / 255.0;
  double alpha = f1 * a1 + f2 * a2;
  if (!(alpha > 0)) {
    *out = 0;
    return true;
  }
  uint32_t rgb = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    double x1 = (c[1] >> shift) & 0xFF, x2 = (c[2] >> shift) & 0xFF;
    rgb |= clamp255((f1 * a1 * x1 + f2 * a2 * x2) / alpha) << shift;
  }
  *out = (clamp255(alpha * mult * 255) << 24) | rgb;
  return true;
}

bool parse_light_dark_function(const Cv* value, uint32_t* out) {
  if (!is_fn(value, "light-dark")) return false;
  uint64_t n = cv::cv_kids_count(value);
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* k = cv::cv_kid(value, i);
    if (k == nullptr || k->kind == tok::kWhitespace || k->kind == tok::kComma) continue;
    return parse_color_value(k, out);
  }
  return false;
}

}  // namespace cascade
