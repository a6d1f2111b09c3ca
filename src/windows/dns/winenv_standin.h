// STAND-IN for the Windows shell backend's environment reader (winenv),
// until it exists: one environment variable, its name matched without
// regard to ASCII case, its value appended as UTF-8. Built without Windows
// it reads the process environment directly.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"

namespace winenv {

// Empties the buffer; false for an empty name or a variable that is not set.
bool win_env(const uint8_t* name, uint64_t n, rt::RtBuf* out);

}  // namespace winenv
