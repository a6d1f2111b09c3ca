// Stylesheet fetch, @import resolution and url() absolutising.
#include "browser/host/fetch/sheets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browser/app/app_state.h"
#include "browser/host/fetch/imports.h"
#include "host_support.h"
#include "net/url/url.h"

namespace {

const uint8_t* u8(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

std::string str(const mem::MemBuf& b) {
  return std::string(reinterpret_cast<const char*>(b.data), b.len);
}

// The href offset of the first link of a tag text.
bool screen(const std::string& tag) {
  size_t at = tag.find("href=");
  return tavrel_app::sheet_for_screen(u8(tag), tag.size(), at + 6);
}

TEST(SheetMedia, ScreenTestOfLinkTags) {
  EXPECT_FALSE(screen("<link rel=stylesheet href=\"a.css\" media=\"print\">"));
  EXPECT_FALSE(screen("<link rel=stylesheet href=\"a.css\" media=PRINT>"));
  EXPECT_FALSE(screen("<link media='print, speech' rel=stylesheet href='a.css'>"));
  EXPECT_TRUE(screen("<link rel=stylesheet href=\"a.css\" media=\"screen, print\">"));
  EXPECT_TRUE(screen("<link rel=stylesheet href=\"a.css\" media=\"not print\">"));
  EXPECT_TRUE(screen("<link rel=stylesheet href=\"a.css\" media=\"\">"));
  EXPECT_TRUE(screen("<link rel=stylesheet href=\"a.css\">"));
  EXPECT_TRUE(screen("<link rel=stylesheet href=\"a.css\" media=\"(min-width:10px)\">"));
  // A media word without "=" does not end the search.
  EXPECT_FALSE(screen("<link data-x media rel=stylesheet href=\"a.css\" media=print>"));
  const std::string t = "only print, printer, nothing, handheld";
  EXPECT_TRUE(tavrel_app::foreign_mediatype(u8(t), 0, 10));
  EXPECT_TRUE(tavrel_app::foreign_mediatype(u8(t), 11, 19));
  EXPECT_FALSE(tavrel_app::foreign_mediatype(u8(t), 20, 28));
  EXPECT_FALSE(tavrel_app::foreign_mediatype(u8(t), 0, 0));
}

TEST(SheetMedia, FetchedListKeepsExactAddresses) {
  tavrel_app::FetchedList l;
  mem::buf_new(&l);
  tavrel_app::remember(&l, u8(std::string("http://a/x.css")), 14);
  tavrel_app::remember(&l, u8(std::string("http://a/y.css")), 14);
  EXPECT_TRUE(tavrel_app::already_fetched(&l, u8(std::string("http://a/y.css")), 14));
  EXPECT_FALSE(tavrel_app::already_fetched(&l, u8(std::string("http://a/Y.css")), 14));
  EXPECT_FALSE(tavrel_app::already_fetched(&l, u8(std::string("http://a/x.cs")), 13));
  std::string big(70000, 'a');
  tavrel_app::remember(&l, u8(big), big.size());
  EXPECT_FALSE(tavrel_app::already_fetched(&l, u8(big), big.size()));
  l.len -= 3;  // a record that runs past the end stops the walk
  EXPECT_FALSE(tavrel_app::already_fetched(&l, u8(std::string("http://a/y.css")), 14));
  mem::buf_free(&l);
}

TEST(CssText, SkipSpaceAndSchemes) {
  const std::string t = "  /* a */ \n/*b*/x /* open";
  EXPECT_EQ(tavrel_app::css_skip_space(u8(t), t.size(), 0), 16u);
  EXPECT_EQ(tavrel_app::css_skip_space(u8(t), t.size(), 17), t.size());
  for (const char* s : {"data:x", "https://a", "a+b-c.d:x"})
    EXPECT_TRUE(tavrel_app::css_is_url_scheme(u8(std::string(s)), std::strlen(s))) << s;
  for (const char* s : {":x", "1a:b", "img/a.png", "a b:c", ""})
    EXPECT_FALSE(tavrel_app::css_is_url_scheme(u8(std::string(s)), std::strlen(s))) << s;
}

TEST(CssText, AbsolutisesRelativeUrlsOnly) {
  url::Url base;
  url::url_new(&base);
  std::string b = "http://h.example:81/css/s.css";
  ASSERT_TRUE(url::url_parse_rel(nullptr, u8(b), b.size(), &base));
  const std::string in =
      "a{background:url(img/a.png)} b{x:URL( 'x y.png' )} c{y:url(#f) url(data:,z) url() "
      "url(a\\(b) xurl(q) url(\"/r.png\")} d{content:\"url(s.png)\"} /* url(t.png) */ "
      "e{z:url(u.png";
  mem::MemBuf out;
  mem::buf_new(&out);
  tavrel_app::css_absolutize_urls(&out, u8(in), in.size(), &base);
  EXPECT_EQ(str(out),
            "a{background:url(\"http://h.example:81/css/img/a.png\")} "
            "b{x:url(\"http://h.example:81/css/x%20y.png\")} c{y:url(#f) url(data:,z) url() "
            "url(a\\(b) xurl(q) url(\"http://h.example:81/r.png\")} d{content:\"url(s.png)\"} "
            "/* url(t.png) */ e{z:url(u.png");
  mem::buf_free(&out);
}

using hosttest::Host;

// Loads a sheet through append_sheet from the site, with a fresh list.
std::string imported(const std::string& path, std::string* log) {
  Host h;
  std::string addr = hosttest::at(path);
  mem::MemBuf sheets;
  mem::buf_new(&sheets);
  tavrel_app::FetchedList list;
  mem::buf_new(&list);
  url::Url u;
  url::url_new(&u);
  url::url_parse_rel(nullptr, u8(addr), addr.size(), &u);
  tavrel_app::remember(&list, u8(addr), addr.size());
  hosttest::fetch_text(h.client.get(), hosttest::at("/_reset"));
  std::string text =
      hosttest::read_file(std::string(TAVREL_SOURCE_DIR) + "/tests/browser/host/site" + path);
  tavrel_app::append_sheet(h.client.get(), &sheets, u8(text), text.size(), &u, &list, 0);
  std::string out = str(sheets);
  *log = hosttest::fetch_text(h.client.get(), hosttest::at("/_log"));
  mem::buf_free(&sheets);
  mem::buf_free(&list);
  return out;
}

TEST(CssImports, MediaConditionsLayersAndTheLeadingBlock) {
  NEED_SITE();
  std::string log;
  std::string out = imported("/imp/main.css", &log);
  EXPECT_NE(out.find(".lay{"), std::string::npos);                // layer() and supports() skipped
  EXPECT_EQ(out.find(".pr{"), std::string::npos);                 // print only
  EXPECT_NE(out.find(".scr{"), std::string::npos);                // screen, print
  EXPECT_EQ(out.find(".late{"), std::string::npos);               // after the first ordinary rule
  EXPECT_LT(out.find(".lay{"), out.find(".main{"));               // imported text comes first
  EXPECT_NE(out.find("@import \"lay.css\""), std::string::npos);  // the rule itself stays
  EXPECT_EQ(log.find("/imp/pr.css"), std::string::npos);
  out = imported("/imp/many.css", &log);
  EXPECT_EQ(out.find(".t{"), std::string::npos);  // the 13th leading at-rule
  out = imported("/imp/twelve-ok.css", &log);
  EXPECT_NE(out.find(".w{"), std::string::npos);  // the 12th is still looked at
}

TEST(CssImports, CyclesEndAndChainsStopAtTheFifthLevel) {
  NEED_SITE();
  std::string log;
  std::string out = imported("/imp/a.css", &log);
  EXPECT_NE(out.find(".b{"), std::string::npos);
  EXPECT_LT(out.find(".b{"), out.find(".a{"));
  EXPECT_EQ(out.find(".a{"), out.rfind(".a{"));  // a once
  out = imported("/imp/c1.css", &log);
  for (const char* c : {".c1{", ".c2{", ".c3{", ".c4{", ".c5{"})
    EXPECT_NE(out.find(c), std::string::npos) << c;
  EXPECT_EQ(out.find(".c6{"), std::string::npos);
  EXPECT_EQ(log.find("/imp/c6.css"), std::string::npos);
}

TEST(SheetFetch, LinksInDocumentOrderWithCounters) {
  NEED_SITE();
  Host h;
  tavrel_app::app.sheetpipe = 0;
  std::string page =
      hosttest::read_file(std::string(TAVREL_SOURCE_DIR) + "/tests/browser/host/site/links.html");
  std::string addr = hosttest::at("/links.html");
  hosttest::fetch_text(h.client.get(), hosttest::at("/_reset"));
  mem::MemBuf sheets;
  mem::buf_new(&sheets);
  tavrel_app::get_stile(h.client.get(), u8(addr), addr.size(), u8(page), page.size(), &sheets);
  std::string log = hosttest::fetch_text(h.client.get(), hosttest::at("/_log"));
  using tavrel_app::app;
  EXPECT_EQ(app.stile_links, 9u);
  EXPECT_EQ(app.stile_ok, 6u);
  EXPECT_EQ(app.stile_fail, 1u);
  EXPECT_EQ(app.stile_pipe, 0u);
  std::string out = str(sheets);
  EXPECT_LT(out.find(".pr{"), out.find(".late{"));
  EXPECT_LT(out.find(".late{"), out.find(".t{"));
  EXPECT_LT(out.find(".b{"), out.find(".a{"));
  EXPECT_EQ(out.find(".b{"), out.rfind(".b{"));
  EXPECT_EQ(out.find(".pr{"), out.rfind(".pr{"));
  EXPECT_EQ(log.find("/imp/lay.css"), std::string::npos);
  EXPECT_EQ(log.find("/imp/scr.css"), std::string::npos);
  EXPECT_EQ(log.find("/imp/pr.css"), log.rfind("/imp/pr.css"));
  // The same page with the sheet pipeline: the same text, sheets from the strip.
  tavrel_app::app.sheetpipe = 1;
  mem::MemBuf piped;
  mem::buf_new(&piped);
  tavrel_app::get_stile(h.client.get(), u8(addr), addr.size(), u8(page), page.size(), &piped);
  EXPECT_EQ(str(piped), out);
  EXPECT_GT(app.stile_pipe, 0u);
  EXPECT_EQ(app.stile_ok, 6u);
  mem::buf_free(&sheets);
  mem::buf_free(&piped);
}

TEST(SheetFetch, PageWithoutLinksOrBadAddress) {
  Host h;
  mem::MemBuf sheets;
  mem::buf_new(&sheets);
  mem::buf_push_bytes(&sheets, "old", 3);
  std::string page = "<p>no links</p>";
  std::string addr = "http://127.0.0.1:9/";
  tavrel_app::get_stile(h.client.get(), u8(addr), addr.size(), u8(page), page.size(), &sheets);
  EXPECT_EQ(sheets.len, 0u);
  EXPECT_EQ(tavrel_app::app.stile_links, 0u);
  page = "<link rel=stylesheet href=a.css><link rel=stylesheet href=b.css>";
  std::string bad = "not an address";
  tavrel_app::get_stile(h.client.get(), u8(bad), bad.size(), u8(page), page.size(), &sheets);
  EXPECT_EQ(tavrel_app::app.stile_links, 2u);
  EXPECT_EQ(tavrel_app::app.stile_fail, 2u);
  std::string many;
  for (int i = 0; i < 60; ++i)
    many += "<link rel=stylesheet href=\"x" + std::to_string(i) + ".css\">";
  tavrel_app::get_stile(h.client.get(), u8(bad), bad.size(), u8(many), many.size(), &sheets);
  EXPECT_EQ(tavrel_app::app.stile_links, 48u);
  mem::buf_free(&sheets);
}

}  // namespace
