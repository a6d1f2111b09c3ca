// Internals of the DOM interface: the class-token scan's whitespace and the
// pieces of HTML serialisation.
#pragma once

#include <cstdint>

#include "dom/api/api.h"
#include "dom/node/names.h"
#include "dom/node/node.h"

namespace api {

// U+0009, U+000A, U+000C, U+000D, U+0020.
inline bool is_space(uint32_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

// ---- HTML serialisation ----
// Every code point of the chain, escaped (text or attribute mode) or as is.
void chain_out(mem::MemBuf* out, const Chain* c, bool escape, bool attribute_mode);
void escaped_cp(mem::MemBuf* out, uint32_t cp, bool attribute_mode);
void lit_out(mem::MemBuf* out, const void* bytes, uint64_t n);
void name_out(mem::MemBuf* out, const names::Names* t, uint32_t atom);
// Prefix and ":" when the attribute has a prefix, then the local name.
void attr_name_out(mem::MemBuf* out, const names::Names* t, const node::Attr* a);

}  // namespace api
