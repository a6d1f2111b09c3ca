// STAND-IN for the TLS layer (see tls_standin.h): handshakes that answer
// "TLS not available", and a trust store that keeps the DER of PEM blocks.
#include "net/http/tls_standin.h"

#include <cstring>

namespace x509 {

void store_new(TrustStore* s) {
  std::memset(s, 0, sizeof *s);
}

void store_free(TrustStore* s) {
  rt::buf_free(&s->der_buf);
  s->cert_count = 0;
}

uint64_t store_count(const TrustStore* s) {
  return s->cert_count;
}

namespace {

int b64(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

uint64_t find(const uint8_t* t, uint64_t n, uint64_t from, const char* lit) {
  uint64_t ln = std::strlen(lit);
  for (uint64_t i = from; i + ln <= n; i++)
    if (std::memcmp(t + i, lit, ln) == 0) return i;
  return n;
}

}  // namespace

uint64_t store_load_pem(TrustStore* s, const uint8_t* text, uint64_t n) {
  static const char kBegin[] = "-----BEGIN CERTIFICATE-----";
  static const char kEnd[] = "-----END CERTIFICATE-----";
  uint64_t added = 0;
  uint64_t pos = 0;
  while (s->cert_count < kStoreMax) {
    uint64_t b = find(text, n, pos, kBegin);
    if (b == n) break;
    uint64_t body = b + sizeof kBegin - 1;
    uint64_t e = find(text, n, body, kEnd);
    if (e == n) break;
    pos = e + sizeof kEnd - 1;
    uint64_t start = s->der_buf.len;
    uint32_t acc = 0;
    int bits = 0;
    bool bad = false;
    for (uint64_t i = body; i < e; i++) {
      uint8_t c = text[i];
      if (c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '=') continue;
      int v = b64(c);
      if (v < 0) {
        bad = true;
        break;
      }
      acc = acc << 6 | uint32_t(v);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        rt::buf_push(&s->der_buf, uint8_t(acc >> bits));
      }
    }
    if (bad || s->der_buf.len == start) {
      s->der_buf.len = start;
      continue;
    }
    s->cert_off[s->cert_count] = start;
    s->cert_len[s->cert_count] = s->der_buf.len - start;
    s->cert_count++;
    added++;
  }
  return added;
}

}  // namespace x509

namespace tls {

namespace {
uint64_t g_quickack = 1;
}

TlsConn* tls_new(TlsConn* c) {
  std::memset(c, 0, sizeof *c);
  c->verify_reason = 1;
  return c;
}

bool tls_init(TlsConn* c, net::NetConn* sock, x509::TrustStore* trust, const uint8_t* host,
              uint64_t host_len, uint64_t now) {
  if (host_len > 255) return false;
  c->sock = sock;
  c->trust = trust;
  std::memcpy(c->host, host, host_len);
  c->host_len = host_len;
  c->now = now;
  return true;
}

void tls_free(TlsConn*) {}
uint32_t tls_handshake(TlsConn*) {
  return kTlsUnsupported;
}
TlsIo tls_read(TlsConn*, uint8_t*, uint64_t) {
  return {1, 0};
}
uint32_t tls_write(TlsConn*, const uint8_t*, uint64_t) {
  return 1;
}
void tls_close(TlsConn* c) {
  c->closed = true;
}
uint32_t tls_err_num(uint32_t status) {
  return status >= 1 && status <= 15 ? status : 1;
}
void tls_set_h2(TlsConn* c, bool on) {
  c->offer_h2 = on;
}
void tls_set_insecure(TlsConn* c, bool on) {
  c->insecure = on;
}
const uint8_t* tls_alpn_ptr(const TlsConn* c) {
  return c->alpn;
}
uint64_t tls_alpn_len(const TlsConn* c) {
  return c->alpn_len;
}
uint32_t tls_suite(const TlsConn* c) {
  return c->suite;
}
uint32_t tls_verify_reason(const TlsConn* c) {
  return c->verify_reason;
}
bool tls_established(const TlsConn* c) {
  return c->established;
}
void quickack_set(uint64_t v) {
  g_quickack = v;
}
uint64_t quickack_get() {
  return g_quickack;
}

}  // namespace tls

namespace tls12 {

Tls12Conn* tls12_new(Tls12Conn* c) {
  std::memset(c, 0, sizeof *c);
  c->verify_reason = 1;
  return c;
}

bool tls12_init(Tls12Conn* c, net::NetConn* sock, x509::TrustStore* trust, const uint8_t* host,
                uint64_t host_len, uint64_t now) {
  if (host_len > 255) return false;
  c->sock = sock;
  c->trust = trust;
  std::memcpy(c->host, host, host_len);
  c->host_len = host_len;
  c->now = now;
  return true;
}

void tls12_free(Tls12Conn*) {}
uint32_t tls12_handshake(Tls12Conn*) {
  return 12;
}  // Unsupported in the TLS 1.2 numbering
tls::TlsIo tls12_read(Tls12Conn*, uint8_t*, uint64_t) {
  return {1, 0};
}
uint32_t tls12_write(Tls12Conn*, const uint8_t*, uint64_t) {
  return 1;
}
void tls12_close(Tls12Conn* c) {
  c->closed = 1;
}
uint32_t tls12_err_num(uint32_t status) {
  return status >= 1 && status <= 14 ? status : 14;
}
void tls12_set_h2(Tls12Conn* c, bool on) {
  c->offer_h2 = on;
}
void tls12_set_insecure(Tls12Conn* c, bool on) {
  c->insecure = on;
}
const uint8_t* tls12_alpn_ptr(const Tls12Conn* c) {
  return c->alpn;
}
uint64_t tls12_alpn_len(const Tls12Conn* c) {
  return c->alpn_len;
}
uint32_t tls12_suite(const Tls12Conn* c) {
  return c->suite;
}
uint32_t tls12_verify_reason(const Tls12Conn* c) {
  return c->verify_reason;
}

}  // namespace tls12
