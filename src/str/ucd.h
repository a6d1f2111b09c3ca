// Unicode character data of the text library: the 23,888-byte character
// table that the caller maps and fills with part0..part7 (generated into
// unicode_tables.cpp by tools/gen_idna.py), the class byte of a code point
// and the simple case mappings.
#pragma once

#include <cstdint>

namespace unicode_tables {

// Called in this order on a fresh zeroed block of ucd::kTableSize bytes.
void part0(uint8_t* block);
void part1(uint8_t* block);
void part2(uint8_t* block);
void part3(uint8_t* block);
void part4(uint8_t* block);
void part5(uint8_t* block);
void part6(uint8_t* block);
void part7(uint8_t* block);

}  // namespace unicode_tables

namespace ucd {

inline constexpr uint64_t kTableSize = 23888;

// Places of the case tables inside the block (generated).
extern const uint64_t kLowerIndex;
extern const uint64_t kLowerRanges;
extern const uint64_t kLowerCount;
extern const uint64_t kUpperIndex;
extern const uint64_t kUpperRanges;
extern const uint64_t kUpperCount;

// The class byte: bits 0-4 the general category (0 Cn, 1 Lu, 2 Ll, 3 Lt,
// 4 Lm, 5 Lo, 6 Mn, 7 Mc, 8 Me, 9 Nd, ... 29 Co), 0x20 ID_Start,
// 0x40 ID_Continue. 0 for a null table or a code point past U+10FFFF.
uint8_t ucd_class(const uint8_t* table, uint32_t cp);
// One simple case mapping through the range table at range_off (count
// ranges) with its per-1024 index at index_off. Code points of U+20000 and
// above, a null table and unmapped code points come back unchanged.
uint32_t case_lookup(const uint8_t* table, uint64_t index_off, uint64_t range_off,
                     uint64_t range_count, uint32_t cp);
uint32_t ucd_to_lower(const uint8_t* table, uint32_t cp);
uint32_t ucd_to_upper(const uint8_t* table, uint32_t cp);

}  // namespace ucd
