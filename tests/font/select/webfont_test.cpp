// Tests of the web font registry, the source choice and the CORS checks.
#include "font/select/webfont.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace webfont;

namespace {

const uint8_t* u(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

struct Registry {
  std::unique_ptr<WebFontRegistry> r{new WebFontRegistry()};
  Registry() { wf_init(r.get()); }
  uint64_t add(uint32_t display, uint64_t start = 1000, std::vector<uint32_t> firsts = {},
               std::vector<uint32_t> lasts = {}) {
    return wf_add(r.get(), 77, 1, 2, 3, display, firsts.data(), lasts.data(), firsts.size(), start);
  }
};

TEST(WebFontRegistry, AddRangesAndCapacity) {
  Registry g;
  EXPECT_EQ(wf_bytes(), 65536u);
  std::vector<uint32_t> firsts, lasts;
  for (uint32_t i = 0; i < 70; ++i) firsts.push_back(i * 10), lasts.push_back(i * 10 + 5);
  uint64_t i = g.add(0, 1000, firsts, lasts);
  EXPECT_EQ(i, 0u);
  WebFace* f = wf_face(g.r.get(), i);
  EXPECT_EQ(f->range_count, 64u);
  EXPECT_EQ(f->state, 0u);
  EXPECT_EQ(f->state_time, 4294967295u);
  EXPECT_EQ(f->descriptor2, 2u);
  EXPECT_EQ(wf_family(g.r.get(), i), 77u);
  EXPECT_TRUE(wf_covers(g.r.get(), i, 635));
  EXPECT_FALSE(wf_covers(g.r.get(), i, 645));  // in the 65th range, dropped
  EXPECT_FALSE(wf_covers(g.r.get(), i, 7));
  uint64_t all = g.add(0);
  EXPECT_TRUE(wf_covers(g.r.get(), all, 0));
  EXPECT_TRUE(wf_covers(g.r.get(), all, 0x10FFFF));
  uint64_t inverted = g.add(0, 0, {50}, {40});
  EXPECT_FALSE(wf_covers(g.r.get(), inverted, 45));
  EXPECT_FALSE(wf_covers(g.r.get(), inverted, 50));
  while (wf_count(g.r.get()) < 64) g.add(2);
  EXPECT_EQ(g.add(2), 4294967295u);
  EXPECT_EQ(wf_count(g.r.get()), 64u);
  wf_set_state(g.r.get(), 3, 2, 55);
  EXPECT_EQ(wf_state(g.r.get(), 3), 2u);
  EXPECT_EQ(wf_face(g.r.get(), 3)->state_time, 55u);
  wf_init(g.r.get());
  EXPECT_EQ(wf_count(g.r.get()), 0u);
}

TEST(WebFontRegistry, DisplayPeriods) {
  Registry g;
  uint64_t aut = g.add(0, 1000), swap = g.add(2, 1000), fb = g.add(3, 1000), opt = g.add(4, 1000);
  uint64_t odd = g.add(9, 1000);
  EXPECT_TRUE(wf_is_visible(g.r.get(), swap, 1000));
  EXPECT_FALSE(wf_is_visible(g.r.get(), aut, 1099));
  EXPECT_TRUE(wf_is_visible(g.r.get(), aut, 1100));
  EXPECT_FALSE(wf_is_visible(g.r.get(), odd, 1099));
  EXPECT_TRUE(wf_may_swap(g.r.get(), fb, 4100));
  EXPECT_FALSE(wf_may_swap(g.r.get(), fb, 4101));
  EXPECT_TRUE(wf_may_swap(g.r.get(), opt, 1100));
  EXPECT_FALSE(wf_may_swap(g.r.get(), opt, 1101));
  EXPECT_TRUE(wf_may_swap(g.r.get(), aut, 1000 + 100 + 4294967295ull));
  wf_set_state(g.r.get(), fb, 3, 1000);
  EXPECT_TRUE(wf_is_visible(g.r.get(), fb, 1000));
  // A time before the start counts as no time.
  EXPECT_FALSE(wf_is_visible(g.r.get(), aut, 10));
  EXPECT_EQ(wf_block_ms(1), 100u);
  EXPECT_EQ(wf_swap_ms(1), 4294967295u);
}

TEST(WebFontRegistry, UrlCache) {
  Registry g;
  EXPECT_EQ(wf_url_hash(nullptr, 0), 2166136261u);
  std::string a = "https://example.com/a.woff2";
  uint32_t h = wf_url_hash(u(a), a.size());
  EXPECT_NE(h, 0u);
  EXPECT_NE(h, wf_url_hash(u("HTTPS://example.com/a.woff2"), a.size()));
  const uint8_t* bytes = nullptr;
  uint64_t length = 0;
  EXPECT_FALSE(wf_cache_find(g.r.get(), h, &bytes, &length));
  static const uint8_t one[] = {1}, two[] = {2, 2};
  wf_cache_put(g.r.get(), h, one, 1);
  wf_cache_put(g.r.get(), h, two, 2);  // never found: the first entry wins
  ASSERT_TRUE(wf_cache_find(g.r.get(), h, &bytes, &length));
  EXPECT_EQ(bytes, one);
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(wf_cache_count(g.r.get()), 1u);
  for (uint32_t i = 0; i < 70; ++i) wf_cache_put(g.r.get(), 1000 + i, two, 2);
  EXPECT_EQ(g.r->cache_count, 64u);
  EXPECT_TRUE(wf_cache_find(g.r.get(), 1061, &bytes, &length));
  EXPECT_FALSE(wf_cache_find(g.r.get(), 1062, &bytes, &length));
}

TEST(WebFontSources, PickSource) {
  const uint32_t kinds[] = {1, 0, 0};
  const uint32_t formats[] = {0, 5, 1};
  EXPECT_EQ(wf_pick_source(kinds, formats, 2, false), 4294967295u);
  EXPECT_EQ(wf_pick_source(kinds, formats, 2, true), 0u);
  EXPECT_EQ(wf_pick_source(kinds, formats, 3, false), 2u);
  const uint32_t f4[] = {4};
  const uint32_t k0[] = {0};
  EXPECT_EQ(wf_pick_source(k0, f4, 1, false), 0u);
  EXPECT_EQ(wf_pick_source(k0, f4, 0, false), 4294967295u);
}

TEST(WebFontSources, OriginsAndCors) {
  std::string page = "https://Example.com:8443/dir/page.html";
  EXPECT_EQ(origin_end(u(page), page.size()), 24u);
  EXPECT_EQ(origin_end(u("https://host"), 12), 12u);
  std::string bare = "https://host";
  std::string font = "https://HOST/font.woff2";
  EXPECT_TRUE(wf_same_origin(u(bare), bare.size(), u(font), font.size()));
  std::string port = "https://host:443/f";
  EXPECT_FALSE(wf_same_origin(u(bare), bare.size(), u(port), port.size()));

  struct Need {
    const char* font;
    bool needed;
  } needs[] = {{"a.ttf", false},
               {"abcd", false},
               {"data:font/woff2;base64,AAAA", false},
               {"fonts/x.woff2", false},
               {"https://example.com:8443/f.woff", false},
               {"https://other.org/f.woff", true},
               {"HTTPS://EXAMPLE.COM:8443/f.woff", false},
               {"ftp:x//y", false}};
  for (const Need& n : needs) {
    std::string f = n.font;
    EXPECT_EQ(wf_cors_needed(u(page), page.size(), u(f), f.size()), n.needed) << f;
  }
  struct Ok {
    const char* value;
    bool ok;
  } oks[] = {{"*", true},
             {"**", false},
             {" *", false},
             {"", false},
             {"https://example.com:8443", true},
             {"HTTPS://EXAMPLE.COM:8443", true},
             {"https://example.com:8443/", false},
             {"https://example.com", false}};
  for (const Ok& o : oks) {
    std::string v = o.value;
    EXPECT_EQ(wf_cors_ok(u(page), page.size(), u(v), v.size()), o.ok) << v;
  }
}

}  // namespace
