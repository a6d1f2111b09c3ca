// The TLS 1.3 ClientHello byte for byte, and the ServerHello checks over a
// table of hellos that a server might send.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tls/tls13/tls.h"

namespace {

using tls::TlsConn;

const uint8_t* U(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

std::string str(const rt::RtBuf& b) {
  return std::string(reinterpret_cast<const char*>(b.data), b.len);
}

std::string hello(TlsConn* c) {
  rt::RtBuf out{};
  EXPECT_TRUE(tls::build_client_hello(c, &out));
  std::string s = str(out);
  rt::buf_free(&out);
  return s;
}

uint64_t be16(const std::string& s, uint64_t at) {
  return (uint8_t(s[at]) << 8) | uint8_t(s[at + 1]);
}

// The extensions of a ClientHello message: (type, data) in order.
std::vector<std::pair<uint64_t, std::string>> extensions(const std::string& m) {
  uint64_t p = 4 + 2 + 32;
  p += 1 + uint8_t(m[p]);
  p += 2 + be16(m, p);
  p += 1 + uint8_t(m[p]);
  uint64_t end = p + 2 + be16(m, p);
  EXPECT_EQ(end, m.size());
  p += 2;
  std::vector<std::pair<uint64_t, std::string>> out;
  while (p + 4 <= end) {
    uint64_t n = be16(m, p + 2);
    out.push_back({be16(m, p), m.substr(p + 4, n)});
    p += 4 + n;
  }
  return out;
}

TlsConn fresh(const std::string& host, bool h2) {
  TlsConn c;
  tls::tls_new(&c);
  tls::tls_init(&c, nullptr, nullptr, U(host), host.size(), 0);
  tls::tls_set_h2(&c, h2);
  for (int i = 0; i < 32; i++) c.pub_key[i] = static_cast<uint8_t>(0xE0 + i % 16);
  return c;
}

TEST(ClientHello, Layout) {
  TlsConn c = fresh("", false);
  std::string m = hello(&c);
  ASSERT_EQ(m.size(), 182u);
  EXPECT_EQ(m.substr(0, 6), std::string("\x01\x00\x00\xb2\x03\x03", 6));
  EXPECT_EQ(uint8_t(m[38]), 32) << "a 32-byte legacy session id";
  EXPECT_EQ(m.substr(71, 8), std::string("\x00\x04\x13\x03\x13\x01\x01\x00", 8));
  EXPECT_EQ(be16(m, 79), 101u);
  auto ext = extensions(m);
  ASSERT_EQ(ext.size(), 6u);
  const uint64_t types[] = {0x0000, 0x000a, 0x000d, 0x002b, 0x0033, 0x0010};
  for (int i = 0; i < 6; i++) EXPECT_EQ(ext[i].first, types[i]);
  EXPECT_EQ(ext[0].second, std::string("\x00\x03\x00\x00\x00", 5));
  EXPECT_EQ(ext[1].second, std::string("\x00\x02\x00\x1d", 4));
  EXPECT_EQ(ext[2].second,
            std::string("\x00\x0e\x08\x04\x08\x05\x08\x06\x04\x03\x05\x03\x04\x01\x05\x01", 16));
  EXPECT_EQ(ext[3].second, std::string("\x02\x03\x04", 3));
  EXPECT_EQ(ext[4].second.substr(0, 6), std::string("\x00\x24\x00\x1d\x00\x20", 6));
  EXPECT_EQ(ext[4].second.substr(6), std::string(reinterpret_cast<char*>(c.pub_key), 32));
  EXPECT_EQ(ext[5].second, std::string("\x00\x09\x08http/1.1", 11));
}

TEST(ClientHello, LongHostAndH2) {
  std::string host(255, 'a');
  TlsConn c = fresh(host, true);
  std::string m = hello(&c);
  EXPECT_EQ(m.size(), 185u + 255);
  EXPECT_EQ(be16(m, 2), 181u + 255) << "body length (low 16 bits of 24)";
  auto ext = extensions(m);
  EXPECT_EQ(ext[0].second.size(), 260u);
  EXPECT_EQ(be16(ext[0].second, 0), 258u);
  EXPECT_EQ(be16(ext[0].second, 3), 255u);
  EXPECT_EQ(ext[0].second.substr(5), host);
  EXPECT_EQ(ext[5].second, std::string("\x00\x0c\x02h2\x08http/1.1", 14));
  TlsConn d = fresh(host, false);
  EXPECT_EQ(hello(&d).size(), 182u + 255);
}

TEST(ClientHello, OnlyTheRandomPartsChange) {
  TlsConn c = fresh("example.test", false);
  TlsConn before = c;
  std::string a = hello(&c);
  std::string b = hello(&c);
  EXPECT_EQ(std::memcmp(&before, &c, sizeof c), 0) << "the builder changes nothing in the record";
  ASSERT_EQ(a.size(), b.size());
  EXPECT_NE(a.substr(6, 32), b.substr(6, 32));
  EXPECT_NE(a.substr(39, 32), b.substr(39, 32));
  EXPECT_EQ(a.substr(71), b.substr(71));
}

// A ServerHello body: version, random, session id, suite, compression,
// extensions (omitted when ext is "-").
std::string server_hello(const std::string& ext, uint32_t suite = 0x1301,
                         const std::string& random = std::string(32, 'r'),
                         const std::string& sid = std::string(32, 's'), char version = 3,
                         char compression = 0) {
  std::string b = {3, version};
  b += random;
  b += static_cast<char>(sid.size());
  b += sid;
  b += static_cast<char>(suite >> 8);
  b += static_cast<char>(suite & 0xFF);
  b += compression;
  if (ext == "-") return b;
  b += static_cast<char>(ext.size() >> 8);
  b += static_cast<char>(ext.size() & 0xFF);
  return b + ext;
}

const std::string kVersions("\x00\x2b\x00\x02\x03\x04", 6);
std::string key_share(uint32_t group = 0x1d, uint32_t n = 32, uint32_t have = 32) {
  std::string e = {0x00, 0x33,
                   0,    static_cast<char>(4 + have),
                   0,    static_cast<char>(group),
                   0,    static_cast<char>(n)};
  return e + std::string(have, 'K');
}
const std::string kRetry(
    "\xCF\x21\xAD\x74\xE5\x9A\x61\x11\xBE\x1D\x8C\x02\x1E\x65\xB8\x91\xC2\xA2\x11\x16\x7A\xBB\x8C"
    "\x5E\x07\x9E\x09\xE2\xC8\xA8\x33\x9C",
    32);

TEST(ServerHello, Table) {
  const std::string good = kVersions + key_share();
  struct Case {
    const char* what;
    std::string body;
    uint32_t want;
  };
  const Case cases[] = {
      {"accepted", server_hello(good), 0},
      {"key share first", server_hello(key_share() + kVersions), 0},
      {"legacy version 03 01, compression 1",
       server_hello(good, 0x1301, std::string(32, 'r'), std::string(32, 's'), 1, 1), 0},
      {"empty session id", server_hello(good, 0x1303, std::string(32, 'r'), ""), 0},
      {"unknown extension first", server_hello(std::string("\xff\x01\x00\x01\x00", 5) + good), 0},
      {"three stray bytes", server_hello(good + "xyz"), 0},
      {"HelloRetryRequest", server_hello(good, 0x1301, kRetry), tls::kTlsRetry},
      {"HelloRetryRequest with a bad suite", server_hello(good, 0x1302, kRetry), tls::kTlsRetry},
      {"37 bytes", server_hello("-").substr(0, 37), tls::kTlsProtocol},
      {"suite 13 02", server_hello(good, 0x1302), tls::kTlsSuite},
      {"suite of TLS 1.2", server_hello(good, 0xC02F), tls::kTlsSuite},
      {"no supported_versions", server_hello(key_share()), tls::kTlsVersion},
      {"supported_versions 03 03",
       server_hello(std::string("\x00\x2b\x00\x02\x03\x03", 6) + key_share()), tls::kTlsVersion},
      {"supported_versions of 3 bytes",
       server_hello(std::string("\x00\x2b\x00\x03\x03\x04\x00", 7) + key_share()),
       tls::kTlsVersion},
      {"no key_share", server_hello(kVersions), tls::kTlsGroup},
      {"P-256 key share", server_hello(kVersions + key_share(0x17, 65, 65)), tls::kTlsGroup},
      {"31-byte key", server_hello(kVersions + key_share(0x1d, 31, 31)), tls::kTlsGroup},
      {"key past the block", server_hello(kVersions + key_share(0x1d, 32, 0)), tls::kTlsGroup},
      {"key_share data of 3 bytes",
       server_hello(kVersions + std::string("\x00\x33\x00\x03\x00\x1d\x00", 7)), tls::kTlsProtocol},
      {"extension past the block", server_hello(kVersions + std::string("\x00\x33\x00\x30", 4)),
       tls::kTlsProtocol},
      {"no extensions", server_hello("-"), tls::kTlsProtocol},
      {"extensions block past the end", server_hello(good).substr(0, 50), tls::kTlsProtocol},
      {"session id past the end",
       server_hello("-").substr(0, 34) + std::string(1, '\x20') + std::string(3, 'x'),
       tls::kTlsProtocol},
  };
  for (const Case& k : cases) {
    TlsConn c;
    tls::tls_new(&c);
    std::string buf = "pad" + k.body;
    uint64_t key_off = 0;
    EXPECT_EQ(tls::parse_server_hello(&c, U(buf), 3, k.body.size(), &key_off), k.want) << k.what;
    if (k.want == 0) {
      EXPECT_EQ(buf.substr(key_off, 32), std::string(32, 'K')) << k.what;
      EXPECT_EQ(c.key_len, c.suite == 0x1303 ? 32u : 16u) << k.what;
    }
  }
  EXPECT_TRUE(tls::is_retry(U(kRetry), 0));
}

}  // namespace
