// Fixed-capacity unsigned big integers (up to 4352 bits) with the plain and
// modular operations the signature verifiers and X25519 need, and Montgomery
// arithmetic over them. Values are plain records in the caller's storage;
// nothing is allocated.
#pragma once

#include <cstdint>

namespace big {

inline constexpr uint64_t kMaxLimbs = 136;  // 4352 bits, 544 bytes

// The value is the sum of limb[i]·2^(32i) over i < len. Values are not
// normalised: len is the limb count an operation was asked for, high limbs
// may be zero, and limbs at and above len are storage without meaning that
// every operation reads as 0 (except select_into and the whole-record
// copies).
struct Big {
  uint64_t len;
  uint32_t limb[kMaxLimbs];
};

// ---- Setting and reading ----

// Clears all limbs and sets len 0; returns b.
Big* big_new(Big* b);
void big_zero(Big* b);
uint64_t big_limbs(const Big* b);
// False (b unchanged) for n > 136; else the limbs from the old len up to
// n - 1 become 0 and len = n.
bool big_set_len(Big* b, uint64_t n);
// All limbs 0, limb[0] = v, len 1.
void big_set_u32(Big* b, uint32_t v);
// All 136 limbs and len.
void big_copy(Big* dst, const Big* src);

// ---- Tests and comparison (variable time) ----

bool big_is_zero(const Big* b);
bool big_odd(const Big* b);
bool big_equal_u32(const Big* b, uint32_t v);
// -1, 0 or 1.
int big_cmp(const Big* a, const Big* b);
uint64_t big_bitlen(const Big* b);
// Bit k (0 or 1); 0 beyond len.
uint32_t big_bit(const Big* b, uint64_t k);

// ---- Big-endian byte strings ----

// False (dst unchanged) for more than 544 bytes; else len = ceil(count / 4).
bool big_from_be(Big* dst, const uint8_t* bytes, uint64_t count);
// Writes exactly count bytes (leading zeros as needed); false when the value
// needs more than count bytes (out then holds the low count bytes).
bool big_to_be(const Big* src, uint8_t* out, uint64_t count);

// ---- Arithmetic over n limbs (n <= 136; fixed sequence of steps) ----

// dst = a + b mod 2^(32n); returns the carry. dst may be a or b.
uint32_t big_add(Big* dst, const Big* a, const Big* b, uint64_t n);
// dst = a - b mod 2^(32n); returns 1 when a < b. dst may be a or b.
uint32_t big_sub(Big* dst, const Big* a, const Big* b, uint64_t n);
// b = 2b in place; returns the bit shifted out of limb n - 1.
uint32_t big_shl1(Big* b, uint64_t n);
// dst = mask ? b : a limb by limb over the raw limbs (mask 0 or all ones);
// len = n.
void select_into(Big* dst, const Big* a, const Big* b, uint64_t mask, uint64_t n);

// ---- Reduction and modular arithmetic (n = m->len) ----

// r = a mod m with r->len = m->len; false (r unchanged) for m->len 0. m must
// not be zero; r must differ from a and m. Variable time.
bool big_mod(Big* r, const Big* a, const Big* m);
// (a ± b) mod m for a, b < m; chosen by mask. dst may be a or b.
void big_add_mod(Big* dst, const Big* a, const Big* b, const Big* m);
void big_sub_mod(Big* dst, const Big* a, const Big* b, const Big* m);
// The same for n = m->len <= 16, on local word arrays.
void add_mod_small(Big* dst, const Big* a, const Big* b, const Big* m, uint64_t n);
void sub_mod_small(Big* dst, const Big* a, const Big* b, const Big* m, uint64_t n);

// ---- Montgomery arithmetic ----

// A context for one odd modulus n; R = 2^(32·len), len the limb count of n.
struct Mont {
  Big modulus;
  Big rr;            // R^2 mod n
  Big one;           // R mod n
  uint64_t neg_inv;  // -n^-1 mod 2^32
  uint64_t len;
  uint8_t ready;
};

Mont* mont_new(Mont* ctx);
const Big* mont_modulus(const Mont* ctx);
uint64_t mont_len(const Mont* ctx);
const Big* mont_one(const Mont* ctx);
// -x^-1 mod 2^32 for odd x.
uint32_t inv32(uint32_t x);
// False for an empty or even modulus or one of more than 134 limbs (only
// ready is then changed, to 0).
bool mont_init(Mont* ctx, const Big* n);
// out = a·b·R^-1 mod n over len limbs; needs a·b < R·n. out may be a or b.
// Fixed sequence of steps; the final subtraction is chosen by mask.
void mont_mul(const Mont* ctx, Big* out, const Big* a, const Big* b);
// out = a·R mod n (a < R).
void mont_to(const Mont* ctx, Big* out, const Big* a);
// out = a·R^-1 mod n.
void mont_from(const Mont* ctx, Big* out, const Big* a);
// out = base^e in Montgomery form, left to right; e = 0 gives one. Variable
// time in e. out may be base.
void mont_pow(const Mont* ctx, Big* out, const Big* base, const Big* e);
// The one and rr of mont_init for count <= 16 limbs.
void mont_init_small(Mont* ctx, const Big* n, uint64_t count);
// mont_mul for count = len <= 16.
void mont_mul_small(const Mont* ctx, Big* out, const Big* a, const Big* b, uint64_t count);

}  // namespace big
