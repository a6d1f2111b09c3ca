// Chain verification: from the server's certificate through the
// certificates it sent to a root of the trust store, checking names,
// validity, distrusted keys, CA flags and every signature on the way.
#include "tls/x509/x509.h"

namespace x509 {

namespace {

bool key_refused(const TrustStore* store, const Cert* c, uint64_t issued) {
  return cert_distrusted(store, c) || cert_distrust_after_hit(store, c, issued);
}

bool issued_by(const Cert* subject, const Cert* issuer) {
  return same_name(issuer->der, issuer->subject_off, issuer->subject_len, subject->der,
                   subject->issuer_off, subject->issuer_len);
}

// The first root of the store (in order) whose subject is the certificate's
// issuer, parsed into root; its index in at.
bool find_root(const TrustStore* store, const Cert* x, Cert* root, uint64_t* at) {
  for (uint64_t i = 0; i < store->cert_count; i++) {
    if (!cert_parse(root, store->der_buf.data + store->cert_off[i], store->cert_len[i])) continue;
    if (issued_by(x, root)) {
      *at = i;
      return true;
    }
  }
  return false;
}

}  // namespace

CertReason verify_chain(const TrustStore* store, const Cert* chain, uint64_t n, const uint8_t* host,
                        uint64_t host_len, uint64_t now, ChainResult* result) {
  *result = ChainResult{kCertBadChain, 0, 0};
  auto fail = [result](CertReason r) {
    result->reason = r;
    return r;
  };
  if (n == 0 || n > kChainMax || !chain[0].parsed) return fail(kCertBadChain);
  // The name decides first, whatever else is wrong with the chain.
  if (!cert_name_matches(&chain[0], host, host_len)) return fail(kCertNameMismatch);
  uint64_t issued = chain[0].not_before;
  bool used[kChainMax] = {};
  used[0] = true;
  uint64_t steps = 0;
  const Cert* x = &chain[0];
  for (;;) {
    if (steps >= kChainMax) return fail(kCertPathTooLong);
    if (key_refused(store, x, issued)) return fail(kCertDistrusted);
    uint32_t t = cert_time_ok(x, now);
    if (t != kCertOk) return fail(t);

    Cert root;
    uint64_t anchor = 0;
    if (find_root(store, x, &root, &anchor)) {
      if (key_refused(store, &root, issued)) return fail(kCertDistrusted);
      // Old roots without any basicConstraints count as CAs.
      if (!root.is_ca && root.has_basic_constraints) return fail(kCertNotCa);
      uint32_t s = verify_signature_by(x, &root);
      if (s != kCertOk) return fail(s);
      t = cert_time_ok(&root, now);
      if (t != kCertOk) return fail(t);
      *result = ChainResult{kCertOk, steps + 1, anchor};
      return kCertOk;
    }

    uint64_t j = 0;
    while (j < n && (used[j] || !chain[j].parsed || !issued_by(x, &chain[j]))) j++;
    if (j == n) return fail(kCertUnknownIssuer);
    const Cert* y = &chain[j];
    if (key_refused(store, y, issued)) return fail(kCertDistrusted);
    if (!y->is_ca) return fail(kCertNotCa);
    uint32_t s = verify_signature_by(x, y);
    if (s != kCertOk) return fail(s);
    used[j] = true;
    steps++;
    x = y;
  }
}

bool reason_overridable(CertReason reason) {
  return reason == kCertExpired || reason == kCertNotYetValid || reason == kCertNameMismatch ||
         reason == kCertUnknownIssuer || reason == kCertNotCa;
}

}  // namespace x509
