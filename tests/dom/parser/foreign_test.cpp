#include "dom/parser/foreign.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dom/parser/foreign_data.h"
#include "dom/parser/foreign_internal.h"
#include "dom/node/names.h"

using namespace foreign;

namespace {

uint32_t id_of(names::Names* t, const char* s) { return names::names_of_bytes(t, s, std::strlen(s)); }

struct Built {
  names::Names names;
  AdjustTables tables;
  Built() {
    names::names_new(&names);
    EXPECT_TRUE(names::names_init(&names));
    adjust_new(&tables);
    EXPECT_TRUE(adjust_init(&tables, &names));
  }
  ~Built() { names::names_free(&names); }
};

uint64_t word_count(void (*producer)(mem::MemBuf*)) {
  mem::MemBuf b{nullptr, 0, 0};
  producer(&b);
  uint64_t n = 0;
  for (uint64_t i = 0; i < b.len; ++i) {
    if (b.data[i] != ' ' && (i == 0 || b.data[i - 1] == ' ')) ++n;
  }
  mem::buf_free(&b);
  return n;
}

}  // namespace

TEST(Foreign, TableTextsHaveTheExpectedWordCounts) {
  EXPECT_EQ(word_count(foreign_data::svg_tag_bytes), 2u * 37);
  EXPECT_EQ(word_count(foreign_data::svg_attr_bytes), 2u * 58);
  EXPECT_EQ(word_count(foreign_data::math_attr_bytes), 2u);
  EXPECT_EQ(word_count(foreign_data::foreign_attr_bytes), 4u * 11);
  EXPECT_EQ(word_count(foreign_data::extra_bytes), 13u);
}

TEST(Foreign, SvgTagAndAttributeCase) {
  Built b;
  uint32_t low = id_of(&b.names, "foreignobject");
  EXPECT_EQ(svg_tag_fix(&b.tables, low), names::kAtomForeignObject);
  EXPECT_EQ(svg_tag_low(&b.tables, names::kAtomForeignObject), low);
  EXPECT_EQ(svg_tag_fix(&b.tables, id_of(&b.names, "clippath")), id_of(&b.names, "clipPath"));
  EXPECT_EQ(svg_tag_fix(&b.tables, names::kAtomDiv), names::kAtomDiv);

  uint32_t viewbox = id_of(&b.names, "viewbox");
  uint32_t view_box = id_of(&b.names, "viewBox");
  EXPECT_EQ(svg_attr_fix(&b.tables, viewbox), view_box);
  EXPECT_EQ(svg_attr_fix(&b.tables, view_box), view_box);
  EXPECT_EQ(svg_attr_fix(&b.tables, names::kAtomClass), names::kAtomClass);
  EXPECT_EQ(svg_attr_fix(&b.tables, id_of(&b.names, "zoomandpan")), id_of(&b.names, "zoomAndPan"));
  EXPECT_EQ(math_attr_fix(&b.tables, id_of(&b.names, "definitionurl")),
            id_of(&b.names, "definitionURL"));
}

TEST(Foreign, ForeignAttributes) {
  Built b;
  uint64_t i = foreign_attr_find(&b.tables, id_of(&b.names, "xlink:href"));
  EXPECT_EQ(i, 2u);
  EXPECT_EQ(foreign_attr_prefix(&b.tables, i), id_of(&b.names, "xlink"));
  EXPECT_EQ(foreign_attr_local(&b.tables, i), names::kAtomHref);
  EXPECT_EQ(foreign_attr_ns(&b.tables, i), kNsXlink);

  uint64_t x = foreign_attr_find(&b.tables, id_of(&b.names, "xmlns"));
  ASSERT_NE(x, kNotFound);
  EXPECT_EQ(foreign_attr_prefix(&b.tables, x), 0u);
  EXPECT_EQ(foreign_attr_local(&b.tables, x), id_of(&b.names, "xmlns"));
  EXPECT_EQ(foreign_attr_ns(&b.tables, x), kNsXmlns);
  uint64_t l = foreign_attr_find(&b.tables, id_of(&b.names, "xml:lang"));
  EXPECT_EQ(foreign_attr_ns(&b.tables, l), kNsXml);

  EXPECT_EQ(foreign_attr_find(&b.tables, names::kAtomHref), kNotFound);
}

TEST(Foreign, ExtrasAndRebuild) {
  Built b;
  EXPECT_EQ(a_span(&b.tables), id_of(&b.names, "span"));
  EXPECT_EQ(a_text_html(&b.tables), id_of(&b.names, "text/html"));
  EXPECT_EQ(a_xhtml_xml(&b.tables), id_of(&b.names, "application/xhtml+xml"));
  EXPECT_EQ(a_malignmark(&b.tables), id_of(&b.names, "malignmark"));
  EXPECT_EQ(a_size(&b.tables), id_of(&b.names, "size"));
  uint64_t before = names::names_count(&b.names);
  EXPECT_TRUE(adjust_init(&b.tables, &b.names));
  EXPECT_EQ(names::names_count(&b.names), before);
}

TEST(Foreign, WordsAndDigits) {
  names::Names t;
  names::names_new(&t);
  const char text[] = "a  b";
  EXPECT_EQ(word_id(&t, text, 4, 1), id_of(&t, "b"));
  EXPECT_EQ(word_id(&t, text, 4, 2), 0u);
  EXPECT_EQ(digits_read(&t, id_of(&t, "42")), 42u);
  EXPECT_EQ(digits_read(&t, id_of(&t, "4x")), 0u);
  EXPECT_EQ(digits_read(&t, 9999), 0u);
  names::names_free(&t);
}
