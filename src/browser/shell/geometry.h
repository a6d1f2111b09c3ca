// The main loop's geometry steps: the page's scroll requests and the scroll
// report to its script, the debounced window resize with relayout, the
// scroll limit and following a fragment anchor; and the idle step that
// advances a smooth scroll when no event is pending.
#pragma once

#include <cstdint>

namespace tavrel_app {

// While a page is shown: the page's own scroll requests and the scroll
// position reported to its script.
void page_requests_step();
// Applies the pending window size after the quiet time (120 ms, no event
// pending, not dragging).
void resize_step();
// The scroll limit from the document height and the view.
void scroll_limit_step();
// Follows the page's fragment anchor while it is armed.
void anchor_step();

// Quiet time of a resize before it is applied.
inline constexpr uint64_t kResizeQuietUs = 120000;

}  // namespace tavrel_app
