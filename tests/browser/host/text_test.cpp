// Host text helpers, address completion, the user-agent sheet, the host
// options and the user agent with fingerprint noise.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browser/app/app_state.h"
#include "browser/host/base/address.h"
#include "browser/host/base/fpz.h"
#include "browser/host/base/helpers.h"
#include "browser/host/base/options.h"
#include "browser/host/base/ua_sheet.h"
#include "browser/host/standin/profile_standin.h"
#include "css/cascade/ua_sheet.h"
#include "css/cascade/ua_textarea.h"
#include "css/style/containers.h"

namespace {

const uint8_t* u8(const char* s) {
  return reinterpret_cast<const uint8_t*>(s);
}

std::string str(const mem::MemBuf& b) {
  return std::string(reinterpret_cast<const char*>(b.data), b.len);
}

TEST(HostText, WordAtIsAPrefixTestWithinTheRange) {
  const char* t = "print PRINT printer prin";
  uint64_t n = std::strlen(t);
  EXPECT_TRUE(tavrel_app::word_at(u8(t), 0, n, "print", 5));
  EXPECT_TRUE(tavrel_app::word_at(u8(t), 6, n, "print", 5));
  EXPECT_TRUE(tavrel_app::word_at(u8(t), 12, n, "print", 5));
  EXPECT_FALSE(tavrel_app::word_at(u8(t), 20, n, "print", 5));
  EXPECT_FALSE(tavrel_app::word_at(u8(t), 0, 4, "print", 5));
  EXPECT_EQ(tavrel_app::arg_len(""), 0u);
  EXPECT_EQ(tavrel_app::arg_len(nullptr), 0u);
  EXPECT_EQ(tavrel_app::byte_at(u8("ab"), 2, 2), 0);
  EXPECT_EQ(tavrel_app::small_okt('Q'), 'q');
  EXPECT_EQ(tavrel_app::small_okt('['), '[');
}

TEST(HostText, BulkAppendGrowsOnceAndKeepsBytes) {
  mem::MemBuf b;
  mem::buf_new(&b);
  tavrel_app::lit(&b, "abcde");
  mem::buf_grow(&b, 5);
  tavrel_app::buf_append_bulk(&b, u8("0123456789ABC"), 13);
  EXPECT_EQ(str(b), "abcde0123456789ABC");
  tavrel_app::buf_append_bulk(&b, nullptr, 0);
  EXPECT_EQ(b.len, 18u);
  mem::buf_free(&b);
}

struct Amend {
  const char* in;
  bool changed;
  const char* out;
};

TEST(AddressText, CompletesTypedText) {
  tavrel_app::settings = nullptr;
  const std::string search = "https://html.suchen.example/html/?q=";
  const Amend cases[] = {
      {"   \t ", true, ""},
      {"zwei worte", true, "https://html.suchen.example/html/?q=zwei+worte"},
      {"wort", true, "https://html.suchen.example/html/?q=wort"},
      {"localhost", true, "http://localhost"},
      {"LOCALHOST:8080/x", true, "http://LOCALHOST:8080/x"},
      {"example.org", true, "https://example.org"},
      {"drucker.local/status", true, "http://drucker.local/status"},
      {"192.168.1.7", true, "http://192.168.1.7"},
      {"router:8080", true, "http://router:8080"},
      {"https://example.org/a b", false, "https://example.org/a b"},
      {"  http://x.y  ", false, "http://x.y"},
      {"about:blank", false, "about:blank"},
      {"[::1]:80", false, "[::1]:80"},
      {"[abc]", true, "https://html.suchen.example/html/?q=%5Babc%5D"},
      {"a&b+c ä", true, "https://html.suchen.example/html/?q=a%26b%2Bc+%C3%A4"},
  };
  for (const Amend& c : cases) {
    mem::MemBuf a;
    mem::buf_new(&a);
    tavrel_app::lit(&a, c.in);
    EXPECT_EQ(tavrel_app::address_amend(&a), c.changed) << c.in;
    EXPECT_EQ(str(a), c.out) << c.in;
    mem::buf_free(&a);
  }
}

TEST(AddressText, LengthLimitAndTemplates) {
  mem::MemBuf a;
  mem::buf_new(&a);
  std::string s900 = "x." + std::string(898, 'a');
  tavrel_app::lit(&a, s900.c_str());
  EXPECT_TRUE(tavrel_app::address_amend(&a));
  a.len = 0;
  std::string s901 = "x." + std::string(899, 'a');
  tavrel_app::lit(&a, s901.c_str());
  EXPECT_FALSE(tavrel_app::address_amend(&a));
  EXPECT_EQ(a.len, 901u);
  // A template without %s gets the text at its end; the default template
  // counts as none.
  static tavrel_app::Settings s{};
  tavrel_app::settings = &s;
  std::memcpy(s.search, "https://s.example/find?", 23);
  s.search_len = 23;
  a.len = 0;
  tavrel_app::search_address(u8("a b"), 3, &a);
  EXPECT_EQ(str(a), "https://s.example/find?a+b");
  std::memcpy(s.search, tavrel_app::kDefaultSearch, 28);
  s.search_len = 28;
  a.len = 0;
  tavrel_app::search_address(u8("z"), 1, &a);
  EXPECT_EQ(str(a), "https://html.suchen.example/html/?q=z");
  tavrel_app::settings = nullptr;
  mem::buf_free(&a);
}

TEST(UaSheet, ThreePiecesWithTheFixedOneOnce) {
  mem::MemBuf all, base, tail;
  mem::buf_new(&all);
  mem::buf_new(&base);
  mem::buf_new(&tail);
  tavrel_app::ua_sheet(&all);
  ua_data::ua_bytes(&base);
  ua_textarea::ua_textarea_bytes(&tail);
  EXPECT_EQ(all.len, base.len + 225 + tail.len);
  std::string s = str(all);
  size_t at = s.find(tavrel_app::kUaFixed);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(at, base.len);
  EXPECT_EQ(s.find(tavrel_app::kUaFixed, at + 1), std::string::npos);
  mem::buf_free(&all);
  mem::buf_free(&base);
  mem::buf_free(&tail);
}

TEST(HostOptions, SwitchesFollowTheirValues) {
  tavrel_app::app_reset();
  using tavrel_app::app;
  EXPECT_TRUE(tavrel_app::host_option("--laut=1"));
  EXPECT_EQ(app.laut, 1u);
  tavrel_app::host_option("--laut=2");
  EXPECT_EQ(app.laut, 2u);
  tavrel_app::host_option("--js=0");
  EXPECT_EQ(app.js_on, 0);
  tavrel_app::host_option("--jsdefer=0x");
  EXPECT_EQ(app.jsdefer_on, 0);
  tavrel_app::host_option("--zoom=150");
  EXPECT_DOUBLE_EQ(app.forced_ratio, 1.5);
  tavrel_app::host_option("--zoom=20");
  EXPECT_DOUBLE_EQ(app.forced_ratio, 1.5);
  tavrel_app::host_option("--dmgx=3");
  EXPECT_EQ(app.damage_mode, 3);
  tavrel_app::host_option("--dmgx=7");
  EXPECT_EQ(app.damage_mode, 3);
  tavrel_app::host_option("--avif=1");
  EXPECT_EQ(app.avif, 1);
  tavrel_app::host_option("--cqdbg=1");
  EXPECT_TRUE(container::cq_dbg(1));
  tavrel_app::host_option("--cqdbg=2");
  EXPECT_FALSE(container::cq_dbg(1));
  container::cq_dbg_set(0);
  EXPECT_FALSE(tavrel_app::host_option("--other=1"));
  EXPECT_FALSE(tavrel_app::host_option("--lautx=1"));
  tavrel_app::app_reset();
}

TEST(UserAgent, TwoModesAndTheCache) {
  uint8_t out[fpz::kUaCap];
  EXPECT_EQ(fpz::fp_ua_mode(), 0u);
  EXPECT_EQ(fpz::fp_user_agent_len(), 101u);
  uint64_t n = fpz::fp_user_agent(out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n).substr(0, 11), "Mozilla/5.0");
  fpz::fp_ua_mode_set(1);
  n = fpz::fp_user_agent(out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), "Tavrel/1.0 (X11; Linux x86_64) Vireo/1");
  fpz::fp_ua_mode_set(1);
  EXPECT_EQ(fpz::fp_user_agent_len(), 38u);
  fpz::fp_ua_mode_set(0);
  EXPECT_EQ(fpz::fp_user_agent_len(), 101u);
}

TEST(Fingerprint, KeysNoiseAndRounding) {
  fpz::FpKey s, a, b, e;
  fpz::fp_session_fixed(&s, 0x0102030405060708ull);
  EXPECT_EQ(s.b[0], 0x08);
  EXPECT_EQ(s.b[8], 0x08);
  EXPECT_EQ(s.b[31], 0x01);
  fpz::fp_key_for_origin(&s, u8("https://a.example"), 17, &a);
  fpz::fp_key_for_origin(&s, u8("https://b.example"), 17, &b);
  fpz::fp_key_for_origin(&s, nullptr, 0, &e);
  EXPECT_NE(std::memcmp(a.b, b.b, 32), 0);
  fpz::FpKey a2;
  fpz::fp_key_for_origin(&s, u8("https://a.example"), 17, &a2);
  EXPECT_EQ(std::memcmp(a.b, a2.b, 32), 0);
  uint8_t src[4000 * 4], dst[4000 * 4];
  for (uint64_t i = 0; i < sizeof src; ++i) src[i] = static_cast<uint8_t>(i * 37);
  uint64_t altered = fpz::fp_canvas_read(&a, src, dst, 4000);
  EXPECT_EQ(altered, fpz::fp_canvas_farble_count(&a, 4000));
  EXPECT_GT(altered, 50u);
  EXPECT_LT(altered, 200u);
  uint64_t diffs = 0;
  for (uint64_t i = 0; i < sizeof src; ++i) {
    if (src[i] == dst[i]) continue;
    EXPECT_EQ(src[i] ^ dst[i], 1);
    EXPECT_NE(i % 4, 3u);  // alpha never changes
    ++diffs;
  }
  EXPECT_EQ(diffs, altered);
  EXPECT_EQ(fpz::fp_canvas_read(&a, src, dst, 0), 0u);
  for (uint32_t real : {0u, 1u, 2u}) EXPECT_EQ(fpz::fp_hardware_concurrency(&a, real), 2u);
  uint32_t c = fpz::fp_hardware_concurrency(&a, 64);
  EXPECT_GE(c, 2u);
  EXPECT_LE(c, 16u);
  double m = fpz::fp_device_memory(&b);
  EXPECT_TRUE(m == 1 || m == 2 || m == 4 || m == 8);
  EXPECT_EQ(fpz::fp_screen_round(1920), 1900u);
  EXPECT_EQ(fpz::fp_screen_round(1279), 1250u);
  EXPECT_EQ(fpz::fp_screen_round(49), 0u);
  EXPECT_EQ(fpz::fp_clock_us(&a, 0), 0u);
  EXPECT_EQ(fpz::fp_clock_us(&a, 123456789) % 100, 0u);
  EXPECT_LE(123456789 - fpz::fp_clock_us(&a, 123456789), 199u);
}

}  // namespace
