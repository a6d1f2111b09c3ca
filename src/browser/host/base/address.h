// Typed address-field text into the address that navigation loads: blanks
// trimmed, text with a scheme left alone, search text turned into a search
// address on the configured endpoint, host names given "https://" (or
// "http://" for local names and IP literals).
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace tavrel_app {

// The plain-HTML endpoint of the search service (38 bytes).
extern const char kSearchHtml[];

// Rewrites the text in place; true when it was trimmed to nothing,
// replaced by a search address or given a scheme.
bool address_amend(mem::MemBuf* address);
bool address_is_search(const uint8_t* text, uint64_t n);
void search_address(const uint8_t* text, uint64_t n, mem::MemBuf* out);
void search_encoded(const uint8_t* text, uint64_t n, mem::MemBuf* out);
bool adr_empty(uint8_t c);

}  // namespace tavrel_app
