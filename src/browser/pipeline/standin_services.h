// Stand-ins for small services of later subsystems that the page pipeline
// calls (the profiler's phases and drag-trace spans come from
// prof/standin): the web-font container conversion with the Brotli dictionary, and the page host's
// place word. Each keeps only what its callers and tests read; the profiler, the web-font container
// module and the page host replace this file under the same names.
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

namespace tavrel_app {
// The page host's place word: which step of page work runs now.
extern uint32_t place_word;
}  // namespace tavrel_app
