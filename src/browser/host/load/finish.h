// The two steps that close a page load: after the page's scripts have run,
// the layout brought up to date with what they changed (an incremental page
// update when possible, else a relayout), images they added fetched and the
// new picture shown; and the load finish with its statistics, title,
// checksum, favicon, final progress bar and load timings.
#pragma once

#include <cstdint>

#include "browser/app/app_state.h"

namespace tavrel_app {

void js_after(PageContext& pc);
void load_finish(PageContext& pc, uint64_t t0);

}  // namespace tavrel_app
