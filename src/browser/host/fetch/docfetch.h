// The document fetch: the one HTTP exchange that brings a page's document
// (a GET, or a POST when the page submitted a form), with the console's
// network entry, the statistics line and the chrome's load-error mark; and
// the unhide pass over fetched bodies.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace http {
struct HttpClient;
}

namespace tavrel_app {

// True when a response arrived (any status); fills body, status text,
// content type, disposition and final address.
bool fetch_w6(http::HttpClient* c, mem::MemBuf* address, mem::MemBuf* body, mem::MemBuf* status,
              mem::MemBuf* content_type, mem::MemBuf* disposition, mem::MemBuf* final_address);
// fetch_w6 with the stall sub-place 34 around it.
bool fetch(http::HttpClient* c, mem::MemBuf* address, mem::MemBuf* body, mem::MemBuf* status,
           mem::MemBuf* content_type, mem::MemBuf* disposition, mem::MemBuf* final_address);
// Turns "opacity:0" not followed by "." or a digit into "opacity:1";
// returns the number of replacements.
uint64_t entblenden(mem::MemBuf* body);
uint32_t http_note(uint8_t* flag);

}  // namespace tavrel_app
