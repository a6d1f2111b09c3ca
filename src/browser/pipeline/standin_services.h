// Stand-in for a small service of a later subsystem that the page pipeline
// calls (the profiler's phases and drag-trace spans come from prof/standin):
// the web-font container conversion with the Brotli dictionary. It keeps
// only what its callers and tests read; the web-font container module
// replaces this file under the same names.
#pragma once

#include <cstdint>

#include "prof/standin/prof_standin.h"

namespace woff {
inline constexpr uint64_t kBrotliDictBytes = 122784;
// Fills the Brotli static dictionary (stand-in: zeros).
void brotli_dict_fill(uint8_t* dict);
// Converts WOFF/WOFF2 to sfnt; the stand-in copies plain sfnt (TrueType,
// OpenType, 'true') and refuses everything else with 0; -2 when the output
// does not fit.
int64_t woff_to_sfnt(uint8_t* work, const uint8_t* in, uint64_t in_length, uint8_t* out,
                     uint64_t out_capacity, uint8_t* scratch, uint64_t scratch_capacity,
                     const uint8_t* dict);
}  // namespace woff
