// STAND-IN for the TLS 1.2 client until the real one lands: the record and
// calls the connection pool uses, under their real names. Every handshake
// answers that TLS 1.2 is not available (Unsupported, 12 in the TLS 1.2
// numbering), so a server without TLS 1.3 ends with the Tls error.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"
#include "std/sys/net.h"
#include "tls/tls13/tls.h"
#include "tls/x509/x509.h"

namespace tls12 {

struct Tls12Conn {
  net::NetConn* sock;
  x509::TrustStore* trust;
  uint8_t host[256];
  uint64_t host_len;
  uint8_t alpn[32];
  uint64_t alpn_len;
  bool offer_h2;
  uint32_t suite;
  bool established;
  uint8_t closed;
  uint32_t verify_reason;
  uint64_t now;
  bool insecure;
};

Tls12Conn* tls12_new(Tls12Conn* c);
bool tls12_init(Tls12Conn* c, net::NetConn* sock, x509::TrustStore* trust, const uint8_t* host,
                uint64_t host_len, uint64_t now);
void tls12_free(Tls12Conn* c);
uint32_t tls12_handshake(Tls12Conn* c);
tls::TlsIo tls12_read(Tls12Conn* c, uint8_t* dst, uint64_t cap);
uint32_t tls12_write(Tls12Conn* c, const uint8_t* data, uint64_t n);
void tls12_close(Tls12Conn* c);
uint32_t tls12_err_num(uint32_t status);
void tls12_set_h2(Tls12Conn* c, bool on);
void tls12_set_insecure(Tls12Conn* c, bool on);
const uint8_t* tls12_alpn_ptr(const Tls12Conn* c);
uint64_t tls12_alpn_len(const Tls12Conn* c);
uint32_t tls12_suite(const Tls12Conn* c);
uint32_t tls12_verify_reason(const Tls12Conn* c);

}  // namespace tls12
