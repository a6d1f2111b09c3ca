// Helpers shared by the cryptography tests: hex strings, a reproducible byte
// generator, and the expectations files of the conformance suites.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "std/crypto/pubkey/big.h"

namespace crypto_test {

using Bytes = std::vector<uint8_t>;

inline Bytes hex(const std::string& s) {
  Bytes out;
  auto nib = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  int hi = -1;
  for (char c : s) {
    int v = nib(c);
    if (v < 0) continue;  // spaces and separators in fixtures
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<uint8_t>(hi * 16 + v));
      hi = -1;
    }
  }
  return out;
}

inline std::string to_hex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; i++) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}
inline std::string to_hex(const Bytes& b) {
  return to_hex(b.data(), b.size());
}

// xorshift64*: the same bytes on every run.
struct Prng {
  uint64_t s;
  explicit Prng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  uint64_t next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 0x2545F4914F6CDD1DULL;
  }
  Bytes bytes(size_t n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(next() >> 56);
    return b;
  }
};

// Schoolbook product of two big numbers, for reference checks.
inline big::Big mul_plain(const big::Big& a, const big::Big& b) {
  big::Big r;
  big::big_new(&r);
  for (uint64_t i = 0; i < a.len; i++) {
    uint64_t c = 0;
    for (uint64_t j = 0; j < b.len; j++) {
      uint64_t t = uint64_t{r.limb[i + j]} + uint64_t{a.limb[i]} * b.limb[j] + c;
      r.limb[i + j] = static_cast<uint32_t>(t);
      c = t >> 32;
    }
    r.limb[i + b.len] = static_cast<uint32_t>(c);
  }
  r.len = a.len + b.len;
  return r;
}

}  // namespace crypto_test
