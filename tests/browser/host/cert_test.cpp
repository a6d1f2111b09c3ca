// The certificate error page and the exception address that accepts the
// host for the run; the exception address from anywhere else accepts
// nothing.
#include <gtest/gtest.h>

#include <string>

#include "browser/host/standin/profile_standin.h"
#include "host_support.h"
#include "net/http/nginx_support.h"

namespace {

using hosttest::Host;

std::string enc(const std::string& s) {
  std::string o;
  for (unsigned char c : s) {
    bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                c == '-' || c == '_' || c == '.' || c == '~';
    if (keep) {
      o += static_cast<char>(c);
    } else {
      char b[4];
      std::snprintf(b, sizeof b, "%%%02X", c);
      o += b;
    }
  }
  return o;
}

TEST(CertificatePage, ExceptionFromTheErrorPageOnly) {
  httptest::Nginx* ng = httptest::nginx();
  if (ng == nullptr || ng->tls == 0) GTEST_SKIP() << "nginx or openssl is absent";
  const std::string addr = "https://localhost:" + std::to_string(ng->tls) + "/k1.txt";
  Host h;
  ASSERT_TRUE(h.load(addr));
  EXPECT_EQ(h.text(h.pc->status), "Zertifikat ung\xC3\xBCltig");
  EXPECT_EQ(tavrel_app::app.cert_error_shown, 1u);
  std::string body = h.text(h.pc->body);
  EXPECT_NE(body.find("tavrel://ausnahme?u=" + enc(addr)), std::string::npos) << body;
  // Following the exception link of the error page: accepted, loaded again.
  uint64_t before = tavrel_app::exc_mirror_count();
  ASSERT_TRUE(h.load("tavrel://ausnahme?u=" + enc(addr)));
  EXPECT_EQ(tavrel_app::exc_mirror_count(), before + 1);
  EXPECT_EQ(h.text(h.pc->address), addr);
  EXPECT_EQ(h.text(h.pc->status), "");
  EXPECT_EQ(h.text(h.pc->body), std::string(1001, 'k'));
  EXPECT_EQ(tavrel_app::app.cert_error_shown, 0u);
  // The same exception address again, now from a good page: nothing.
  ASSERT_TRUE(h.load("tavrel://ausnahme?u=" + enc(addr)));
  EXPECT_EQ(h.text(h.pc->address), "tavrel://neu");
  EXPECT_EQ(tavrel_app::exc_mirror_count(), before + 1);
}

}  // namespace
