// The SVG and MathML name adjustment tables of tree construction and their
// lookups.
#include "dom/parser/foreign.h"

#include <cstring>

#include "dom/parser/foreign_data.h"
#include "dom/parser/foreign_internal.h"

namespace foreign {

void adjust_new(AdjustTables* t) { std::memset(t, 0, sizeof(*t)); }

uint32_t word_id(names::Names* table, const void* text, uint64_t len, uint64_t k) {
  const uint8_t* p = static_cast<const uint8_t*>(text);
  if (p == nullptr) return 0;
  uint64_t i = 0;
  uint64_t number = 0;
  while (i < len) {
    uint64_t start = i;
    while (i < len && p[i] != 0x20) ++i;
    if (i > start) {
      if (number == k) return names::names_of_bytes(table, p + start, i - start);
      ++number;
    }
    while (i < len && p[i] == 0x20) ++i;
  }
  return 0;
}

bool pairs_read(names::Names* table, const void* text, uint64_t len, uint32_t* from, uint32_t* to,
                uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t a = word_id(table, text, len, 2 * i);
    uint32_t b = word_id(table, text, len, 2 * i + 1);
    if (a == 0 || b == 0) return false;
    from[i] = a;
    to[i] = b;
  }
  return true;
}

uint32_t digits_read(const names::Names* table, uint32_t id) {
  const uint8_t* p = names::names_ptr(table, id);
  uint32_t n = names::names_length(table, id);
  if (p == nullptr) return 0;
  uint32_t v = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return 0;
    v = v * 10 + static_cast<uint32_t>(p[i] - '0');
  }
  return v;
}

namespace {

constexpr uint64_t kSvgTagCount = 37;
constexpr uint64_t kSvgAttrCount = 58;
constexpr uint64_t kMathAttrCount = 1;
constexpr uint64_t kForeignAttrCount = 11;

// One scratch buffer for every text; freed on every way out.
struct Scratch {
  mem::MemBuf buf{nullptr, 0, 0};
  ~Scratch() { mem::buf_free(&buf); }
  void fill(void (*producer)(mem::MemBuf*)) {
    buf.len = 0;
    producer(&buf);
  }
};

}  // namespace

bool adjust_init(AdjustTables* t, names::Names* table) {
  if (t->ready == 1) return true;
  Scratch s;

  s.fill(foreign_data::svg_tag_bytes);
  if (!pairs_read(table, s.buf.data, s.buf.len, t->svg_tag_from, t->svg_tag_to, kSvgTagCount)) {
    return false;
  }
  t->svg_tag_count = kSvgTagCount;

  s.fill(foreign_data::svg_attr_bytes);
  if (!pairs_read(table, s.buf.data, s.buf.len, t->svg_attr_from, t->svg_attr_to,
                  kSvgAttrCount)) {
    return false;
  }
  t->svg_attr_count = kSvgAttrCount;

  s.fill(foreign_data::math_attr_bytes);
  if (!pairs_read(table, s.buf.data, s.buf.len, t->math_attr_from, t->math_attr_to,
                  kMathAttrCount)) {
    return false;
  }
  t->math_attr_count = kMathAttrCount;

  s.fill(foreign_data::foreign_attr_bytes);
  for (uint64_t i = 0; i < kForeignAttrCount; ++i) {
    uint32_t qualified = word_id(table, s.buf.data, s.buf.len, 4 * i);
    uint32_t prefix = word_id(table, s.buf.data, s.buf.len, 4 * i + 1);
    uint32_t local = word_id(table, s.buf.data, s.buf.len, 4 * i + 2);
    uint32_t ns = word_id(table, s.buf.data, s.buf.len, 4 * i + 3);
    if (qualified == 0 || local == 0) return false;
    t->foreign_attr_names[i] = qualified;
    t->foreign_attr_locals[i] = local;
    t->foreign_attr_prefixes[i] =
        (prefix == 0 || names::names_equal_ascii(table, prefix, "-", 1)) ? 0 : prefix;
    t->foreign_attr_namespaces[i] = digits_read(table, ns);
  }
  t->foreign_attr_count = kForeignAttrCount;

  s.fill(foreign_data::extra_bytes);
  const uint8_t* e = s.buf.data;
  uint64_t el = s.buf.len;
  t->sub = word_id(table, e, el, 0);
  t->sup = word_id(table, e, el, 1);
  t->var = word_id(table, e, el, 2);
  t->span = word_id(table, e, el, 3);
  t->encoding = word_id(table, e, el, 4);
  t->color = word_id(table, e, el, 5);
  t->face = word_id(table, e, el, 6);
  t->size = word_id(table, e, el, 7);
  t->text_html = word_id(table, e, el, 9);
  t->xhtml_xml = word_id(table, e, el, 10);
  t->mglyph = word_id(table, e, el, 11);
  t->malignmark = word_id(table, e, el, 12);

  if (t->span != 0 && t->encoding != 0) {
    t->ready = 1;
    return true;
  }
  return false;
}

namespace {

uint32_t scan(const uint32_t* from, const uint32_t* to, uint64_t count, uint32_t id) {
  for (uint64_t i = 0; i < count; ++i) {
    if (from[i] == id) return to[i];
  }
  return id;
}

}  // namespace

uint32_t svg_tag_fix(const AdjustTables* t, uint32_t id) {
  return scan(t->svg_tag_from, t->svg_tag_to, t->svg_tag_count, id);
}

uint32_t svg_tag_low(const AdjustTables* t, uint32_t id) {
  return scan(t->svg_tag_to, t->svg_tag_from, t->svg_tag_count, id);
}

uint32_t svg_attr_fix(const AdjustTables* t, uint32_t id) {
  return scan(t->svg_attr_from, t->svg_attr_to, t->svg_attr_count, id);
}

uint32_t math_attr_fix(const AdjustTables* t, uint32_t id) {
  return scan(t->math_attr_from, t->math_attr_to, t->math_attr_count, id);
}

uint64_t foreign_attr_find(const AdjustTables* t, uint32_t id) {
  for (uint64_t i = 0; i < t->foreign_attr_count; ++i) {
    if (t->foreign_attr_names[i] == id) return i;
  }
  return kNotFound;
}

uint32_t foreign_attr_prefix(const AdjustTables* t, uint64_t i) {
  return i < 16 ? t->foreign_attr_prefixes[i] : 0;
}
uint32_t foreign_attr_local(const AdjustTables* t, uint64_t i) {
  return i < 16 ? t->foreign_attr_locals[i] : 0;
}
uint32_t foreign_attr_ns(const AdjustTables* t, uint64_t i) {
  return i < 16 ? t->foreign_attr_namespaces[i] : 0;
}

}  // namespace foreign
