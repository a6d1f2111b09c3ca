// Navigation: one page load carried through all its stages in one call on
// the main thread: internal pages and their redirects, the document fetch,
// error and certificate pages, decoding, the stylesheets, the body display,
// the first show, images, scripts and the load finish.
#pragma once

#include "browser/app/app_state.h"

namespace tavrel_app {

// Loads the address of the page context; the body display's result (true
// when a page, a PDF, a download decision or an error page was shown; a
// cancelled load is true too).
bool load_url(PageContext& pc);
bool load_url_w6(PageContext& pc);

}  // namespace tavrel_app
