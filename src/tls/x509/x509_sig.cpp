// Host names against a certificate's dNSNames or common name (RFC 6125
// wildcards of one whole left-most label), and issuer signatures over the
// TBSCertificate (RSA PKCS#1 v1.5, RSA-PSS, ECDSA on P-256 and P-384), with
// the process-wide cache of verified pairs.
#include "net/dns/atem_standin.h"
#include "net/dns/udp.h"
#include "std/crypto/pubkey/ecdsa.h"
#include "std/crypto/pubkey/rsa.h"
#include "std/crypto/sha1.h"
#include "std/crypto/sha256.h"
#include "tls/x509/der.h"
#include "tls/x509/x509.h"

namespace x509 {

namespace {

SigCache g_cache;

// The breathing turn given before a signature check (the wait layer's kind
// for connects, handshakes and signature checks).
constexpr uint64_t kBreathSignature = 4;

}  // namespace

uint8_t low(uint8_t b) {
  return b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b + 32) : b;
}

bool ci_same(const uint8_t* a, uint64_t a_off, uint64_t a_len, const uint8_t* b, uint64_t b_off,
             uint64_t b_len) {
  if (a_len != b_len) return false;
  for (uint64_t i = 0; i < a_len; i++)
    if (low(a[a_off + i]) != low(b[b_off + i])) return false;
  return true;
}

bool dns_match(const uint8_t* pattern, uint64_t p_off, uint64_t p_len, const uint8_t* host,
               uint64_t host_len) {
  if (p_len == 0 || host_len == 0) return false;
  if (p_len >= 2 && pattern[p_off] == '*' && pattern[p_off + 1] == '.') {
    // A wildcard needs at least two labels after it.
    bool dotted = false;
    for (uint64_t i = 2; i < p_len; i++)
      if (pattern[p_off + i] == '.') dotted = true;
    if (!dotted) return false;
    uint64_t dot = 0;
    while (dot < host_len && host[dot] != '.') dot++;
    if (dot == host_len) return false;
    return ci_same(pattern, p_off + 1, p_len - 1, host, dot, host_len - dot);
  }
  return ci_same(pattern, p_off, p_len, host, 0, host_len);
}

bool cert_name_matches(const Cert* cert, const uint8_t* host, uint64_t host_len) {
  if (cert->has_san) {
    der::DerReader r = der::der_open(cert->der, cert->san_off, cert->san_len);
    der::DerReader names;
    if (!der::der_enter(r, 0x30, &names)) return false;
    while (!der::der_done(names)) {
      uint32_t tag = 0;
      uint64_t off = 0;
      uint64_t len = 0;
      if (!der::der_read(names, &tag, &off, &len)) return false;
      if (tag == 0x82 && dns_match(cert->der, off, len, host, host_len)) return true;
    }
    return false;
  }
  if (cert->has_cn) return dns_match(cert->der, cert->cn_off, cert->cn_len, host, host_len);
  return false;
}

uint32_t hash_for(SigAlg alg) {
  switch (alg) {
    case kSigRsaSha256:
    case kSigRsaPss:
    case kSigEcdsaSha256:
      return rsa::kSha256;
    case kSigRsaSha384:
    case kSigEcdsaSha384:
      return rsa::kSha384;
    case kSigRsaSha512:
      return rsa::kSha512;
    case kSigRsaSha1:
      return rsa::kSha1;
    default:
      return kHashNone;
  }
}

bool ecdsa_split(const uint8_t* buf, uint64_t off, uint64_t len, uint8_t* r, uint8_t* s,
                 uint64_t n) {
  der::DerReader outer = der::der_open(buf, off, len);
  der::DerReader seq;
  if (!der::der_enter(outer, 0x30, &seq)) return false;
  uint8_t* outs[2] = {r, s};
  for (uint8_t* out : outs) {
    uint32_t tag = 0;
    uint64_t v_off = 0;
    uint64_t v_len = 0;
    if (!der::der_read(seq, &tag, &v_off, &v_len)) return false;
    if (tag != 0x02 || v_len == 0 || (buf[v_off] & 0x80) != 0) return false;
    while (v_len > 1 && buf[v_off] == 0) {
      v_off++;
      v_len--;
    }
    if (v_len > n) return false;
    for (uint64_t i = 0; i < n; i++) out[i] = 0;
    rt::mem_copy(out + (n - v_len), buf + v_off, v_len);
  }
  return true;
}

bool ecdsa_der_split(const uint8_t* sig, uint64_t len, uint8_t* r, uint8_t* s, uint64_t n) {
  return ecdsa_split(sig, 0, len, r, s, n);
}

bool sigc_key(const Cert* cert, const Cert* issuer, uint8_t* key) {
  if (cert->der == nullptr || cert->der_len == 0 || issuer->der == nullptr || issuer->der_len == 0)
    return false;
  sha256::sha256(cert->der, cert->der_len, key);
  sha256::sha256(issuer->der, issuer->der_len, key + 32);
  return true;
}

bool sigc_find(const uint8_t* key) {
  for (uint64_t i = 0; i < g_cache.count; i++)
    if (rt::mem_eq(g_cache.entries[i], key, 64)) return true;
  return false;
}

void sigc_put(const uint8_t* key) {
  rt::mem_copy(g_cache.entries[g_cache.next], key, 64);
  g_cache.next = (g_cache.next + 1) % 64;
  if (g_cache.count < 64) g_cache.count++;
}

uint64_t sigc_hits() {
  return g_cache.hits;
}

uint32_t verify_signature_by(const Cert* cert, const Cert* issuer) {
  // Worker threads never touch the cache: it belongs to the main thread.
  bool use_cache = !atem::off_main();
  uint8_t key[64];
  bool keyed = use_cache && sigc_key(cert, issuer, key);
  if (keyed && sigc_find(key)) {
    g_cache.hits++;
    return kCertOk;
  }
  udp::nb_breath(kBreathSignature);
  uint32_t r = verify_signature_by_raw(cert, issuer);
  if (r == kCertOk && keyed) sigc_put(key);
  return r;
}

uint32_t verify_signature_by_raw(const Cert* cert, const Cert* issuer) {
  uint32_t hash = hash_for(cert->sig_alg);
  if (hash == kHashNone) return kCertUnsupported;
  uint8_t digest[64];
  const uint8_t* tbs = cert->der + cert->tbs_off;
  if (hash == rsa::kSha1) {
    sha1::sha1(tbs, cert->tbs_len, digest);
  } else if (!rsa::hash_of(hash, tbs, cert->tbs_len, digest)) {
    return kCertUnsupported;
  }
  uint64_t digest_len = rsa::hash_size(hash);
  const uint8_t* sig = cert->der + cert->sig_off;

  if (cert->sig_alg == kSigEcdsaSha256 || cert->sig_alg == kSigEcdsaSha384) {
    ecdsa::Curve curve;
    ecdsa::curve_new(&curve);
    if (issuer->key_alg == kKeyP256) {
      ecdsa::curve_p256(&curve);
    } else if (issuer->key_alg == kKeyP384) {
      ecdsa::curve_p384(&curve);
    } else {
      return kCertUnsupported;
    }
    uint64_t n = curve.bytes;
    uint8_t r[48];
    uint8_t s[48];
    if (!ecdsa_split(cert->der, cert->sig_off, cert->sig_len, r, s, n)) return kCertBadSignature;
    const uint8_t* q = cert_ec_ptr(issuer);
    bool ok = ecdsa::ecdsa_verify_fast(&curve, q, q + n, r, s, digest, digest_len);
    return ok ? kCertOk : kCertBadSignature;
  }

  if (issuer->key_alg != kKeyRsa) return kCertUnsupported;
  bool ok;
  if (cert->sig_alg == kSigRsaPss) {
    // The PSS parameters are not read: SHA-256 with MGF1 over SHA-256.
    ok = rsa::rsa_verify_pss(cert_mod_ptr(issuer), issuer->mod_len, cert_exp_ptr(issuer),
                             issuer->exp_len, sig, cert->sig_len, digest, rsa::kSha256);
  } else {
    ok = rsa::rsa_verify_pkcs1(cert_mod_ptr(issuer), issuer->mod_len, cert_exp_ptr(issuer),
                               issuer->exp_len, sig, cert->sig_len, digest, hash);
  }
  return ok ? kCertOk : kCertBadSignature;
}

}  // namespace x509
