// Throughput of the hashes and AEADs on 16 KiB buffers, and the rate of
// X25519, P-256 ECDSA verification and RSA-2048 verification. Compare with
// `openssl speed -seconds 3 -bytes 16384 sha256 sha512` and
// `openssl speed -seconds 3 -evp aes-128-gcm` / `-evp chacha20-poly1305`,
// `openssl speed ecdhx25519 ecdsap256 rsa2048`.
#include <benchmark/benchmark.h>

#include <vector>

#include "std/crypto/chacha.h"
#include "std/crypto/fixtures/fixtures.h"
#include "std/crypto/gcm.h"
#include "std/crypto/pubkey/ecdsa.h"
#include "std/crypto/pubkey/rsa.h"
#include "std/crypto/pubkey/x25519.h"
#include "std/crypto/sha256.h"
#include "std/crypto/sha512.h"

namespace {

constexpr size_t kBuf = 16384;

std::vector<uint8_t> hex(const char* s) {
  std::vector<uint8_t> out;
  for (size_t i = 0; s[i] && s[i + 1]; i += 2) {
    auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    out.push_back(static_cast<uint8_t>(nib(s[i]) * 16 + nib(s[i + 1])));
  }
  return out;
}

std::vector<uint8_t> data(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; i++) v[i] = static_cast<uint8_t>(i * 131 + 7);
  return v;
}

void BM_Sha256(benchmark::State& state) {
  auto in = data(kBuf);
  uint8_t out[32];
  for (auto _ : state) {
    sha256::sha256(in.data(), in.size(), out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBuf));
}
BENCHMARK(BM_Sha256);

void BM_Sha256Soft(benchmark::State& state) {
  auto in = data(kBuf);
  uint8_t out[32];
  for (auto _ : state) {
    sha256::sha256_soft(in.data(), in.size(), out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBuf));
}
BENCHMARK(BM_Sha256Soft);

void BM_Sha512(benchmark::State& state) {
  auto in = data(kBuf);
  uint8_t out[64];
  for (auto _ : state) {
    sha512::sha512(in.data(), in.size(), out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBuf));
}
BENCHMARK(BM_Sha512);

void BM_Aes128GcmSeal(benchmark::State& state) {
  auto in = data(kBuf), key = data(16), nonce = data(12), ad = data(13);
  std::vector<uint8_t> out(kBuf + 16);
  for (auto _ : state) {
    gcm::gcm_seal(key.data(), 16, nonce.data(), ad.data(), ad.size(), in.data(), kBuf, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBuf));
}
BENCHMARK(BM_Aes128GcmSeal);

void BM_ChaCha20Poly1305Seal(benchmark::State& state) {
  auto in = data(kBuf), key = data(32), nonce = data(12), ad = data(13);
  std::vector<uint8_t> out(kBuf + 16);
  for (auto _ : state) {
    chacha::aead_seal(key.data(), nonce.data(), ad.data(), ad.size(), in.data(), kBuf, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBuf));
}
BENCHMARK(BM_ChaCha20Poly1305Seal);

void BM_X25519(benchmark::State& state) {
  auto k = data(32);
  uint8_t u[32] = {9}, out[32];
  for (auto _ : state) {
    x25519::x25519(k.data(), u, out);
    u[0] = out[0];
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_X25519);

void BM_EcdsaP256Verify(benchmark::State& state) {
  const auto& e = fixtures::kEcCases[0];
  auto qx = hex(e.qx), qy = hex(e.qy), r = hex(e.r), s = hex(e.s), d = hex(e.digest);
  bool ok = true;
  for (auto _ : state)
    ok &= ecdsa::ecdsa_verify(qx.data(), qy.data(), r.data(), s.data(), d.data(), d.size());
  if (!ok) state.SkipWithError("signature refused");
}
BENCHMARK(BM_EcdsaP256Verify);

void BM_Rsa2048Verify(benchmark::State& state) {
  auto n = hex(fixtures::kRsaN), sig = hex(fixtures::kRsaPkcs1Sig), msg = hex(fixtures::kRsaMsg);
  uint8_t e[3] = {1, 0, 1}, d[32];
  sha256::sha256(msg.data(), msg.size(), d);
  bool ok = true;
  for (auto _ : state)
    ok &= rsa::rsa_verify_pkcs1(n.data(), n.size(), e, 3, sig.data(), sig.size(), d, rsa::kSha256);
  if (!ok) state.SkipWithError("signature refused");
}
BENCHMARK(BM_Rsa2048Verify);

}  // namespace
