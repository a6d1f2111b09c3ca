// Random bytes from the operating system: the getrandom call, or
// "/dev/urandom" when that fails. There is no generator of its own.
#pragma once

#include <cstdint>

// The module's namespace is `rnd`: the C library declares a global function
// random(), which rules out a namespace of that name.
namespace rnd {

// 0: failure (the buffer may be partly written and must not be used);
// 1: filled by the system's random call (also for n = 0);
// 2: filled from "/dev/urandom".
int64_t random_source(uint8_t* buf, uint64_t n);
// random_source != 0.
bool random_bytes(uint8_t* buf, uint64_t n);
// Eight random bytes read as one big-endian number; 0 on failure.
uint64_t random_u64();

}  // namespace rnd
