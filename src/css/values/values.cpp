// The shared CSS value readers: keywords, numbers, lengths and single-keyword
// values.
#include "css/values/values.h"

#include "css/style/containers.h"
#include "css/style/decl.h"
#include "css/style/env.h"
#include "css/style/props.h"
#include "css/style/style.h"
#include "css/syntax/tokenizer.h"
#include "css/values/calc.h"
#include "std/text/math.h"

namespace cascade {

using cv::Cv;
using node::Chain;

namespace {

constexpr int32_t kIdent = tok::kIdent;
constexpr int32_t kDelim = tok::kDelim;
constexpr int32_t kNumber = tok::kNumber;
constexpr int32_t kPercentage = tok::kPercentage;
constexpr int32_t kDimension = tok::kDimension;
constexpr int32_t kWhitespace = tok::kWhitespace;
constexpr int32_t kComma = tok::kComma;

struct Word {
  const char* text;
  uint32_t len;
  uint32_t code;
};
#define W(s, c) \
  { s, sizeof(s) - 1, c }

template <uint64_t N>
bool match_table(const Cv* value, const Word (&table)[N], uint32_t* out) {
  if (value == nullptr || value->kind != kIdent) return false;
  uint64_t len = node::chain_len(value->text);
  for (const Word& w : table) {
    if (w.len == len && node::chain_starts_ascii_small(value->text, w.text, w.len)) {
      *out = w.code;
      return true;
    }
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Value access
// ---------------------------------------------------------------------------

uint64_t vals_count(const Cv* value) {
  if (value == nullptr) return 0;
  if (value->kind != cv::kList) return 1;
  return cv::cv_kids_count(value);
}

Cv* vals_at(const Cv* value, uint64_t i) {
  if (value == nullptr) return nullptr;
  if (value->kind != cv::kList) return i == 0 ? const_cast<Cv*>(value) : nullptr;
  return cv::cv_kid(value, i);
}

uint64_t vals_nws_count(const Cv* value) {
  if (value == nullptr) return 0;
  if (value->kind != cv::kList) return value->kind == kWhitespace ? 0 : 1;
  uint64_t n = cv::cv_kids_count(value), count = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* k = cv::cv_kid(value, i);
    if (k != nullptr && k->kind != kWhitespace) ++count;
  }
  return count;
}

namespace {

// Where the last vals_nws_at call found its item, so that walking a value
// item by item costs one step per item rather than a walk from the start
// each time. Valid while no collection has run since (records are only
// freed, and their addresses reused, by a collection) and the list has the
// same number of children.
struct NwsPlace {
  const Cv* value;
  uint64_t epoch;
  uint64_t kids;
  uint64_t pos;  // item index
  uint64_t kid;  // its child index
};
NwsPlace nws_place = {nullptr, 0, 0, 0, 0};

}  // namespace

Cv* vals_nws_at(const Cv* value, uint64_t i) {
  if (value == nullptr) return nullptr;
  if (value->kind != cv::kList)
    return (i == 0 && value->kind != kWhitespace) ? const_cast<Cv*>(value) : nullptr;
  uint64_t n = cv::cv_kids_count(value), seen = 0, j = 0;
  uint64_t epoch = rt::gc_collections();
  if (nws_place.value == value && nws_place.epoch == epoch && nws_place.kids == n &&
      nws_place.pos <= i) {
    seen = nws_place.pos;
    j = nws_place.kid;
  }
  for (; j < n; ++j) {
    Cv* k = cv::cv_kid(value, j);
    if (k == nullptr || k->kind == kWhitespace) continue;
    if (seen == i) {
      nws_place = {value, epoch, n, i, j};
      return k;
    }
    ++seen;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Keywords
// ---------------------------------------------------------------------------

bool chain_is_word(const Chain* chain, const char* word, uint64_t n) {
  return node::chain_len(chain) == n && node::chain_starts_ascii_small(chain, word, n);
}

bool is_ident_word(const Cv* value, const char* word, uint64_t n) {
  return value != nullptr && value->kind == kIdent && chain_is_word(value->text, word, n);
}

bool is_ident_none(const Cv* value) {
  return is_word(value, "none");
}

bool is_solidus(const Cv* value) {
  return value != nullptr && value->kind == kDelim && node::chain_len(value->text) == 1 &&
         node::chain_at(value->text, 0) == '/';
}

int32_t keyword_kind(const Cv* value) {
  static const Word kWide[] = {W("inherit", 1), W("initial", 2), W("unset", 3), W("revert", 4),
                               W("revert-layer", 5)};
  uint32_t k = 0;
  return match_table(value, kWide, &k) ? static_cast<int32_t>(k) : 0;
}

uint32_t keyword_effective(uint32_t kind, uint32_t prop) {
  if (kind >= 3 && kind <= 5) return property_inherited(prop) ? 1 : 2;
  return kind;
}

uint32_t contain_bits(const Cv* value) {
  static const Word kContain[] = {W("strict", 29),     W("content", 28), W("size", 1),
                                  W("inline-size", 2), W("layout", 4),   W("style", 16),
                                  W("paint", 8)};
  if (value == nullptr) return 0;
  uint32_t bits = 0, b = 0;
  uint64_t n = cv::cv_kids_count(value);
  if (n == 0) return match_table(value, kContain, &b) ? b : 0;
  for (uint64_t i = 0; i < n; ++i)
    if (match_table(cv::cv_kid(value, i), kContain, &b)) bits |= b;
  return bits;
}

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

double chain_number(const Chain* text) {
  uint64_t n = node::chain_len(text);
  if (n == 0) return 0;
  node::ChainReader r;
  node::run_start(&r, const_cast<Chain*>(text));
  uint64_t i = 0;
  uint32_t c = run_char(&r);
  auto next = [&]() {
    ++i;
    c = i < n ? run_char(&r) : 0;
  };
  double sign = 1;
  if (c == '-') {
    sign = -1;
    next();
  } else if (c == '+') {
    next();
  }
  double value = 0;
  while (i < n && c >= '0' && c <= '9') {
    value = value * 10 + (c - '0');
    next();
  }
  if (i < n && c == '.') {
    next();
    double step = 0.1;
    while (i < n && c >= '0' && c <= '9') {
      value += (c - '0') * step;
      step *= 0.1;
      next();
    }
  }
  value *= sign;
  if (i < n && (c == 'e' || c == 'E')) {
    next();
    bool down = false;
    if (i < n && (c == '-' || c == '+')) {
      down = c == '-';
      next();
    }
    uint32_t exp = 0;
    while (i < n && c >= '0' && c <= '9') {
      if (exp < 100) exp = exp * 10 + (c - '0');
      next();
    }
    for (uint32_t k = 0; k < exp; ++k) value = down ? value / 10 : value * 10;
  }
  return value;
}

double number_of(const Cv* value) {
  return value == nullptr ? 0 : chain_number(value->text);
}

double unit_factor(const Cv* dimension, uint8_t* known, double em, double rem) {
  *known = 1;
  const Chain* u = dimension == nullptr ? nullptr : dimension->unit.get();
  if (chain_word(u, "px")) return 1;
  if (chain_word(u, "pt")) return 96.0 / 72.0;
  if (chain_word(u, "pc")) return 16;
  if (chain_word(u, "in")) return 96;
  if (chain_word(u, "cm")) return 96.0 / 2.54;
  if (chain_word(u, "mm")) return 96.0 / 25.4;
  if (chain_word(u, "em")) return em;
  if (chain_word(u, "rem")) return rem;
  if (chain_word(u, "ex")) return em * 0.5;
  if (chain_word(u, "ch")) return em * 0.5;
  // Container units: 1 width, 2 height, 3 min, 4 max.
  uint32_t cq = 0;
  if (chain_word(u, "cqw") || chain_word(u, "cqi"))
    cq = 1;
  else if (chain_word(u, "cqh") || chain_word(u, "cqb"))
    cq = 2;
  else if (chain_word(u, "cqmin"))
    cq = 3;
  else if (chain_word(u, "cqmax"))
    cq = 4;
  if (cq != 0) {
    container::cq_note_unit();
    double w = viewport_w(), h = viewport_h();
    if (!container::cq_dbg(container::kDbgUnitsViewport)) {
      double cw = 0, ch = 0;
      if (container::cq_find_container(container::cq_elem_get(), 0, false, &cw, &ch)) {
        w = cw;
        h = ch;
      }
    }
    if (w <= 0 && h <= 0) {
      *known = 0;
      return 0;
    }
    switch (cq) {
      case 1:
        return w / 100;
      case 2:
        return h / 100;
      case 3:
        return (w < h ? w : h) / 100;
      default:
        return (w > h ? w : h) / 100;
    }
  }
  uint32_t vp = 0;
  if (chain_word(u, "vw") || chain_word(u, "dvw") || chain_word(u, "svw") || chain_word(u, "lvw"))
    vp = 1;
  else if (chain_word(u, "vh") || chain_word(u, "dvh") || chain_word(u, "svh") ||
           chain_word(u, "lvh"))
    vp = 2;
  else if (chain_word(u, "vmin"))
    vp = 3;
  else if (chain_word(u, "vmax"))
    vp = 4;
  if (vp != 0) {
    double w = viewport_w(), h = viewport_h();
    if (w > 0 && h > 0) {
      switch (vp) {
        case 1:
          return w / 100;
        case 2:
          return h / 100;
        case 3:
          return (w < h ? w : h) / 100;
        default:
          return (w > h ? w : h) / 100;
      }
    }
  }
  *known = 0;
  return 0;
}

bool parse_length(const Cv* value, double* out_value, uint32_t* out_unit, double em, double rem) {
  if (value == nullptr) return false;
  if (is_calc_function(value)) {
    CalcVal v = calc_of(value, 0, em, rem);
    if (v.valid == 0 || v.has_pct != 0) return false;
    if (v.has_px != 0) {
      *out_value = v.px;
      *out_unit = 0;
      return true;
    }
    if (v.num != 0) return false;
    *out_value = 0;
    *out_unit = 0;
    return true;
  }
  switch (value->kind) {
    case kDimension: {
      uint8_t known = 0;
      double f = unit_factor(value, &known, em, rem);
      if (known == 0) return false;
      *out_value = chain_number(value->text) * f;
      *out_unit = 0;
      return true;
    }
    case kPercentage:
      *out_value = chain_number(value->text);
      *out_unit = 1;
      return true;
    case kNumber:
      if (chain_number(value->text) != 0) return false;
      *out_value = 0;
      *out_unit = 0;
      return true;
    default:
      return false;
  }
}

bool parse_border_width(const Cv* value, double* out_value, uint32_t* out_unit) {
  static const Word kWidths[] = {W("thin", 1), W("medium", 3), W("thick", 5)};
  uint32_t px = 0;
  if (match_table(value, kWidths, &px)) {
    *out_value = px;
    *out_unit = 0;
    return true;
  }
  return parse_length(value, out_value, out_unit, 16, 16);
}

// ---------------------------------------------------------------------------
// Box-length slots
// ---------------------------------------------------------------------------

uint32_t initial_unit(uint32_t slot) {
  if (slot == 12 || slot == 13 || slot == 14 || slot == 16 || (slot >= 18 && slot <= 21) ||
      slot == 23)
    return 2;
  if (slot == 15 || slot == 17) return 3;
  if (slot == 22) return 4;
  return 0;
}

bool slot_takes_auto(uint32_t slot) {
  return slot <= 3 || slot == 12 || slot == 13 || slot == 14 || slot == 16 ||
         (slot >= 18 && slot <= 21) || slot == 23;
}

bool slot_takes_none(uint32_t slot) {
  return slot == 15 || slot == 17;
}

bool slot_takes_keyword_size(uint32_t slot) {
  return (slot >= 12 && slot <= 17) || slot == 23;
}

bool slot_allows_negative(uint32_t slot) {
  return slot <= 3 || (slot >= 18 && slot <= 21);
}

bool keyword_size_unit(const Cv* value, uint32_t* out_unit) {
  static const Word kSizes[] = {W("min-content", 7), W("max-content", 8), W("fit-content", 9),
                                W("stretch", 10), W("-webkit-fill-available", 10)};
  return match_table(value, kSizes, out_unit);
}

// ---------------------------------------------------------------------------
// Layout keywords
// ---------------------------------------------------------------------------

bool value_display(const Cv* value, uint32_t* out) {
  static const Word kDisplay[] = {W("inline", 0),
                                  W("block", 1),
                                  W("inline-block", 2),
                                  W("none", 3),
                                  W("list-item", 4),
                                  W("flex", 5),
                                  W("inline-flex", 6),
                                  W("grid", 7),
                                  W("table", 8),
                                  W("table-row", 9),
                                  W("table-cell", 10),
                                  W("inline-table", 11),
                                  W("table-row-group", 12),
                                  W("table-header-group", 13),
                                  W("table-footer-group", 14),
                                  W("table-column", 15),
                                  W("table-column-group", 16),
                                  W("table-caption", 17),
                                  W("inline-grid", 18),
                                  W("contents", 19)};
  uint32_t code = 0;
  if (!match_table(value, kDisplay, &code)) return false;
  if (code == 19) contents_seen_flag = 1;  // read back through contents_seen()
  *out = code;
  return true;
}

bool display_contents_parsed() {
  return contents_seen_flag != 0;
}

bool value_position(const Cv* value, uint32_t* out) {
  static const Word k[] = {W("static", 0), W("relative", 1), W("absolute", 2), W("fixed", 3),
                           W("sticky", 4)};
  return match_table(value, k, out);
}

bool value_float(const Cv* value, uint32_t* out) {
  static const Word k[] = {W("none", 0), W("left", 1), W("right", 2)};
  return match_table(value, k, out);
}

bool value_clear(const Cv* value, uint32_t* out) {
  static const Word k[] = {W("none", 0), W("left", 1), W("right", 2), W("both", 3)};
  return match_table(value, k, out);
}

bool value_box_sizing(const Cv* value, uint32_t* out) {
  static const Word k[] = {W("content-box", 0), W("border-box", 1)};
  return match_table(value, k, out);
}

bool value_overflow(const Cv* value, uint32_t* out) {
  static const Word k[] = {W("visible", 0), W("hidden", 1), W("scroll", 2), W("auto", 3),
                           W("clip", 4)};
  return match_table(value, k, out);
}

bool value_text_align(const Cv* value, uint32_t* out) {
  static const Word k[] = {W("left", 0),    W("right", 1), W("center", 2),
                           W("justify", 3), W("start", 0), W("end", 1)};
  return match_table(value, k, out);
}

bool value_vertical_align(const Cv* value, uint32_t* out) {
  static const Word k[] = {W("baseline", 0), W("top", 1),      W("bottom", 2),
                           W("middle", 3),   W("text-top", 4), W("text-bottom", 5)};
  return match_table(value, k, out);
}

bool value_white_space(const Cv* value, uint32_t* out) {
  static const Word k[] = {W("normal", 0), W("pre", 1), W("nowrap", 2), W("pre-wrap", 3),
                           W("pre-line", 4)};
  return match_table(value, k, out);
}

bool value_flex_direction(const Cv* value, uint32_t* out) {
  static const Word k[] = {W("row", 0), W("row-reverse", 1), W("column", 2),
                           W("column-reverse", 3)};
  return match_table(value, k, out);
}

bool value_flex_wrap(const Cv* value, uint32_t* out) {
  static const Word k[] = {W("nowrap", 0), W("wrap", 1), W("wrap-reverse", 2)};
  return match_table(value, k, out);
}

uint32_t value_border_style(const Cv* value) {
  static const Word k[] = {W("none", 0),  W("hidden", 1), W("dotted", 2), W("dashed", 3),
                           W("solid", 4), W("double", 5), W("groove", 6), W("ridge", 7),
                           W("inset", 8), W("outset", 9)};
  uint32_t code = 0;
  return match_table(value, k, &code) ? code : 0;
}

bool value_align_common(const Cv* value, uint32_t* out) {
  static const Word k[] = {W("flex-start", 1), W("flex-end", 2),   W("center", 3),
                           W("start", 9),      W("end", 10),       W("left", 11),
                           W("right", 12),     W("self-start", 9), W("self-end", 10)};
  return match_table(value, k, out);
}

bool value_justify_content(const Cv* value, uint32_t* out) {
  static const Word k[] = {W("space-between", 4), W("space-around", 5), W("space-evenly", 6),
                           W("normal", 13), W("stretch", 13)};
  return value_align_common(value, out) || match_table(value, k, out);
}

bool value_align_items(const Cv* value, uint32_t* out) {
  static const Word k[] = {W("stretch", 7), W("baseline", 8), W("normal", 7)};
  return value_align_common(value, out) || match_table(value, k, out);
}

bool value_align_self(const Cv* value, uint32_t* out) {
  if (is_word(value, "auto")) {
    *out = 0;
    return true;
  }
  return value_align_items(value, out);
}

bool value_align_content(const Cv* value, uint32_t* out) {
  static const Word k[] = {W("space-between", 4), W("space-around", 5), W("space-evenly", 6),
                           W("stretch", 7),       W("normal", 7),       W("baseline", 1)};
  return value_align_common(value, out) || match_table(value, k, out);
}

bool value_align_pair_value(const Cv* value, uint32_t* out) {
  const Cv* first = vals_nws_at(value, 0);
  const Cv* second = vals_nws_at(value, 1);
  if (second == nullptr) return false;
  if (is_word(second, "baseline")) {
    if (is_word(first, "first")) {
      *out = 8;
      return true;
    }
    if (is_word(first, "last")) {
      *out = 2;
      return true;
    }
    return false;
  }
  if (is_word(first, "safe") || is_word(first, "unsafe")) return value_align_content(second, out);
  return false;
}

// ---------------------------------------------------------------------------
// Decoration, list style, angles, times
// ---------------------------------------------------------------------------

bool value_decoration(const Cv* value, uint32_t* out_bits) {
  uint32_t bits = 0;
  bool line_seen = false, transparent = false;
  uint64_t n = vals_nws_count(value);
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* item = vals_nws_at(value, i);
    if (is_word(item, "underline")) {
      bits |= 1;
      line_seen = true;
    } else if (is_word(item, "overline")) {
      bits |= 2;
      line_seen = true;
    } else if (is_word(item, "line-through")) {
      bits |= 4;
      line_seen = true;
    } else if (is_word(item, "none")) {
      bits = 0;
      line_seen = true;
    } else if (is_word(item, "transparent")) {
      transparent = true;
    } else if (is_fn(item, "rgba") || is_fn(item, "hsla")) {
      // The last argument item that is not whitespace.
      const Cv* last = nullptr;
      uint64_t k = cv::cv_kids_count(item);
      for (uint64_t j = k; j > 0; --j) {
        const Cv* a = cv::cv_kid(item, j - 1);
        if (a != nullptr && a->kind != kWhitespace) {
          last = a;
          break;
        }
      }
      if (last != nullptr && last->kind == kNumber && chain_number(last->text) == 0)
        transparent = true;
    }
  }
  if (!line_seen) return false;
  *out_bits = transparent ? 0 : bits;
  return true;
}

bool value_list_style(const Cv* item, uint32_t* out_code) {
  static const Word k[] = {W("none", 0),        W("disc", 1),        W("circle", 2),
                           W("square", 3),      W("decimal", 4),     W("lower-alpha", 5),
                           W("lower-latin", 5), W("upper-alpha", 6), W("upper-latin", 6),
                           W("lower-roman", 7), W("upper-roman", 8)};
  return match_table(item, k, out_code);
}

bool value_angle(const Cv* item, double* out_radians) {
  if (item == nullptr) return false;
  if (item->kind == kNumber) {
    if (chain_number(item->text) != 0) return false;
    *out_radians = 0;
    return true;
  }
  if (item->kind != kDimension) return false;
  double n = chain_number(item->text);
  const Chain* u = item->unit;
  if (chain_word(u, "deg"))
    *out_radians = n * math::kPi / 180;
  else if (chain_word(u, "rad"))
    *out_radians = n;
  else if (chain_word(u, "grad"))
    *out_radians = n * math::kPi / 200;
  else if (chain_word(u, "turn"))
    *out_radians = n * 2 * math::kPi;
  else
    return false;
  return true;
}

bool value_time(const Cv* item, double* out_seconds) {
  if (item == nullptr) return false;
  if (item->kind == kNumber) {
    if (chain_number(item->text) != 0) return false;
    *out_seconds = 0;
    return true;
  }
  if (item->kind != kDimension) return false;
  double n = chain_number(item->text);
  if (chain_word(item->unit, "ms"))
    *out_seconds = n / 1000;
  else if (chain_word(item->unit, "s"))
    *out_seconds = n;
  else
    return false;
  return true;
}

// ---------------------------------------------------------------------------
// Function arguments
// ---------------------------------------------------------------------------

uint64_t fn_arg_count(const Cv* fn) {
  uint64_t n = cv::cv_kids_count(fn), commas = 0;
  bool tail = false;  // a real item after the last comma
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* k = cv::cv_kid(fn, i);
    if (k == nullptr) continue;
    if (k->kind == kComma) {
      ++commas;
      tail = false;
    } else if (k->kind != kWhitespace) {
      tail = true;
    }
  }
  return commas + (tail ? 1 : 0);
}

Cv* fn_arg(const Cv* fn, uint64_t i) {
  uint64_t n = cv::cv_kids_count(fn), arg = 0;
  for (uint64_t j = 0; j < n; ++j) {
    Cv* k = cv::cv_kid(fn, j);
    if (k == nullptr) continue;
    if (k->kind == kComma) {
      if (arg == i) return nullptr;
      ++arg;
    } else if (k->kind != kWhitespace && arg == i) {
      return k;
    }
  }
  return nullptr;
}

bool number_or_percent(const Cv* item, double* out) {
  if (item == nullptr) return false;
  if (item->kind == kNumber) {
    *out = chain_number(item->text);
    return true;
  }
  if (item->kind == kPercentage) {
    *out = chain_number(item->text) / 100;
    return true;
  }
  return false;
}

}  // namespace cascade

namespace cascade {

bool value_align_pair(const Decl* decl, uint32_t* out) {
  return decl != nullptr && value_align_pair_value(decl_value(decl), out);
}

uint32_t rules_inherit_noninh(const Rule* first) {
  uint32_t bits = 0;
  for (const Rule* r = first; r != nullptr; r = r->next) {
    rt::GcVec* decls = r->decls;
    uint64_t n = rt::gcvec_length(decls);
    for (uint64_t i = 0; i < n; ++i) {
      const Decl* d = rt::gcvec_read<Decl>(decls, i);
      uint32_t prop = decl_property(d);
      if (prop >= property_count || property_inherited(prop)) continue;
      if (keyword_kind(vals_nws_at(decl_value(d), 0)) != 1) continue;
      bits |= prop == kPropVerticalAlign ? 1 : prop == kPropBoxSizing ? 2 : 4;
    }
  }
  return bits;
}

}  // namespace cascade
