// The user-agent string in its two modes (a common browser string or the
// product's own token), and fingerprint protection: a session key, a key
// per origin derived from it, and deterministic per-origin noise for canvas
// reads, processor cores, device memory, screen sizes and clock readings.
#pragma once

#include <cstdint>

namespace fpz {

inline constexpr uint64_t kKeyBytes = 32;
inline constexpr uint64_t kUaCap = 192;

struct FpKey {
  uint8_t b[kKeyBytes];
};

FpKey* fp_key_zero(FpKey* key);
// 32 random bytes; false when the system has none.
bool fp_session_new(FpKey* key);
// Byte i is byte (i mod 8) of the seed (little-endian).
void fp_session_fixed(FpKey* key, uint64_t seed);
// SHA-256 of "tavrel/fp/v1", the session key, the origin's length (u64 LE)
// and the origin's bytes.
void fp_key_for_origin(const FpKey* session, const uint8_t* origin, uint64_t n, FpKey* out);
uint64_t fp_key_word(const FpKey* key, uint64_t i);
// Copies n RGBA pixels with one low bit flipped in about one in 32;
// returns the number altered.
uint64_t fp_canvas_read(const FpKey* key, const uint8_t* src, uint8_t* dst, uint64_t n);
uint64_t fp_canvas_farble_count(const FpKey* key, uint64_t n);
uint32_t fp_hardware_concurrency(const FpKey* key, uint32_t real);
double fp_device_memory(const FpKey* key);
uint32_t fp_screen_round(uint32_t size);
uint64_t fp_clock_us(const FpKey* key, uint64_t t);

uint64_t fp_ua_mode();
void fp_ua_mode_set(uint64_t mode);
void ua_build();
// Copies the user-agent string into out (192 bytes) and returns its length.
uint64_t fp_user_agent(uint8_t* out);
uint64_t fp_user_agent_len();

}  // namespace fpz
