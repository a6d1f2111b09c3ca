// The TLS 1.3 hello messages: the ClientHello (one group, two suites, TLS
// 1.3 only) and the checks of the ServerHello, including the
// HelloRetryRequest this client does not answer.
#include "std/crypto/random.h"
#include "tls/tls13/tls.h"

namespace tls {

namespace {

// The random of a HelloRetryRequest: SHA-256 of "HelloRetryRequest".
const uint8_t kRetryRandom[32] = {0xCF, 0x21, 0xAD, 0x74, 0xE5, 0x9A, 0x61, 0x11, 0xBE, 0x1D, 0x8C,
                                  0x02, 0x1E, 0x65, 0xB8, 0x91, 0xC2, 0xA2, 0x11, 0x16, 0x7A, 0xBB,
                                  0x8C, 0x5E, 0x07, 0x9E, 0x09, 0xE2, 0xC8, 0xA8, 0x33, 0x9C};

constexpr uint32_t kExtSupportedVersions = 43;
constexpr uint32_t kExtKeyShare = 51;
constexpr uint32_t kGroupX25519 = 0x001D;

void push(rt::RtBuf* b, const uint8_t* data, uint64_t n) {
  rt::buf_push_bytes(b, data, n);
}

template <uint64_t N>
void push(rt::RtBuf* b, const uint8_t (&bytes)[N]) {
  rt::buf_push_bytes(b, bytes, N);
}

void release(rt::RtBuf* b) {
  rt::buf_free(b);
}

}  // namespace

void push_server_name(rt::RtBuf* ext, const uint8_t* host, uint64_t n) {
  push16(ext, 0x0000);
  push16(ext, static_cast<uint32_t>(n + 5));
  push16(ext, static_cast<uint32_t>(n + 3));
  rt::buf_push(ext, 0);  // host_name
  push16(ext, static_cast<uint32_t>(n));
  push(ext, host, n);
}

void push_alpn(rt::RtBuf* ext, bool h2) {
  static const uint8_t kWithH2[] = {0x00, 0x10, 0x00, 0x0E, 0x00, 0x0C, 0x02, 'h', '2',
                                    0x08, 'h',  't',  't',  'p',  '/',  '1',  '.', '1'};
  static const uint8_t kWithout[] = {0x00, 0x10, 0x00, 0x0B, 0x00, 0x09, 0x08, 'h',
                                     't',  't',  'p',  '/',  '1',  '.',  '1'};
  if (h2) {
    push(ext, kWithH2);
  } else {
    push(ext, kWithout);
  }
}

bool build_client_hello(TlsConn* c, rt::RtBuf* out) {
  uint8_t random[32];
  uint8_t session_id[32];
  if (!rnd::random_bytes(random, 32) || !rnd::random_bytes(session_id, 32)) return false;
  rt::RtBuf body{};
  rt::RtBuf ext{};
  static const uint8_t kSuites[] = {0x00, 0x04, 0x13, 0x03, 0x13, 0x01, 0x01, 0x00};
  push16(&body, 0x0303);
  push(&body, random);
  rt::buf_push(&body, 32);
  push(&body, session_id);
  push(&body, kSuites);  // the suites, then the null compression method

  static const uint8_t kGroups[] = {0x00, 0x0A, 0x00, 0x04, 0x00, 0x02, 0x00, 0x1D};
  static const uint8_t kSigAlgs[] = {0x00, 0x0D, 0x00, 0x10, 0x00, 0x0E, 0x08, 0x04, 0x08, 0x05,
                                     0x08, 0x06, 0x04, 0x03, 0x05, 0x03, 0x04, 0x01, 0x05, 0x01};
  static const uint8_t kVersions[] = {0x00, 0x2B, 0x00, 0x03, 0x02, 0x03, 0x04};
  static const uint8_t kKeyShare[] = {0x00, 0x33, 0x00, 0x26, 0x00, 0x24, 0x00, 0x1D, 0x00, 0x20};
  push_server_name(&ext, c->host, c->host_len);
  push(&ext, kGroups);
  push(&ext, kSigAlgs);
  push(&ext, kVersions);
  push(&ext, kKeyShare);
  push(&ext, c->pub_key);
  push_alpn(&ext, c->offer_h2);

  push16(&body, static_cast<uint32_t>(ext.len));
  push(&body, ext.data, ext.len);
  rt::buf_push(out, 1);  // client_hello
  push24(out, static_cast<uint32_t>(body.len));
  push(out, body.data, body.len);
  release(&body);
  release(&ext);
  return true;
}

bool is_retry(const uint8_t* buf, uint64_t off) {
  return rt::mem_eq(buf + off, kRetryRandom, 32);
}

uint32_t parse_server_hello(TlsConn* c, const uint8_t* buf, uint64_t off, uint64_t len,
                            uint64_t* key_off) {
  if (len < 38) return kTlsProtocol;
  if (is_retry(buf, off + 2)) return kTlsRetry;
  const uint64_t end = off + len;
  uint64_t p = off + 34;
  p += 1 + buf[p];  // legacy_session_id_echo
  if (p + 3 > end) return kTlsProtocol;
  uint32_t suite = be16(buf, p);
  if (suite == kSuiteAes128Gcm) {
    c->suite = suite;
    c->key_len = 16;
  } else if (suite == kSuiteChacha) {
    c->suite = suite;
    c->key_len = 32;
  } else {
    return kTlsSuite;
  }
  p += 3;  // cipher_suite, legacy_compression_method
  if (p + 2 > end) return kTlsProtocol;
  uint64_t ext_end = p + 2 + be16(buf, p);
  if (ext_end > end) return kTlsProtocol;
  p += 2;
  bool versions = false;
  bool share = false;
  while (ext_end - p >= 4) {
    uint32_t type = be16(buf, p);
    uint64_t n = be16(buf, p + 2);
    uint64_t data = p + 4;
    if (data + n > ext_end) return kTlsProtocol;
    if (type == kExtSupportedVersions) {
      if (n != 2 || be16(buf, data) != 0x0304) return kTlsVersion;
      versions = true;
    } else if (type == kExtKeyShare) {
      if (n < 4) return kTlsProtocol;
      if (be16(buf, data) != kGroupX25519 || be16(buf, data + 2) != 32) return kTlsGroup;
      if (data + 4 + 32 > ext_end) return kTlsGroup;
      *key_off = data + 4;
      share = true;
    }
    p = data + n;
  }
  if (!versions) return kTlsVersion;
  if (!share) return kTlsGroup;
  return 0;
}

}  // namespace tls
