// Putting a loaded page in front of the user: the first show (the page's
// canvas converted into the window and presented, the first frame noted),
// the Kolm page's show, the title take (window title, tab title and
// address, history) and the favicon fetch.
#pragma once

#include <cstdint>

#include "paint/canvas/canvas.h"
#include "std/text/mem.h"

namespace http {
struct HttpClient;
}

namespace tavrel_app {

inline constexpr uint64_t kDistinctRows = 4096;

void first_show(const canvas::Canvas* c, uint64_t window_w, uint64_t window_h);
void kolm_show(uint64_t window_w, uint64_t window_h);
void first_frame_note(const canvas::Canvas* c);
// Distinct pixel rows of the canvas (at most 4096).
uint64_t distinct_rows(const canvas::Canvas* c);
void title_take(const mem::MemBuf* body, const mem::MemBuf* address);
void favicon_get(http::HttpClient* client, const mem::MemBuf* body,
                 const mem::MemBuf* final_address);

}  // namespace tavrel_app
