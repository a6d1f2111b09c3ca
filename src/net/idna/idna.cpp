// Host name to ASCII: labels split at four full stops, non-ASCII code points
// replaced by their simple lower-case mapping and checked for ID_Continue,
// labels with non-ASCII code points written as "xn--" Punycode (RFC 3492).
// No normalisation, width folding, bidi, contextual or hyphen rules.
#include "net/idna/idna.h"

#include <initializer_list>

#include "net/idna/idna_internal.h"
#include "str/ucd.h"

namespace idna {

namespace {

constexpr uint32_t kBase = 36;
constexpr uint32_t kTmin = 1;
constexpr uint32_t kTmax = 26;
constexpr uint32_t kSkew = 38;
constexpr uint32_t kDamp = 700;
constexpr uint32_t kInitialBias = 72;
constexpr uint32_t kInitialN = 128;
constexpr uint32_t kMaxInt = 2147483647;
constexpr uint64_t kMaxPasses = 512;
constexpr uint64_t kMaxLabelBytes = 63;
constexpr uint64_t kMaxNameBytes = 253;
constexpr uint8_t kIdContinue = 0x40;

bool ldh_or_underscore(uint8_t c) {
  return is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '_';
}

bool name_length_ok(const rt::RtBuf* out) {
  return out->len >= 1 && out->len <= kMaxNameBytes;
}

}  // namespace

// ---------------------------------------------------------------------------
// Unicode character table for one conversion
// ---------------------------------------------------------------------------

uint8_t* uni_table_map() {
  auto* t = static_cast<uint8_t*>(rt::heap_alloc(ucd::kTableSize));
  if (t == nullptr) return nullptr;
  unicode_tables::part0(t);
  unicode_tables::part1(t);
  unicode_tables::part2(t);
  unicode_tables::part3(t);
  unicode_tables::part4(t);
  unicode_tables::part5(t);
  unicode_tables::part6(t);
  unicode_tables::part7(t);
  return t;
}

void uni_table_free(uint8_t* t) {
  if (t != nullptr) rt::heap_free(t, ucd::kTableSize);
}

// ---------------------------------------------------------------------------
// Names and labels
// ---------------------------------------------------------------------------

bool to_ascii(const uint8_t* name, uint64_t n, rt::RtBuf* out) {
  out->len = 0;
  if (n == 0) return false;
  for (uint64_t i = 0; i < n; ++i)
    if (name[i] >= 0x80) return to_ascii_uni(name, n, out);
  if (name[n - 1] == '.') --n;  // one final dot ends the name
  uint64_t start = 0;
  for (uint64_t i = 0; i <= n; ++i) {
    if (i < n && name[i] != '.') continue;
    if (start > 0) rt::buf_push(out, '.');
    if (!ascii_label(name, start, i, out)) return false;
    start = i + 1;
  }
  return name_length_ok(out);
}

bool to_ascii_uni(const uint8_t* name, uint64_t n, rt::RtBuf* out) {
  uint8_t* table = uni_table_map();
  uint32_t label[kMaxLabelPoints];
  uint64_t count = 0;
  bool ok = true;
  bool written = false;
  uint64_t pos = 0;
  for (;;) {
    bool at_end = pos >= n;
    uint32_t cp = 0;
    if (!at_end) {
      bool valid = false;
      pos = utf8_next(name, n, pos, cp, valid);
      if (!valid) {
        ok = false;
        break;
      }
    }
    if (at_end || is_dot(cp)) {
      if (!(at_end && count == 0 && written)) {
        if (written) rt::buf_push(out, '.');
        if (!ein_label(table, label, count, out)) {
          ok = false;
          break;
        }
        written = true;
      }
      count = 0;
      if (at_end) break;
      continue;
    }
    if (count == kMaxLabelPoints) {
      ok = false;
      break;
    }
    label[count++] = cp;
  }
  uni_table_free(table);
  return ok && name_length_ok(out);
}

bool ein_label(const uint8_t* table, const uint32_t* cps, uint64_t count, rt::RtBuf* out) {
  if (count == 0 || count > kMaxLabelPoints) return false;
  uint32_t mapped[kMaxLabelPoints];
  bool non_ascii = false;
  for (uint64_t i = 0; i < count; ++i) {
    uint32_t c = cps[i];
    if (c < 0x80) {
      uint8_t b = lower_ascii(static_cast<uint8_t>(c));
      if (!ldh_or_underscore(b)) return false;
      mapped[i] = b;
      continue;
    }
    non_ascii = true;
    uint32_t m = ucd::ucd_to_lower(table, c);
    if ((ucd::ucd_class(table, m) & kIdContinue) == 0) return false;
    mapped[i] = m;
  }
  if (!non_ascii) {
    if (count > kMaxLabelBytes) return false;
    for (uint64_t i = 0; i < count; ++i) rt::buf_push(out, static_cast<uint8_t>(mapped[i]));
    return true;
  }
  rt::RtBuf enc{nullptr, 0, 0};
  bool ok = punycode_encode(mapped, count, &enc) && 4 + enc.len <= kMaxLabelBytes;
  if (ok) {
    for (uint8_t c : {'x', 'n', '-', '-'}) rt::buf_push(out, c);
    for (uint64_t i = 0; i < enc.len; ++i) rt::buf_push(out, enc.data[i]);
  }
  rt::buf_free(&enc);
  return ok;
}

bool ascii_label(const uint8_t* name, uint64_t start, uint64_t end, rt::RtBuf* out) {
  if (end <= start || end - start > kMaxLabelBytes) return false;
  for (uint64_t i = start; i < end; ++i)
    if (!ldh_or_underscore(name[i])) return false;
  for (uint64_t i = start; i < end; ++i) rt::buf_push(out, lower_ascii(name[i]));
  return true;
}

// ---------------------------------------------------------------------------
// Punycode
// ---------------------------------------------------------------------------

uint32_t adapt(uint32_t delta, uint32_t numpoints, bool first_time) {
  delta = first_time ? delta / kDamp : delta / 2;
  delta += delta / numpoints;
  uint32_t k = 0;
  while (delta > ((kBase - kTmin) * kTmax) / 2) {
    delta /= kBase - kTmin;
    k += kBase;
  }
  return k + (kBase - kTmin + 1) * delta / (delta + kSkew);
}

uint32_t schwelle(uint32_t k, uint32_t bias) {
  if (k <= bias + kTmin) return kTmin;
  if (k >= bias + kTmax) return kTmax;
  return k - bias;
}

uint8_t digit_char(uint32_t d) {
  return static_cast<uint8_t>(d < 26 ? 'a' + d : '0' + (d - 26));
}

int64_t char_digit(uint8_t c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= '0' && c <= '9') return c - '0' + 26;
  return -1;
}

bool punycode_encode(const uint32_t* cps, uint64_t count, rt::RtBuf* out) {
  out->len = 0;
  uint64_t basic = 0;
  for (uint64_t i = 0; i < count; ++i) {
    if (cps[i] >= kMaxInt) return false;
    if (cps[i] < 0x80) {
      rt::buf_push(out, static_cast<uint8_t>(cps[i]));
      ++basic;
    }
  }
  if (basic > 0) rt::buf_push(out, '-');
  uint32_t n = kInitialN;
  uint32_t delta = 0;
  uint32_t bias = kInitialBias;
  uint64_t h = basic;
  uint64_t passes = 0;
  while (h < count) {
    uint32_t m = kMaxInt;
    for (uint64_t i = 0; i < count; ++i)
      if (cps[i] >= n && cps[i] < m) m = cps[i];
    if (++passes > kMaxPasses) return false;
    if (uint64_t{m - n} > (kMaxInt - delta) / (h + 1)) return false;
    delta += static_cast<uint32_t>((m - n) * (h + 1));
    n = m;
    for (uint64_t i = 0; i < count; ++i) {
      uint32_t c = cps[i];
      if (c < n) {
        if (delta == kMaxInt) return false;
        ++delta;
      }
      if (c != n) continue;
      uint32_t q = delta;
      for (uint32_t k = kBase;; k += kBase) {
        uint32_t t = schwelle(k, bias);
        if (q < t) break;
        rt::buf_push(out, digit_char(t + (q - t) % (kBase - t)));
        q = (q - t) / (kBase - t);
      }
      rt::buf_push(out, digit_char(q));
      bias = adapt(delta, static_cast<uint32_t>(h + 1), h == basic);
      delta = 0;
      ++h;
    }
    ++delta;
    ++n;
  }
  return true;
}

bool punycode_decode(const uint8_t* in, uint64_t n_in, uint32_t* out, uint64_t cap,
                     uint64_t& count) {
  uint64_t out_n = 0;
  uint64_t pos = 0;
  uint64_t delim = n_in;
  for (uint64_t i = n_in; i > 0; --i) {
    if (in[i - 1] == '-') {
      delim = i - 1;
      break;
    }
  }
  if (delim < n_in) {
    for (uint64_t i = 0; i < delim; ++i) {
      if (in[i] >= 0x80 || out_n >= cap) return false;
      out[out_n++] = in[i];
    }
    pos = delim + 1;
  }
  uint32_t n = kInitialN;
  uint32_t i = 0;
  uint32_t bias = kInitialBias;
  while (pos < n_in) {
    uint32_t oldi = i;
    uint32_t w = 1;
    for (uint32_t k = kBase;; k += kBase) {
      if (pos >= n_in) return false;
      int64_t digit = char_digit(in[pos++]);
      if (digit < 0) return false;
      uint32_t d = static_cast<uint32_t>(digit);
      if (d > (kMaxInt - i) / w) return false;
      i += d * w;
      uint32_t t = schwelle(k, bias);
      if (d < t) break;
      if (w > kMaxInt / (kBase - t)) return false;
      w *= kBase - t;
    }
    uint32_t points = static_cast<uint32_t>(out_n + 1);
    bias = adapt(i - oldi, points, oldi == 0);
    if (i / points > kMaxInt - n) return false;
    n += i / points;
    i %= points;
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return false;
    if (out_n >= cap) return false;
    for (uint64_t j = out_n; j > i; --j) out[j] = out[j - 1];
    out[i] = n;
    ++out_n;
    ++i;
  }
  count = out_n;
  return true;
}

// ---------------------------------------------------------------------------
// UTF-8 and characters
// ---------------------------------------------------------------------------

uint64_t utf8_next(const uint8_t* s, uint64_t n, uint64_t pos, uint32_t& cp, bool& valid) {
  valid = false;
  if (pos >= n) return pos;
  uint8_t b = s[pos];
  if (b < 0x80) {
    cp = b;
    valid = true;
    return pos + 1;
  }
  uint64_t len = 0;
  uint32_t v = 0;
  uint32_t min = 0;
  if ((b & 0xE0) == 0xC0) {
    len = 2;
    v = b & 0x1F;
    min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3;
    v = b & 0x0F;
    min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4;
    v = b & 0x07;
    min = 0x10000;
  } else {
    return pos + 1;
  }
  if (n - pos < len) return pos + 1;
  for (uint64_t i = 1; i < len; ++i) {
    uint8_t c = s[pos + i];
    if ((c & 0xC0) != 0x80) return pos + 1;
    v = (v << 6) | (c & 0x3F);
  }
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return pos + 1;
  cp = v;
  valid = true;
  return pos + len;
}

void utf8_push(rt::RtBuf* b, uint32_t cp) {
  if (cp < 0x80) {
    rt::buf_push(b, static_cast<uint8_t>(cp));
  } else if (cp < 0x800) {
    rt::buf_push(b, static_cast<uint8_t>(0xC0 | (cp >> 6)));
    rt::buf_push(b, static_cast<uint8_t>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    rt::buf_push(b, static_cast<uint8_t>(0xE0 | (cp >> 12)));
    rt::buf_push(b, static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
    rt::buf_push(b, static_cast<uint8_t>(0x80 | (cp & 0x3F)));
  } else {
    rt::buf_push(b, static_cast<uint8_t>(0xF0 | (cp >> 18)));
    rt::buf_push(b, static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
    rt::buf_push(b, static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
    rt::buf_push(b, static_cast<uint8_t>(0x80 | (cp & 0x3F)));
  }
}

bool is_dot(uint32_t cp) {
  return cp == 0x2E || cp == 0x3002 || cp == 0xFF0E || cp == 0xFF61;
}
bool is_ascii_letter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_ascii_digit(uint8_t c) {
  return c >= '0' && c <= '9';
}
uint8_t lower_ascii(uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
}

}  // namespace idna
