// The certificate reader on arbitrary bytes: the DER cursor and the X.509
// parser, then every question the verifier asks of a parsed certificate
// (names, key digest, validity, a signature check against itself). Checks
// that every recorded range lies inside the bytes.
#include <cstdlib>
#include <vector>

#include "lib/gc/heap.h"
#include "tls/x509/der.h"
#include "tls/x509/x509.h"

namespace {

void trap_unless(bool ok) {
  if (!ok) __builtin_trap();
}

void inside(const x509::Cert& c, uint64_t off, uint64_t len) {
  trap_unless(off <= c.der_len && len <= c.der_len - off);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so that any read past the end is caught.
  std::vector<uint8_t> der(data, data + size);
  x509::Cert c;
  bool ok = x509::cert_parse(&c, der.data(), der.size());
  trap_unless(ok == c.parsed);

  // The raw cursor over the whole input, element by element.
  der::DerReader r = der::der_open(der.data(), 0, der.size());
  uint32_t tag = 0;
  uint64_t start = 0;
  uint64_t len = 0;
  while (der::der_read(r, &tag, &start, &len)) trap_unless(start + len <= der.size());

  if (!ok) return 0;
  inside(c, c.tbs_off, c.tbs_len);
  inside(c, c.sig_off, c.sig_len);
  inside(c, c.issuer_off, c.issuer_len);
  inside(c, c.subject_off, c.subject_len);
  inside(c, c.spki_off, c.spki_len);
  if (c.has_san) inside(c, c.san_off, c.san_len);
  if (c.has_cn) inside(c, c.cn_off, c.cn_len);
  if (c.key_alg == x509::kKeyRsa) {
    inside(c, c.mod_off, c.mod_len);
    inside(c, c.exp_off, c.exp_len);
  }
  if (c.key_alg == x509::kKeyP256 || c.key_alg == x509::kKeyP384) inside(c, c.ec_off, c.ec_len);
  const uint8_t host[] = "www.example.test";
  x509::cert_name_matches(&c, host, sizeof host - 1);
  uint8_t hex[64];
  x509::cert_spki_hex(&c, hex);
  x509::cert_time_ok(&c, 1700000000);
  trap_unless(x509::verify_signature_by_raw(&c, &c) <= x509::kCertUnsupported);
  uint8_t rs[96];
  x509::ecdsa_split(c.der, c.sig_off, c.sig_len, rs, rs + 48, 48);
  x509::TrustStore store;
  x509::store_new(&store);
  x509::ChainResult result;
  x509::verify_chain(&store, &c, 1, host, sizeof host - 1, 1700000000, &result);
  return 0;
}
