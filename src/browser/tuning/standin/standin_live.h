// Stand-in for the script-visible live document that is not built yet: its
// record size, set-up and initialisation, so that the shell can make one at
// start-up. The real live document replaces this file under the same names.
#pragma once

#include <cstdint>

namespace names {
struct Names;
}

namespace live {
struct LiveDocument {
  names::Names* names;
  uint32_t ready;
};
uint64_t live_bytes();
void live_new(LiveDocument* d, names::Names* n);
bool live_init(LiveDocument* d);
}  // namespace live
