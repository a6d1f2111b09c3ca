// Whether a host name's "xn--" labels may be shown decoded: one script per
// label (Han may go with kana, Bopomofo or Hangul, Latin beside each), no
// leading combining mark, decimal digits of one script; and the display form.
#include "net/idna/idna.h"
#include "net/idna/idna_internal.h"
#include "str/ucd.h"

namespace idna {

namespace {

constexpr uint64_t kMaxScripts = 8;
constexpr uint8_t kCatMn = 6;
constexpr uint8_t kCatMe = 8;
constexpr uint8_t kCatNd = 9;

uint64_t scripts_bytes() {
  return kScriptRangeCount * 8;
}

// End of the label that starts at pos.
uint64_t label_end(const uint8_t* name, uint64_t n, uint64_t pos) {
  while (pos < n && name[pos] != '.') ++pos;
  return pos;
}

// Calls fn(start, end) for every label; a final "." ends the walk. Stops
// when fn returns false and returns false then.
template <typename Fn>
bool each_label(const uint8_t* name, uint64_t n, Fn fn) {
  uint64_t pos = 0;
  for (;;) {
    uint64_t end = label_end(name, n, pos);
    if (!fn(pos, end)) return false;
    if (end >= n || end + 1 == n) return true;
    pos = end + 1;
  }
}

bool has(const uint8_t* seen, uint64_t count, uint8_t script) {
  for (uint64_t i = 0; i < count; ++i)
    if (seen[i] == script) return true;
  return false;
}

// Two or more recorded scripts: only Han with kana, with Bopomofo or with
// Hangul, Latin allowed in each.
bool combination_ok(const uint8_t* seen, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) {
    uint8_t s = seen[i];
    if (s != kScriptLatin && s != kScriptHan && s != kScriptHiragana && s != kScriptKatakana &&
        s != kScriptHangul && s != kScriptBopomofo)
      return false;
  }
  bool han = has(seen, count, kScriptHan);
  bool kana = has(seen, count, kScriptHiragana) || has(seen, count, kScriptKatakana);
  bool hangul = has(seen, count, kScriptHangul);
  bool bopo = has(seen, count, kScriptBopomofo);
  if (!han) return false;
  if (kana) return !hangul && !bopo;
  if (bopo) return !hangul;
  return hangul;
}

}  // namespace

bool hat_vorsilbe(const uint8_t* name, uint64_t start, uint64_t end) {
  if (end < start || end - start < 5) return false;
  return lower_ascii(name[start]) == 'x' && lower_ascii(name[start + 1]) == 'n' &&
         name[start + 2] == '-' && name[start + 3] == '-';
}

uint8_t script_of(const uint64_t* scripts, uint32_t cp) {
  if (scripts == nullptr) return kScriptNone;
  uint64_t lo = 0;
  uint64_t hi = kScriptRangeCount;
  while (lo < hi) {
    uint64_t mid = lo + (hi - lo) / 2;
    uint64_t e = scripts[mid];
    uint32_t first = static_cast<uint32_t>(e & 0x1FFFFF);
    uint32_t last = first + static_cast<uint32_t>((e >> 21) & 0x1FFFFF);
    if (first > cp) {
      hi = mid;
    } else if (last < cp) {
      lo = mid + 1;
    } else {
      return static_cast<uint8_t>(e >> 42);
    }
  }
  return kScriptNone;
}

uint64_t* skripte_map() {
  auto* t = static_cast<uint64_t*>(rt::heap_alloc(scripts_bytes()));
  if (t == nullptr) return nullptr;
  for (uint64_t i = 0; i < kScriptRangeCount; ++i) t[i] = kScriptRanges[i];
  return t;
}

void skripte_free(uint64_t* scripts) {
  if (scripts != nullptr) rt::heap_free(scripts, scripts_bytes());
}

bool label_display_ok(const uint64_t* scripts, const uint8_t* table, const uint8_t* name,
                      uint64_t start, uint64_t end) {
  if (!hat_vorsilbe(name, start, end)) return true;
  uint32_t cps[kMaxLabelPoints];
  uint64_t count = 0;
  if (!punycode_decode(name + start + 4, end - start - 4, cps, kMaxLabelPoints, count))
    return false;
  if (count == 0) return false;
  uint8_t cat0 = ucd::ucd_class(table, cps[0]) & 0x1F;
  if (cat0 >= kCatMn && cat0 <= kCatMe) return false;
  uint8_t seen[kMaxScripts];
  uint64_t seen_n = 0;
  uint8_t digit_script = kScriptNone;
  for (uint64_t i = 0; i < count; ++i) {
    uint8_t s = script_of(scripts, cps[i]);
    if (s == kScriptNone) return false;
    if ((ucd::ucd_class(table, cps[i]) & 0x1F) == kCatNd) {
      if (digit_script != kScriptNone && digit_script != s) return false;
      digit_script = s;
    }
    if (s == kScriptCommon || s == kScriptInherited || has(seen, seen_n, s)) continue;
    if (seen_n == kMaxScripts) return false;
    seen[seen_n++] = s;
  }
  if (seen_n < 2) return true;
  return combination_ok(seen, seen_n);
}

bool display_ok(const uint8_t* name, uint64_t n) {
  bool any = false;
  each_label(name, n, [&](uint64_t s, uint64_t e) {
    any = any || hat_vorsilbe(name, s, e);
    return true;
  });
  if (!any) return true;
  uint64_t* scripts = skripte_map();
  uint8_t* table = uni_table_map();
  bool ok = each_label(name, n, [&](uint64_t s, uint64_t e) {
    return label_display_ok(scripts, table, name, s, e);
  });
  uni_table_free(table);
  skripte_free(scripts);
  return ok;
}

bool to_unicode(const uint8_t* name, uint64_t n, rt::RtBuf* out) {
  out->len = 0;
  if (!display_ok(name, n)) {
    rt::buf_push_bytes(out, name, n);
    return false;
  }
  each_label(name, n, [&](uint64_t s, uint64_t e) {
    if (s > 0) rt::buf_push(out, '.');
    uint32_t cps[kMaxLabelPoints];
    uint64_t count = 0;
    if (hat_vorsilbe(name, s, e) &&
        punycode_decode(name + s + 4, e - s - 4, cps, kMaxLabelPoints, count)) {
      for (uint64_t i = 0; i < count; ++i) utf8_push(out, cps[i]);
    } else {
      for (uint64_t i = s; i < e; ++i) rt::buf_push(out, name[i]);
    }
    return true;
  });
  return true;
}

}  // namespace idna
