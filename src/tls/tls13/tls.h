// The TLS 1.3 client (RFC 8446) over one TCP socket: the connection record
// with its buffers, secrets and counters; the record layer (records, AEAD
// protection with AES-128-GCM or ChaCha20-Poly1305, handshake message
// reassembly); installing the traffic keys; the ClientHello and ServerHello;
// the full handshake with X25519 and certificate-based server
// authentication; and application data after it.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"
#include "std/sys/net.h"
#include "tls/x509/x509.h"

namespace tls {

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

// Statuses of the TLS 1.3 client: 0 success, else one of these.
enum TlsErr : uint32_t {
  kTlsIo = 1,
  kTlsClosed = 2,
  kTlsProtocol = 3,
  kTlsVersion = 4,
  kTlsGroup = 5,
  kTlsSuite = 6,
  kTlsRetry = 7,
  kTlsAlert = 8,
  kTlsCertificate = 9,
  kTlsSignature = 10,
  kTlsFinished = 11,
  kTlsDecrypt = 12,
  kTlsUnsupported = 13,
  kTlsTooLarge = 14,
  kTlsRandom = 15,
};

// The number 1-15 of a TlsErr.
uint32_t tls_err_num(uint32_t err);
// Appends the error's name ("Io", "Closed", ...) to out; nothing for a value
// that is no TlsErr.
void tls_err_name(uint32_t err, rt::RtBuf* out);
// Sets *flag to 1 and appends "ERR", the name and a line feed. Returns 0.
uint32_t tls_fail_into(rt::RtBuf* out, uint32_t err, uint8_t* flag);
uint32_t tls_fail_len(rt::RtBuf* out, uint32_t err, uint8_t* flag);

// ---------------------------------------------------------------------------
// The connection
// ---------------------------------------------------------------------------

inline constexpr uint64_t kRecordMax = 16640;        // 2^14 + 256
inline constexpr uint64_t kHandshakeMax = 65536;     // longest handshake message
inline constexpr uint64_t kAppRecordMax = 16384;     // application data per record
inline constexpr uint32_t kSuiteAes128Gcm = 0x1301;  // TLS_AES_128_GCM_SHA256
inline constexpr uint32_t kSuiteChacha = 0x1303;     // TLS_CHACHA20_POLY1305_SHA256

// One client connection. A plain record made and reset in place by its
// owner; only the six buffers own memory (released by tls_free).
struct TlsConn {
  net::NetConn* sock;       // not owned
  x509::TrustStore* trust;  // not owned
  rt::RtBuf rx;             // received bytes not yet consumed as records
  uint64_t rx_pos;
  rt::RtBuf record;  // content of the last record read
  rt::RtBuf hs;      // handshake bytes being reassembled
  uint64_t hs_pos;
  rt::RtBuf cert_msg;    // copy of the server's Certificate body
  rt::RtBuf transcript;  // every handshake message, ClientHello first
  rt::RtBuf app;         // decrypted application data not yet handed out
  uint64_t app_pos;
  uint8_t host[256];
  uint64_t host_len;
  uint8_t alpn[32];
  uint64_t alpn_len;
  bool offer_h2;
  uint32_t suite;
  uint64_t key_len;  // 16 or 32 once the ServerHello is accepted
  uint8_t write_key[32];
  uint8_t write_iv[12];
  uint64_t write_seq;
  uint8_t read_key[32];
  uint8_t read_iv[12];
  uint64_t read_seq;
  bool protected_;  // records are AEAD-protected both ways
  uint8_t hs_secret[32];
  uint8_t master_secret[32];
  uint8_t client_hs_secret[32];
  uint8_t server_hs_secret[32];
  uint8_t priv_key[32];
  uint8_t pub_key[32];
  bool established;
  bool truncated;  // the peer ended the stream without close_notify
  bool closed;
  uint32_t verify_reason;  // CertReason of the last chain check; 1 before one
  uint64_t chain_depth;
  uint64_t peer_cert_count;
  uint32_t alert_desc;
  uint64_t now;  // seconds since 1970, for certificate validity
  uint64_t records_in;
  uint64_t records_out;
  uint64_t handshake_bytes;
  bool insecure;  // overridable certificate failures are accepted
};

// Clears every field; verify_reason becomes 1. Maps nothing.
TlsConn* tls_new(TlsConn* c);
// False (nothing stored) for a host name over 255 bytes.
bool tls_init(TlsConn* c, net::NetConn* sock, x509::TrustStore* trust, const uint8_t* host,
              uint64_t host_len, uint64_t now);
// Unmaps the six buffers; other fields keep their values.
void tls_free(TlsConn* c);
// The full handshake: 0 when established, else a TlsErr.
uint32_t tls_handshake(TlsConn* c);

// The result of a read: a status and, on status 0, the count (0 = end of
// stream).
struct TlsIo {
  uint32_t status;
  uint64_t count;
};

TlsIo tls_read(TlsConn* c, uint8_t* dst, uint64_t cap);
uint32_t tls_write(TlsConn* c, const uint8_t* data, uint64_t len);
// Sends one close_notify once the connection is established.
void tls_close(TlsConn* c);

inline bool tls_established(const TlsConn* c) {
  return c->established;
}
inline void tls_set_insecure(TlsConn* c, bool on) {
  c->insecure = on;
}
inline uint32_t tls_verify_reason(const TlsConn* c) {
  return c->verify_reason;
}
inline uint64_t tls_chain_depth(const TlsConn* c) {
  return c->chain_depth;
}
inline uint64_t tls_peer_cert_count(const TlsConn* c) {
  return c->peer_cert_count;
}
inline uint32_t tls_suite(const TlsConn* c) {
  return c->suite;
}
inline void tls_set_h2(TlsConn* c, bool on) {
  c->offer_h2 = on;
}
inline const uint8_t* tls_alpn_ptr(const TlsConn* c) {
  return c->alpn;
}
inline uint64_t tls_alpn_len(const TlsConn* c) {
  return c->alpn_len;
}
inline bool tls_truncated(const TlsConn* c) {
  return c->truncated;
}
inline uint64_t tls_gepuffert(const TlsConn* c) {
  return c->app.len > c->app_pos ? c->app.len - c->app_pos : 0;
}
inline uint64_t tls_records_in(const TlsConn* c) {
  return c->records_in;
}
inline uint64_t tls_records_out(const TlsConn* c) {
  return c->records_out;
}
inline uint64_t tls_handshake_bytes(const TlsConn* c) {
  return c->handshake_bytes;
}
inline uint32_t tls_alert_desc(const TlsConn* c) {
  return c->alert_desc;
}

// The process-wide switch (1 at start): set TCP_QUICKACK before every
// receive.
void quickack_set(uint64_t value);
uint64_t quickack_get();

// ---------------------------------------------------------------------------
// Record layer
// ---------------------------------------------------------------------------

// Content types.
inline constexpr uint32_t kChangeCipherSpec = 20;
inline constexpr uint32_t kAlert = 21;
inline constexpr uint32_t kHandshake = 22;
inline constexpr uint32_t kApplicationData = 23;

// True when at least `need` unread bytes are in rx. False otherwise, with
// *err 1 for a socket error or a buffer that cannot grow, 0 when the peer
// ended the stream.
bool fill(TlsConn* c, uint64_t need, uint8_t* err);
// Writes all bytes to the socket.
bool send_raw(TlsConn* c, const uint8_t* data, uint64_t len);
uint32_t be16(const uint8_t* buf, uint64_t off);
uint32_t be24(const uint8_t* buf, uint64_t off);
// Append big-endian; a byte that cannot be appended is dropped.
void push16(rt::RtBuf* out, uint32_t value);
void push24(rt::RtBuf* out, uint32_t value);
// The 12-byte per-record nonce: iv with seq XORed into its last 8 bytes.
void make_nonce(const uint8_t* iv, uint64_t seq, uint8_t* out);
bool aead_open_suite(const TlsConn* c, const uint8_t* nonce, const uint8_t* aad, uint64_t aad_len,
                     const uint8_t* in, uint64_t in_len, uint8_t* out);
bool aead_seal_suite(const TlsConn* c, const uint8_t* nonce, const uint8_t* aad, uint64_t aad_len,
                     const uint8_t* in, uint64_t in_len, uint8_t* out);
// One record: its content in c->record, its (inner) type in *type.
uint32_t read_record(TlsConn* c, uint32_t* type);
bool write_record(TlsConn* c, uint32_t type, const uint8_t* data, uint64_t len);
// The next complete handshake message: its body is the *len bytes at
// offset *off of c->hs (valid until the next call); appended to the
// transcript.
uint32_t next_handshake(TlsConn* c, uint32_t* type, uint64_t* off, uint64_t* len);
bool send_alert(TlsConn* c, uint8_t level, uint8_t description);

// The socket steps the TLS 1.2 client shares: fills rx from the socket in
// chunks of `chunk` bytes (setting TCP_QUICKACK first when asked), and
// writes every byte.
bool fill_from(net::NetConn* sock, rt::RtBuf* rx, uint64_t* rx_pos, uint64_t need, uint64_t chunk,
               bool quickack, uint8_t* err);
bool send_all(net::NetConn* sock, const uint8_t* data, uint64_t len);
// Takes the next complete handshake message out of hs when it is all there
// (appending it to the transcript and counting its bytes): 1 taken, 0 more
// bytes needed, -1 a length above 65536.
int32_t take_handshake(rt::RtBuf* hs, uint64_t* hs_pos, rt::RtBuf* transcript,
                       uint64_t* handshake_bytes, uint32_t* type, uint64_t* off, uint64_t* len);
// ChaCha20-Poly1305 sealing composed as RFC 8439 section 2.8 builds it: the
// Poly1305 key from block 0, the data encrypted from block 1, the tag
// written after the ciphertext.
void chacha_seal(const uint8_t* key, const uint8_t* nonce, const uint8_t* aad, uint64_t aad_len,
                 const uint8_t* in, uint64_t in_len, uint8_t* out);
// Moves the unread bytes of a buffer to its front.
void compact(rt::RtBuf* b, uint64_t* pos);
// XOR of every byte pair OR-ed together: 0 when equal, whatever the place of
// a difference.
uint8_t diff_bytes(const uint8_t* a, const uint8_t* b, uint64_t n);

// ---------------------------------------------------------------------------
// Steps both clients take alike on their connection records (TlsConn and
// the TLS 1.2 client's record name these fields the same)
// ---------------------------------------------------------------------------

template <typename Conn>
bool conn_init(Conn* c, net::NetConn* sock, x509::TrustStore* trust, const uint8_t* host,
               uint64_t host_len, uint64_t now) {
  if (host_len > 255) return false;
  c->sock = sock;
  c->trust = trust;
  rt::mem_copy(c->host, host, host_len);
  c->host_len = host_len;
  c->now = now;
  return true;
}

inline void buf_release(rt::RtBuf* b) {
  rt::buf_free(b);
  *b = rt::RtBuf{};
}

template <typename Conn>
void conn_free(Conn* c) {
  buf_release(&c->rx);
  buf_release(&c->record);
  buf_release(&c->hs);
  buf_release(&c->cert_msg);
  buf_release(&c->transcript);
  buf_release(&c->app);
}

// Hands out up to cap bytes of decrypted application data; the count.
template <typename Conn>
uint64_t take_app(Conn* c, uint8_t* dst, uint64_t cap) {
  uint64_t n = c->app.len - c->app_pos;
  if (n > cap) n = cap;
  rt::mem_copy(dst, c->app.data + c->app_pos, n);
  c->app_pos += n;
  return n;
}

// Copies the Certificate body into cert_msg (the parsed certificates point
// into it); false when the buffer cannot hold it all.
bool copy_cert_msg(rt::RtBuf* cert_msg, const uint8_t* body, uint64_t len);

// The chain check of both handshakes: verifies the certificates for the
// connection's host, records the reason and depth, and tells whether the
// certificate is accepted (verified, or overridable for an insecure host).
template <typename Conn>
bool chain_accepted(Conn* c, const x509::Cert* certs, uint64_t count) {
  x509::ChainResult result;
  x509::CertReason reason =
      x509::verify_chain(c->trust, certs, count, c->host, c->host_len, c->now, &result);
  c->verify_reason = reason;
  c->chain_depth = result.links;
  return reason == x509::kCertOk || (c->insecure && x509::reason_overridable(reason));
}

// A plaintext record (header and data) into out; false when out cannot
// hold it.
bool plain_record(rt::RtBuf* out, uint32_t type, const uint8_t* data, uint64_t len);

// ---------------------------------------------------------------------------
// Keys, hellos, handshake
// ---------------------------------------------------------------------------

// Derives the handshake secrets from the X25519 exchange with the server's
// 32-byte key share and installs the handshake traffic keys.
bool install_handshake_keys(TlsConn* c, const uint8_t* server_share);
// Derives the master secret and installs the application traffic keys.
bool install_application_keys(TlsConn* c);

// The ClientHello message (type, length, body) into out. False when no
// random bytes could be had.
bool build_client_hello(TlsConn* c, rt::RtBuf* out);
// The extensions both ClientHellos carry alike: server_name with the host,
// and ALPN with "h2" (when asked) before "http/1.1".
void push_server_name(rt::RtBuf* ext, const uint8_t* host, uint64_t n);
void push_alpn(rt::RtBuf* ext, bool h2);
// The 32 bytes at off are the HelloRetryRequest random (RFC 8446 4.1.3).
bool is_retry(const uint8_t* buf, uint64_t off);
// Checks the ServerHello body; records suite and key_len; *key_off is the
// position in buf of the server's X25519 key share.
uint32_t parse_server_hello(TlsConn* c, const uint8_t* buf, uint64_t off, uint64_t len,
                            uint64_t* key_off);

void parse_encrypted_extensions(TlsConn* c, const uint8_t* base, uint64_t off, uint64_t len);
uint32_t parse_certificate(TlsConn* c, const uint8_t* base, uint64_t off, uint64_t len,
                           x509::Cert* certs, uint64_t* count);
// The content the server signs in its CertificateVerify, over the first
// transcript_len bytes of the transcript.
void certverify_content(const TlsConn* c, uint64_t transcript_len, rt::RtBuf* out);
uint32_t verify_certverify(TlsConn* c, const x509::Cert* certs, uint32_t scheme, const uint8_t* sig,
                           uint64_t sig_len, uint64_t transcript_len);
// A DER ECDSA signature checked with the certificate's EC key; n is the size
// of r and s (32 for P-256, 48 for P-384).
bool ecdsa_from_der(const x509::Cert* cert, const uint8_t* digest, uint64_t digest_len,
                    const uint8_t* sig, uint64_t sig_len, uint64_t n);
inline const uint8_t* leaf_mod(const x509::Cert* c) {
  return c->der + c->mod_off;
}
inline uint64_t leaf_modlen(const x509::Cert* c) {
  return c->mod_len;
}
inline const uint8_t* leaf_exp(const x509::Cert* c) {
  return c->der + c->exp_off;
}
inline uint64_t leaf_explen(const x509::Cert* c) {
  return c->exp_len;
}

}  // namespace tls
