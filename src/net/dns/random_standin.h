// STAND-IN for the cryptography library's random-bytes module
// (std/crypto/random), until it exists: random bytes from the system's
// getrandom call, else from /dev/urandom. Same names and results, so the
// real module replaces this file without changing its callers.
#pragma once

#include <cstdint>

// The namespace is `rnd`: the C library declares a global function random(),
// which rules out a namespace of that name.
namespace rnd {

// 0 failure (the buffer must not be used), 1 filled by getrandom (also for
// n = 0), 2 filled from /dev/urandom.
int64_t random_source(uint8_t* buf, uint64_t n);

}  // namespace rnd
