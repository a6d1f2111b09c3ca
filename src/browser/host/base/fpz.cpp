// User agent and fingerprint protection (see fpz.h).
#include "browser/host/base/fpz.h"

#include <cstring>

#include "brand/brand.h"
#include "std/crypto/random.h"
#include "std/crypto/sha256.h"

namespace fpz {

namespace {

// Domain words: one per noised property, added to key word 0 before mixing.
constexpr uint64_t kDomainCores = 0x636F7265735F6670ull;
constexpr uint64_t kDomainMemory = 0x6D656D6F72795F66ull;
constexpr uint64_t kDomainClock = 0x636C6F636B5F6670ull;
constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;

// The output function of SplitMix64.
uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t word0(const FpKey* key) {
  uint64_t w = 0;
  for (int i = 7; i >= 0; --i) w = (w << 8) | key->b[i];
  return w;
}

struct UaCache {
  uint64_t mode;
  uint8_t text[kUaCap];
  uint64_t len;
} g_ua;

const char kCommon[] =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/149.0.0.0 "
    "Safari/537.36";
static_assert(sizeof kCommon - 1 == 101);

void put(const char* s, uint64_t limit) {
  for (uint64_t i = 0; i < limit && s[i] != 0 && g_ua.len < kUaCap; ++i)
    g_ua.text[g_ua.len++] = static_cast<uint8_t>(s[i]);
}

}  // namespace

FpKey* fp_key_zero(FpKey* key) {
  std::memset(key->b, 0, kKeyBytes);
  return key;
}

bool fp_session_new(FpKey* key) {
  return rnd::random_source(key->b, kKeyBytes) != 0;
}

void fp_session_fixed(FpKey* key, uint64_t seed) {
  for (uint64_t i = 0; i < kKeyBytes; ++i) key->b[i] = static_cast<uint8_t>(seed >> (8 * (i % 8)));
}

void fp_key_for_origin(const FpKey* session, const uint8_t* origin, uint64_t n, FpKey* out) {
  sha256::Sha256 s;
  sha256::sha256_new(&s);
  sha256::sha256_update(&s, reinterpret_cast<const uint8_t*>("tavrel/fp/v1"), 12);
  sha256::sha256_update(&s, session->b, kKeyBytes);
  uint8_t len[8];
  for (int i = 0; i < 8; ++i) len[i] = static_cast<uint8_t>(n >> (8 * i));
  sha256::sha256_update(&s, len, 8);
  if (n != 0) sha256::sha256_update(&s, origin, n);
  sha256::sha256_final(&s, out->b);
}

uint64_t fp_key_word(const FpKey* key, uint64_t i) {
  return mix(word0(key) + i * kGolden);
}

uint64_t fp_canvas_read(const FpKey* key, const uint8_t* src, uint8_t* dst, uint64_t n) {
  uint64_t altered = 0;
  for (uint64_t p = 0; p < n; ++p) {
    std::memcpy(dst + p * 4, src + p * 4, 4);
    uint64_t w = fp_key_word(key, p);
    if ((w & 31) == 0) {
      dst[p * 4 + (w >> 8) % 3] ^= 1;
      ++altered;
    }
  }
  return altered;
}

uint64_t fp_canvas_farble_count(const FpKey* key, uint64_t n) {
  uint64_t altered = 0;
  for (uint64_t p = 0; p < n; ++p) altered += (fp_key_word(key, p) & 31) == 0 ? 1 : 0;
  return altered;
}

uint32_t fp_hardware_concurrency(const FpKey* key, uint32_t real) {
  uint32_t c = real < 2 ? 2 : real > 16 ? 16 : real;
  uint64_t w = mix(word0(key) + kDomainCores);
  return 2 + static_cast<uint32_t>(w % (c - 1));
}

double fp_device_memory(const FpKey* key) {
  static const double kSizes[4] = {1.0, 2.0, 4.0, 8.0};
  return kSizes[mix(word0(key) + kDomainMemory) & 3];
}

uint32_t fp_screen_round(uint32_t size) {
  return size / 50 * 50;
}

uint64_t fp_clock_us(const FpKey* key, uint64_t t) {
  uint64_t o = mix(word0(key) + kDomainClock) % 100;
  if (t < o) return 0;
  return (t - o) / 100 * 100;
}

uint64_t fp_ua_mode() {
  return g_ua.mode;
}

void fp_ua_mode_set(uint64_t mode) {
  if (mode == g_ua.mode) return;
  g_ua.mode = mode;
  g_ua.len = 0;
}

void ua_build() {
  if (g_ua.len != 0) return;
  if (g_ua.mode == 0) {
    std::memcpy(g_ua.text, kCommon, sizeof kCommon - 1);
    g_ua.len = sizeof kCommon - 1;
    return;
  }
  const brand::BrandRecord* b = brand::record();
  put(b->product, sizeof b->product);
  put("/1.0 (", 6);
  put("X11; Linux x86_64) ", 19);
  put(b->engine, sizeof b->engine);
  put("/1", 2);
}

uint64_t fp_user_agent(uint8_t* out) {
  ua_build();
  std::memcpy(out, g_ua.text, g_ua.len);
  return g_ua.len;
}

uint64_t fp_user_agent_len() {
  ua_build();
  return g_ua.len;
}

}  // namespace fpz
