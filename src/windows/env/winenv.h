// Environment variables read from the process's Windows environment block
// (UTF-16), answered as UTF-8.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"

namespace winenv {

bool win_env(const uint8_t* name, uint64_t n, rt::RtBuf* out);
bool win_env_ist(const uint8_t* name, uint64_t n, const uint8_t* expected, uint64_t en);
uint32_t small(uint32_t c);

}  // namespace winenv
