// AES-128 on AES-NI and SHA-256 on the SHA extensions, written with compiler
// intrinsics in functions that enable exactly the instructions they use.
#include "std/crypto/accel.h"

#include <immintrin.h>

#include "std/crypto/aes.h"
#include "std/crypto/cpu.h"

#define TARGET_AES __attribute__((target("aes,sse2")))
#define TARGET_SHA __attribute__((target("sha,sse4.1,ssse3")))

namespace accel {

// CPUID is slow (several microseconds under a hypervisor) and its answer
// cannot change while the process runs, so each rule is evaluated once.
bool accel_aes() {
  static const bool yes = [] {
    uint32_t f = cpu::features();
    return (f & cpu::kAes) != 0 && (f & cpu::kSsse3) != 0;
  }();
  return yes;
}

bool accel_sha() {
  static const bool yes = [] {
    uint32_t f = cpu::features();
    return (f & cpu::kSha) != 0 && (f & cpu::kSsse3) != 0 && (f & cpu::kSse41) != 0;
  }();
  return yes;
}

namespace {

inline __m128i load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

struct Keys {
  __m128i k[11];
};

inline void load_keys(const uint8_t* round_keys, Keys* keys) {
  for (int r = 0; r < 11; r++) keys->k[r] = load(round_keys + 16 * r);
}

TARGET_AES inline __m128i encrypt(const Keys& keys, __m128i x) {
  x = _mm_xor_si128(x, keys.k[0]);
  x = _mm_aesenc_si128(x, keys.k[1]);
  x = _mm_aesenc_si128(x, keys.k[2]);
  x = _mm_aesenc_si128(x, keys.k[3]);
  x = _mm_aesenc_si128(x, keys.k[4]);
  x = _mm_aesenc_si128(x, keys.k[5]);
  x = _mm_aesenc_si128(x, keys.k[6]);
  x = _mm_aesenc_si128(x, keys.k[7]);
  x = _mm_aesenc_si128(x, keys.k[8]);
  x = _mm_aesenc_si128(x, keys.k[9]);
  return _mm_aesenclast_si128(x, keys.k[10]);
}

TARGET_AES inline __m128i decrypt(const Keys& dk, __m128i x) {
  x = _mm_xor_si128(x, dk.k[0]);
  x = _mm_aesdec_si128(x, dk.k[1]);
  x = _mm_aesdec_si128(x, dk.k[2]);
  x = _mm_aesdec_si128(x, dk.k[3]);
  x = _mm_aesdec_si128(x, dk.k[4]);
  x = _mm_aesdec_si128(x, dk.k[5]);
  x = _mm_aesdec_si128(x, dk.k[6]);
  x = _mm_aesdec_si128(x, dk.k[7]);
  x = _mm_aesdec_si128(x, dk.k[8]);
  x = _mm_aesdec_si128(x, dk.k[9]);
  return _mm_aesdeclast_si128(x, dk.k[10]);
}

// CFB8 over the register; `decrypting` picks which byte is fed back (the
// ciphertext byte is the output when encrypting, the input when decrypting).
TARGET_AES void cfb8(const aes::Aes128Key* key, uint8_t* reg, const uint8_t* in, uint64_t len,
                     uint8_t* out, bool decrypting) {
  Keys keys;
  load_keys(key->round_keys, &keys);
  __m128i r = load(reg);
  for (uint64_t i = 0; i < len; i++) {
    __m128i ks = encrypt(keys, r);
    uint8_t c_in = ld8(in, i);
    auto o = static_cast<uint8_t>(c_in ^ static_cast<uint8_t>(_mm_cvtsi128_si32(ks)));
    st8(out, i, o);
    r = shift_reg(r, decrypting ? c_in : o);
  }
  store(reg, r);
}

}  // namespace

TARGET_AES void aes128_ni_encrypt_block(const aes::Aes128Key* key, const uint8_t* in,
                                        uint8_t* out) {
  Keys keys;
  load_keys(key->round_keys, &keys);
  store(out, encrypt(keys, load(in)));
}

TARGET_AES void aes128_ni_cbc_encrypt(const aes::Aes128Key* key, uint8_t* iv, const uint8_t* in,
                                      uint64_t len, uint8_t* out) {
  Keys keys;
  load_keys(key->round_keys, &keys);
  __m128i chain = load(iv);
  for (uint64_t off = 0; off + 16 <= len; off += 16) {
    chain = encrypt(keys, _mm_xor_si128(load(in + off), chain));
    store(out + off, chain);
  }
  store(iv, chain);
}

TARGET_AES void aes128_ni_cbc_decrypt(const aes::Aes128Key* key, uint8_t* iv, const uint8_t* in,
                                      uint64_t len, uint8_t* out) {
  uint8_t sched[176];
  inv_schedule(key->round_keys, sched);
  Keys dk;
  load_keys(sched, &dk);
  __m128i chain = load(iv);
  for (uint64_t off = 0; off + 16 <= len; off += 16) {
    __m128i c = load(in + off);
    store(out + off, _mm_xor_si128(decrypt(dk, c), chain));
    chain = c;
  }
  store(iv, chain);
}

void aes128_ni_cfb8_encrypt(const aes::Aes128Key* key, uint8_t* reg, const uint8_t* in,
                            uint64_t len, uint8_t* out) {
  cfb8(key, reg, in, len, out, false);
}

void aes128_ni_cfb8_decrypt(const aes::Aes128Key* key, uint8_t* reg, const uint8_t* in,
                            uint64_t len, uint8_t* out) {
  cfb8(key, reg, in, len, out, true);
}

TARGET_AES void inv_schedule(const uint8_t* round_keys, uint8_t* out) {
  store(out, load(round_keys + 160));
  for (int i = 1; i <= 9; i++)
    store(out + 16 * i, _mm_aesimc_si128(load(round_keys + 160 - 16 * i)));
  store(out + 160, load(round_keys));
}

__m128i shift_reg(__m128i reg, uint8_t byte) {
  __m128i b = _mm_slli_si128(_mm_cvtsi32_si128(byte), 15);
  return _mm_or_si128(_mm_srli_si128(reg, 1), b);
}

alignas(16) const uint32_t kSha256Round[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

TARGET_SHA void sha256_ni_blocks(uint32_t* state, const uint8_t* data, uint64_t blocks) {
  if (blocks == 0) return;
  const __m128i swap = _mm_set_epi64x(0x0C0D0E0F08090A0BULL, 0x0405060700010203ULL);
  __m128i k[16];
  for (int g = 0; g < 16; g++)
    k[g] = _mm_load_si128(reinterpret_cast<const __m128i*>(kSha256Round + 4 * g));

  // H0..H3 and H4..H7 become the working pair (A, B, E, F) and (C, D, G, H)
  // in the lane order SHA256RNDS2 expects.
  __m128i t = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
  __m128i s1 =
      _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
  __m128i s0 = _mm_alignr_epi8(t, s1, 8);
  s1 = _mm_blend_epi16(s1, t, 0xF0);

  for (uint64_t b = 0; b < blocks; b++) {
    const uint8_t* p = data + 64 * b;
    __m128i save0 = s0, save1 = s1;
    __m128i w[4];
    for (int q = 0; q < 4; q++) w[q] = _mm_shuffle_epi8(load(p + 16 * q), swap);
#pragma GCC unroll 16
    for (int g = 0; g < 16; g++) {
      __m128i m = _mm_add_epi32(w[g & 3], k[g]);
      s1 = _mm_sha256rnds2_epu32(s1, s0, m);
      if (g >= 3 && g <= 14) {
        // Schedule words for group g + 1 from the last sixteen.
        __m128i mid = _mm_alignr_epi8(w[g & 3], w[(g - 1) & 3], 4);
        w[(g + 1) & 3] = _mm_sha256msg2_epu32(_mm_add_epi32(w[(g + 1) & 3], mid), w[g & 3]);
      }
      m = _mm_shuffle_epi32(m, 0x0E);
      s0 = _mm_sha256rnds2_epu32(s0, s1, m);
      if (g >= 1 && g <= 12) w[(g - 1) & 3] = _mm_sha256msg1_epu32(w[(g - 1) & 3], w[g & 3]);
    }
    s0 = _mm_add_epi32(s0, save0);
    s1 = _mm_add_epi32(s1, save1);
  }

  t = _mm_shuffle_epi32(s0, 0x1B);
  s1 = _mm_shuffle_epi32(s1, 0xB1);
  s0 = _mm_blend_epi16(t, s1, 0xF0);
  s1 = _mm_alignr_epi8(s1, t, 8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), s0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), s1);
}

}  // namespace accel
