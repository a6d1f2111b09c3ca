#include "net/url/url.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const uint8_t* u8(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

// Parses `text` (against `base` when given) and returns the written form,
// or "FAIL".
std::string resolve(const std::string& text, const std::string* base = nullptr) {
  url::Url b, u;
  url::url_new(&u);
  if (base) {
    url::url_new(&b);
    if (!url::url_parse(u8(*base), base->size(), &b)) return "BASE FAIL";
  }
  if (!url::url_parse_rel(base ? &b : nullptr, u8(text), text.size(), &u)) {
    EXPECT_EQ(u.valid, 0) << text;
    return "FAIL";
  }
  EXPECT_EQ(u.valid, 1);
  rt::RtBuf out{};
  url::url_write(&u, &out);
  std::string s(reinterpret_cast<const char*>(out.data), out.len);
  rt::buf_free(&out);
  return s;
}

std::string field(const uint8_t* p, uint64_t n) {
  return std::string(reinterpret_cast<const char*>(p), n);
}

TEST(UrlParse, RecordFields) {
  url::Url u;
  url::url_new(&u);
  std::string t = "  HTTP://user:pw@HostName:8080/a/./b/../c?x=1 y#frag  ";
  ASSERT_TRUE(url::url_parse(u8(t), t.size(), &u));
  EXPECT_EQ(field(u.scheme, u.scheme_len), "http");
  EXPECT_EQ(field(u.host, u.host_len), "hostname");
  EXPECT_EQ(u.port, 8080);
  EXPECT_EQ(field(u.path, u.path_len), "/a/c?x=1%20y");
  EXPECT_EQ(u.no_authority, 0);
  EXPECT_EQ(resolve(t), "http://hostname:8080/a/c?x=1%20y");
  EXPECT_EQ(resolve("  HTTP://HostName:8080/a/./b/../c?x=1 y#frag  "), resolve(t));
  EXPECT_EQ(resolve("http://someone@HostName:8080/a/c?x=1 y"), resolve(t));
}

TEST(UrlParse, WithoutBase) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"https://h", "https://h/"},
      {"https://h:443/", "https://h/"},
      {"http://h:80/", "http://h/"},
      {"http://h:0/", "http://h:0/"},
      {"http://h?q", "http://h?q"},
      {"wss://h/", "wss://h/"},
      {"wss://h:443/", "wss://h:443/"},
      {"http://[::1]:8443/x", "http://[::1]:8443/x"},
      {"http://[::1]:/", "http://[::1]/"},
      {"http://[::1]x/", "FAIL"},
      {"http://[::1/", "FAIL"},
      {"http://host:/", "http://host/"},
      {"http://host:65535/", "http://host:65535/"},
      {"http://host:00080/", "http://host/"},
      {"http://host:65536/", "FAIL"},
      {"http://host:8a/", "FAIL"},
      {"mailto:someone", "FAIL"},
      {"about:blank", "FAIL"},
      {"data:text/plain,x", "FAIL"},
      {"http:/path", "FAIL"},
      {"http:path", "FAIL"},
      {"http:", "FAIL"},
      {"file:///C:/x", "FAIL"},
      {"http://", "FAIL"},
      {"http:///x", "FAIL"},
      {"http://u@/x", "FAIL"},
      {"http://:80/", "FAIL"},
      {"foo:/a/../b", "foo:/b"},
      {"foo:/a/..//h/p", "foo:/.//h/p"},  // not "foo://h/p", which has a host
      {"foo:/.//h/p", "foo:/.//h/p"},
      {"Foo+x.y-z:/a", "foo+x.y-z:/a"},
      {"foo://h/p", "foo://h/p"},
      {"1http://h/", "FAIL"},
      {"/just/a/path", "FAIL"},
      {"", "FAIL"},
      {"   ", "FAIL"},
      {"http://h\\x/y", "http://h\\x/y"},  // a backslash does not end the authority
      {"http://h/a\\b", "http://h/a/b"},
      {"foo:/a\\b", "foo:/a\\b"},
      {"http://h/a\\..\\b", "http://h/b"},
      {"ht\ttp://h\n/\rp", "http://h/p"},
      {"http://h/ \x80<\"", "http://h/%20%80%3C%22"},
      {"http://h/|^`{}?|^`{}", "http://h/%7C%5E%60%7B%7D?|^`{}"},
      {"http://h/%41", "http://h/%41"},
      {"http://h/'?'", "http://h/'?%27"},
      {"foo://h/'?'", "foo://h/'?'"},
      {"http://h/a?b\\c", "http://h/a?b\\c"},
      {"http://h/%2e/x", "http://h/%2e/x"},
      {"http://h/a/./b/../../..", "http://h/"},
      {"http://h/a/.", "http://h/a/"},
      {"http://h/..", "http://h/"},
      {"http://h/../", "http://h/"},
      {"http://h/../a", "http://h/a"},
      {"http://h//a//../b", "http://h//a/b"},
      {"http://h/a/..?x/../y", "http://h/?x/../y"},
      {"http://h#frag", "http://h/"},
      {"HTTP://H\xC3\x89X/", "http://h\xC3\x89x/"},  // only A-Z are folded
  };
  for (const auto& c : cases) EXPECT_EQ(resolve(c.in), c.out) << c.in;
}

TEST(UrlParse, AgainstBase) {
  std::string base = "http://h/a/b/c?q";
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", "http://h/a/b/c?q"},
      {"#x", "http://h/a/b/c?q"},
      {"?z", "http://h/a/b/c?z"},
      {"d", "http://h/a/b/d"},
      {"../d", "http://h/a/d"},
      {"../../../../d", "http://h/d"},
      {"./", "http://h/a/b/"},
      {"..", "http://h/a/"},
      {"/d/./e", "http://h/d/e"},
      {"//other/p", "http://other/p"},
      {"//other", "http://other/"},
      {"///p", "FAIL"},
      {"https:x", "FAIL"},
      {"https://x/y", "https://x/y"},
      {"d?e f#g", "http://h/a/b/d?e%20f"},
      {"  d  ", "http://h/a/b/d"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve(c.in, &base), c.out) << c.in;

  std::string bare = "http://h?q";  // a base whose path part is empty
  EXPECT_EQ(resolve("x", &bare), "http://h/x");
  EXPECT_EQ(resolve("./x", &bare), "http://h/x");
  EXPECT_EQ(resolve("?z", &bare), "http://h?z");
  EXPECT_EQ(resolve("", &bare), "http://h?q");

  std::string na = "foo:/a/b";
  EXPECT_EQ(resolve("c", &na), "foo:/a/c");
  EXPECT_EQ(resolve("/c", &na), "foo:/c");

  std::string port = "https://h:8443/x";
  EXPECT_EQ(resolve("y", &port), "https://h:8443/y");
}

TEST(UrlParse, BaseMayBeTheOutRecord) {
  url::Url u;
  url::url_new(&u);
  std::string base = "http://h/a/b", rel = "../c?d";
  ASSERT_TRUE(url::url_parse(u8(base), base.size(), &u));
  ASSERT_TRUE(url::url_parse_rel(&u, u8(rel), rel.size(), &u));
  EXPECT_EQ(field(u.host, u.host_len), "h");
  EXPECT_EQ(field(u.path, u.path_len), "/c?d");
}

TEST(UrlParse, Limits) {
  auto host = [](size_t n) { return "http://" + std::string(n, 'a') + "/"; };
  EXPECT_NE(resolve(host(256)), "FAIL");
  EXPECT_EQ(resolve(host(257)), "FAIL");
  EXPECT_NE(resolve("abcdefghijklmnop://h/"), "FAIL");  // 16-byte scheme
  EXPECT_EQ(resolve("abcdefghijklmnopq://h/"), "FAIL");

  std::string head = "http://h/";
  std::string exact = head + std::string(2048 - head.size(), 'x');
  EXPECT_EQ(resolve(exact), exact);
  EXPECT_EQ(resolve(exact + "x"), "FAIL");
  // Tabs, line breaks and surrounding controls do not count.
  std::string noisy = "\x01 " + head + "\t\n\r" + std::string(2048 - head.size(), 'x') + "\n \x1f";
  EXPECT_EQ(resolve(noisy), exact);
  // Encoding that pushes the path past 2048 bytes fails.
  std::string spaces = head + std::string(700, ' ') + "x";
  EXPECT_EQ(resolve(spaces), "FAIL");
  std::string fits = head + std::string(679, ' ') + "x";
  EXPECT_EQ(resolve(fits).size(), head.size() + 679 * 3 + 1);
}

TEST(UrlParse, DotSegmentsBeyondSixtyFourResolveExactly) {
  std::string path;
  for (int i = 0; i < 64; i++) path += "/s" + std::to_string(i);
  std::string want = path.substr(0, path.rfind('/')) + "/";
  EXPECT_EQ(resolve("http://h" + path + "/.."), "http://h" + want);
  std::string deep;
  for (int i = 0; i < 150; i++) deep += "/d" + std::to_string(i);
  std::string back;
  for (int i = 0; i < 149; i++) back += "/..";
  EXPECT_EQ(resolve("http://h" + deep + back), "http://h/d0/");
}

TEST(UrlRecord, SetPathAndClear) {
  url::Url u;
  url::url_new(&u);
  std::string t = "http://h/a";
  ASSERT_TRUE(url::url_parse(u8(t), t.size(), &u));
  std::string p = "/x y/../z";
  EXPECT_TRUE(url::url_set_path(&u, u8(p), p.size()));
  EXPECT_EQ(field(url::url_path_ptr(&u), url::url_path_len(&u)), p);  // unchanged
  std::string big(2049, 'a');
  EXPECT_FALSE(url::url_set_path(&u, u8(big), big.size()));
  EXPECT_EQ(field(u.path, u.path_len), p);
  EXPECT_TRUE(url::url_set_path(&u, u8(big), 2048));
  url::url_clear(&u);
  EXPECT_EQ(u.scheme_len + u.host_len + u.path_len + u.port + u.valid + u.no_authority, 0u);
  EXPECT_EQ(u.path[0], 'a');  // buffers keep their bytes
}

TEST(UrlRecord, Accessors) {
  url::Url a, b;
  url::url_new(&a);
  url::url_new(&b);
  std::string t6 = "HTTPS://[::1]:8443/";
  ASSERT_TRUE(url::url_parse(u8(t6), t6.size(), &a));
  EXPECT_TRUE(url::url_host_is_ip6(&a));
  EXPECT_EQ(field(url::url_host_bare_ptr(&a), url::url_host_bare_len(&a)), "::1");
  EXPECT_TRUE(url::url_is_https(&a));
  EXPECT_FALSE(url::url_is_http(&a));
  EXPECT_EQ(url::url_default_port(&a), 443);
  EXPECT_TRUE(url::special_scheme(&a));
  std::string t4 = "foo:/x";
  ASSERT_TRUE(url::url_parse(u8(t4), t4.size(), &b));
  EXPECT_TRUE(url::url_na(&b));
  EXPECT_EQ(url::url_port(&b), 0);
  EXPECT_EQ(url::url_host_len(&b), 0u);
  EXPECT_FALSE(url::url_host_is_ip6(&b));
  EXPECT_FALSE(url::special_scheme(&b));
  EXPECT_EQ(url::url_default_port(&b), 80);
  std::string ws = "wss://h/";
  ASSERT_TRUE(url::url_parse(u8(ws), ws.size(), &b));
  EXPECT_EQ(url::url_port(&b), 80);  // only https defaults to 443

  url::Url c, d;
  std::string c1 = "http://Example.com/a", d1 = "HTTP://example.COM:80/b",
              d2 = "http://example.com:81/";
  ASSERT_TRUE(url::url_parse(u8(c1), c1.size(), &c));
  ASSERT_TRUE(url::url_parse(u8(d1), d1.size(), &d));
  EXPECT_TRUE(url::url_origin_same(&c, &d));
  ASSERT_TRUE(url::url_parse(u8(d2), d2.size(), &d));
  EXPECT_FALSE(url::url_origin_same(&c, &d));
}

TEST(UrlHelpers, HostIsIp4) {
  struct Case {
    const char* in;
    bool ip4;
  } cases[] = {
      {"1.2.3.4", true},   {"255.255.255.255", true}, {"010.0.0.001", true},
      {"0.0.0.0", true},   {"256.1.1.1", false},      {"1.2.3", false},
      {"1.2.3.4.", false}, {"1.2.3.4.5", false},      {".1.2.3", false},
      {"1..2.3", false},   {"0001.1.1.1", false},     {"1.2.3.a", false},
      {"", false},         {"1.2.3.4 ", false},       {"100.100.100.1000", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(url::host_is_ip4(u8(c.in), std::string(c.in).size()), c.ip4) << c.in;
}

TEST(UrlHelpers, BytesAndBuffers) {
  EXPECT_TRUE(url::ci_equal(u8("AbC"), 3, u8("aBc"), 3));
  EXPECT_TRUE(url::ci_equal(u8(""), 0, u8(""), 0));
  EXPECT_FALSE(url::ci_equal(u8("ab"), 2, u8("abc"), 3));
  EXPECT_FALSE(url::ci_equal(u8("\xC3"), 1, u8("\xE3"), 1));
  EXPECT_EQ(url::ascii_lower('Z'), 'z');
  EXPECT_EQ(url::ascii_lower('['), '[');
  EXPECT_EQ(url::at(u8("ab"), 2, 1), 'b');
  EXPECT_EQ(url::at(u8("ab"), 2, 2), 0);

  uint8_t buf[4];
  uint64_t len = 0;
  EXPECT_TRUE(url::push_span(buf, 4, &len, u8("abc"), 0, 3));
  EXPECT_FALSE(url::push_span(buf, 4, &len, u8("xyz"), 0, 3));
  EXPECT_EQ(len, 4u);  // the byte that fitted stays
  EXPECT_FALSE(url::push(buf, 4, &len, 'q'));
  len = 2;
  EXPECT_FALSE(url::push_span_enc(buf, 4, &len, u8(" "), 0, 1, true));  // needs three bytes
  EXPECT_EQ(len, 4u);
}

}  // namespace
