// Stand-in for the shell aids' file-dialog filters: a file input's accept
// list becomes the filter text "Erlaubte Dateien|patterns|Alle Dateien|*".
// The real module replaces this file without changing callers.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"

namespace sdfilter {

void accept_to_filters(const uint8_t* accept, uint64_t n, rt::RtBuf* out);

}  // namespace sdfilter
