// Ancestor filter bit sets.
#include "css/selectors/ancestor_bits.h"

namespace ancbits {

void ab_add(uint64_t* words, uint32_t atom) {
  if (atom == 0) return;
  uint32_t b1 = ab_h1(atom), b2 = ab_h2(atom);
  words[b1 >> 6] |= 1ull << (b1 & 63);
  words[b2 >> 6] |= 1ull << (b2 & 63);
}

void ab_fill(uint64_t* words, uint64_t value) {
  for (int i = 0; i < 8; ++i) words[i] = value;
}

uint32_t ab_slot(const void* element) {
  uint64_t y = reinterpret_cast<uintptr_t>(element) >> 4;
  return static_cast<uint32_t>((y ^ (y >> 3) ^ (y >> 7) ^ (y >> 12)) & 4095);
}

}  // namespace ancbits
