// Readers of the Unicode character data (see ucd.h); the table itself is
// generated into unicode_tables.cpp.
#include "str/ucd.h"

namespace ucd {

namespace {

constexpr uint64_t kStage2 = 0x880;
constexpr uint64_t kStage3 = 0x2240;

uint64_t u16_at(const uint8_t* t, uint64_t at) {
  return uint64_t{t[at]} | (uint64_t{t[at + 1]} << 8);
}

uint64_t u64_at(const uint8_t* t, uint64_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | t[at + i];
  return v;
}

}  // namespace

uint8_t ucd_class(const uint8_t* table, uint32_t cp) {
  if (table == nullptr || cp >= 0x110000) return 0;
  uint64_t page = table[cp >> 9];
  uint64_t block = u16_at(table, kStage2 + (page * 32 + ((cp >> 4) & 31)) * 2);
  uint64_t at = kStage3 + block * 16 + (cp & 15);
  return at < kTableSize ? table[at] : 0;
}

uint32_t case_lookup(const uint8_t* table, uint64_t index_off, uint64_t range_off,
                     uint64_t range_count, uint32_t cp) {
  if (table == nullptr || cp >= 0x20000) return cp;
  for (uint64_t i = u16_at(table, index_off + (cp >> 10) * 2); i < range_count; ++i) {
    uint64_t r = u64_at(table, range_off + i * 8);
    uint32_t first = static_cast<uint32_t>(r & 0x1FFFFF);
    if (first > cp) break;
    uint32_t last = static_cast<uint32_t>((r >> 21) & 0x1FFFFF);
    if (cp > last) continue;
    bool alternating = ((r >> 42) & 1) != 0;
    if (alternating && ((cp - first) & 1) != 0) continue;
    int64_t delta = static_cast<int64_t>(r >> 43) - 0x100000;
    return static_cast<uint32_t>(static_cast<int64_t>(cp) + delta);
  }
  return cp;
}

uint32_t ucd_to_lower(const uint8_t* table, uint32_t cp) {
  return case_lookup(table, kLowerIndex, kLowerRanges, kLowerCount, cp);
}

uint32_t ucd_to_upper(const uint8_t* table, uint32_t cp) {
  return case_lookup(table, kUpperIndex, kUpperRanges, kUpperCount, cp);
}

}  // namespace ucd
