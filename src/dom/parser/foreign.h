// Name adjustments of SVG and MathML content: the tables that tree
// construction uses to restore the case of SVG tag and attribute names, the
// MathML attribute, and the namespaced foreign attributes, held as name atom
// ids of one names table. Built once per tree builder; every lookup is a
// linear scan over atom ids.
#pragma once

#include <cstdint>

#include "dom/node/names.h"

namespace foreign {

// Attribute namespace ids beyond the element ones (1 HTML, 2 SVG, 3 MathML).
enum : uint32_t { kNsXlink = 4, kNsXml = 5, kNsXmlns = 6 };

// Not a collected record: embedded in the tree builder. Every id belongs to
// the names table that built it.
struct AdjustTables {
  uint32_t svg_tag_from[48];
  uint32_t svg_tag_to[48];
  uint64_t svg_tag_count;
  uint32_t svg_attr_from[72];
  uint32_t svg_attr_to[72];
  uint64_t svg_attr_count;
  uint32_t math_attr_from[8];
  uint32_t math_attr_to[8];
  uint64_t math_attr_count;
  uint32_t foreign_attr_names[16];
  uint32_t foreign_attr_prefixes[16];
  uint32_t foreign_attr_locals[16];
  uint32_t foreign_attr_namespaces[16];
  uint64_t foreign_attr_count;
  uint32_t encoding, color, face, size, sub, sup, var, span, text_html, xhtml_xml, mglyph,
      malignmark;
  uint8_t ready;
};

inline constexpr uint64_t kNotFound = ~uint64_t{0};

void adjust_new(AdjustTables* t);
// Builds the tables into the names table; true when built (or already built).
bool adjust_init(AdjustTables* t, names::Names* table);
inline bool adjust_ready(const AdjustTables* t) { return t->ready != 0; }

uint32_t svg_tag_fix(const AdjustTables* t, uint32_t id);
uint32_t svg_tag_low(const AdjustTables* t, uint32_t id);
uint32_t svg_attr_fix(const AdjustTables* t, uint32_t id);
uint32_t math_attr_fix(const AdjustTables* t, uint32_t id);
// Index of the foreign attribute whose qualified name is id, else kNotFound.
uint64_t foreign_attr_find(const AdjustTables* t, uint32_t id);
uint32_t foreign_attr_prefix(const AdjustTables* t, uint64_t i);
uint32_t foreign_attr_local(const AdjustTables* t, uint64_t i);
uint32_t foreign_attr_ns(const AdjustTables* t, uint64_t i);

inline uint32_t a_encoding(const AdjustTables* t) { return t->encoding; }
inline uint32_t a_color(const AdjustTables* t) { return t->color; }
inline uint32_t a_face(const AdjustTables* t) { return t->face; }
inline uint32_t a_size(const AdjustTables* t) { return t->size; }
inline uint32_t a_sub(const AdjustTables* t) { return t->sub; }
inline uint32_t a_sup(const AdjustTables* t) { return t->sup; }
inline uint32_t a_var(const AdjustTables* t) { return t->var; }
inline uint32_t a_span(const AdjustTables* t) { return t->span; }
inline uint32_t a_text_html(const AdjustTables* t) { return t->text_html; }
inline uint32_t a_xhtml_xml(const AdjustTables* t) { return t->xhtml_xml; }
inline uint32_t a_mglyph(const AdjustTables* t) { return t->mglyph; }
inline uint32_t a_malignmark(const AdjustTables* t) { return t->malignmark; }

}  // namespace foreign
