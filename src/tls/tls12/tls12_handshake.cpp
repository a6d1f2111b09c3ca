// The TLS 1.2 client handshake (RFC 5246 section 7.3) with ECDHE over
// X25519 (RFC 8422): the server's certificate chain, its signed
// ServerKeyExchange, the key derivation over the PRF (with the extended
// master secret of RFC 7627 when agreed) and both Finished messages.
#include "std/crypto/pubkey/rsa.h"
#include "std/crypto/pubkey/x25519.h"
#include "std/crypto/random.h"
#include "tls/tls12/prf12.h"
#include "tls/tls12/tls12.h"

namespace tls12 {

namespace {

constexpr uint32_t kServerHello = 2;
constexpr uint32_t kCertificate = 11;
constexpr uint32_t kServerKeyExchange = 12;
constexpr uint32_t kCertificateRequest = 13;
constexpr uint32_t kServerHelloDone = 14;
constexpr uint32_t kFinished = 20;
constexpr uint8_t kFatal = 2;
constexpr uint8_t kUnknownCa = 48;

template <uint64_t N>
const uint8_t* label(const char (&text)[N]) {
  return reinterpret_cast<const uint8_t*>(text);
}

// Appends a handshake message to the transcript and sends it as one record.
bool send_message(Tls12Conn* c, const uint8_t* msg, uint64_t len) {
  rt::buf_push_bytes(&c->transcript, msg, len);
  c->handshake_bytes += len;
  return write_record(c, tls::kHandshake, msg, len);
}

// Copies the Certificate body, parses it and verifies the chain: 0 when the
// certificate is accepted.
uint32_t take_certificate(Tls12Conn* c, const uint8_t* body, uint64_t len, x509::Cert* certs) {
  if (!tls::copy_cert_msg(&c->cert_msg, body, len)) return kTls12Io;
  uint64_t count = 0;
  uint32_t st = parse_certificate(c, c->cert_msg.data, 0, len, certs, &count);
  if (st != 0) return st;
  c->peer_cert_count = count;
  if (tls::chain_accepted(c, certs, count)) return 0;
  send_alert(c, kFatal, kUnknownCa);
  return kTls12Certificate;
}

// The server's first flight after the ServerHello, up to ServerHelloDone.
uint32_t read_server_flight(Tls12Conn* c, x509::Cert* certs, bool* cert_requested) {
  bool cert_ok = false;
  bool kx_ok = false;
  for (;;) {
    uint32_t type = 0;
    uint64_t off = 0;
    uint64_t len = 0;
    uint32_t st = next_handshake(c, &type, &off, &len);
    if (st != 0) return st;
    if (type == kCertificate) {
      st = take_certificate(c, c->hs.data + off, len, certs);
      if (st != 0) return st;
      cert_ok = true;
    } else if (type == kServerKeyExchange) {
      if (!cert_ok) return kTls12Protocol;
      uint64_t key_off = 0;
      uint64_t key_len = 0;
      st = parse_ske(c, c->hs.data, off, len, &certs[0], &key_off, &key_len);
      if (st != 0) return st;
      rt::mem_copy(c->server_pub_key, c->hs.data + key_off, 32);
      kx_ok = true;
    } else if (type == kServerHelloDone) {
      return cert_ok && kx_ok ? 0u : uint32_t{kTls12Protocol};
    } else if (type == kCertificateRequest) {
      *cert_requested = true;
    }
    // Anything else is ignored.
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Key steps
// ---------------------------------------------------------------------------

void transcript_hash(const Tls12Conn* c, uint64_t len, uint8_t* out) {
  prf12::hash_msgs(c->prf_hash == 1 ? 1 : 0, c->transcript.data, len, out);
}

bool install_keys(Tls12Conn* c, const uint8_t* pre_master, uint64_t len) {
  uint32_t sel = c->prf_hash;
  if (c->ems) {
    uint8_t session_hash[48];
    transcript_hash(c, c->transcript.len, session_hash);
    uint64_t h = c->prf_hash == 1 ? 48 : 32;
    if (!prf12::prf(sel, pre_master, len, label("extended master secret"), 22, session_hash, h,
                    c->master_secret, 48))
      return false;
  } else {
    uint8_t seed[64];
    rt::mem_copy(seed, c->client_random, 32);
    rt::mem_copy(seed + 32, c->server_random, 32);
    if (!prf12::prf(sel, pre_master, len, label("master secret"), 13, seed, 64, c->master_secret,
                    48))
      return false;
  }
  uint64_t iv_len = c->chacha ? 12 : 4;
  uint64_t block_len = 2 * c->key_len + 2 * iv_len;
  if (block_len > 128) return false;
  uint8_t seed[64];
  rt::mem_copy(seed, c->server_random, 32);
  rt::mem_copy(seed + 32, c->client_random, 32);
  uint8_t block[128];
  if (!prf12::prf(sel, c->master_secret, 48, label("key expansion"), 13, seed, 64, block,
                  block_len))
    return false;
  uint64_t k = c->key_len;
  rt::mem_copy(c->write_key, block, k);
  rt::mem_copy(c->read_key, block + k, k);
  rt::mem_copy(c->write_iv, block + 2 * k, iv_len);
  rt::mem_copy(c->read_iv, block + 2 * k + iv_len, iv_len);
  return true;
}

bool finished_verify(const Tls12Conn* c, uint64_t n, bool client, uint8_t* out) {
  uint8_t digest[48];
  transcript_hash(c, n, digest);
  uint64_t h = c->prf_hash == 1 ? 48 : 32;
  return prf12::prf(c->prf_hash, c->master_secret, 48,
                    label(client ? "client finished" : "server finished"), 15, digest, h, out, 12);
}

// ---------------------------------------------------------------------------
// Certificate and ServerKeyExchange
// ---------------------------------------------------------------------------

uint32_t parse_certificate(Tls12Conn* c, const uint8_t* buf, uint64_t off, uint64_t len,
                           x509::Cert* certs, uint64_t* count) {
  (void)c;
  if (len < 3) return kTls12Protocol;
  uint64_t list = be24(buf, off);
  if (list > len - 3) return kTls12Protocol;
  uint64_t p = off + 3;
  const uint64_t end = p + list;
  uint64_t taken = 0;
  while (end - p >= 3 && taken < x509::kChainMax) {
    uint64_t n = be24(buf, p);
    p += 3;
    if (n > end - p) return kTls12Protocol;
    if (!x509::cert_parse(&certs[taken], buf + p, n)) return kTls12Certificate;
    taken++;
    p += n;
  }
  *count = taken;
  return taken == 0 ? uint32_t{kTls12Certificate} : 0u;
}

void ske_content(const Tls12Conn* c, const uint8_t* params, uint64_t params_len, rt::RtBuf* out) {
  rt::buf_push_bytes(out, c->client_random, 32);
  rt::buf_push_bytes(out, c->server_random, 32);
  rt::buf_push_bytes(out, params, params_len);
}

bool ecdsa_from_der(const x509::Cert* leaf, const uint8_t* digest, uint64_t digest_len,
                    const uint8_t* sig, uint64_t sig_len, uint64_t n) {
  return tls::ecdsa_from_der(leaf, digest, digest_len, sig, sig_len, n);
}

uint32_t verify_ske(Tls12Conn* c, const x509::Cert* leaf, uint32_t scheme, const uint8_t* sig,
                    uint64_t sig_len, const uint8_t* params, uint64_t params_len) {
  uint32_t first = scheme >> 8;
  uint32_t second = scheme & 0xFF;
  uint32_t by = first == 8 ? second : first;
  uint32_t hash = by == 4 ? rsa::kSha256 : by == 5 ? rsa::kSha384 : by == 6 ? rsa::kSha512 : 0;
  if (hash == 0) return kTls12Unsupported;
  if (first != 8 && second != 1 && second != 3) return kTls12Unsupported;
  rt::RtBuf content{};
  ske_content(c, params, params_len, &content);
  uint8_t digest[64];
  bool hashed = rsa::hash_of(hash, content.data, content.len, digest);
  rt::buf_free(&content);
  if (!hashed) return kTls12Signature;
  const uint8_t* mod = tls::leaf_mod(leaf);
  const uint8_t* exp = tls::leaf_exp(leaf);
  bool ok;
  if (first == 8) {
    ok = rsa::rsa_verify_pss(mod, leaf->mod_len, exp, leaf->exp_len, sig, sig_len, digest, hash);
  } else if (second == 1) {
    ok = rsa::rsa_verify_pkcs1(mod, leaf->mod_len, exp, leaf->exp_len, sig, sig_len, digest, hash);
  } else {
    uint64_t n = leaf->key_alg == x509::kKeyP384 ? 48 : 32;
    ok = ecdsa_from_der(leaf, digest, rsa::hash_size(hash), sig, sig_len, n);
  }
  return ok ? 0u : uint32_t{kTls12Signature};
}

uint32_t parse_ske(Tls12Conn* c, const uint8_t* buf, uint64_t off, uint64_t len,
                   const x509::Cert* leaf, uint64_t* key_off, uint64_t* key_len) {
  if (len < 4) return kTls12Protocol;
  const uint8_t* b = buf + off;
  if (b[0] != 3 || be16(b, 1) != kGroupX25519) return kTls12Group;  // named_curve x25519
  c->group = kGroupX25519;
  uint64_t k = b[3];
  if (4 + k > len) return kTls12Protocol;
  if (k != 32) return kTls12Group;
  *key_off = off + 4;
  *key_len = k;
  uint64_t p = 4 + k;
  if (len - p < 4) return kTls12Protocol;
  uint32_t scheme = be16(b, p);
  uint64_t sig_len = be16(b, p + 2);
  if (sig_len > len - p - 4) return kTls12Protocol;
  return verify_ske(c, leaf, scheme, b + p + 4, sig_len, b, 4 + k);
}

// ---------------------------------------------------------------------------
// The handshake
// ---------------------------------------------------------------------------

uint32_t tls12_handshake(Tls12Conn* c) {
  rt::RtBuf hello{};
  if (!build_client_hello(c, &hello)) {
    rt::buf_free(&hello);
    return kTls12Random;
  }
  bool sent = send_message(c, hello.data, hello.len);
  rt::buf_free(&hello);
  if (!sent) return kTls12Io;

  uint32_t type = 0;
  uint64_t off = 0;
  uint64_t len = 0;
  uint32_t st = next_handshake(c, &type, &off, &len);
  if (st != 0) return st;
  if (type != kServerHello) return kTls12Protocol;
  st = parse_server_hello(c, c->hs.data, off, len);
  if (st != 0) return st;

  x509::Cert certs[x509::kChainMax];
  for (x509::Cert& cert : certs) x509::cert_new(&cert);
  bool cert_requested = false;
  st = read_server_flight(c, certs, &cert_requested);
  if (st != 0) return st;

  if (!rnd::random_bytes(c->priv_key, 32)) return kTls12Random;
  if (!x25519::x25519_base(c->priv_key, c->pub_key)) return kTls12Random;
  uint8_t shared[32];
  if (!x25519::x25519(c->priv_key, c->server_pub_key, shared)) return kTls12Group;

  // This client has no certificate: asked for one, it sends an empty list
  // (RFC 5246 7.4.6).
  const uint8_t no_cert[7] = {kCertificate, 0, 0, 3, 0, 0, 0};
  if (cert_requested && !send_message(c, no_cert, sizeof no_cert)) return kTls12Io;
  uint8_t kx[37] = {16, 0, 0, 33, 32};  // ClientKeyExchange
  rt::mem_copy(kx + 5, c->pub_key, 32);
  if (!send_message(c, kx, sizeof kx)) return kTls12Io;
  if (!install_keys(c, shared, 32)) return kTls12Protocol;
  const uint8_t ccs = 1;
  if (!write_record(c, tls::kChangeCipherSpec, &ccs, 1)) return kTls12Io;
  c->write_protected = 1;
  c->write_seq = 0;

  uint8_t fin[16] = {kFinished, 0, 0, 12};
  if (!finished_verify(c, c->transcript.len, true, fin + 4)) return kTls12Protocol;
  if (!send_message(c, fin, sizeof fin)) return kTls12Io;
  uint64_t n = c->transcript.len;

  st = next_handshake(c, &type, &off, &len);
  if (st != 0) return st;
  if (type != kFinished) return kTls12Protocol;
  if (len != 12) return kTls12Finished;
  uint8_t expected[12];
  if (!finished_verify(c, n, false, expected)) return kTls12Protocol;
  if (tls::diff_bytes(c->hs.data + off, expected, 12) != 0) return kTls12Finished;
  c->established = 1;
  return 0;
}

}  // namespace tls12
