// STAND-IN for the TLS 1.2 client (see tls_standin.h): handshakes that
// answer "TLS 1.2 not available".
#include "net/http/tls_standin.h"

#include <cstring>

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
