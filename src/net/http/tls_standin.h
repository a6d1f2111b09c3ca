// STAND-IN for the TLS layer (the TLS 1.3 and TLS 1.2 clients and the trust
// store) until the real one lands: the records and calls the HTTP client
// uses, under their real names. Every handshake answers that TLS is not
// available (TLS 1.3: Unsupported, so no TLS 1.2 fallback is tried), so an
// "https" request ends with the HTTP client's Tls error while plain HTTP
// works fully. The trust store keeps DER certificates read from PEM text.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"
#include "std/sys/net.h"

namespace x509 {

inline constexpr uint64_t kStoreMax = 256;

struct TrustStore {
  rt::RtBuf der_buf;
  uint64_t cert_off[kStoreMax];
  uint64_t cert_len[kStoreMax];
  uint64_t cert_count;
  uint8_t distrust_hex[16][64];
  uint64_t distrust_count;
  uint8_t after_hex[16][64];
  uint64_t after_ts[16];
  uint64_t after_count;
};

void store_new(TrustStore* s);
void store_free(TrustStore* s);
uint64_t store_count(const TrustStore* s);
// Adds the DER of every "-----BEGIN CERTIFICATE-----" block; the number added.
uint64_t store_load_pem(TrustStore* s, const uint8_t* text, uint64_t n);

}  // namespace x509

namespace tls {

enum TlsErr : uint32_t { kTlsUnsupported = 13 };

struct TlsConn {
  net::NetConn* sock;
  x509::TrustStore* trust;
  uint8_t host[256];
  uint64_t host_len;
  uint8_t alpn[32];
  uint64_t alpn_len;
  bool offer_h2;
  uint32_t suite;
  bool established;
  bool closed;
  uint32_t verify_reason;
  uint64_t now;
  bool insecure;
};

TlsConn* tls_new(TlsConn* c);
bool tls_init(TlsConn* c, net::NetConn* sock, x509::TrustStore* trust, const uint8_t* host,
              uint64_t host_len, uint64_t now);
void tls_free(TlsConn* c);
uint32_t tls_handshake(TlsConn* c);
struct TlsIo {
  uint32_t status;
  uint64_t count;
};
TlsIo tls_read(TlsConn* c, uint8_t* dst, uint64_t cap);
uint32_t tls_write(TlsConn* c, const uint8_t* data, uint64_t n);
void tls_close(TlsConn* c);
uint32_t tls_err_num(uint32_t status);
void tls_set_h2(TlsConn* c, bool on);
void tls_set_insecure(TlsConn* c, bool on);
const uint8_t* tls_alpn_ptr(const TlsConn* c);
uint64_t tls_alpn_len(const TlsConn* c);
uint32_t tls_suite(const TlsConn* c);
uint32_t tls_verify_reason(const TlsConn* c);
bool tls_established(const TlsConn* c);
// The process-wide quick-acknowledge switch (1 at start).
void quickack_set(uint64_t v);
uint64_t quickack_get();

}  // namespace tls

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
