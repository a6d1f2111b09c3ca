// The tag and attribute word list.
#include "html/tokenizer/tag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> words;
  std::string cur;
  for (char c : s) {
    if (c == ' ') {
      if (!cur.empty()) words.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) words.push_back(cur);
  return words;
}

// The whole list as published, in id order (the id is the index plus one).
const char* const kPublished[] = {
      "html", "head", "body", "frameset", "frame", "noframes", "title", "base", "basefont",
      "bgsound", "link", "meta", "style", "script", "noscript", "template", "address", "article",
      "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl", "dt", "dd",
      "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav",
      "ol", "p", "search", "section", "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre",
      "listing", "form", "li", "plaintext", "button", "a", "b", "big", "code", "em", "font", "i",
      "nobr", "s", "small", "strike", "strong", "tt", "u", "applet", "marquee", "object", "table",
      "caption", "colgroup", "col", "tbody", "tfoot", "thead", "tr", "td", "th", "area", "br",
      "embed", "img", "keygen", "wbr", "param", "source", "track", "hr", "input", "textarea",
      "xmp", "iframe", "noembed", "select", "option", "optgroup", "rb", "rt", "rtc", "rp", "math",
      "svg", "mi", "mo", "mn", "ms", "mtext", "annotation-xml", "foreignObject", "desc", "image",
      "type", "id", "class", "href", "src", "name", "action", "prompt", "ruby"};
static_assert(sizeof(kPublished) / sizeof(kPublished[0]) == tag::kWords);

TEST(TagList, EveryWordInItsPlace) {
  mem::MemBuf b = {nullptr, 0, 0};
  tag::tab_bytes(&b);
  std::vector<std::string> w = split(std::string(reinterpret_cast<char*>(b.data), b.len));
  mem::buf_free(&b);
  ASSERT_EQ(w.size(), tag::kWords);
  for (size_t i = 0; i < w.size(); ++i) EXPECT_EQ(w[i], kPublished[i]) << "id " << i + 1;
}

TEST(TagList, WordsAndIds) {
  mem::MemBuf b = {nullptr, 0, 0};
  tag::tab_bytes(&b);
  std::string s(reinterpret_cast<char*>(b.data), b.len);
  ASSERT_EQ(s.size(), 693u);
  EXPECT_EQ(s.find("  "), std::string::npos);
  EXPECT_NE(s.front(), ' ');
  EXPECT_NE(s.back(), ' ');
  std::vector<std::string> w = split(s);
  ASSERT_EQ(w.size(), 124u);
  EXPECT_EQ(std::set<std::string>(w.begin(), w.end()).size(), 124u);
  struct { uint32_t id; const char* word; } ids[] = {
      {1, "html"}, {14, "script"}, {39, "p"}, {54, "plaintext"}, {105, "math"},
      {112, "annotation-xml"}, {113, "foreignObject"}, {116, "type"}, {123, "prompt"}, {124, "ruby"}};
  for (auto& e : ids) EXPECT_EQ(w[e.id - 1], e.word) << e.id;
  EXPECT_EQ(std::count(w.begin(), w.end(), "foreignobject"), 0);
  mem::buf_free(&b);
}

TEST(TagList, AppendsAfterExistingBytes) {
  mem::MemBuf b = {nullptr, 0, 0};
  mem::buf_push(&b, 'x');
  tag::tab_bytes(&b);
  tag::tab_bytes(&b);
  ASSERT_EQ(b.len, 1u + 2 * 693u);
  EXPECT_EQ(b.data[0], 'x');
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data) + 1, 5), "html ");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data) + 694, 4), "html");
  mem::buf_free(&b);
}

}  // namespace
