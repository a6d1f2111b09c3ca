// The TLS 1.3 client handshake (RFC 8446 section 4): key exchange with
// X25519, the server's certificate chain and CertificateVerify, both
// Finished messages, and the traffic keys installed on the way.
#include "net/dns/udp.h"
#include "std/crypto/hmac.h"
#include "std/crypto/pubkey/ecdsa.h"
#include "std/crypto/pubkey/rsa.h"
#include "std/crypto/pubkey/x25519.h"
#include "std/crypto/random.h"
#include "std/crypto/sha256.h"
#include "tls/tls13/keys.h"
#include "tls/tls13/tls.h"

namespace tls {

namespace {

// Handshake message types.
constexpr uint32_t kServerHello = 2;
constexpr uint32_t kEncryptedExtensions = 8;
constexpr uint32_t kCertificate = 11;
constexpr uint32_t kCertificateRequest = 13;
constexpr uint32_t kCertificateVerify = 15;
constexpr uint32_t kFinished = 20;
constexpr uint32_t kKeyUpdate = 24;

constexpr uint8_t kFatal = 2;
constexpr uint8_t kUnknownCa = 48;
constexpr uint8_t kHandshakeFailure = 40;
constexpr uint64_t kBreathSignature = 4;
constexpr uint32_t kExtAlpn = 16;

// SHA-256 of the first n bytes of the transcript.
void transcript_hash(const TlsConn* c, uint64_t n, uint8_t* out) {
  keys::transcript(c->transcript.data, n, out);
}

// The Finished verify_data of a traffic secret over the first n bytes of
// the transcript followed by `more` (the client's own Certificate message,
// which the transcript does not keep).
bool finished_value(const TlsConn* c, const uint8_t* secret, uint64_t n, const rt::RtBuf* more,
                    uint8_t* out) {
  uint8_t fk[32];
  if (!keys::expand(secret, "finished", nullptr, 0, fk, 32)) return false;
  sha256::Sha256 h;
  sha256::sha256_new(&h);
  sha256::sha256_update(&h, c->transcript.data, n);
  sha256::sha256_update(&h, more->data, more->len);
  uint8_t th[32];
  sha256::sha256_final(&h, th);
  hmac::hmac_sha256(fk, 32, th, 32, out);
  return true;
}

// Copies the Certificate body into cert_msg, parses it and verifies the
// chain: 0 when the certificate is accepted.
uint32_t take_certificate(TlsConn* c, const uint8_t* body, uint64_t len, x509::Cert* certs) {
  if (!copy_cert_msg(&c->cert_msg, body, len)) return kTlsIo;
  uint64_t count = 0;
  uint32_t st = parse_certificate(c, c->cert_msg.data, 0, len, certs, &count);
  if (st != 0) return st;
  c->peer_cert_count = count;
  if (chain_accepted(c, certs, count)) return 0;
  send_alert(c, kFatal, kUnknownCa);
  return kTlsCertificate;
}

// The client's second flight (its empty Certificate when one was asked
// for, then its Finished) and the application keys.
uint32_t finish(TlsConn* c, const rt::RtBuf* client_cert) {
  uint8_t fin[4 + 32] = {kFinished, 0, 0, 32};
  if (!finished_value(c, c->client_hs_secret, c->transcript.len, client_cert, fin + 4))
    return kTlsProtocol;
  if (client_cert->len > 0 && !write_record(c, kHandshake, client_cert->data, client_cert->len))
    return kTlsIo;
  if (!write_record(c, kHandshake, fin, sizeof fin)) return kTlsIo;
  if (!install_application_keys(c)) return kTlsProtocol;
  c->established = true;
  return 0;
}

}  // namespace

bool copy_cert_msg(rt::RtBuf* cert_msg, const uint8_t* body, uint64_t len) {
  cert_msg->len = 0;
  rt::buf_grow(cert_msg, len);
  if (cert_msg->cap < len) return false;  // never parse from a partial copy
  rt::buf_push_bytes(cert_msg, body, len);
  return true;
}

bool install_handshake_keys(TlsConn* c, const uint8_t* server_share) {
  uint8_t early[32];
  keys::key_schedule_early(early);
  uint8_t shared[32];
  if (!x25519::x25519(c->priv_key, server_share, shared)) return false;
  if (!keys::key_schedule_handshake(early, shared, 32, c->hs_secret)) return false;
  uint8_t th[32];
  transcript_hash(c, c->transcript.len, th);
  if (!keys::expand(c->hs_secret, "c hs traffic", th, 32, c->client_hs_secret, 32) ||
      !keys::expand(c->hs_secret, "s hs traffic", th, 32, c->server_hs_secret, 32))
    return false;
  if (!keys::expand(c->client_hs_secret, "key", nullptr, 0, c->write_key, c->key_len) ||
      !keys::expand(c->client_hs_secret, "iv", nullptr, 0, c->write_iv, 12) ||
      !keys::expand(c->server_hs_secret, "key", nullptr, 0, c->read_key, c->key_len) ||
      !keys::expand(c->server_hs_secret, "iv", nullptr, 0, c->read_iv, 12))
    return false;
  c->write_seq = 0;
  c->read_seq = 0;
  c->protected_ = true;
  return true;
}

bool install_application_keys(TlsConn* c) {
  if (!keys::key_schedule_master(c->hs_secret, c->master_secret)) return false;
  uint8_t th[32];
  transcript_hash(c, c->transcript.len, th);
  uint8_t client_ap[32];
  uint8_t server_ap[32];
  if (!keys::expand(c->master_secret, "c ap traffic", th, 32, client_ap, 32) ||
      !keys::expand(c->master_secret, "s ap traffic", th, 32, server_ap, 32))
    return false;
  if (!keys::expand(client_ap, "key", nullptr, 0, c->write_key, c->key_len) ||
      !keys::expand(client_ap, "iv", nullptr, 0, c->write_iv, 12) ||
      !keys::expand(server_ap, "key", nullptr, 0, c->read_key, c->key_len) ||
      !keys::expand(server_ap, "iv", nullptr, 0, c->read_iv, 12))
    return false;
  c->write_seq = 0;
  c->read_seq = 0;
  return true;
}

void parse_encrypted_extensions(TlsConn* c, const uint8_t* base, uint64_t off, uint64_t len) {
  if (len < 2) return;
  uint64_t end = off + 2 + be16(base, off);
  if (end > off + len) return;
  uint64_t p = off + 2;
  while (end - p >= 4) {
    uint32_t type = be16(base, p);
    uint64_t n = be16(base, p + 2);
    uint64_t data = p + 4;
    if (data + n > end) return;
    if (type == kExtAlpn && n >= 3) {
      uint64_t name = base[data + 2];
      if (name <= 32 && 3 + name <= n) {
        rt::mem_copy(c->alpn, base + data + 3, name);
        c->alpn_len = name;
      }
    }
    p = data + n;
  }
}

uint32_t parse_certificate(TlsConn* c, const uint8_t* base, uint64_t off, uint64_t len,
                           x509::Cert* certs, uint64_t* count) {
  (void)c;
  const uint64_t body_end = off + len;
  if (len < 1) return kTlsProtocol;
  uint64_t p = off + 1 + base[off];  // certificate_request_context
  if (p + 3 > body_end) return kTlsProtocol;
  uint64_t end = p + 3 + be24(base, p);
  if (end > body_end) return kTlsProtocol;
  p += 3;
  uint64_t taken = 0;
  while (end - p >= 3 && taken < x509::kChainMax) {
    uint64_t n = be24(base, p);
    p += 3;
    if (n > end - p) return kTlsProtocol;
    if (!x509::cert_parse(&certs[taken], base + p, n)) return kTlsCertificate;
    taken++;
    p += n;
    // The entry's extensions are skipped unread.
    if (end - p < 2) break;
    uint64_t e = be16(base, p);
    if (e > end - p - 2) break;
    p += 2 + e;
  }
  if (taken == 0) return kTlsCertificate;
  *count = taken;
  return 0;
}

void certverify_content(const TlsConn* c, uint64_t transcript_len, rt::RtBuf* out) {
  static const char kContext[] = "TLS 1.3, server CertificateVerify";
  for (int i = 0; i < 64; i++) rt::buf_push(out, 0x20);
  rt::buf_push_bytes(out, kContext, sizeof kContext);  // with its 0x00 separator
  uint8_t th[32];
  transcript_hash(c, transcript_len, th);
  rt::buf_push_bytes(out, th, 32);
}

bool ecdsa_from_der(const x509::Cert* cert, const uint8_t* digest, uint64_t digest_len,
                    const uint8_t* sig, uint64_t sig_len, uint64_t n) {
  uint8_t r[48];
  uint8_t s[48];
  if (n > 48 || !x509::ecdsa_der_split(sig, sig_len, r, s, n)) return false;
  ecdsa::Curve curve;
  ecdsa::curve_new(&curve);
  if (cert->key_alg == x509::kKeyP256 && n == 32) {
    ecdsa::curve_p256(&curve);
  } else if (cert->key_alg == x509::kKeyP384 && n == 48) {
    ecdsa::curve_p384(&curve);
  } else {
    return false;
  }
  const uint8_t* q = x509::cert_ec_ptr(cert);
  return ecdsa::ecdsa_verify_fast(&curve, q, q + n, r, s, digest, digest_len);
}

uint32_t verify_certverify(TlsConn* c, const x509::Cert* certs, uint32_t scheme, const uint8_t* sig,
                           uint64_t sig_len, uint64_t transcript_len) {
  uint32_t hash = 0;
  bool pss = false;
  switch (scheme) {
    case 0x0804:
    case 0x0809:
      hash = rsa::kSha256, pss = true;
      break;
    case 0x0805:
    case 0x080A:
      hash = rsa::kSha384, pss = true;
      break;
    case 0x0806:
    case 0x080B:
      hash = rsa::kSha512, pss = true;
      break;
    case 0x0403:
      hash = rsa::kSha256;
      break;
    case 0x0503:
      hash = rsa::kSha384;
      break;
    default:
      return kTlsUnsupported;
  }
  rt::RtBuf content{};
  certverify_content(c, transcript_len, &content);
  uint8_t digest[64];
  bool ok = rsa::hash_of(hash, content.data, content.len, digest);
  rt::buf_free(&content);
  const x509::Cert* leaf = &certs[0];
  if (ok && pss) {
    ok = rsa::rsa_verify_pss(leaf_mod(leaf), leaf_modlen(leaf), leaf_exp(leaf), leaf_explen(leaf),
                             sig, sig_len, digest, hash);
  } else if (ok) {
    ok = ecdsa_from_der(leaf, digest, rsa::hash_size(hash), sig, sig_len,
                        hash == rsa::kSha256 ? 32 : 48);
  }
  return ok ? 0u : uint32_t{kTlsSignature};
}

uint32_t tls_handshake(TlsConn* c) {
  if (!rnd::random_bytes(c->priv_key, 32)) return kTlsRandom;
  if (!x25519::x25519_base(c->priv_key, c->pub_key)) return kTlsRandom;
  rt::RtBuf hello{};
  if (!build_client_hello(c, &hello)) {
    rt::buf_free(&hello);
    return kTlsRandom;
  }
  rt::buf_push_bytes(&c->transcript, hello.data, hello.len);
  c->handshake_bytes += hello.len;
  bool sent = write_record(c, kHandshake, hello.data, hello.len);
  rt::buf_free(&hello);
  if (!sent) return kTlsIo;
  const uint8_t ccs = 1;
  write_record(c, kChangeCipherSpec, &ccs, 1);

  uint32_t type = 0;
  uint64_t off = 0;
  uint64_t len = 0;
  uint32_t st = next_handshake(c, &type, &off, &len);
  if (st != 0) return st;
  if (type != kServerHello) return kTlsProtocol;
  uint64_t key_off = 0;
  st = parse_server_hello(c, c->hs.data, off, len, &key_off);
  if (st != 0) return st;
  if (!install_handshake_keys(c, c->hs.data + key_off)) return kTlsProtocol;

  x509::Cert certs[x509::kChainMax];
  for (x509::Cert& cert : certs) x509::cert_new(&cert);
  bool cert_ok = false;
  bool verify_ok = false;
  // Answer to a CertificateRequest: an empty Certificate message with the
  // request's context (RFC 8446 4.4.2), sent before the Finished.
  rt::RtBuf client_cert{};
  for (;;) {
    uint64_t before = c->transcript.len;
    st = next_handshake(c, &type, &off, &len);
    if (st != 0) break;
    const uint8_t* body = c->hs.data + off;
    if (type == kEncryptedExtensions) {
      parse_encrypted_extensions(c, c->hs.data, off, len);
    } else if (type == kCertificate) {
      st = take_certificate(c, body, len, certs);
      if (st != 0) break;
      cert_ok = true;
    } else if (type == kCertificateVerify) {
      st = kTlsProtocol;
      if (!cert_ok || len < 4) break;
      uint32_t scheme = be16(body, 0);
      uint64_t sig_len = be16(body, 2);
      if (4 + sig_len > len) break;
      udp::nb_breath(kBreathSignature);
      st = verify_certverify(c, certs, scheme, body + 4, sig_len, before);
      if (st != 0) break;
      verify_ok = true;
    } else if (type == kFinished) {
      st = kTlsSignature;
      if (!verify_ok) break;
      uint8_t expected[32];
      st = kTlsProtocol;
      const rt::RtBuf nothing{};
      if (!finished_value(c, c->server_hs_secret, before, &nothing, expected)) break;
      st = kTlsFinished;
      if (len != 32 || diff_bytes(body, expected, 32) != 0) break;
      st = 0;
      break;
    } else if (type == kKeyUpdate) {
      send_alert(c, kFatal, kHandshakeFailure);
      st = kTlsUnsupported;
      break;
    } else if (type == kCertificateRequest) {
      // This client has no certificate: it will answer with an empty list.
      uint64_t ctx = len > 0 ? body[0] : 0;
      if (len < 1 + ctx) ctx = 0;
      client_cert.len = 0;
      rt::buf_push(&client_cert, kCertificate);
      push24(&client_cert, static_cast<uint32_t>(1 + ctx + 3));
      rt::buf_push(&client_cert, static_cast<uint8_t>(ctx));
      rt::buf_push_bytes(&client_cert, body + 1, ctx);
      push24(&client_cert, 0);
    }
  }
  if (st == 0) st = finish(c, &client_cert);
  rt::buf_free(&client_cert);
  return st;
}

}  // namespace tls
