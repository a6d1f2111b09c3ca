// STAND-IN prefetch workers (see net_standin.h).
#include "browser/host/standin/net_standin.h"

namespace prefetch {
bool pf_running() {
  return false;
}
bool pf_enqueue(http::HttpClient*, const uint8_t*, uint64_t, const uint8_t*, uint64_t,
                const uint8_t*, uint64_t) {
  return false;
}
}  // namespace prefetch
