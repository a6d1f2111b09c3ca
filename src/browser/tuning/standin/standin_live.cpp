// Stand-in live document (see standin_live.h).
#include "browser/tuning/standin/standin_live.h"

namespace live {
uint64_t live_bytes() {
  return sizeof(LiveDocument);
}
void live_new(LiveDocument* d, names::Names* n) {
  d->names = n;
  d->ready = 0;
}
bool live_init(LiveDocument* d) {
  d->ready = 1;
  return true;
}
}  // namespace live
