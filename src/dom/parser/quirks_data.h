// The DOCTYPE public and system identifier lists that decide a document's
// quirks mode. Each producer appends one lowercase ASCII text whose items
// are separated by "|".
#pragma once

#include "std/text/mem.h"

namespace quirks_data {

// Public identifiers that mean quirks when equal (3 items).
void quirks_exact_bytes(mem::MemBuf* out);
// The system identifier that means quirks when equal (1 item).
void quirks_system_bytes(mem::MemBuf* out);
// Public identifier prefixes that mean quirks (55 items).
void quirks_prefix_bytes(mem::MemBuf* out);
// HTML 4.01 Frameset and Transitional prefixes: quirks without a system
// identifier, limited-quirks with one (2 items).
void both_prefix_bytes(mem::MemBuf* out);
// XHTML 1.0 Frameset and Transitional prefixes: limited-quirks (2 items).
void limited_prefix_bytes(mem::MemBuf* out);

}  // namespace quirks_data
