// Media query evaluation in place on the component-value tree.
#include "css/queries/media.h"

#include "css/queries/media_internal.h"
#include "css/style/env.h"
#include "css/syntax/scan.h"
#include "css/syntax/tokenizer.h"
#include "css/values/calc.h"
#include "css/values/values.h"

namespace cascade {

namespace {

using cv::Cv;

template <uint64_t N>
bool word(const Cv* c, const char (&w)[N]) {
  return m_is_word(c, w, N - 1);
}

// Feature modes of a size feature name.
enum Mode : uint32_t { kModeExact = 0, kModeMin = 1, kModeMax = 2 };

bool is_delim(const Cv* c, uint32_t ch) {
  return c != nullptr && c->kind == tok::kDelim && node::chain_len(c->text) >= 1 &&
         node::chain_at(c->text, 0) == ch;
}

}  // namespace

Media* media_new(Media* m, double width, double height) {
  m->width = width;
  m->height = height;
  m->font_size = 16;
  m->dark = 0;
  m->type = 1;
  m->reduced_motion = 0;
  return m;
}

void media_set_dark(Media* m, bool on) {
  m->dark = on ? 1 : 0;
}
void media_set_print(Media* m, bool on) {
  m->type = on ? 2 : 1;
}
void media_set_reduced(Media* m, bool on) {
  m->reduced_motion = on ? 1 : 0;
}

bool media_matches(const Cv* list, const Media* media) {
  uint64_t n = cv::cv_kids_count(list);
  if (m_skip_ws(list, 0, n) == n) return true;
  bool any = false;
  uint64_t start = 0;
  while (start <= n) {
    uint64_t stop = start;
    while (stop < n) {
      const Cv* k = cv::cv_kid(list, stop);
      if (k != nullptr && k->kind == tok::kComma) break;
      ++stop;
    }
    uint64_t pos = start;
    // Every piece is evaluated, also after one has matched.
    if (m_query(list, &pos, stop, media)) any = true;
    start = stop + 1;
  }
  return any;
}

bool m_query(const Cv* node, uint64_t* pos, uint64_t end, const Media* media) {
  uint64_t i = m_skip_ws(node, *pos, end);
  if (i < end && word(cv::cv_kid(node, i), "only")) i = m_skip_ws(node, i + 1, end);
  bool negated = false;
  if (i < end && word(cv::cv_kid(node, i), "not")) {
    uint64_t j = m_skip_ws(node, i + 1, end);
    const Cv* kj = j < end ? cv::cv_kid(node, j) : nullptr;
    if (kj != nullptr && kj->kind == tok::kIdent) {
      negated = true;
      i = j;
    } else {
      *pos = i;
      return m_cond(node, pos, end, media);
    }
  }
  const Cv* ki = i < end ? cv::cv_kid(node, i) : nullptr;
  if (ki == nullptr || ki->kind != tok::kIdent) {
    *pos = i;
    return m_cond(node, pos, end, media);
  }
  bool r = m_type_matches(ki, media);
  uint64_t j = m_skip_ws(node, i + 1, end);
  while (j < end && word(cv::cv_kid(node, j), "and")) {
    uint64_t p = j + 1;
    bool t = m_in_parens(node, &p, end, media);
    r = r && t;
    j = m_skip_ws(node, p, end);
  }
  *pos = j;
  return negated ? !r : r;
}

bool m_type_matches(const Cv* component, const Media* media) {
  if (word(component, "all")) return true;
  if (word(component, "screen")) return media->type == 1;
  if (word(component, "print")) return media->type == 2;
  return false;
}

bool m_cond(const Cv* node, uint64_t* pos, uint64_t end, const Media* media) {
  uint64_t i = m_skip_ws(node, *pos, end);
  if (i < end && word(cv::cv_kid(node, i), "not")) {
    uint64_t p = i + 1;
    bool r = m_in_parens(node, &p, end, media);
    *pos = p;
    return !r;
  }
  uint64_t p = i;
  bool r = m_in_parens(node, &p, end, media);
  for (;;) {
    uint64_t j = m_skip_ws(node, p, end);
    if (j >= end) {
      *pos = end;
      return r;
    }
    const Cv* k = cv::cv_kid(node, j);
    if (word(k, "and")) {
      p = j + 1;
      bool t = m_in_parens(node, &p, end, media);
      r = r && t;
    } else if (word(k, "or")) {
      p = j + 1;
      bool t = m_in_parens(node, &p, end, media);
      r = r || t;
    } else {
      *pos = j;
      return r;
    }
  }
}

bool m_in_parens(const Cv* node, uint64_t* pos, uint64_t end, const Media* media) {
  uint64_t i = m_skip_ws(node, *pos, end);
  if (i >= end) {
    *pos = end;
    return false;
  }
  *pos = i + 1;
  const Cv* b = cv::cv_kid(node, i);
  if (b == nullptr || b->kind != cv::kParenBlock) return false;
  uint64_t n = cv::cv_kids_count(b);
  uint64_t f = m_skip_ws(b, 0, n);
  const Cv* first = f < n ? cv::cv_kid(b, f) : nullptr;
  if (first != nullptr && (first->kind == cv::kParenBlock || word(first, "not"))) {
    uint64_t p = 0;
    return m_cond(b, &p, n, media);
  }
  return m_feature(b, media);
}

bool m_feature(const Cv* block, const Media* media) {
  uint64_t n = cv::cv_kids_count(block);
  uint64_t i0 = m_skip_ws(block, 0, n);
  if (i0 >= n) return false;
  const Cv* name = cv::cv_kid(block, i0);
  uint32_t axis = m_axis(name);
  uint32_t mode = kModeExact;
  if (axis == 0) {
    if (word(name, "min-width"))
      axis = 1, mode = kModeMin;
    else if (word(name, "max-width"))
      axis = 1, mode = kModeMax;
    else if (word(name, "min-height"))
      axis = 2, mode = kModeMin;
    else if (word(name, "max-height"))
      axis = 2, mode = kModeMax;
  }
  uint64_t j = m_skip_ws(block, i0 + 1, n);
  bool colon =
      j < n && cv::cv_kid(block, j) != nullptr && cv::cv_kid(block, j)->kind == tok::kColon;
  uint64_t k = colon ? m_skip_ws(block, j + 1, n) : j;

  if (axis != 0) {
    double v = m_axis_value(axis, media);
    if (colon) {
      if (k >= n) return false;
      double len = 0;
      if (!m_length(cv::cv_kid(block, k), media, &len)) return false;
      if (mode == kModeMin) return v >= len;
      if (mode == kModeMax) return v <= len;
      return v == len;
    }
    if (k >= n) return v != 0;
    uint64_t next = 0;
    uint32_t op = m_cmp_at(block, i0 + 1, n, &next);
    if (op == kCmpNone) return false;
    uint64_t vi = m_skip_ws(block, next, n);
    if (vi >= n) return false;
    double len = 0;
    if (!m_length(cv::cv_kid(block, vi), media, &len)) return false;
    return m_hold(op, v, len);
  }

  double first = 0;
  if (m_length(name, media, &first)) {
    uint64_t next = 0;
    uint32_t op1 = m_cmp_at(block, i0 + 1, n, &next);
    if (op1 == kCmpNone) return false;
    uint64_t ai = m_skip_ws(block, next, n);
    if (ai >= n) return false;
    uint32_t ax = m_axis(cv::cv_kid(block, ai));
    if (ax == 0) return false;
    double v = m_axis_value(ax, media);
    if (!m_hold(op1, first, v)) return false;
    uint32_t op2 = m_cmp_at(block, ai + 1, n, &next);
    if (op2 == kCmpNone) return true;
    uint64_t si = m_skip_ws(block, next, n);
    if (si >= n) return false;
    double second = 0;
    if (!m_length(cv::cv_kid(block, si), media, &second)) return false;
    return m_hold(op2, v, second);
  }

  const Cv* value = colon && k < n ? cv::cv_kid(block, k) : nullptr;
  if (word(name, "orientation")) {
    if (value == nullptr) return false;
    if (word(value, "portrait")) return media->height >= media->width;
    if (word(value, "landscape")) return media->width > media->height;
    return false;
  }
  if (word(name, "prefers-reduced-motion")) {
    if (!colon) return media->reduced_motion != 0;
    if (value == nullptr) return false;
    if (word(value, "reduce")) return media->reduced_motion != 0;
    if (word(value, "no-preference")) return media->reduced_motion == 0;
    return false;
  }
  if (word(name, "prefers-color-scheme")) {
    if (value == nullptr) return false;
    if (word(value, "dark")) return media->dark != 0;
    if (word(value, "light")) return media->dark == 0;
    return false;
  }
  return false;
}

bool m_length(const Cv* c, const Media* media, double* out) {
  if (c == nullptr) return false;
  if (c->kind == tok::kNumber) {
    if (chain_number(c->text) != 0) return false;
    *out = 0;
    return true;
  }
  if (is_calc_function(c)) {
    CalcVal v = calc_of(c, 0, media->font_size, media->font_size);
    if (v.valid != 1 || v.has_pct != 0) return false;
    if (v.has_px == 1) {
      *out = v.px;
      return true;
    }
    if (v.has_num == 1 && v.num == 0) {
      *out = 0;
      return true;
    }
    return false;
  }
  if (c->kind == tok::kDimension) {
    double x = chain_number(c->text);
    const node::Chain* u = c->unit;
    if (chain_is_word(u, "px", 2)) {
      *out = x;
      return true;
    }
    if (chain_is_word(u, "em", 2) || chain_is_word(u, "rem", 3)) {
      *out = x * media->font_size;
      return true;
    }
    if (chain_is_word(u, "vw", 2)) {
      double w = viewport_w();
      if (!(w > 0)) return false;
      *out = x * w / 100;
      return true;
    }
    if (chain_is_word(u, "vh", 2)) {
      double h = viewport_h();
      if (!(h > 0)) return false;
      *out = x * h / 100;
      return true;
    }
    return false;
  }
  return false;
}

uint32_t m_cmp_at(const Cv* node, uint64_t i, uint64_t end, uint64_t* next) {
  uint64_t j = m_skip_ws(node, i, end);
  if (j >= end) return kCmpNone;
  const Cv* c = cv::cv_kid(node, j);
  if (c == nullptr || c->kind != tok::kDelim) return kCmpNone;
  const Cv* after = j + 1 < end ? cv::cv_kid(node, j + 1) : nullptr;
  bool eq_next = is_delim(after, '=');
  if (is_delim(c, '<')) {
    *next = eq_next ? j + 2 : j + 1;
    return eq_next ? kCmpLe : kCmpLt;
  }
  if (is_delim(c, '>')) {
    *next = eq_next ? j + 2 : j + 1;
    return eq_next ? kCmpGe : kCmpGt;
  }
  if (is_delim(c, '=')) {
    *next = j + 1;
    return kCmpEq;
  }
  return kCmpNone;
}

bool m_hold(uint32_t op, double a, double b) {
  switch (op) {
    case kCmpLt:
      return a < b;
    case kCmpLe:
      return a <= b;
    case kCmpGt:
      return a > b;
    case kCmpGe:
      return a >= b;
    case kCmpEq:
      return a == b;
    default:
      return false;
  }
}

uint32_t m_axis(const Cv* c) {
  if (word(c, "width") || word(c, "inline-size")) return 1;
  if (word(c, "height") || word(c, "block-size")) return 2;
  return 0;
}

double m_axis_value(uint32_t axis, const Media* media) {
  return axis == 1 ? media->width : media->height;
}

}  // namespace cascade
