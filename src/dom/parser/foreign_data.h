// Texts of the name tables that tree construction applies to SVG and MathML
// content. Each producer appends one ASCII text of words separated by single
// spaces to the caller's buffer; the tree builder turns them into atom ids.
#pragma once

#include "std/text/mem.h"

namespace foreign_data {

// Pairs: lowercase SVG tag name, adjusted name (37 pairs).
void svg_tag_bytes(mem::MemBuf* out);
// Pairs: lowercase SVG attribute name, adjusted name (58 pairs).
void svg_attr_bytes(mem::MemBuf* out);
// Pairs: lowercase MathML attribute name, adjusted name (1 pair).
void math_attr_bytes(mem::MemBuf* out);
// Quadruples: qualified name, prefix ("-" for none), local name, namespace id
// in decimal (4 XLink, 5 XML, 6 XMLNS); 11 entries.
void foreign_attr_bytes(mem::MemBuf* out);
// The further names that the foreign-content rules compare against.
void extra_bytes(mem::MemBuf* out);

}  // namespace foreign_data
