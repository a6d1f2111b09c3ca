// The HTML parser's encoding detection and decoding.
#include "html/encoding/encoding.h"

#include <cstring>

#include "html/encoding/charset_internal.h"
#include "html/encoding/encoding_internal.h"

namespace encoding {

namespace {

struct Label {
  const char* word;
  uint32_t id;
};

// The parser's label list, tried in this order.
constexpr Label kLabels[] = {
    {"utf-8", 1},          {"utf8", 1},          {"utf-16le", 2},     {"utf-16", 2},
    {"utf16le", 2},        {"utf-16be", 3},      {"utf16be", 3},      {"windows-1252", 4},
    {"iso-8859-1", 4},     {"iso8859-1", 4},     {"iso88591", 4},     {"latin1", 4},
    {"ascii", 4},          {"us-ascii", 4},      {"l1", 4},           {"cp819", 4},
    {"cp1252", 4},         {"1252", 4},          {"x-cp1252", 4},     {"ansi_x3.4-1968", 4},
    {"windows-1251", 5},   {"cp1251", 5},        {"x-cp1251", 5},     {"iso-8859-2", 6},
    {"iso8859-2", 6},      {"latin2", 6},        {"iso88592", 6},     {"iso-8859-5", 7},
    {"iso8859-5", 7},      {"cyrillic", 7},      {"iso-8859-15", 8},  {"iso8859-15", 8},
    {"latin-9", 8},        {"latin9", 8},        {"l9", 8},           {"iso885915", 8},
};

constexpr const char* kNames[] = {"none",         "UTF-8",        "UTF-16LE",   "UTF-16BE",   "windows-1252",
                                  "windows-1251", "ISO-8859-2",   "ISO-8859-5", "ISO-8859-15"};

// The html/charset ids of parser encodings 4-8, whose single-byte tables
// these decode with.
constexpr uint32_t kCharsetId[] = {22, 21, 10, 13, 8};

inline bool is(const uint8_t* d, uint64_t start, uint64_t end, const char* word) {
  return range_is(d, start, end, word, std::strlen(word));
}

inline void norm(mem::CpBuf* out, uint32_t cp, bool& cr) {
  if (cp == 0x0D) {
    mem::cp_push(out, 0x0A);
    cr = true;
  } else if (cp == 0x0A && cr) {
    cr = false;
  } else {
    cr = false;
    mem::cp_push(out, cp);
  }
}

// Finds the label of the first "charset" followed by optional whitespace and
// "=" in d[start, end). An unclosed quote gives nothing, or with rest_on_open
// the bytes from after the quote to the end.
bool find_charset(const uint8_t* d, uint64_t start, uint64_t end, bool rest_on_open, uint64_t* ls,
                  uint64_t* le) {
  for (uint64_t p = start; p + 7 <= end; p++) {
    if (!is(d, p, p + 7, "charset")) continue;
    uint64_t k = p + 7;
    while (k < end && is_ws(d[k])) k++;
    if (k >= end || d[k] != '=') continue;
    k++;
    while (k < end && is_ws(d[k])) k++;
    if (k >= end) return false;
    if (d[k] == '"' || d[k] == '\'') {
      uint8_t q = d[k];
      uint64_t e = k + 1;
      while (e < end && d[e] != q) e++;
      if (e >= end && !rest_on_open) return false;
      *ls = k + 1, *le = e;
      return true;
    }
    uint64_t s = k;
    while (k < end && !is_ws(d[k]) && d[k] != ';') k++;
    *ls = s, *le = k;
    return true;
  }
  return false;
}

// Whether a label range names one of the WHATWG encodings. The label-range
// prescan takes only such labels, so that a meta element with a label nobody
// knows does not hide a later one that is good (as the HTML standard's
// prescan skips it).
bool known(const uint8_t* data, uint64_t start, uint64_t end) {
  return charset::encoding_from_label(data, start, end) != 0;
}

// The prescan shared by prescan_meta (ranges false: a known parser id) and
// prescan_meta_label_range (ranges true: a label of the WHATWG table).
bool prescan(const uint8_t* data, uint64_t length, bool ranges, uint32_t* out_id, uint64_t* out_s,
             uint64_t* out_e) {
  enum { kNoSource, kContent, kCharset };
  uint64_t n = length < kPrescanWindow ? length : kPrescanWindow;
  auto b = [&](uint64_t i) { return byte_at(data, n, i); };
  uint64_t pos = 0;
  while (pos < n) {
    if (data[pos] != '<') {
      pos++;
      continue;
    }
    if (b(pos + 1) == '!' && b(pos + 2) == '-' && b(pos + 3) == '-') {
      uint64_t k = pos + 4;
      while (k + 3 <= n && !(data[k] == '-' && data[k + 1] == '-' && data[k + 2] == '>')) k++;
      if (k + 3 > n) return false;
      pos = k + 3;
      if (n - pos < 3) return false;
      continue;
    }
    if (pos + 6 <= n && is(data, pos + 1, pos + 5, "meta") && (is_ws(data[pos + 5]) || data[pos + 5] == '/')) {
      AttrScanner s = {data, n, pos + 5, 0, 0, 0, 0};
      bool pragma = false, found = false;
      int source = kNoSource;
      uint32_t id = 0;
      uint64_t ls = 0, le = 0;
      while (scan_attribute(&s)) {
        uint64_t ns = s.name_start, ne = s.name_end, vs = s.value_start, ve = s.value_end;
        if (is(data, ns, ne, "http-equiv")) {
          if (is(data, vs, ve, "content-type")) pragma = true;
        } else if (is(data, ns, ne, "content")) {
          if (found) continue;
          if (ranges) {
            uint64_t a, z;
            if (charset_label_in_content(data, vs, ve, &a, &z) && known(data, a, z)) {
              found = true, ls = a, le = z, source = kContent;
            }
          } else {
            uint32_t x = charset_in_content(data, vs, ve);
            if (x) found = true, id = x, source = kContent;
          }
        } else if (is(data, ns, ne, "charset")) {
          if (ranges) {
            if (known(data, vs, ve)) found = true, ls = vs, le = ve, source = kCharset;
          } else {
            uint32_t x = encoding_from_label(data, vs, ve);
            if (x) found = true, id = x, source = kCharset;
          }
        }
      }
      pos = s.position;
      if (source == kNoSource || !found || (source == kContent && !pragma)) continue;
      if (ranges) *out_s = ls, *out_e = le;
      else *out_id = meta_fix(id);
      return true;
    }
    uint32_t c1 = b(pos + 1);
    if (is_alpha(c1) || (c1 == '/' && is_alpha(b(pos + 2)))) {
      pos += 2;
      while (pos < n && !is_ws(data[pos]) && data[pos] != '>') pos++;
      AttrScanner s = {data, n, pos, 0, 0, 0, 0};
      while (scan_attribute(&s)) {
      }
      pos = s.position;
      if (pos < n) pos++;
      continue;
    }
    if (c1 == '!' || c1 == '/' || c1 == '?') {
      pos += 2;
      while (pos < n && data[pos] != '>') pos++;
      if (pos < n) pos++;
      continue;
    }
    pos++;
  }
  return false;
}

}  // namespace

bool range_is(const uint8_t* data, uint64_t start, uint64_t end, const char* word, uint64_t word_len) {
  if (end < start || end - start != word_len) return false;
  for (uint64_t i = 0; i < word_len; i++) {
    if (lower(data[start + i]) != uint8_t(word[i])) return false;
  }
  return true;
}

uint32_t encoding_from_label(const uint8_t* data, uint64_t start, uint64_t end) {
  while (start < end && is_ws(data[start])) start++;
  while (end > start && is_ws(data[end - 1])) end--;
  if (start >= end) return 0;
  for (const Label& l : kLabels) {
    if (is(data, start, end, l.word)) return l.id;
  }
  return 0;
}

uint32_t encoding_name_length(uint32_t id) {
  return uint32_t(std::strlen(kNames[id <= 8 ? id : 0]));
}

uint8_t encoding_name_at(uint32_t id, uint64_t index) {
  const char* name = kNames[id <= 8 ? id : 0];
  return index < std::strlen(name) ? uint8_t(name[index]) : 0;
}

uint32_t bom_encoding(const uint8_t* data, uint64_t length) {
  if (length >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) return 1;
  if (length >= 2 && data[0] == 0xFF && data[1] == 0xFE) return 2;
  if (length >= 2 && data[0] == 0xFE && data[1] == 0xFF) return 3;
  return 0;
}

uint32_t bom_length(const uint8_t* data, uint64_t length) {
  uint32_t id = bom_encoding(data, length);
  return id == 1 ? 3 : id ? 2 : 0;
}

void scan_ws(AttrScanner* s) {
  while (is_ws(scan_at(s, 0))) s->position++;
}

bool scan_attribute(AttrScanner* s) {
  // 1. Skip whitespace and "/"; stop at ">" or the end.
  for (uint32_t c = scan_at(s, 0); is_ws(c) || c == '/'; c = scan_at(s, 0)) s->position++;
  uint32_t c = scan_at(s, 0);
  if (c == kEnd || c == '>') return false;
  // 2. The name; an "=" at its very start belongs to it.
  s->name_start = s->position;
  for (;;) {
    c = scan_at(s, 0);
    if (c == kEnd || is_ws(c) || c == '/' || c == '>' || (c == '=' && s->position > s->name_start)) break;
    s->position++;
  }
  s->name_end = s->value_start = s->value_end = s->position;
  // 4-5. Optional "=" with whitespace around it.
  scan_ws(s);
  if (scan_at(s, 0) != '=') return true;
  s->position++;
  scan_ws(s);
  c = scan_at(s, 0);
  if (c == kEnd) return true;
  // 6. A quoted value.
  if (c == '"' || c == '\'') {
    s->position++;
    s->value_start = s->position;
    while (scan_at(s, 0) != kEnd && scan_at(s, 0) != c) s->position++;
    s->value_end = s->position;
    if (scan_at(s, 0) == c) s->position++;
    return true;
  }
  // 7. No value before ">".
  if (c == '>') {
    s->value_start = s->value_end = s->position;
    return true;
  }
  // 8. An unquoted value.
  s->value_start = s->position;
  for (c = scan_at(s, 0); c != kEnd && !is_ws(c) && c != '>'; c = scan_at(s, 0)) s->position++;
  s->value_end = s->position;
  return true;
}

uint32_t charset_in_content(const uint8_t* data, uint64_t start, uint64_t end) {
  uint64_t ls, le;
  if (!find_charset(data, start, end, false, &ls, &le)) return 0;
  return encoding_from_label(data, ls, le);
}

bool charset_label_in_content(const uint8_t* data, uint64_t start, uint64_t end, uint64_t* out_start,
                              uint64_t* out_end) {
  uint64_t ls, le;
  *out_start = *out_end = 0;
  if (!find_charset(data, start, end, false, &ls, &le) || le <= ls) return false;
  *out_start = ls, *out_end = le;
  return true;
}

uint32_t prescan_meta(const uint8_t* data, uint64_t length) {
  uint32_t id = 0;
  uint64_t s, e;
  return prescan(data, length, false, &id, &s, &e) ? id : 0;
}

bool prescan_meta_label_range(const uint8_t* data, uint64_t length, uint64_t* out_start, uint64_t* out_end) {
  uint32_t id;
  *out_start = *out_end = 0;
  return prescan(data, length, true, &id, out_start, out_end);
}

bool header_label_range(const uint8_t* data, uint64_t length, uint64_t* out_start, uint64_t* out_end) {
  *out_start = *out_end = 0;
  uint64_t ls, le;
  if (length == 0 || !find_charset(data, 0, length, true, &ls, &le) || le <= ls) return false;
  *out_start = ls, *out_end = le;
  return true;
}

uint32_t encoding_sniff(const uint8_t* data, uint64_t length, const uint8_t* label, uint64_t label_length) {
  if (uint32_t id = bom_encoding(data, length)) return id;
  if (label_length > 0) {
    if (uint32_t id = encoding_from_label(label, 0, label_length)) return id;
  }
  if (uint32_t id = prescan_meta(data, length)) return id;
  return 4;
}

uint32_t single_byte(uint32_t id, uint32_t byte) {
  if (byte < 0x80 || id < 4 || id > 8 || byte > 0xFF) return byte;
  uint32_t cid = kCharsetId[id - 4];
  return charset::onebyte_tables[charset::onebyte_table_of[cid - 1]][byte - 0x80];
}

void push_norm(mem::CpBuf* out, uint32_t cp, bool* cr) { norm(out, cp, *cr); }

void decode_into(uint32_t id, const uint8_t* data, uint64_t length, mem::CpBuf* out) {
  out->len = 0;
  uint64_t i = bom_length(data, length);
  // Every decoder gives at most one code point per byte.
  if (length - i > out->cap && length - i < (uint64_t(1) << 60)) mem::cp_grow(out, length - i);
  bool cr = false;
  if (id == 1) {
    while (i < length) {
      uint32_t b = data[i];
      if (b < 0x80) {
        // Runs of ASCII without a carriage return go eight bytes at a time.
        while (!cr && i + 8 <= length && out->cap - out->len >= 8) {
          uint64_t w;
          std::memcpy(&w, data + i, 8);
          uint64_t x = w ^ 0x0D0D0D0D0D0D0D0Dull;  // a zero byte where w has a CR
          if ((w & 0x8080808080808080ull) || ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull)) break;
          uint32_t* o = out->data + out->len;
          for (int k = 0; k < 8; k++) o[k] = uint32_t(w >> (8 * k)) & 0xFF;
          out->len += 8;
          i += 8;
        }
        while (i < length && data[i] < 0x80) norm(out, data[i++], cr);
        continue;
      }
      uint32_t need, value, min;
      if (b >= 0xC2 && b <= 0xDF) {
        need = 1, value = b & 0x1F, min = 0x80;
      } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2, value = b & 0x0F, min = 0x800;
      } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3, value = b & 0x07, min = 0x10000;
      } else {
        norm(out, 0xFFFD, cr), i++;
        continue;
      }
      bool good = i + need < length;
      for (uint32_t k = 1; good && k <= need; k++) {
        uint32_t c = data[i + k];
        if (c < 0x80 || c > 0xBF) good = false;
        value = value << 6 | (c & 0x3F);
      }
      if (!good || value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        norm(out, 0xFFFD, cr), i++;
        continue;
      }
      norm(out, value, cr);
      i += need + 1;
    }
  } else if (id == 2 || id == 3) {
    bool big = id == 3;
    auto unit = [&](uint64_t k) -> uint32_t {
      return big ? uint32_t(data[k]) << 8 | data[k + 1] : uint32_t(data[k + 1]) << 8 | data[k];
    };
    while (length - i >= 2) {
      uint32_t u = unit(i);
      i += 2;
      if (u >= 0xD800 && u <= 0xDBFF && length - i >= 2) {
        uint32_t lo = unit(i);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
          i += 2;
        }
      }
      norm(out, u, cr);
    }
  } else {
    for (; i < length; i++) norm(out, single_byte(id, data[i]), cr);
  }
}

}  // namespace encoding
