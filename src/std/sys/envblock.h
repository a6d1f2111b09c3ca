// Environment blocks for new processes: byte buffers of entries, each ended
// by a NUL. An entry's key is its bytes up to the first '=' (the whole entry
// when it has none; such an entry removes the key).
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"

namespace envblock {

// Appends to out every non-empty entry of base whose key no entry of
// overrides names, then every entry of overrides that holds a '=' (bare keys
// only remove). Returns the number of entries appended.
uint64_t merge_env(const rt::RtBuf* base, const rt::RtBuf* overrides, bool fold, rt::RtBuf* out);
// Whether the entries a[a_start, a_end) and b[b_start, b_end) have the same
// key; with fold, ASCII letters compare without case.
bool entry_key_eq(const uint8_t* a, uint64_t a_start, uint64_t a_end, const uint8_t* b,
                  uint64_t b_start, uint64_t b_end, bool fold);

}  // namespace envblock
