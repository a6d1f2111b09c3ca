// X.509 certificates (RFC 5280) for the TLS clients: the certificate parser
// that records positions into the caller's DER bytes, host-name matching and
// issuer signature checks with a small cache of verified pairs, the trust
// store of root certificates with its distrust lists, and chain
// verification with a reason for every refusal.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"

namespace x509 {

// ---------------------------------------------------------------------------
// Certificates
// ---------------------------------------------------------------------------

// Signature algorithms of a certificate's outer signatureAlgorithm.
using SigAlg = uint32_t;
inline constexpr SigAlg kSigUnknown = 0;
inline constexpr SigAlg kSigRsaSha256 = 1;
inline constexpr SigAlg kSigRsaSha384 = 2;
inline constexpr SigAlg kSigRsaSha512 = 3;
inline constexpr SigAlg kSigRsaSha1 = 4;
inline constexpr SigAlg kSigRsaPss = 5;
inline constexpr SigAlg kSigEcdsaSha256 = 6;
inline constexpr SigAlg kSigEcdsaSha384 = 7;

// Subject key kinds.
using KeyAlg = uint32_t;
inline constexpr KeyAlg kKeyUnknown = 0;
inline constexpr KeyAlg kKeyRsa = 1;
inline constexpr KeyAlg kKeyP256 = 2;
inline constexpr KeyAlg kKeyP384 = 3;

// One parsed certificate: positions (relative to der) of what verification
// needs. Owns nothing; der is borrowed and must outlive the record.
struct Cert {
  const uint8_t* der;
  uint64_t der_len;
  uint64_t tbs_body_off, tbs_body_len;  // contents of the TBSCertificate
  uint64_t tbs_off, tbs_len;            // the whole TBSCertificate: the signed bytes
  SigAlg sig_alg;
  uint64_t sig_off, sig_len;          // signature value without the unused-bits byte
  uint64_t issuer_off, issuer_len;    // contents of the issuer Name
  uint64_t subject_off, subject_len;  // contents of the subject Name
  uint64_t not_before, not_after;     // seconds since 1970-01-01T00:00:00Z
  KeyAlg key_alg;
  uint64_t mod_off, mod_len;    // RSA modulus, one leading zero byte removed
  uint64_t exp_off, exp_len;    // RSA exponent, likewise
  uint64_t ec_off, ec_len;      // EC point X || Y (64 or 96 bytes)
  uint64_t spki_off, spki_len;  // the whole SubjectPublicKeyInfo element
  uint64_t san_off, san_len;    // the subjectAltName GeneralNames element
  bool has_san;
  uint64_t cn_off, cn_len;  // value of the subject's (last) commonName
  bool has_cn;
  bool is_ca;
  bool has_basic_constraints;
  bool parsed;
};

// Clears every field.
void cert_new(Cert* cert);
// Parses one DER certificate of len bytes at der (bytes after it are
// ignored). False when the certificate is malformed or carries an unknown
// critical extension; parsed is set only on success.
bool cert_parse(Cert* cert, const uint8_t* der, uint64_t len);
// UTCTime (tag 0x17, YYMMDDHHMMSSZ) or GeneralizedTime (0x18,
// YYYYMMDDHHMMSSZ) at [off, off + len) into seconds since 1970.
bool parse_time(const uint8_t* buf, uint64_t off, uint64_t len, uint32_t tag, int64_t* out);
// Over the contents of a SubjectPublicKeyInfo in cert->der.
bool parse_spki(Cert* cert, uint64_t off, uint64_t len);
// Over the contents of the [3] extensions wrapper in cert->der.
bool parse_extensions(Cert* cert, uint64_t off, uint64_t len);
// Over the contents of a Name: records the last commonName.
void find_cn(Cert* cert, uint64_t off, uint64_t len);
// The signature algorithm of the OID content bytes at [off, off + len).
SigAlg sig_alg_of(const uint8_t* buf, uint64_t off, uint64_t len);
// The OID content bytes at [off, off + len) equal oid.
bool oid_is(const uint8_t* buf, uint64_t off, uint64_t len, const uint8_t* oid, uint64_t oid_len);
// 0-99 for two ASCII digits at off and off + 1, else -1.
int32_t digits2(const uint8_t* buf, uint64_t off);
// Days from 1970-01-01 to the date (proleptic Gregorian calendar).
int64_t days_from_civil(int64_t year, int64_t month, int64_t day);

inline bool cert_is_ca(const Cert* c) {
  return c->is_ca;
}
inline uint64_t cert_subject_off(const Cert* c) {
  return c->subject_off;
}
inline uint64_t cert_subject_len(const Cert* c) {
  return c->subject_len;
}
inline uint64_t cert_issuer_off(const Cert* c) {
  return c->issuer_off;
}
inline uint64_t cert_issuer_len(const Cert* c) {
  return c->issuer_len;
}
inline KeyAlg cert_key_alg(const Cert* c) {
  return c->key_alg;
}
inline SigAlg cert_sig_alg(const Cert* c) {
  return c->sig_alg;
}
inline uint64_t cert_not_before(const Cert* c) {
  return c->not_before;
}
inline uint64_t cert_not_after(const Cert* c) {
  return c->not_after;
}
inline const uint8_t* cert_mod_ptr(const Cert* c) {
  return c->der + c->mod_off;
}
inline uint64_t cert_mod_len(const Cert* c) {
  return c->mod_len;
}
inline const uint8_t* cert_exp_ptr(const Cert* c) {
  return c->der + c->exp_off;
}
inline uint64_t cert_exp_len(const Cert* c) {
  return c->exp_len;
}
inline const uint8_t* cert_ec_ptr(const Cert* c) {
  return c->der + c->ec_off;
}
// 3 when now is before notBefore, 2 when it is after notAfter, else 0.
uint32_t cert_time_ok(const Cert* c, uint64_t now);

// ---------------------------------------------------------------------------
// Host names and signatures
// ---------------------------------------------------------------------------

// Hash ids of the cryptography library: 1 SHA-1, 2 SHA-256, 3 SHA-384,
// 4 SHA-512.
inline constexpr uint32_t kHashNone = 0;

// A-Z mapped to a-z, every other byte unchanged.
uint8_t low(uint8_t b);
// Equal lengths and equal bytes after low().
bool ci_same(const uint8_t* a, uint64_t a_off, uint64_t a_len, const uint8_t* b, uint64_t b_off,
             uint64_t b_len);
// A dNSName pattern (exact, or "*." standing for exactly the first label of
// a host with at least two labels after the wildcard) against a host.
bool dns_match(const uint8_t* pattern, uint64_t p_off, uint64_t p_len, const uint8_t* host,
               uint64_t host_len);
// The dNSNames of the subjectAltName, or the common name when there is no
// subjectAltName, name the host.
bool cert_name_matches(const Cert* cert, const uint8_t* host, uint64_t host_len);
// The hash id of a certificate signature algorithm; 0 for none.
uint32_t hash_for(SigAlg alg);
// Splits a DER ECDSA-Sig-Value at [off, off + len) into r and s of n bytes
// each, big-endian and right-aligned.
bool ecdsa_split(const uint8_t* buf, uint64_t off, uint64_t len, uint8_t* r, uint8_t* s,
                 uint64_t n);
bool ecdsa_der_split(const uint8_t* sig, uint64_t len, uint8_t* r, uint8_t* s, uint64_t n);

// The process-wide cache of verified (certificate, issuer) pairs: SHA-256
// of the certificate's DER followed by SHA-256 of the issuer's DER. Used by
// the main thread only.
struct SigCache {
  uint8_t entries[64][64];
  uint64_t count;  // filled entries, 0..64
  uint64_t next;   // the entry the next insertion overwrites
  uint64_t hits;   // lookups answered from the cache
};

bool sigc_key(const Cert* cert, const Cert* issuer, uint8_t* key);
bool sigc_find(const uint8_t* key);
void sigc_put(const uint8_t* key);
uint64_t sigc_hits();
// 0 when the issuer's key verifies the certificate's signature, 6 when the
// signature is malformed or wrong, 8 when the algorithm or key kind is not
// supported. Verified pairs are remembered (main thread only).
uint32_t verify_signature_by(const Cert* cert, const Cert* issuer);
// The same check without the cache.
uint32_t verify_signature_by_raw(const Cert* cert, const Cert* issuer);

// ---------------------------------------------------------------------------
// Trust store and distrust lists
// ---------------------------------------------------------------------------

inline constexpr uint64_t kStoreMax = 256;
inline constexpr uint64_t kDistrustMax = 16;

// Root certificates as DER, one after the other in der_buf, and the keys
// added to the distrust lists. Key digests are the SHA-256 of the whole
// SubjectPublicKeyInfo as 64 lower-case hex characters.
struct TrustStore {
  rt::RtBuf der_buf;
  uint64_t cert_off[kStoreMax];
  uint64_t cert_len[kStoreMax];
  uint64_t cert_count;
  uint8_t distrust_hex[kDistrustMax][64];
  uint64_t distrust_count;
  uint8_t after_hex[kDistrustMax][64];
  uint64_t after_ts[kDistrustMax];
  uint64_t after_count;
};

void store_new(TrustStore* store);
// Releases the DER storage and forgets the certificates; the distrust lists
// keep their entries.
void store_free(TrustStore* store);
uint64_t store_count(const TrustStore* store);
// Adds the DER of every "-----BEGIN CERTIFICATE-----" block of the PEM
// text, up to 256 certificates in the store; returns the number added.
uint64_t store_load_pem(TrustStore* store, const uint8_t* text, uint64_t len);
// 0-63 in the standard Base64 alphabet, -1 for any other byte.
int32_t b64_value(uint8_t b);
// Appends the decoded bytes to out. White space is skipped; at most two
// "=" at the end.
bool base64_decode(const uint8_t* text, uint64_t len, rt::RtBuf* out);
// Two encoded Names are the same bytes.
bool same_name(const uint8_t* a, uint64_t a_off, uint64_t a_len, const uint8_t* b, uint64_t b_off,
               uint64_t b_len);
// "0"-"9" then "a"-"f" for 0-15.
uint8_t hex_digit(uint32_t v);
// The key digest of the certificate into out (64 bytes, no terminator).
void cert_spki_hex(const Cert* cert, uint8_t* out);
// Adds a 64-character lower-case digest to the store's distrust list.
bool store_distrust_add_hex(TrustStore* store, const uint8_t* hex);
// Adds a digest with its cut-off time to the distrust-after list.
bool store_distrust_after_add_hex(TrustStore* store, const uint8_t* hex, uint64_t cutoff);
// The key is on the built-in or the store's distrust list.
bool cert_distrusted(const TrustStore* store, const Cert* cert);
// The key is on a distrust-after list with a cut-off before time (the
// leaf's notBefore).
bool cert_distrust_after_hit(const TrustStore* store, const Cert* cert, uint64_t time);

// ---------------------------------------------------------------------------
// Chain verification
// ---------------------------------------------------------------------------

// The verdict of chain verification.
using CertReason = uint32_t;
inline constexpr CertReason kCertOk = 0;
inline constexpr CertReason kCertBadChain = 1;
inline constexpr CertReason kCertExpired = 2;
inline constexpr CertReason kCertNotYetValid = 3;
inline constexpr CertReason kCertNameMismatch = 4;
inline constexpr CertReason kCertUnknownIssuer = 5;
inline constexpr CertReason kCertBadSignature = 6;
inline constexpr CertReason kCertNotCa = 7;
inline constexpr CertReason kCertUnsupported = 8;
inline constexpr CertReason kCertPathTooLong = 9;
inline constexpr CertReason kCertDistrusted = 11;

inline constexpr uint64_t kChainMax = 10;

struct ChainResult {
  CertReason reason;
  uint64_t links;   // issuer steps of the verified path (root included)
  uint64_t anchor;  // index in the store of the root that ended the path
};

// Verifies the certificates a server sent (leaf first) for the host at the
// time now against the store. result is always written.
CertReason verify_chain(const TrustStore* store, const Cert* chain, uint64_t n, const uint8_t* host,
                        uint64_t host_len, uint64_t now, ChainResult* result);
// The user may accept a certificate refused for this reason (2, 3, 4, 5, 7).
bool reason_overridable(CertReason reason);

}  // namespace x509
