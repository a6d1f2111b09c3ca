// The certificate parser: the Certificate and TBSCertificate structure of
// RFC 5280, validity times, subject public keys (RSA, EC on P-256 and
// P-384), the extensions the verifier reads and the subject's common name.
#include "tls/x509/x509.h"

#include "tls/x509/der.h"

namespace x509 {

using der::der_enter;
using der::der_open;
using der::der_peek;
using der::der_read;
using der::der_skip;
using der::DerReader;

namespace {

// OID content bytes.
const uint8_t kOidRsaSha256[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0B};
const uint8_t kOidRsaSha384[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0C};
const uint8_t kOidRsaSha512[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0D};
const uint8_t kOidRsaSha1[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x05};
const uint8_t kOidRsaPss[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0A};
const uint8_t kOidEcdsaSha256[] = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x04, 0x03, 0x02};
const uint8_t kOidEcdsaSha384[] = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x04, 0x03, 0x03};
const uint8_t kOidRsaEncryption[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01};
const uint8_t kOidEcPublicKey[] = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01};
const uint8_t kOidPrime256v1[] = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};
const uint8_t kOidSecp384r1[] = {0x2B, 0x81, 0x04, 0x00, 0x22};
const uint8_t kOidCommonName[] = {0x55, 0x04, 0x03};
const uint8_t kOidBasicConstraints[] = {0x55, 0x1D, 0x13};
const uint8_t kOidSubjectAltName[] = {0x55, 0x1D, 0x11};
// Extensions that are recognised but not read: keyUsage, extKeyUsage,
// subjectKeyIdentifier, authorityKeyIdentifier, certificatePolicies.
const uint8_t kOidKnownUnread[][3] = {{0x55, 0x1D, 0x0F},
                                      {0x55, 0x1D, 0x25},
                                      {0x55, 0x1D, 0x0E},
                                      {0x55, 0x1D, 0x23},
                                      {0x55, 0x1D, 0x20}};

template <uint64_t N>
bool is(const uint8_t* buf, uint64_t off, uint64_t len, const uint8_t (&oid)[N]) {
  return oid_is(buf, off, len, oid, N);
}

// Reads an element that must carry the given tag.
bool read_tagged(DerReader& r, uint32_t want, uint64_t* start, uint64_t* len) {
  uint32_t tag = 0;
  return der_read(r, &tag, start, len) && tag == want;
}

// Contents of a BIT STRING of at least two bytes whose unused-bits byte is
// 0, without that byte.
bool read_bits(DerReader& r, uint64_t* start, uint64_t* len) {
  uint64_t s = 0;
  uint64_t n = 0;
  if (!read_tagged(r, 0x03, &s, &n) || n < 2 || r.base[s] != 0) return false;
  *start = s + 1;
  *len = n - 1;
  return true;
}

// An INTEGER's magnitude with one leading zero byte dropped.
bool read_unsigned(DerReader& r, uint64_t* off, uint64_t* len) {
  uint64_t s = 0;
  uint64_t n = 0;
  if (!read_tagged(r, 0x02, &s, &n)) return false;
  if (n > 1 && r.base[s] == 0) {
    s++;
    n--;
  }
  *off = s;
  *len = n;
  return true;
}

bool known_unread(const uint8_t* buf, uint64_t off, uint64_t len) {
  for (const auto& oid : kOidKnownUnread)
    if (oid_is(buf, off, len, oid, 3)) return true;
  return false;
}

}  // namespace

void cert_new(Cert* cert) {
  *cert = Cert{};
}

bool oid_is(const uint8_t* buf, uint64_t off, uint64_t len, const uint8_t* oid, uint64_t oid_len) {
  return len == oid_len && rt::mem_eq(buf + off, oid, len);
}

SigAlg sig_alg_of(const uint8_t* buf, uint64_t off, uint64_t len) {
  if (is(buf, off, len, kOidRsaSha256)) return kSigRsaSha256;
  if (is(buf, off, len, kOidRsaSha384)) return kSigRsaSha384;
  if (is(buf, off, len, kOidRsaSha512)) return kSigRsaSha512;
  if (is(buf, off, len, kOidRsaSha1)) return kSigRsaSha1;
  if (is(buf, off, len, kOidRsaPss)) return kSigRsaPss;
  if (is(buf, off, len, kOidEcdsaSha256)) return kSigEcdsaSha256;
  if (is(buf, off, len, kOidEcdsaSha384)) return kSigEcdsaSha384;
  return kSigUnknown;
}

int32_t digits2(const uint8_t* buf, uint64_t off) {
  uint8_t a = buf[off];
  uint8_t b = buf[off + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

int64_t days_from_civil(int64_t year, int64_t month, int64_t day) {
  // Shifts the year to start in March, so that the leap day ends it.
  year -= month <= 2 ? 1 : 0;
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t yoe = year - era * 400;                                          // [0, 399]
  int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;  // [0, 365]
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;                     // [0, 146096]
  return era * 146097 + doe - 719468;
}

bool parse_time(const uint8_t* buf, uint64_t off, uint64_t len, uint32_t tag, int64_t* out) {
  int64_t year = 0;
  uint64_t f = 0;  // first byte of the month field
  if (tag == 0x17) {
    if (len != 13 || buf[off + 12] != 'Z') return false;
    int32_t yy = digits2(buf, off);
    if (yy < 0) return false;
    year = yy < 50 ? 2000 + yy : 1900 + yy;
    f = off + 2;
  } else if (tag == 0x18) {
    if (len != 15 || buf[off + 14] != 'Z') return false;
    int32_t hi = digits2(buf, off);
    int32_t lo = digits2(buf, off + 2);
    if (hi < 0 || lo < 0) return false;
    year = 100 * hi + lo;
    f = off + 4;
  } else {
    return false;
  }
  int32_t month = digits2(buf, f);
  int32_t day = digits2(buf, f + 2);
  int32_t hour = digits2(buf, f + 4);
  int32_t minute = digits2(buf, f + 6);
  int32_t second = digits2(buf, f + 8);
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 60)
    return false;
  int64_t s = days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  if (s < 0) return false;
  *out = s;
  return true;
}

bool parse_spki(Cert* cert, uint64_t off, uint64_t len) {
  DerReader r = der_open(cert->der, off, len);
  DerReader alg;
  uint64_t oid_off = 0;
  uint64_t oid_len = 0;
  if (!der_enter(r, 0x30, &alg) || !read_tagged(alg, 0x06, &oid_off, &oid_len)) return false;
  bool rsa = is(cert->der, oid_off, oid_len, kOidRsaEncryption);
  bool ec = is(cert->der, oid_off, oid_len, kOidEcPublicKey);
  KeyAlg curve = kKeyUnknown;
  if (ec) {
    uint64_t c_off = 0;
    uint64_t c_len = 0;
    if (!read_tagged(alg, 0x06, &c_off, &c_len)) return false;
    if (is(cert->der, c_off, c_len, kOidPrime256v1)) {
      curve = kKeyP256;
    } else if (is(cert->der, c_off, c_len, kOidSecp384r1)) {
      curve = kKeyP384;
    }
  }
  uint64_t key_off = 0;
  uint64_t key_len = 0;
  if (!read_bits(r, &key_off, &key_len)) return false;
  if (!rsa && curve == kKeyUnknown) {
    cert->key_alg = kKeyUnknown;
    return true;
  }
  if (rsa) {
    DerReader outer = der_open(cert->der, key_off, key_len);
    DerReader seq;
    if (!der_enter(outer, 0x30, &seq) || !read_unsigned(seq, &cert->mod_off, &cert->mod_len) ||
        !read_unsigned(seq, &cert->exp_off, &cert->exp_len))
      return false;
    cert->key_alg = kKeyRsa;
    return true;
  }
  uint64_t want = curve == kKeyP256 ? 65 : 97;
  if (key_len != want || cert->der[key_off] != 0x04) return false;
  cert->ec_off = key_off + 1;
  cert->ec_len = want - 1;
  cert->key_alg = curve;
  return true;
}

bool parse_extensions(Cert* cert, uint64_t off, uint64_t len) {
  const uint8_t* d = cert->der;
  DerReader wrap = der_open(d, off, len);
  DerReader exts;
  if (!der_enter(wrap, 0x30, &exts)) return false;
  while (!der::der_done(exts)) {
    DerReader ext;
    uint64_t id_off = 0;
    uint64_t id_len = 0;
    if (!der_enter(exts, 0x30, &ext) || !read_tagged(ext, 0x06, &id_off, &id_len)) return false;
    bool critical = false;
    if (der_peek(ext) == 0x01) {
      uint64_t b_off = 0;
      uint64_t b_len = 0;
      if (!read_tagged(ext, 0x01, &b_off, &b_len) || b_len != 1) return false;
      critical = d[b_off] != 0;
    }
    uint64_t v_off = 0;
    uint64_t v_len = 0;
    if (!read_tagged(ext, 0x04, &v_off, &v_len)) return false;
    if (is(d, id_off, id_len, kOidBasicConstraints)) {
      DerReader value = der_open(d, v_off, v_len);
      DerReader bc;
      if (!der_enter(value, 0x30, &bc)) return false;
      cert->has_basic_constraints = true;
      if (der_peek(bc) == 0x01) {
        uint64_t b_off = 0;
        uint64_t b_len = 0;
        if (!read_tagged(bc, 0x01, &b_off, &b_len) || b_len != 1) return false;
        cert->is_ca = d[b_off] != 0;
      }
    } else if (is(d, id_off, id_len, kOidSubjectAltName)) {
      cert->san_off = v_off;
      cert->san_len = v_len;
      cert->has_san = true;
    } else if (!known_unread(d, id_off, id_len) && critical) {
      return false;
    }
  }
  return true;
}

void find_cn(Cert* cert, uint64_t off, uint64_t len) {
  DerReader name = der_open(cert->der, off, len);
  while (!der::der_done(name)) {
    DerReader rdn;
    if (!der_enter(name, 0x31, &rdn)) return;
    while (!der::der_done(rdn)) {
      DerReader atv;
      uint32_t t_tag = 0;
      uint64_t t_off = 0;
      uint64_t t_len = 0;
      uint32_t v_tag = 0;
      uint64_t v_off = 0;
      uint64_t v_len = 0;
      if (!der_enter(rdn, 0x30, &atv) || !der_read(atv, &t_tag, &t_off, &t_len) ||
          !der_read(atv, &v_tag, &v_off, &v_len))
        return;
      if (t_tag == 0x06 && is(cert->der, t_off, t_len, kOidCommonName)) {
        cert->cn_off = v_off;
        cert->cn_len = v_len;
        cert->has_cn = true;
      }
    }
  }
}

bool cert_parse(Cert* cert, const uint8_t* der, uint64_t len) {
  cert_new(cert);
  cert->der = der;
  cert->der_len = len;
  DerReader top = der_open(der, 0, len);
  DerReader c;
  if (!der_enter(top, 0x30, &c)) return false;

  uint64_t tbs_at = c.pos;
  DerReader tbs;
  if (!der_enter(c, 0x30, &tbs)) return false;
  cert->tbs_off = tbs_at;
  cert->tbs_len = c.pos - tbs_at;
  cert->tbs_body_off = tbs.pos;
  cert->tbs_body_len = tbs.end - tbs.pos;

  DerReader sig_alg;
  uint64_t oid_off = 0;
  uint64_t oid_len = 0;
  if (!der_enter(c, 0x30, &sig_alg) || !read_tagged(sig_alg, 0x06, &oid_off, &oid_len))
    return false;
  cert->sig_alg = sig_alg_of(der, oid_off, oid_len);
  if (!read_bits(c, &cert->sig_off, &cert->sig_len)) return false;

  if (der_peek(tbs) == 0xA0 && !der_skip(tbs)) return false;
  if (!der_skip(tbs) || !der_skip(tbs)) return false;  // serialNumber, signature

  DerReader name;
  if (!der_enter(tbs, 0x30, &name)) return false;
  cert->issuer_off = name.pos;
  cert->issuer_len = name.end - name.pos;

  DerReader validity;
  if (!der_enter(tbs, 0x30, &validity)) return false;
  uint32_t tag = 0;
  uint64_t t_off = 0;
  uint64_t t_len = 0;
  int64_t secs = 0;
  if (!der_read(validity, &tag, &t_off, &t_len) || !parse_time(der, t_off, t_len, tag, &secs))
    return false;
  cert->not_before = static_cast<uint64_t>(secs);
  if (!der_read(validity, &tag, &t_off, &t_len) || !parse_time(der, t_off, t_len, tag, &secs))
    return false;
  cert->not_after = static_cast<uint64_t>(secs);

  if (!der_enter(tbs, 0x30, &name)) return false;
  cert->subject_off = name.pos;
  cert->subject_len = name.end - name.pos;
  find_cn(cert, cert->subject_off, cert->subject_len);

  uint64_t spki_at = tbs.pos;
  DerReader spki;
  if (!der_enter(tbs, 0x30, &spki)) return false;
  cert->spki_off = spki_at;
  cert->spki_len = tbs.pos - spki_at;
  if (!parse_spki(cert, spki.pos, spki.end - spki.pos)) return false;

  while (!der::der_done(tbs)) {
    uint64_t e_off = 0;
    uint64_t e_len = 0;
    if (!der_read(tbs, &tag, &e_off, &e_len)) return false;
    if (tag == 0xA3 && !parse_extensions(cert, e_off, e_len)) return false;
  }
  cert->parsed = true;
  return true;
}

uint32_t cert_time_ok(const Cert* c, uint64_t now) {
  if (now < c->not_before) return kCertNotYetValid;
  if (now > c->not_after) return kCertExpired;
  return kCertOk;
}

}  // namespace x509
