// The TLS 1.2 client (RFC 5246), the fallback for servers without TLS 1.3:
// ECDHE over X25519 with a signed ServerKeyExchange, AES-128-GCM (RFC 5288)
// or ChaCha20-Poly1305 (RFC 7905) records, full handshakes only. The
// connection record, the record layer, the key steps over the PRF, the
// hello messages, the ServerKeyExchange check and the handshake.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"
#include "std/sys/net.h"
#include "tls/tls13/tls.h"
#include "tls/x509/x509.h"

namespace tls12 {

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

// Statuses of the TLS 1.2 client: 0 success, else one of these. The HTTP
// client records a failure as 100 plus the number.
enum Tls12Err : uint32_t {
  kTls12Io = 1,
  kTls12Closed = 2,
  kTls12Protocol = 3,
  kTls12Version = 4,
  kTls12Group = 5,
  kTls12Suite = 6,
  kTls12Alert = 7,
  kTls12Certificate = 8,
  kTls12Signature = 9,
  kTls12Finished = 10,
  kTls12Decrypt = 11,
  kTls12Unsupported = 12,
  kTls12TooLarge = 13,
  kTls12Random = 14,
};

// The status itself for 1 to 14; any other value, 0 included, gives 14.
uint32_t tls12_err_num(uint32_t status);
void tls12_err_name(uint32_t status, rt::RtBuf* out);
// Sets *flag to 1 and appends "ERR", the name and a line feed. Returns 0.
uint32_t tls12_fail_into(rt::RtBuf* out, uint32_t status, uint8_t* flag);
uint32_t tls12_fail_len(rt::RtBuf* out, uint32_t status, uint8_t* flag);

// ---------------------------------------------------------------------------
// The connection
// ---------------------------------------------------------------------------

inline constexpr uint64_t kRecordMax = 18432;  // 2^14 + 2048
inline constexpr uint32_t kGroupX25519 = 29;

// One client connection: a plain record that holds no pointer into itself,
// so its owner may move it by copying. Only the six buffers own memory.
struct Tls12Conn {
  net::NetConn* sock;       // not owned
  x509::TrustStore* trust;  // not owned
  rt::RtBuf rx;
  uint64_t rx_pos;
  rt::RtBuf record;  // payload of the last record read (opened once protected)
  rt::RtBuf hs;
  uint64_t hs_pos;
  rt::RtBuf cert_msg;
  rt::RtBuf transcript;  // every handshake message sent and received
  rt::RtBuf app;
  uint64_t app_pos;
  uint8_t host[256];
  uint64_t host_len;
  uint8_t alpn[32];
  uint64_t alpn_len;
  uint8_t offer_h2;
  uint32_t suite;
  uint32_t prf_hash;  // 0 SHA-256, 1 SHA-384
  uint64_t key_len;   // 16 or 32
  uint8_t chacha;
  uint8_t write_key[32];
  uint8_t read_key[32];
  uint8_t write_iv[12];
  uint8_t read_iv[12];
  uint64_t write_seq;
  uint64_t read_seq;
  uint8_t write_protected;
  uint8_t read_protected;
  uint8_t client_random[32];
  uint8_t server_random[32];
  uint8_t master_secret[48];
  uint8_t priv_key[32];
  uint8_t pub_key[32];
  uint8_t server_pub_key[32];
  uint32_t group;
  uint8_t established;
  uint8_t truncated;  // never set: an end without close_notify is Closed
  uint8_t closed;
  uint32_t verify_reason;
  uint64_t chain_depth;
  uint64_t peer_cert_count;
  uint32_t alert_desc;
  uint64_t now;
  uint64_t records_in;
  uint64_t records_out;
  uint64_t handshake_bytes;
  uint8_t insecure;
  uint8_t ems;  // the server agreed to the extended master secret
};

// Resets every field: key_len 16, group 29, verify_reason 1, all else zero.
Tls12Conn* tls12_new(Tls12Conn* c);
// False (nothing changed) for a host name over 255 bytes.
bool tls12_init(Tls12Conn* c, net::NetConn* sock, x509::TrustStore* trust, const uint8_t* host,
                uint64_t host_len, uint64_t now);
void tls12_free(Tls12Conn* c);
uint32_t tls12_handshake(Tls12Conn* c);
uint32_t tls12_write(Tls12Conn* c, const uint8_t* data, uint64_t len);
tls::TlsIo tls12_read(Tls12Conn* c, uint8_t* dst, uint64_t cap);
void tls12_close(Tls12Conn* c);

inline bool tls12_established(const Tls12Conn* c) {
  return c->established != 0;
}
inline uint32_t tls12_suite(const Tls12Conn* c) {
  return c->suite;
}
inline void tls12_set_insecure(Tls12Conn* c, bool on) {
  c->insecure = on ? 1 : 0;
}
inline uint32_t tls12_verify_reason(const Tls12Conn* c) {
  return c->verify_reason;
}
inline uint64_t tls12_chain_depth(const Tls12Conn* c) {
  return c->chain_depth;
}
inline uint64_t tls12_peer_cert_count(const Tls12Conn* c) {
  return c->peer_cert_count;
}
inline void tls12_set_h2(Tls12Conn* c, bool on) {
  c->offer_h2 = on ? 1 : 0;
}
inline const uint8_t* tls12_alpn_ptr(const Tls12Conn* c) {
  return c->alpn;
}
inline uint64_t tls12_alpn_len(const Tls12Conn* c) {
  return c->alpn_len;
}
inline uint64_t tls12_gepuffert(const Tls12Conn* c) {
  return c->app_pos < c->app.len ? c->app.len - c->app_pos : 0;
}
inline uint64_t tls12_records_in(const Tls12Conn* c) {
  return c->records_in;
}
inline uint64_t tls12_records_out(const Tls12Conn* c) {
  return c->records_out;
}
inline uint64_t tls12_handshake_bytes(const Tls12Conn* c) {
  return c->handshake_bytes;
}
inline bool tls12_truncated(const Tls12Conn* c) {
  return c->truncated != 0;
}
inline uint32_t tls12_alert_desc(const Tls12Conn* c) {
  return c->alert_desc;
}

// ---------------------------------------------------------------------------
// Record layer
// ---------------------------------------------------------------------------

using tls::be16;
using tls::be24;
using tls::push16;
using tls::push24;

bool fill(Tls12Conn* c, uint64_t need, uint8_t* err);
bool send_raw(Tls12Conn* c, const uint8_t* data, uint64_t len);
uint32_t read_record(Tls12Conn* c, uint32_t* type);
// Callers keep the payload at or below 16384 bytes.
bool write_record(Tls12Conn* c, uint32_t type, const uint8_t* data, uint64_t len);
uint32_t next_handshake(Tls12Conn* c, uint32_t* type, uint64_t* off, uint64_t* len);
bool send_alert(Tls12Conn* c, uint8_t level, uint8_t description);
// The 13 bytes of additional data: sequence number, type, 03 03, length.
void make_aad(uint64_t seq, uint32_t type, uint64_t len, uint8_t* out);
// RFC 7905: the IV XOR (4 zero bytes || sequence number).
void chacha_nonce(const uint8_t* iv, uint64_t seq, uint8_t* out);
// RFC 5288: the 4-byte implicit IV || the 8-byte explicit nonce.
void gcm_nonce(const uint8_t* iv, const uint8_t* explicit_nonce, uint8_t* out);
void put_be64(uint8_t* bytes, uint64_t off, uint64_t value);

// ---------------------------------------------------------------------------
// Keys, hellos, ServerKeyExchange, handshake
// ---------------------------------------------------------------------------

// The master secret (classic, or extended over the session hash when ems
// is set) and the key block into the connection's keys and IVs.
bool install_keys(Tls12Conn* c, const uint8_t* pre_master, uint64_t len);
// The digest of the first len bytes of the transcript.
void transcript_hash(const Tls12Conn* c, uint64_t len, uint8_t* out);
// The 12-byte verify_data of a Finished over the first n transcript bytes.
bool finished_verify(const Tls12Conn* c, uint64_t n, bool client, uint8_t* out);

// The ClientHello message into out; client_random holds its random.
bool build_client_hello(Tls12Conn* c, rt::RtBuf* out);
// The six ECDHE suites this code knows (C0 2F, C0 30, C0 2B, C0 2C, CC A8,
// CC A9).
bool suite_known(uint32_t suite);
// Records the suite's parameters; true when it is accepted.
bool apply_suite(Tls12Conn* c, uint32_t suite);
uint32_t parse_server_hello(Tls12Conn* c, const uint8_t* buf, uint64_t off, uint64_t len);

// Checks the ECDHE ServerKeyExchange and its signature by the leaf; on 0
// the server's 32-byte X25519 key is at *key_off of buf.
uint32_t parse_ske(Tls12Conn* c, const uint8_t* buf, uint64_t off, uint64_t len,
                   const x509::Cert* leaf, uint64_t* key_off, uint64_t* key_len);
// client_random || server_random || params into out: the signed content.
void ske_content(const Tls12Conn* c, const uint8_t* params, uint64_t params_len, rt::RtBuf* out);
uint32_t verify_ske(Tls12Conn* c, const x509::Cert* leaf, uint32_t scheme, const uint8_t* sig,
                    uint64_t sig_len, const uint8_t* params, uint64_t params_len);
bool ecdsa_from_der(const x509::Cert* leaf, const uint8_t* digest, uint64_t digest_len,
                    const uint8_t* sig, uint64_t sig_len, uint64_t n);

uint32_t parse_certificate(Tls12Conn* c, const uint8_t* buf, uint64_t off, uint64_t len,
                           x509::Cert* certs, uint64_t* count);

}  // namespace tls12
