// The handshake message readers of both TLS clients on arbitrary bodies:
// the first byte picks the reader (ServerHello, Certificate,
// CertificateVerify, ServerKeyExchange, EncryptedExtensions). The readers
// that check a signature take the leaf from a Certificate body at the
// front of the input when it parses, else a leaf whose key fields point
// into the input. Checks that every position they return lies inside the
// body.
#include <cstdlib>
#include <vector>

#include "lib/gc/heap.h"
#include "tls/tls12/tls12.h"
#include "tls/tls13/tls.h"

namespace {

void trap_unless(bool ok) {
  if (!ok) __builtin_trap();
}

// A leaf for the signature readers: the first certificate of a TLS 1.2
// Certificate body of `cut` bytes, or key fields over the input.
void leaf_from(const uint8_t* data, uint64_t n, uint64_t cut, x509::Cert* leaf) {
  tls12::Tls12Conn c;
  tls12::tls12_new(&c);
  x509::Cert certs[x509::kChainMax];
  uint64_t count = 0;
  if (cut <= n && tls12::parse_certificate(&c, data, 0, cut, certs, &count) == 0) {
    *leaf = certs[0];
    return;
  }
  x509::cert_new(leaf);
  leaf->der = data;
  leaf->der_len = n;
  uint64_t half = n / 2;
  leaf->key_alg = n % 4;  // unknown, RSA, P-256 or P-384
  leaf->mod_off = 0;
  leaf->mod_len = half;
  leaf->exp_off = half;
  leaf->exp_len = n - half < 4 ? n - half : 4;
  leaf->ec_off = 0;
  leaf->ec_len = leaf->key_alg == x509::kKeyP384 ? 96 : 64;
  if (leaf->ec_len > n) leaf->key_alg = x509::kKeyRsa;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  uint8_t which = data[0] % 6;
  uint64_t cut = (uint64_t{data[1]} << 8 | data[2]);
  std::vector<uint8_t> body(data + 3, data + size);  // exact size
  const uint8_t* b = body.data();
  uint64_t n = body.size();
  tls::TlsConn c13;
  tls::tls_new(&c13);
  tls12::Tls12Conn c12;
  tls12::tls12_new(&c12);
  x509::Cert certs[x509::kChainMax];
  uint64_t count = 0;
  switch (which) {
    case 0: {
      uint64_t key_off = 0;
      if (tls::parse_server_hello(&c13, b, 0, n, &key_off) == 0) trap_unless(key_off + 32 <= n);
      break;
    }
    case 1:
      tls12::parse_server_hello(&c12, b, 0, n);
      trap_unless(c12.alpn_len <= 32);
      break;
    case 2:
      if (tls::parse_certificate(&c13, b, 0, n, certs, &count) == 0) {
        trap_unless(count >= 1 && count <= x509::kChainMax);
        x509::TrustStore store;
        x509::store_new(&store);
        x509::ChainResult result;
        x509::verify_chain(&store, certs, count, b, n < 20 ? n : 20, 1700000000, &result);
      }
      break;
    case 3: {
      // CertificateVerify: leaf, then scheme, length, signature.
      x509::Cert leaf;
      leaf_from(b, n, cut, &leaf);
      uint64_t at = cut <= n ? cut : 0;
      if (n - at < 4) break;
      uint32_t scheme = tls::be16(b, at);
      uint64_t sig_len = tls::be16(b, at + 2);
      if (sig_len > n - at - 4) break;
      rt::buf_push_bytes(&c13.transcript, b, n);
      tls::verify_certverify(&c13, &leaf, scheme, b + at + 4, sig_len, n);
      break;
    }
    case 4: {
      x509::Cert leaf;
      leaf_from(b, n, cut, &leaf);
      uint64_t at = cut <= n ? cut : 0;
      uint64_t key_off = 0;
      uint64_t key_len = 0;
      if (tls12::parse_ske(&c12, b, at, n - at, &leaf, &key_off, &key_len) == 0)
        trap_unless(key_off + key_len <= n && key_len == 32);
      break;
    }
    default:
      tls::parse_encrypted_extensions(&c13, b, 0, n);
      trap_unless(c13.alpn_len <= 32);
      tls12::parse_certificate(&c12, b, 0, n, certs, &count);
      break;
  }
  tls::tls_free(&c13);
  tls12::tls12_free(&c12);
  return 0;
}
