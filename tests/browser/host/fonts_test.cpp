// Web fonts: same-origin and cross-origin fetches with the CORS check, the
// failed-font list, data: fonts and font-display optional.
#include <gtest/gtest.h>

#include <string>

#include "browser/host/fetch/webfonts.h"
#include "host_support.h"

namespace {

using hosttest::Host;

bool has(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

std::string enc(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == ':' || c == '/' || c == '?' || c == '=' || c == '&' || c == '*') {
      char b[4];
      std::snprintf(b, sizeof b, "%%%02X", static_cast<unsigned char>(c));
      o += b;
    } else {
      o += c;
    }
  }
  return o;
}

// Loads a page whose text wants the font at src; the face's load state and
// the requests the font's server saw.
uint8_t load_font(Host* h, const std::string& src, std::string* log, const char* display = "auto") {
  hosttest::fetch_text(h->client.get(), hosttest::at2("/_reset"));
  hosttest::fetch_text(h->client.get(), hosttest::at("/_reset"));
  EXPECT_TRUE(
      h->load(hosttest::at("/fontpage?display=" + std::string(display) + "&src=" + enc(src))));
  *log = hosttest::fetch_text(h->client.get(), hosttest::at2("/_log")) +
         hosttest::fetch_text(h->client.get(), hosttest::at("/_log"));
  return page::page_face_state(0);
}

TEST(WebFonts, SameAndCrossOrigin) {
  NEED_SITE();
  if (hosttest::site2() == nullptr) GTEST_SKIP() << "needs a second server";
  if (!testdata::present("fonts/ahem/Ahem.ttf")) GTEST_SKIP() << "needs Ahem";
  Host h;
  std::string log;
  EXPECT_EQ(load_font(&h, "/fonts/ahem.ttf?same", &log), 1);
  EXPECT_TRUE(has(log, "GET /fonts/ahem.ttf?same accept=*/* origin=-")) << log;
  std::string origin = "http://127.0.0.1:" + std::to_string(hosttest::site()->port);
  EXPECT_EQ(load_font(&h, hosttest::at2("/cors/*/fonts/ahem.ttf?star"), &log), 1);
  EXPECT_TRUE(has(log, "GET /cors/*/fonts/ahem.ttf?star accept=*/* origin=" + origin)) << log;
  EXPECT_EQ(load_font(&h, hosttest::at2("/cors/origin/fonts/ahem.ttf?exact"), &log), 1);
  EXPECT_EQ(load_font(&h, hosttest::at2("/cors/null/fonts/ahem.ttf?other"), &log), 2);
  EXPECT_EQ(load_font(&h, hosttest::at2("/cors/-/fonts/ahem.ttf?none"), &log), 2);
  // A 404 puts the address on the failed list: not asked again.
  EXPECT_EQ(load_font(&h, hosttest::at2("/status/404?font"), &log), 2);
  EXPECT_TRUE(has(log, "GET /status/404?font ")) << log;
  EXPECT_EQ(load_font(&h, hosttest::at2("/status/404?font"), &log), 2);
  EXPECT_FALSE(has(log, "/status/404?font")) << log;
  // A cached font is installed again without an exchange.
  EXPECT_EQ(load_font(&h, "/fonts/ahem.ttf?same", &log), 1);
  EXPECT_FALSE(has(log, "/fonts/ahem.ttf?same")) << log;
}

TEST(WebFonts, DataFontsAndOptionalDisplay) {
  NEED_SITE();
  if (!testdata::present("fonts/ahem/Ahem.ttf")) GTEST_SKIP() << "needs Ahem";
  Host h;
  std::string log;
  hosttest::fetch_text(h.client.get(), hosttest::at("/_reset"));
  ASSERT_TRUE(h.load(hosttest::at("/fontpage?data=1")));
  EXPECT_EQ(page::page_face_state(0), 1);
  EXPECT_EQ(load_font(&h, "/fonts/ahem.ttf?optional", &log, "optional"), 2);
  EXPECT_TRUE(has(log, "GET /fonts/ahem.ttf?optional ")) << log;
}

TEST(WebFonts, OriginText) {
  mem::MemBuf o;
  mem::buf_new(&o);
  const std::string a = "https://Ex.example:8443/a/b?c";
  tavrel_app::font_origin(reinterpret_cast<const uint8_t*>(a.data()), a.size(), &o);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(o.data), o.len), "https://Ex.example:8443");
  const std::string b = "no/slashes";
  tavrel_app::font_origin(reinterpret_cast<const uint8_t*>(b.data()), b.size(), &o);
  EXPECT_EQ(o.len, b.size());
  mem::buf_free(&o);
  EXPECT_EQ(tavrel_app::font_hash(nullptr, 0), 2166136261u);
}

}  // namespace
