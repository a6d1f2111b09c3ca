// Look-ups in the built-in distrust lists.
#include "tls/distrust/distrust.h"

#include "lib/gc/rt.h"

namespace distrust {

bool distrust_static_hit(const uint8_t* hex) {
  for (uint64_t i = 0; i < kDistrustCount; i++)
    if (rt::mem_eq(kDistrustHex[i], hex, 64)) return true;
  return false;
}

uint64_t distrust_after_limit(const uint8_t* hex) {
  for (uint64_t i = 0; i < kAfterCount; i++)
    if (rt::mem_eq(kAfterHex[i], hex, 64)) return kAfterTs[i];
  return 0;
}

uint64_t distrust_after_ts(uint64_t index) {
  return index < kAfterCount ? kAfterTs[index] : 0;
}

}  // namespace distrust
