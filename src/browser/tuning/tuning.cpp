// The tuning option blocks (see tuning.h).
#include "browser/tuning/tuning.h"

#include <cstring>

namespace tavrel_app {

ShellTuning shell_tuning;

void tuning_reset() {
  mem::buf_free(&shell_tuning.extra_prelude);
  std::memset(static_cast<void*>(&shell_tuning), 0, sizeof(ShellTuning));
}

void tuning_first_block(const TuningCtx* ctx) {
  (void)ctx;
}

int32_t tuning_second_block(const TuningCtx* ctx) {
  (void)ctx;
  return 0;
}

}  // namespace tavrel_app
