// OpenType layout tables (GSUB and GPOS) read in place: bounded readers,
// Coverage and ClassDef searches, feature and lookup walks, and the fixed
// subset of substitutions (single, multiple, ligature) and positionings
// (pair and single adjustments of the `kern` feature) the system applies.
// Every operation takes the whole font file as (data, length) and absolute
// offsets into it; the module keeps no state and allocates nothing.
#pragma once

#include <cstdint>

namespace otl {

// Readers: a byte at or past `len` reads as 0, byte by byte.
inline uint32_t ld8(const uint8_t* p, uint64_t off) {
  return p[off];
}
uint32_t rd8(const uint8_t* d, uint64_t len, uint64_t off);
uint32_t rd16(const uint8_t* d, uint64_t len, uint64_t off);
int32_t rds16(const uint8_t* d, uint64_t len, uint64_t off);
uint32_t rd32(const uint8_t* d, uint64_t len, uint64_t off);
inline constexpr uint32_t tag4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return a << 24 | b << 16 | c << 8 | d;
}

// Table walkers.
int32_t coverage_index(const uint8_t* d, uint64_t len, uint64_t coverage, uint32_t glyph);
uint32_t class_of(const uint8_t* d, uint64_t len, uint64_t classdef, uint32_t glyph);
uint64_t feature_list(const uint8_t* d, uint64_t len, uint64_t table);
uint64_t lookup_list(const uint8_t* d, uint64_t len, uint64_t table);
uint64_t lookup_at(const uint8_t* d, uint64_t len, uint64_t table, uint64_t index);
void unwrap_ext(const uint8_t* d, uint64_t len, uint64_t sub, uint32_t type, uint32_t ext_type,
                uint64_t* out_sub, uint32_t* out_type);
bool otl_has_feature(const uint8_t* d, uint64_t len, uint64_t table, uint32_t tag);
uint64_t core_feature(const uint8_t* d, uint64_t len, uint64_t gpos);

// Glyph substitution.
uint32_t otl_subst_single(const uint8_t* d, uint64_t len, uint64_t gsub, uint32_t tag,
                          uint32_t glyph);
bool otl_multiple(const uint8_t* d, uint64_t len, uint64_t gsub, uint32_t tag, uint32_t glyph,
                  uint32_t* out, uint64_t capacity, uint64_t* count);
bool otl_ligature(const uint8_t* d, uint64_t len, uint64_t gsub, uint32_t tag,
                  const uint32_t* glyphs, uint64_t n, uint32_t* lig, uint64_t* consumed);
int32_t single_subst_in(const uint8_t* d, uint64_t len, uint64_t sub, uint32_t glyph);
bool multiple_in(const uint8_t* d, uint64_t len, uint64_t sub, uint32_t glyph, uint32_t* out,
                 uint64_t capacity, uint64_t* count);
bool ligature_in(const uint8_t* d, uint64_t len, uint64_t sub, const uint32_t* glyphs, uint64_t n,
                 uint32_t* lig, uint64_t* consumed);

// Glyph positioning.
uint64_t value_size(uint32_t format);
int32_t value_xadv(const uint8_t* d, uint64_t len, uint64_t rec, uint32_t format);
int32_t value_xadv_dev(const uint8_t* d, uint64_t len, uint64_t base, uint64_t rec,
                       uint32_t format);
bool pair_in(const uint8_t* d, uint64_t len, uint64_t sub, uint32_t first, uint32_t second,
             int32_t* xadv, int32_t* var_index);
int32_t otl_core(const uint8_t* d, uint64_t len, uint64_t gpos, uint32_t first, uint32_t second,
                 int32_t* var_indices, uint32_t* count);
uint64_t otl_core_single_subs(const uint8_t* d, uint64_t len, uint64_t gpos, uint64_t* out,
                              uint64_t capacity);
bool otl_single_in(const uint8_t* d, uint64_t len, uint64_t sub, uint32_t glyph, int32_t* xadv,
                   int32_t* xadv_var, int32_t* xplace, int32_t* xplace_var);

}  // namespace otl
