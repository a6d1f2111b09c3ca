// 512-bit sets (8 words) of the ancestor class filter: two hash bits per
// class atom, and the element slot hash of the ancestor-bits cache.
#pragma once

#include <cstdint>

namespace ancbits {

inline uint64_t ab_ld(const uint64_t* words, uint32_t i) {
  return words[i & 7];
}
inline void ab_st(uint64_t* words, uint32_t i, uint64_t value) {
  words[i & 7] = value;
}
// The two bit numbers (0..511) of an atom.
inline uint32_t ab_h1(uint32_t atom) {
  uint64_t h = static_cast<uint64_t>(atom) * 2654435761ull;
  return static_cast<uint32_t>((h >> 16) & 511);
}
inline uint32_t ab_h2(uint32_t atom) {
  uint64_t h = static_cast<uint64_t>(atom) * 2654435761ull;
  return static_cast<uint32_t>(((h >> 32) ^ (h >> 23)) & 511);
}
inline bool ab_bit(const uint64_t* words, uint32_t b) {
  return (words[b >> 6] >> (b & 63)) & 1;
}
// Sets both bits of the atom; atom 0 adds nothing.
void ab_add(uint64_t* words, uint32_t atom);
void ab_fill(uint64_t* words, uint64_t value);
// Slot of an element address among 4096.
uint32_t ab_slot(const void* element);

}  // namespace ancbits
