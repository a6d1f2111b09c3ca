#include "net/url/cors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const uint8_t* u8(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}
#define T(s) u8(s), std::string(s).size()

url::Url parsed(const std::string& s) {
  url::Url u;
  url::url_new(&u);
  EXPECT_TRUE(url::url_parse(u8(s), s.size(), &u)) << s;
  return u;
}

TEST(Cors, SimpleMethods) {
  for (const char* m : {"GET", "HEAD", "POST"}) EXPECT_TRUE(cors::is_simple_method(T(m))) << m;
  for (const char* m : {"get", "Get", "PUT", "OPTIONS", "", "GETX", "DELETE"})
    EXPECT_FALSE(cors::is_simple_method(T(m))) << m;
}

TEST(Cors, SimpleContentTypes) {
  struct Case {
    const char* v;
    bool simple;
  } cases[] = {
      {"text/plain;charset=utf-8", true},
      {"TEXT/PLAIN", true},
      {"text/plain  ;x=1", true},
      {"Multipart/Form-Data;boundary=x", true},
      {"application/x-www-form-urlencoded", true},
      {"text/plain;", true},
      {" text/plain", false},
      {"text/plain\t", false},
      {"text/html", false},
      {"application/json", false},
      {"", false},
      {";text/plain", false},
  };
  for (const auto& c : cases) EXPECT_EQ(cors::is_simple_content_type(T(c.v)), c.simple) << c.v;
}

TEST(Cors, SimpleHeaders) {
  struct Case {
    const char* name;
    const char* value;
    bool simple;
  } cases[] = {
      {"range", "bytes=0-", true},
      {"accept", "anything at all", true},
      {"Accept-Language", "", true},
      {"CONTENT-LANGUAGE", "de", true},
      {"Content-Type", "text/plain", true},
      {"Content-Type", "application/json", false},
      {"X-Custom", "1", false},
      {"Accept-Encoding", "gzip", false},
      {"", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cors::is_simple_header(T(c.name), T(c.value)), c.simple) << c.name << ": " << c.value;
}

TEST(Cors, InList) {
  std::string list = " GET , put,,DELETE ";
  EXPECT_TRUE(cors::in_list(T(list), T("put"), false));
  EXPECT_TRUE(cors::in_list(T(list), T("PUT"), false));
  EXPECT_TRUE(cors::in_list(T(list), T("delete"), false));
  EXPECT_TRUE(cors::in_list(T(list), T("get"), false));
  EXPECT_FALSE(cors::in_list(T(list), T("PATCH"), true));
  EXPECT_FALSE(cors::in_list(T(list), T(""), false));  // empty items are skipped
  EXPECT_TRUE(cors::in_list(T("*"), T("ANYTHING"), true));
  EXPECT_FALSE(cors::in_list(T("*"), T("ANYTHING"), false));
  EXPECT_TRUE(cors::in_list(T("*"), T("*"), false));
  EXPECT_TRUE(cors::in_list(T("\tx-a\t,\t*\t"), T("y"), true));
  EXPECT_FALSE(cors::in_list(T(""), T("GET"), true));
  EXPECT_FALSE(cors::in_list(T(" , ,"), T("GET"), true));
  EXPECT_FALSE(cors::in_list(T("GE T"), T("GET"), false));
}

TEST(Cors, SameOrigin) {
  url::Url a = parsed("http://host/a"), b = parsed("http://host:80/b");
  EXPECT_TRUE(cors::same_origin(&a, &b));
  b.port = 0;  // a port of 0 stands for the default
  EXPECT_TRUE(cors::same_origin(&a, &b));
  url::Url s1 = parsed("https://h/"), s2 = parsed("https://h:0/");
  EXPECT_TRUE(cors::same_origin(&s1, &s2));
  url::Url c = parsed("HTTP://Host/"), d = parsed("http://host/x?y");
  EXPECT_TRUE(cors::same_origin(&c, &d));
  url::Url e = parsed("https://host/");
  EXPECT_FALSE(cors::same_origin(&a, &e));
  url::Url f = parsed("http://host:8080/");
  EXPECT_FALSE(cors::same_origin(&a, &f));
  url::Url g = parsed("http://other/");
  EXPECT_FALSE(cors::same_origin(&a, &g));
  url::Url h = parsed("http://[::1]/"), i = parsed("http://[::1]:80/");
  EXPECT_TRUE(cors::same_origin(&h, &i));
}

TEST(Cors, NeedsPreflight) {
  EXPECT_FALSE(cors::needs_preflight(false, T("PUT"), false));
  EXPECT_TRUE(cors::needs_preflight(true, T("PUT"), true));
  EXPECT_FALSE(cors::needs_preflight(true, T("POST"), true));
  EXPECT_TRUE(cors::needs_preflight(true, T("POST"), false));
  EXPECT_TRUE(cors::needs_preflight(true, T("get"), true));
}

// Verdicts for combinations of the response headers, as a table:
// cross-origin, allow-origin, allow-credentials, origin, credentials.
TEST(Cors, ResponseReadable) {
  const char* origin = "https://app.example";
  struct Case {
    bool cross;
    const char* allow_origin;
    const char* allow_credentials;
    bool credentials;
    bool readable;
    bool origin_ok;  // allow_origin_ok alone
  } cases[] = {
      {false, "", "", true, true, false},
      {true, "", "", false, false, false},
      {true, "*", "", false, true, true},
      {true, "*", "true", true, false, false},
      {true, "https://app.example", "", false, true, true},
      {true, "HTTPS://APP.EXAMPLE", "", false, true, true},
      {true, "https://app.example/", "", false, false, false},
      {true, "https://other.example", "true", false, false, false},
      {true, "https://app.example", "true", true, true, true},
      {true, "https://app.example", "TrUe", true, true, true},
      {true, "https://app.example", "", true, false, true},
      {true, "https://app.example", "yes", true, false, true},
      {true, "https://app.example", " true", true, false, true},
      {true, "null", "", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cors::response_readable(c.cross, T(c.allow_origin), T(c.allow_credentials), T(origin),
                                      c.credentials),
              c.readable)
        << c.allow_origin << " / " << c.allow_credentials << " / " << c.credentials;
    EXPECT_EQ(cors::allow_origin_ok(T(c.allow_origin), T(origin), c.credentials), c.origin_ok)
        << c.allow_origin << " / " << c.credentials;
  }
  EXPECT_TRUE(cors::allow_credentials_ok(T(""), false));
  EXPECT_TRUE(cors::allow_credentials_ok(T("TRUE"), true));
  EXPECT_FALSE(cors::allow_credentials_ok(T("true "), true));
}

TEST(Cors, PreflightAnswers) {
  const char* origin = "https://app.example";
  struct Case {
    const char* allow_origin;
    const char* allow_credentials;
    const char* allow_methods;
    const char* method;
    bool credentials;
    bool ok;
  } cases[] = {
      {"*", "", "*", "DELETE", false, true},
      {"*", "", "*", "DELETE", true, false},
      {"https://app.example", "true", "*", "DELETE", true, false},  // no wildcard with credentials
      {"https://app.example", "true", "GET, DELETE", "DELETE", true, true},
      {"https://app.example", "", "GET, DELETE", "DELETE", true, false},
      {"https://app.example", "", "delete", "DELETE", false, true},
      {"https://app.example", "", "", "POST", false, true},  // simple methods pass
      {"https://app.example", "", "", "PUT", false, false},
      {"", "", "*", "GET", false, false},
      {"https://evil.example", "", "*", "PUT", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cors::preflight_ok(T(c.allow_origin), T(c.allow_credentials), T(c.allow_methods),
                                 T(origin), T(c.method), c.credentials),
              c.ok)
        << c.allow_origin << " / " << c.allow_methods << " / " << c.method << " / "
        << c.credentials;
  EXPECT_TRUE(cors::method_allowed_by(T(""), T("GET"), true));
  EXPECT_TRUE(cors::method_allowed_by(T("*"), T("PATCH"), false));
  EXPECT_FALSE(cors::method_allowed_by(T("*"), T("PATCH"), true));
  EXPECT_TRUE(cors::header_allowed_by(T("X-Token, x-other"), T("x-token"), true));
  EXPECT_TRUE(cors::header_allowed_by(T("*"), T("x-token"), false));
  EXPECT_FALSE(cors::header_allowed_by(T("*"), T("x-token"), true));
  EXPECT_FALSE(cors::header_allowed_by(T(""), T("x-token"), false));
}

TEST(Cors, ByteComparisons) {
  EXPECT_TRUE(cors::eq_ci(T("Content-Type"), T("content-type")));
  EXPECT_FALSE(cors::eq_cs(T("Content-Type"), T("content-type")));
  EXPECT_TRUE(cors::eq_cs(T(""), T("")));
  EXPECT_FALSE(cors::eq_ci(T("\xC4"), T("\xE4")));
  EXPECT_EQ(cors::lower('Q'), 'q');
}

}  // namespace
