// Font-face rules and value validation.
#include "css/cascade/fontface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "css/declarations/validate.h"
#include "css/queries/media.h"
#include "css/style/style.h"
#include "css/values/font.h"
#include "support/values_support.h"

using namespace cascade;

namespace {

// A stylesheet's rules as the stylesheet parser gives them.
cv::Cv* sheet(const std::string& text) {
  std::u32string u(text.begin(), text.end());
  tok::Tokens t;
  tok::tokens_new(&t);
  tok::tokenize_ptr(&t, reinterpret_cast<const uint32_t*>(u.data()), u.size());
  cv::Cursor c;
  cv::parser_new(&c, &t);
  cv::Result<cv::Cv> r = cv::parse_stylesheet(&c);
  tok::tokens_free(&t);
  return r.value;
}

struct Table {
  std::vector<uint8_t> slots;
  mem::MemBuf text;
  explicit Table(uint64_t room) : slots(room * 1024 + 1) { mem::buf_new(&text); }
  ~Table() { mem::buf_free(&text); }
  Face* at(uint64_t i) { return face_at(slots.data(), i); }
  std::string src(const Face* f, uint64_t i) {
    return std::string(reinterpret_cast<const char*>(text.data) + f->source_offset[i],
                       f->source_length[i]);
  }
};

uint32_t hash_of(const char* text) {
  uint32_t h = fam_hash_start();
  for (const char* p = text; *p != 0; ++p) h = fam_hash_step(h, static_cast<uint8_t>(*p));
  return fam_hash_end(h);
}

uint64_t collect(Table* t, const std::string& css, uint64_t room, bool print = false) {
  Media m;
  media_new(&m, 1280, 800);
  media_set_print(&m, print);
  CountResult r = collect_font_faces(sheet(css), t->slots.data(), room, &t->text, &m);
  EXPECT_EQ(r.status, 0u);
  return r.count;
}

TEST(FontFaceRules, Faces) {
  Table t(8);
  ASSERT_EQ(
      collect(
          &t,
          "@font-face { font-family: 'My Font'; src: url(a.woff2) format('woff2'), local(Arial) }",
          8),
      1u);
  const Face* f = t.at(0);
  EXPECT_EQ(f->family, hash_of("my font"));
  ASSERT_EQ(f->source_count, 2u);
  EXPECT_EQ(t.src(f, 0), "a.woff2");
  EXPECT_EQ(f->source_format[0], 1u);
  EXPECT_EQ(f->source_local[0], 0u);
  EXPECT_EQ(t.src(f, 1), "Arial");
  EXPECT_EQ(f->source_local[1], 1u);
  EXPECT_EQ(f->source_format[1], 0u);
  EXPECT_EQ(f->weight_min, 400u);
  EXPECT_EQ(f->stretch_max, 1000u);
  EXPECT_EQ(f->display, 0u);
  EXPECT_EQ(f->range_count, 0u);

  // No source, or only other functions: the slot is reused.
  Table u(8);
  EXPECT_EQ(collect(&u,
                    "@font-face { font-family: a } @font-face { font-family: b; src: foo(x) }"
                    "@font-face { font-family: c; src: url(c.ttf) }",
                    8),
            1u);
  EXPECT_EQ(u.at(0)->family, hash_of("c"));

  Table w(8);
  ASSERT_EQ(
      collect(&w,
              "@font-face { font-family: Open Sans; src: url(a) url(b) format(embedded-opentype), "
              "format(truetype) local(Times New Roman) format(OpenType); font-weight: bold 300;"
              "font-stretch: 150% 50%; font-style: italic; font-display: swap;"
              "unicode-range: U+0-7F, U+100-17F; unicode-range: U+2000 }",
              8),
      1u);
  f = w.at(0);
  EXPECT_EQ(f->family, hash_of("open sans"));
  ASSERT_EQ(f->source_count, 3u);
  EXPECT_EQ(f->source_format[0], 0u);
  EXPECT_EQ(f->source_format[1], 5u);
  EXPECT_EQ(w.src(f, 2), "Times");
  EXPECT_EQ(f->source_format[2], 4u);
  EXPECT_EQ(f->weight_min, 700u);
  EXPECT_EQ(f->weight_max, 300u);
  EXPECT_EQ(f->stretch_min, 500u);
  EXPECT_EQ(f->stretch_max, 1500u);
  EXPECT_EQ(f->style, 1u);
  EXPECT_EQ(f->display, 2u);
  ASSERT_EQ(f->range_count, 3u);
  EXPECT_EQ(f->range_end[1], 0x17Fu);
  EXPECT_EQ(f->range_start[2], 0x2000u);
}

TEST(FontFaceRules, DescriptorsLimitsAndBlocks) {
  const struct {
    const char* decls;
    uint32_t wmin, wmax, smin, smax, style;
  } cases[] = {{"font-weight: 100 900", 100, 900, 1000, 1000, 0},
               {"font-weight: 900 100", 900, 100, 1000, 1000, 0},
               {"font-weight: 300 bold", 700, 700, 1000, 1000, 0},
               {"font-stretch: 0%", 400, 400, 1000, 1000, 0},
               {"font-stretch: 2000%", 400, 400, 1000, 1000, 0},
               {"font-stretch: condensed", 400, 400, 750, 750, 0},
               {"a b font-style: italic", 400, 400, 1000, 1000, 1},
               {"a font-style: italic", 400, 400, 1000, 1000, 0},
               {"font-style oblique", 400, 400, 1000, 1000, 0}};
  for (const auto& c : cases) {
    Table t(1);
    ASSERT_EQ(
        collect(&t, std::string("@font-face { font-family: x; src: url(x); ") + c.decls + " }", 1),
        1u)
        << c.decls;
    const Face* f = t.at(0);
    EXPECT_EQ(f->weight_min, c.wmin) << c.decls;
    EXPECT_EQ(f->weight_max, c.wmax) << c.decls;
    EXPECT_EQ(f->stretch_min, c.smin) << c.decls;
    EXPECT_EQ(f->stretch_max, c.smax) << c.decls;
    EXPECT_EQ(f->style, c.style) << c.decls;
  }
  std::string nine = "@font-face { font-family: x; src: ";
  for (int i = 0; i < 9; ++i)
    nine += std::string(i ? ", " : "") + "url(s" + std::to_string(i) + ")";
  std::string ranges = "; unicode-range: ";
  for (int i = 0; i < 65; ++i) ranges += std::string(i ? ", " : "") + "U+" + std::to_string(i + 10);
  Table t(1);
  ASSERT_EQ(collect(&t, nine + ranges + " }", 1), 1u);
  EXPECT_EQ(t.at(0)->source_count, 8u);
  EXPECT_EQ(t.at(0)->range_count, 64u);
  EXPECT_EQ(t.text.len, 8u * 2);  // the ninth text is not appended

  const char* media =
      "@media print { @font-face { font-family: p; src: url(p) } }"
      "@supports (display: grid) { @font-face { font-family: s; src: url(s) } }"
      "@media all { @media all { @font-face { font-family: n; src: url(n) } } }";
  Table screen(8), print(8);
  EXPECT_EQ(collect(&screen, media, 8, false), 1u);
  EXPECT_EQ(screen.at(0)->family, hash_of("s"));
  EXPECT_EQ(collect(&print, media, 8, true), 2u);
  EXPECT_EQ(print.at(0)->family, hash_of("p"));

  Table none(1);
  EXPECT_EQ(collect(&none, "@font-face { font-family: x; src: url(x) }", 0), 0u);
  uint64_t count = 0;
  Media m;
  media_new(&m, 1, 1);
  EXPECT_EQ(faces_in(sheet("@font-face { font-family: x; src: url(x) }"), none.slots.data(), 1,
                     &count, &none.text, &m, 5),
            0u);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(format_of(vt::one("OpenType")->text), 4u);
  EXPECT_EQ(format_of(vt::one("woff2-variations")->text), 1u);
}

TEST(FontFaceRules, Utf8Text) {
  mem::MemBuf b;
  mem::buf_new(&b);
  node::Result<node::Chain> c = node::chain_new();
  const uint32_t cps[] = {'a', 0xE9, 0x20AC, 0x1F600, 0x110000};
  node::chain_push_raw(c.value, cps, 5);
  uint64_t off = 9, len = 9;
  ASSERT_TRUE(text_put(&b, c.value, &off, &len));
  EXPECT_EQ(off, 0u);
  EXPECT_EQ(len, 1u + 2 + 3 + 4 + 3);
  EXPECT_EQ(std::memcmp(b.data, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD", len), 0);
  ASSERT_TRUE(text_put(&b, nullptr, &off, &len));
  EXPECT_EQ(len, 0u);
  mem::buf_free(&b);
}

bool valid(const char* name, const char* text) {
  tok::Tokens t;
  tok::tokens_new(&t);
  node::Result<node::Chain> n = cv::chain_from_ascii(name, std::strlen(name));
  std::u32string u(text, text + std::strlen(text));
  OkResult r = value_valid_text(&t, n.value, reinterpret_cast<const uint32_t*>(u.data()), u.size());
  tok::tokens_free(&t);
  EXPECT_EQ(r.status, 0u);
  return r.ok;
}

TEST(ValueValidation, Properties) {
  const struct {
    const char* name;
    const char* text;
    bool ok;
  } cases[] = {
      {"--anything", "}}}", true},
      {"foo-bar", ")", true},
      {"width", "10px", true},
      {"width", "0", true},
      {"width", "50%", true},
      {"width", "auto", true},
      {"width", "calc(-10px)", true},
      {"width", "fit-content(100px)", true},
      {"width", "-10px", false},
      {"width", "none", false},
      {"width", "10px 20px", false},
      {"width", "fit-content(1fr)", false},
      {"max-width", "none", true},
      {"max-width", "auto", false},
      {"flex-basis", "content", true},
      {"flex-basis", "0", true},
      {"flex-basis", "none", false},
      {"flex-basis", "-1px", false},
      {"flex-basis", "calc(-1px)", false},
      {"z-index", "3", true},
      {"z-index", "-2", true},
      {"z-index", "auto", true},
      {"z-index", "1.5", false},
      {"order", "auto", false},
      {"flex-grow", "0", true},
      {"flex-grow", "-1", false},
      {"flex-grow", "1px", false},
      {"display", "flex", true},
      {"display", "block flow", false},
      {"margin-top", "1px 2px", true},
      {"color", "var(--x) var(--y) junk", true},
      {"position", "inherit", true},
      {"color", "", false},
      {"grid-auto-flow", "row dense", true},
      {"grid-auto-flow", "row column", false},
      {"grid-auto-flow", "dense dense", false},
      {"grid-auto-columns", "[a] 10px", false},
      {"grid-auto-rows", "10px minmax(1fr, 2fr)", false},
      {"grid-auto-rows", "10px auto", true},
      {"grid-template-columns", "none", true},
      {"grid-template-columns", "[a] [b] 10px", false},
      {"grid-template-columns", "repeat(2, 1fr) [x]", true},
      {"grid-template-columns", "calc(1px) bogus", true},
      {"grid-template-areas", "'a b'", true},
      {"grid-template-areas", "'a b' 'c'", false},
      {"grid-row-start", "2 span", false},
      {"grid-row-start", "span 2", true},
      {"grid-row", "1 / 3", true},
      {"grid-row", "1 / 2 / 3", false},
      {"grid-area", "a / b / c / d", true},
      {"grid-template", "10px / 20px", true},
      {"grid", "auto-flow 10px / 1fr", true},
      {"grid-template", "auto-flow 10px / 1fr", false},
      {"clip-path", "circle()", true},
      {"clip-path", "inset(1px) border-box", true},
      {"clip-path", "bogus(1px)", false},
      {"clip-path", "none", true},
      {"clip", "rect(1px, auto, 3px, 4px)", true},
      {"clip", "rect(1px 2px)", false},
      {"clip-rule", "evenodd", true},
      {"clip-rule", "odd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(valid(c.name, c.text), c.ok) << c.name << ": " << c.text;
  EXPECT_TRUE(value_valid(0, nullptr).ok);
}

}  // namespace
