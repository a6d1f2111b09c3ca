// The WHATWG encodings: labels, names, decoders and encoders.
#include "html/encoding/charset.h"

#include <algorithm>
#include <cstring>

#include "html/encoding/charset_internal.h"
#include "html/encoding/gb18030.h"
#include "lib/gc/rt.h"

namespace charset {

namespace {

constexpr uint32_t kRepl = 0xFFFD;

// Appends a code point; dropped when the buffer cannot grow.
inline void put(mem::CpBuf* out, uint32_t cp) { mem::cp_push(out, cp); }

// Makes room for n more code points up front when the memory is there, so
// the appends that follow do not grow the buffer one doubling at a time.
// Failure is harmless: put() then grows (or drops) as it goes.
inline void reserve(mem::CpBuf* out, uint64_t n) {
  if (n > out->cap - out->len && n <= (uint64_t(1) << 60) - out->len) mem::cp_grow(out, out->len + n);
}

inline bool in(uint32_t b, uint32_t lo, uint32_t hi) { return b - lo <= hi - lo; }

// ---- Unpacking the double-byte indexes --------------------------------------

// Expands a packed index (format described in tools/gen_encoding.py) into a
// table indexed by pointer; entries it does not set stay 0 (empty).
template <typename T>
void unpack(const uint8_t* b, uint32_t n, T* table, uint32_t size) {
  uint32_t last[2] = {0, 0x20000};
  uint32_t plane = 0;
  uint32_t pos = 0;
  uint32_t i = 0;
  auto emit = [&](uint32_t cp) {
    if (pos >= size || cp > T(~T(0))) rt::panic("encoding index data is corrupt");
    table[pos++] = T(cp);
  };
  while (i < n) {
    uint32_t c = b[i++];
    if (c < 0x40) {
      for (uint32_t k = 0; k <= c; k++) emit(++last[plane]);
    } else if (c < 0x5E) {
      pos += c - 0x3F;
    } else if (c == 0x5F) {
      plane ^= 1;
    } else if (c == 0x5E) {
      if (i + 2 > n) rt::panic("encoding index data is corrupt");
      last[plane] = (plane ? 0x20000u : 0u) + (uint32_t(b[i]) << 8 | b[i + 1]);
      i += 2;
      emit(last[plane]);
    } else if (c < 0x80) {
      if (i + 1 > n) rt::panic("encoding index data is corrupt");
      int32_t x = int32_t((c & 0x1F) << 8 | b[i++]);
      if (x & 0x1000) x -= 0x2000;
      last[plane] += uint32_t(x);
      emit(last[plane]);
    } else {
      int32_t x = int32_t(c & 0x7F);
      if (x & 0x40) x -= 0x80;
      last[plane] += uint32_t(x);
      emit(last[plane]);
    }
  }
}

// ---- Reverse maps ------------------------------------------------------------

// Code points in ascending order (rcp) and the pointer that encodes each (rzg).
struct RevMap {
  const uint32_t* rcp;
  const uint32_t* rzg;
  uint32_t n;
};

// Builds a reverse map from a forward index: for every code point the lowest
// pointer in [from, size) that is not in [skip_lo, skip_hi]. The pairs are
// sorted as one u32 key each (code point above, pointer - from below `shift`
// bits) inside rcp, then split and deduplicated in place.
template <typename T>
uint32_t build_reverse(const T* index, uint32_t from, uint32_t size, uint32_t skip_lo,
                       uint32_t skip_hi, uint32_t shift, uint32_t* rcp, uint32_t* rzg,
                       uint32_t expect) {
  uint32_t k = 0;
  for (uint32_t p = from; p < size; p++) {
    uint32_t cp = index[p];
    if (cp == 0 || (p >= skip_lo && p <= skip_hi)) continue;
    if ((cp >> (32 - shift)) != 0 || p - from >= (1u << shift)) rt::panic("reverse map key overflow");
    rcp[k++] = cp << shift | (p - from);
  }
  std::sort(rcp, rcp + k);
  uint32_t m = 0;
  for (uint32_t j = 0; j < k; j++) {
    uint32_t key = rcp[j];
    uint32_t cp = key >> shift;
    if (m > 0 && rcp[m - 1] == cp) continue;  // a higher pointer of the same code point
    rcp[m] = cp;
    rzg[m] = (key & ((1u << shift) - 1)) + from;
    m++;
  }
  if (m != expect) rt::panic("reverse map size differs from the index");
  return m;
}

uint32_t sjis_rcp[kJis0208Size];
uint32_t sjis_rzg[kSjisReverse];
uint32_t jis0208_rcp[kJis0208Size];
uint32_t jis0208_rzg[kJis0208Reverse];
uint32_t euckr_rcp[kEuckrSize];
uint32_t euckr_rzg[kEuckrReverse];
uint32_t big5_rcp[kBig5Size - 5024];
uint32_t big5_rzg[kBig5Reverse];

RevMap sjis_map() {
  // Shift_JIS never encodes with the NEC-selected IBM extensions (pointers
  // 8272-8835); their characters are reached through the IBM rows.
  static const uint32_t n = build_reverse(jis0208_index(), 0, kJis0208Size, 8272, 8835, 16,
                                          sjis_rcp, sjis_rzg, kSjisReverse);
  return {sjis_rcp, sjis_rzg, n};
}
RevMap jis0208_map() {
  static const uint32_t n = build_reverse(jis0208_index(), 0, kJis0208Size, 1, 0, 16,
                                          jis0208_rcp, jis0208_rzg, kJis0208Reverse);
  return {jis0208_rcp, jis0208_rzg, n};
}
RevMap euckr_map() {
  static const uint32_t n = build_reverse(euckr_index(), 0, kEuckrSize, 1, 0, 16, euckr_rcp,
                                          euckr_rzg, kEuckrReverse);
  return {euckr_rcp, euckr_rzg, n};
}
RevMap big5_map() {
  // Pointers below 5024 (lead bytes 81-A0, the HKSCS additions) are never
  // used for encoding.
  static const uint32_t n = build_reverse(big5_index(), 5024, kBig5Size, 1, 0, 14, big5_rcp,
                                          big5_rzg, kBig5Reverse);
  return {big5_rcp, big5_rzg, n};
}

// ---- Decoders ----------------------------------------------------------------

// Appends the run of ASCII bytes from d[i] on, eight bytes at a time while
// the buffer has room, and returns the index of the byte after the run.
inline uint64_t ascii_run(const uint8_t* d, uint64_t n, uint64_t i, mem::CpBuf* out) {
  while (i + 8 <= n && out->cap - out->len >= 8) {
    uint64_t w;
    std::memcpy(&w, d + i, 8);
    if (w & 0x8080808080808080ull) break;
    uint32_t* o = out->data + out->len;
    for (int k = 0; k < 8; k++) o[k] = uint32_t(w >> (8 * k)) & 0xFF;
    out->len += 8;
    i += 8;
  }
  while (i < n && d[i] < 0x80) put(out, d[i++]);
  return i;
}

bool decode_utf8(const uint8_t* d, uint64_t n, uint64_t i, mem::CpBuf* out) {
  bool ok = true;
  reserve(out, n - i);
  while (i < n) {
    uint32_t b = d[i];
    if (b < 0x80) {
      i = ascii_run(d, n, i, out);
      continue;
    }
    uint32_t need, value, min;
    if (in(b, 0xC2, 0xDF)) {
      need = 1, value = b & 0x1F, min = 0x80;
    } else if (in(b, 0xE0, 0xEF)) {
      need = 2, value = b & 0x0F, min = 0x800;
    } else if (in(b, 0xF0, 0xF4)) {
      need = 3, value = b & 0x07, min = 0x10000;
    } else {
      put(out, kRepl), ok = false, i++;
      continue;
    }
    if (i + need >= n) {
      put(out, kRepl), ok = false, i++;
      continue;
    }
    bool good = true;
    for (uint32_t k = 1; k <= need; k++) {
      uint32_t c = d[i + k];
      if (!in(c, 0x80, 0xBF)) {
        good = false;
        break;
      }
      value = value << 6 | (c & 0x3F);
    }
    if (!good || value < min || value > 0x10FFFF || in(value, 0xD800, 0xDFFF)) {
      put(out, kRepl), ok = false, i++;
      continue;
    }
    put(out, value);
    i += need + 1;
  }
  return ok;
}

bool decode_utf16(const uint8_t* d, uint64_t n, uint64_t i, bool big, mem::CpBuf* out) {
  bool ok = true;
  reserve(out, (n - i) / 2 + 1);
  auto unit = [&](uint64_t k) -> uint32_t {
    return big ? uint32_t(d[k]) << 8 | d[k + 1] : uint32_t(d[k + 1]) << 8 | d[k];
  };
  while (n - i >= 2) {
    uint32_t u = unit(i);
    i += 2;
    if (in(u, 0xD800, 0xDFFF)) {
      if (u <= 0xDBFF && n - i >= 2) {
        uint32_t lo = unit(i);
        if (in(lo, 0xDC00, 0xDFFF)) {
          put(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
          i += 2;
          continue;
        }
      }
      put(out, kRepl), ok = false;
      continue;
    }
    put(out, u);
  }
  if (i < n) put(out, kRepl), ok = false;
  return ok;
}

bool decode_single(const uint16_t* table, const uint8_t* d, uint64_t n, mem::CpBuf* out) {
  bool ok = true;
  reserve(out, n);
  uint64_t i = 0;
  while (i < n) {
    uint32_t b = d[i];
    if (b < 0x80) {
      i = ascii_run(d, n, i, out);
      continue;
    }
    uint32_t cp = table[b - 0x80];
    if (cp == 0) cp = kRepl, ok = false;
    put(out, cp);
    i++;
  }
  return ok;
}

bool decode_user_defined(const uint8_t* d, uint64_t n, mem::CpBuf* out) {
  reserve(out, n);
  for (uint64_t i = 0; i < n; i++) put(out, d[i] < 0x80 ? d[i] : 0xF780u + d[i] - 0x80);
  return true;
}

bool decode_eucjp(const uint8_t* d, uint64_t n, mem::CpBuf* out) {
  const uint16_t* jis0208 = jis0208_index();
  const uint16_t* jis0212 = jis0212_index();
  bool ok = true;
  reserve(out, n);
  uint64_t i = 0;
  auto err = [&](uint64_t adv) { put(out, kRepl), ok = false, i += adv; };
  while (i < n) {
    uint32_t b = d[i];
    if (b < 0x80) {
      put(out, b), i++;
    } else if (b == 0x8E) {
      if (i + 1 >= n) {
        err(1);
        continue;
      }
      uint32_t b2 = d[i + 1];
      if (in(b2, 0xA1, 0xDF)) {
        put(out, 0xFF61 + b2 - 0xA1), i += 2;
      } else {
        err(b2 < 0x80 ? 1 : 2);
      }
    } else if (b == 0x8F) {
      if (i + 2 >= n) {
        err(1);
        continue;
      }
      uint32_t b2 = d[i + 1], b3 = d[i + 2];
      if (in(b2, 0xA1, 0xFE) && in(b3, 0xA1, 0xFE)) {
        uint32_t cp = jis0212[(b2 - 0xA1) * 94 + (b3 - 0xA1)];
        if (cp) {
          put(out, cp), i += 3;
        } else {
          err(3);
        }
      } else {
        err(b2 < 0x80 ? 1 : 3);
      }
    } else if (in(b, 0xA1, 0xFE)) {
      if (i + 1 >= n) {
        err(1);
        continue;
      }
      uint32_t b2 = d[i + 1];
      if (b2 < 0x80) {
        err(1);
      } else if (!in(b2, 0xA1, 0xFE)) {
        err(2);
      } else {
        uint32_t cp = jis0208[(b - 0xA1) * 94 + (b2 - 0xA1)];
        if (cp) {
          put(out, cp), i += 2;
        } else {
          err(2);
        }
      }
    } else {
      err(1);
    }
  }
  return ok;
}

bool decode_euckr(const uint8_t* d, uint64_t n, mem::CpBuf* out) {
  const uint16_t* index = euckr_index();
  bool ok = true;
  reserve(out, n);
  uint64_t i = 0;
  while (i < n) {
    uint32_t b = d[i];
    if (b < 0x80) {
      put(out, b), i++;
      continue;
    }
    if (!in(b, 0x81, 0xFE) || i + 1 >= n) {
      put(out, kRepl), ok = false, i++;
      continue;
    }
    uint32_t b2 = d[i + 1];
    uint32_t cp = in(b2, 0x41, 0xFE) ? index[(b - 0x81) * 190 + (b2 - 0x41)] : 0;
    if (cp) {
      put(out, cp), i += 2;
    } else {
      put(out, kRepl), ok = false, i += b2 < 0x80 ? 1 : 2;
    }
  }
  return ok;
}

bool decode_big5(const uint8_t* d, uint64_t n, mem::CpBuf* out) {
  const uint32_t* index = big5_index();
  bool ok = true;
  reserve(out, n);
  uint64_t i = 0;
  while (i < n) {
    uint32_t b = d[i];
    if (b < 0x80) {
      put(out, b), i++;
      continue;
    }
    if (!in(b, 0x81, 0xFE) || i + 1 >= n) {
      put(out, kRepl), ok = false, i++;
      continue;
    }
    uint32_t b2 = d[i + 1];
    uint32_t p = big5_ptr(b, b2);
    if (p == kNone) {
      put(out, kRepl), ok = false, i += b2 < 0x80 ? 1 : 2;
      continue;
    }
    i += 2;
    switch (p) {
      case 1133: put(out, 0x00CA), put(out, 0x0304); continue;
      case 1135: put(out, 0x00CA), put(out, 0x030C); continue;
      case 1164: put(out, 0x00EA), put(out, 0x0304); continue;
      case 1166: put(out, 0x00EA), put(out, 0x030C); continue;
    }
    uint32_t cp = index[p];
    if (cp == 0) cp = kRepl, ok = false;
    put(out, cp);
  }
  return ok;
}

bool decode_sjis(const uint8_t* d, uint64_t n, mem::CpBuf* out) {
  const uint16_t* index = jis0208_index();
  bool ok = true;
  reserve(out, n);
  uint64_t i = 0;
  while (i < n) {
    uint32_t b = d[i];
    if (b <= 0x80) {
      put(out, b), i++;
      continue;
    }
    if (in(b, 0xA1, 0xDF)) {
      put(out, 0xFF61 + b - 0xA1), i++;
      continue;
    }
    if (!(in(b, 0x81, 0x9F) || in(b, 0xE0, 0xFC)) || i + 1 >= n) {
      put(out, kRepl), ok = false, i++;
      continue;
    }
    uint32_t b2 = d[i + 1];
    if (!(in(b2, 0x40, 0x7E) || in(b2, 0x80, 0xFC))) {
      put(out, kRepl), ok = false, i += b2 < 0x80 ? 1 : 2;
      continue;
    }
    uint32_t p = (b - (b < 0xA0 ? 0x81 : 0xC1)) * 188 + (b2 - (b2 < 0x7F ? 0x40 : 0x41));
    uint32_t cp = in(p, 8836, 10715) ? 0xE000 + p - 8836 : index[p];
    if (cp == 0) cp = kRepl, ok = false;
    put(out, cp);
    i += 2;
  }
  return ok;
}

bool decode_iso2022jp(const uint8_t* d, uint64_t n, mem::CpBuf* out) {
  enum { kAscii, kRoman, kKatakana, kLead };
  const uint16_t* index = jis0208_index();
  bool ok = true;
  reserve(out, n);
  int state = kAscii;
  uint32_t lead = 0;  // pending lead byte, 0 for none
  auto err = [&]() { put(out, kRepl), ok = false; };
  for (uint64_t i = 0; i < n; i++) {
    uint32_t b = d[i];
    if (b == 0x1B) {
      uint32_t b2 = gb18030::byte_at(d, n, i + 1), b3 = gb18030::byte_at(d, n, i + 2);
      int next = -1;
      if (b2 == 0x28 && b3 == 0x42) next = kAscii;
      else if (b2 == 0x28 && b3 == 0x4A) next = kRoman;
      else if (b2 == 0x28 && b3 == 0x49) next = kKatakana;
      else if (b2 == 0x24 && (b3 == 0x40 || b3 == 0x42)) next = kLead;
      if (next < 0) {
        err();
        continue;
      }
      state = next, lead = 0, i += 2;
      continue;
    }
    switch (state) {
      case kLead:
        if (lead) {
          if (in(b, 0x21, 0x7E)) {
            uint32_t cp = index[(lead - 0x21) * 94 + (b - 0x21)];
            cp ? put(out, cp) : err();
          } else {
            err();
          }
          lead = 0;
        } else if (in(b, 0x21, 0x7E)) {
          lead = b;
        } else if (b == 0x0A || b == 0x0D) {
          put(out, b), state = kAscii;
        } else {
          err();
        }
        break;
      case kKatakana:
        if (in(b, 0x21, 0x5F)) {
          put(out, 0xFF61 - 0x21 + b);
        } else if (b == 0x0A || b == 0x0D) {
          put(out, b), state = kAscii;
        } else {
          err();
        }
        break;
      default:
        if (b > 0x7F || b == 0x0E || b == 0x0F) {
          err();
        } else if (state == kRoman && b == 0x5C) {
          put(out, 0xA5);
        } else if (state == kRoman && b == 0x7E) {
          put(out, 0x203E);
        } else {
          put(out, b);
        }
    }
  }
  if (lead) err();
  return ok;
}

}  // namespace

// ---- Indexes -----------------------------------------------------------------

const uint16_t* jis0208_index() {
  static uint16_t table[kJis0208Size];
  static const bool ready = (unpack(jis0208_packed, jis0208_packed_len, table, kJis0208Size), true);
  (void)ready;
  return table;
}
const uint16_t* jis0212_index() {
  static uint16_t table[kJis0212Size];
  static const bool ready = (unpack(jis0212_packed, jis0212_packed_len, table, kJis0212Size), true);
  (void)ready;
  return table;
}
const uint16_t* euckr_index() {
  static uint16_t table[kEuckrSize];
  static const bool ready = (unpack(euckr_packed, euckr_packed_len, table, kEuckrSize), true);
  (void)ready;
  return table;
}
const uint32_t* big5_index() {
  static uint32_t table[kBig5Size];
  static const bool ready = (unpack(big5_packed, big5_packed_len, table, kBig5Size), true);
  (void)ready;
  return table;
}
const uint16_t* gb18030_index() {
  static uint16_t table[kGb18030Size];
  static const bool ready = (unpack(gb18030_packed, gb18030_packed_len, table, kGb18030Size), true);
  (void)ready;
  return table;
}

// ---- Labels and names ----------------------------------------------------------

int label_compare(const uint8_t* data, uint64_t start, uint64_t end, uint32_t label_index) {
  const uint8_t* label = reinterpret_cast<const uint8_t*>(label_bytes) + label_start[label_index];
  uint64_t ll = label_len[label_index];
  uint64_t rl = end > start ? end - start : 0;
  for (uint64_t i = 0; i < ll && i < rl; i++) {
    uint32_t a = less(data[start + i]), b = label[i];
    if (a != b) return a < b ? -1 : 1;
  }
  if (rl == ll) return 0;
  return rl < ll ? -1 : 1;
}

uint32_t encoding_from_label(const uint8_t* data, uint64_t start, uint64_t end) {
  while (start < end && ist_ws(data[start])) start++;
  while (end > start && ist_ws(data[end - 1])) end--;
  if (start >= end) return 0;
  uint32_t lo = 0, hi = kLabelCount;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    int c = label_compare(data, start, end, mid);
    if (c == 0) return label_enc[mid] + 1u;
    if (c < 0) hi = mid;
    else lo = mid + 1;
  }
  return 0;
}

uint32_t encoding_name_len(uint32_t id) {
  return id - 1 < kEncodingCount ? name_len[id - 1] : 0;
}

uint8_t encoding_name_at(uint32_t id, uint64_t index) {
  if (id - 1 >= kEncodingCount || index >= name_len[id - 1]) return 0;
  return uint8_t(name_bytes[name_start[id - 1] + index]);
}

bool encoding_is_single_byte(uint32_t id) {
  return id - 1 < kEncodingCount && onebyte_table_of[id - 1] != 0xFF;
}

bool encoding_supported(uint32_t id) { return id - 1 < kEncodingCount && id != 39; }

// ---- Single characters -----------------------------------------------------------

uint32_t onebyte_char(uint32_t id, uint32_t byte) {
  if (byte < 0x80) return byte;
  if (!encoding_is_single_byte(id) || byte > 0xFF) return kRepl;
  uint32_t cp = onebyte_tables[onebyte_table_of[id - 1]][byte - 0x80];
  return cp ? cp : kRepl;
}

uint32_t eucjp_char(uint32_t lead, uint32_t second, uint32_t third, bool three_byte) {
  uint32_t cp;
  if (three_byte) {
    if (!in(second, 0xA1, 0xFE) || !in(third, 0xA1, 0xFE)) return kRepl;
    cp = jis0212_index()[(second - 0xA1) * 94 + (third - 0xA1)];
  } else {
    if (!in(lead, 0xA1, 0xFE) || !in(second, 0xA1, 0xFE)) return kRepl;
    cp = jis0208_index()[(lead - 0xA1) * 94 + (second - 0xA1)];
  }
  return cp ? cp : kRepl;
}

uint32_t euckr_char(uint32_t lead, uint32_t trail) {
  if (!in(lead, 0x81, 0xFE) || !in(trail, 0x41, 0xFE)) return kRepl;
  uint32_t cp = euckr_index()[(lead - 0x81) * 190 + (trail - 0x41)];
  return cp ? cp : kRepl;
}

uint32_t big5_ptr(uint32_t lead, uint32_t trail) {
  if (!in(lead, 0x81, 0xFE)) return kNone;
  uint32_t offset;
  if (in(trail, 0x40, 0x7E)) offset = 0x40;
  else if (in(trail, 0xA1, 0xFE)) offset = 0x62;
  else return kNone;
  return (lead - 0x81) * 157 + (trail - offset);
}

uint32_t big5_char(uint32_t lead, uint32_t trail) {
  uint32_t p = big5_ptr(lead, trail);
  if (p == kNone) return kRepl;
  uint32_t cp = big5_index()[p];
  return cp ? cp : kRepl;
}

uint32_t sjis_char(uint32_t lead, uint32_t trail) {
  if (!(in(lead, 0x81, 0x9F) || in(lead, 0xE0, 0xFC))) return kRepl;
  if (!(in(trail, 0x40, 0x7E) || in(trail, 0x80, 0xFC))) return kRepl;
  uint32_t p = (lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + (trail - (trail < 0x7F ? 0x40 : 0x41));
  if (in(p, 8836, 10715)) return 0xE000 + p - 8836;
  uint32_t cp = jis0208_index()[p];
  return cp ? cp : kRepl;
}

// ---- Whole decodes -----------------------------------------------------------------

bool encoding_decode(uint32_t id, const uint8_t* data, uint64_t length, bool bom, mem::CpBuf* out) {
  out->len = 0;
  uint64_t start = 0;
  if (bom) {
    if (id == 1 && length >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) start = 3;
    else if (id == 2 && length >= 2 && data[0] == 0xFF && data[1] == 0xFE) start = 2;
    else if (id == 3 && length >= 2 && data[0] == 0xFE && data[1] == 0xFF) start = 2;
  }
  if (id == 2 || id == 3) return decode_utf16(data, length, start, id == 3, out);
  if (id == 38) return decode_user_defined(data, length, out);
  if (encoding_is_single_byte(id)) return decode_single(onebyte_tables[onebyte_table_of[id - 1]], data, length, out);
  if (id == 32) return decode_eucjp(data, length, out);
  if (id == 36 || id == 37) {
    reserve(out, length);
    return gb18030::gb18030_decode(data, length, 0, out);
  }
  if (id == 33) return decode_euckr(data, length, out);
  if (id == 31) return decode_big5(data, length, out);
  if (id == 34) return decode_sjis(data, length, out);
  if (id == 35) return decode_iso2022jp(data, length, out);
  return decode_utf8(data, length, start, out);
}

// ---- Encoders ------------------------------------------------------------------------

uint32_t back_ptr(uint32_t id, uint32_t cp) {
  RevMap m;
  switch (id) {
    case 34: m = sjis_map(); break;
    case 32: m = jis0208_map(); break;
    case 33: m = euckr_map(); break;
    case 31: m = big5_map(); break;
    default: return kNone;
  }
  uint32_t lo = 0, hi = m.n;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (m.rcp[mid] == cp) return m.rzg[mid];
    if (m.rcp[mid] < cp) lo = mid + 1;
    else hi = mid;
  }
  return kNone;
}

uint32_t onebyte_back(uint32_t id, uint32_t cp) {
  if (!encoding_is_single_byte(id)) return kNone;
  if (cp < 0x80) return cp;
  const uint16_t* t = onebyte_tables[onebyte_table_of[id - 1]];
  for (uint32_t k = 0; k < 128; k++) {
    if (t[k] != 0 && t[k] == cp) return 0x80 + k;
  }
  return kNone;
}

uint32_t encoding_encode_char(uint32_t id, uint32_t cp, uint8_t* out) {
  if (id == 1) return utf8_put(cp, out);
  if (cp < 0x80) {
    out[0] = uint8_t(cp);
    return 1;
  }
  if (encoding_is_single_byte(id)) {
    uint32_t b = onebyte_back(id, cp);
    if (b == kNone) return 0;
    out[0] = uint8_t(b);
    return 1;
  }
  switch (id) {
    case 38:
      if (!in(cp, 0xF780, 0xF7FF)) return 0;
      out[0] = uint8_t(cp - 0xF780 + 0x80);
      return 1;
    case 34: {
      if (cp == 0x80) return out[0] = 0x80, 1;
      if (in(cp, 0xFF61, 0xFF9F)) return out[0] = uint8_t(cp - 0xFF61 + 0xA1), 1;
      if (cp == 0xA5) return out[0] = 0x5C, 1;
      if (cp == 0x203E) return out[0] = 0x7E, 1;
      uint32_t p = back_ptr(34, cp == 0x2212 ? 0xFF0D : cp);
      if (p == kNone) return 0;
      uint32_t lead = p / 188, trail = p % 188;
      out[0] = uint8_t(lead + (lead < 0x1F ? 0x81 : 0xC1));
      out[1] = uint8_t(trail + (trail < 0x3F ? 0x40 : 0x41));
      return 2;
    }
    case 32: {
      if (cp == 0xA5) return out[0] = 0x5C, 1;
      if (cp == 0x203E) return out[0] = 0x7E, 1;
      if (in(cp, 0xFF61, 0xFF9F)) {
        out[0] = 0x8E, out[1] = uint8_t(cp - 0xFF61 + 0xA1);
        return 2;
      }
      uint32_t p = back_ptr(32, cp == 0x2212 ? 0xFF0D : cp);
      if (p == kNone) return 0;
      out[0] = uint8_t(p / 94 + 0xA1), out[1] = uint8_t(p % 94 + 0xA1);
      return 2;
    }
    case 33: {
      uint32_t p = back_ptr(33, cp);
      if (p == kNone) return 0;
      out[0] = uint8_t(p / 190 + 0x81), out[1] = uint8_t(p % 190 + 0x41);
      return 2;
    }
    case 31: {
      uint32_t p = back_ptr(31, cp);
      if (p == kNone) return 0;
      uint32_t trail = p % 157;
      out[0] = uint8_t(p / 157 + 0x81), out[1] = uint8_t(trail + (trail < 0x3F ? 0x40 : 0x62));
      return 2;
    }
  }
  return 0;  // ISO-2022-JP, UTF-16, GBK, gb18030, replacement, unknown ids
}

}  // namespace charset
