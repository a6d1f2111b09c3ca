// The TLS 1.2 hello messages: the ClientHello (ECDHE suites only, X25519,
// extended master secret) and the checks of the ServerHello, with the
// cipher suite table and the TLS 1.3 downgrade sentinel.
#include "std/crypto/random.h"
#include "tls/tls12/tls12.h"

namespace tls12 {

namespace {

constexpr uint32_t kExtAlpn = 16;
constexpr uint32_t kExtEms = 23;
constexpr uint32_t kExtSupportedVersions = 43;

// The last 8 bytes of the random of a server that can speak TLS 1.3 and
// answers with TLS 1.2 ("DOWNGRD" 01) or an older version ("DOWNGRD" 00):
// RFC 8446 section 4.1.3.
const uint8_t kDowngrade[7] = {0x44, 0x4F, 0x57, 0x4E, 0x47, 0x52, 0x44};

}  // namespace

bool build_client_hello(Tls12Conn* c, rt::RtBuf* out) {
  if (!rnd::random_bytes(c->client_random, 32)) return false;
  rt::RtBuf body{};
  rt::RtBuf ext{};
  static const uint8_t kSuites[] = {0x00, 0x00, 0x08, 0xCC, 0xA9, 0xCC, 0xA8,
                                    0xC0, 0x2B, 0xC0, 0x2F, 0x01, 0x00};
  push16(&body, 0x0303);
  rt::buf_push_bytes(&body, c->client_random, 32);
  rt::buf_push_bytes(&body, kSuites, sizeof kSuites);  // empty session id, suites, null
  static const uint8_t kFixed[] = {
      // supported_groups: x25519, the one key exchange, then secp256r1 and
      // secp384r1, which in TLS 1.2 also name the curves of the ECDSA
      // certificates the client accepts (RFC 8422 5.1); without them no
      // server may choose the ECDSA suites offered.
      0x00, 0x0A, 0x00, 0x08, 0x00, 0x06, 0x00, 0x1D, 0x00, 0x17, 0x00,
      0x18, 0x00, 0x0B, 0x00, 0x02, 0x01, 0x00,                          // ec_point_formats
      0x00, 0x0D, 0x00, 0x14, 0x00, 0x12, 0x04, 0x03, 0x05, 0x03, 0x08,  // signature_algorithms
      0x04, 0x08, 0x05, 0x04, 0x01, 0x05, 0x01, 0x06, 0x01, 0x06, 0x03,
      0x08, 0x06, 0x00, 0x17, 0x00, 0x00,  // extended_master_secret
      0xFF, 0x01, 0x00, 0x01, 0x00,        // renegotiation_info
  };
  tls::push_server_name(&ext, c->host, c->host_len);
  rt::buf_push_bytes(&ext, kFixed, sizeof kFixed);
  tls::push_alpn(&ext, c->offer_h2 != 0);
  push16(&body, static_cast<uint32_t>(ext.len));
  rt::buf_push_bytes(&body, ext.data, ext.len);
  rt::buf_push(out, 1);  // client_hello
  push24(out, static_cast<uint32_t>(body.len));
  rt::buf_push_bytes(out, body.data, body.len);
  rt::buf_free(&body);
  rt::buf_free(&ext);
  return true;
}

bool suite_known(uint32_t suite) {
  return suite == 0xC02F || suite == 0xC030 || suite == 0xC02B || suite == 0xC02C ||
         suite == 0xCCA8 || suite == 0xCCA9;
}

bool apply_suite(Tls12Conn* c, uint32_t suite) {
  if (!suite_known(suite)) return false;
  c->suite = suite;
  c->chacha = 0;
  c->key_len = 16;
  c->prf_hash = 0;
  if (suite == 0xCCA8 || suite == 0xCCA9) {
    c->chacha = 1;
    c->key_len = 32;
    return true;
  }
  // The AES-256-GCM-SHA384 suites are known but never offered.
  return suite != 0xC030 && suite != 0xC02C;
}

uint32_t parse_server_hello(Tls12Conn* c, const uint8_t* buf, uint64_t off, uint64_t len) {
  if (len < 38) return kTls12Protocol;
  if (be16(buf, off) != 0x0303) return kTls12Version;
  // A server that speaks TLS 1.3 marks a lower version it was pushed to:
  // the connection was downgraded, and is refused.
  if (rt::mem_eq(buf + off + 26, kDowngrade, 7) && buf[off + 33] <= 1) return kTls12Version;
  rt::mem_copy(c->server_random, buf + off + 2, 32);
  const uint64_t end = off + len;
  uint64_t p = off + 34;
  p += 1 + buf[p];
  if (p + 3 > end) return kTls12Protocol;
  if (!apply_suite(c, be16(buf, p))) return kTls12Suite;
  p += 3;
  if (end - p < 2) return 0;
  uint64_t ext_end = p + 2 + be16(buf, p);
  if (ext_end > end) return kTls12Protocol;
  p += 2;
  while (ext_end - p >= 4) {
    uint32_t type = be16(buf, p);
    uint64_t n = be16(buf, p + 2);
    uint64_t data = p + 4;
    if (data + n > ext_end) return kTls12Protocol;
    if (type == kExtAlpn && n >= 3) {
      uint64_t name = buf[data + 2];
      if (name <= 32 && data + 3 + name <= ext_end) {
        rt::mem_copy(c->alpn, buf + data + 3, name);
        c->alpn_len = name;
      }
    } else if (type == kExtEms) {
      c->ems = 1;
    } else if (type == kExtSupportedVersions && n == 2 && be16(buf, data) != 0x0303) {
      return kTls12Version;
    }
    p = data + n;
  }
  return 0;
}

}  // namespace tls12
