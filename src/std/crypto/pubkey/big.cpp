// Big integers and Montgomery arithmetic. Secret-dependent operations (the
// additions, subtractions, selections and Montgomery products) run loops over
// limb counts only and choose results by mask, never by branch.
#include "std/crypto/pubkey/big.h"

#include "lib/gc/rt.h"
#include "std/crypto/pubkey/mont_row.h"

namespace big {

namespace {

constexpr uint64_t kLow32 = 0xFFFFFFFF;

inline void check_count(uint64_t n, rt::SrcLoc where = rt::SrcLoc::current()) {
  rt::check_index(n, kMaxLimbs + 1, where);
}

// Limb i of b, 0 at and above its count.
inline uint32_t at(const Big* b, uint64_t i) {
  return i < b->len ? b->limb[i] : 0;
}

// All ones when x is not zero, else 0, without a branch.
inline uint64_t nonzero_mask(uint64_t x) {
  return 0 - ((x | (0 - x)) >> 63);
}

uint32_t bit_length32(uint32_t v) {
  return v == 0 ? 0 : 32 - static_cast<uint32_t>(__builtin_clz(v));
}

}  // namespace

// ---- Setting and reading ----

Big* big_new(Big* b) {
  big_zero(b);
  return b;
}

void big_zero(Big* b) {
  b->len = 0;
  for (uint64_t i = 0; i < kMaxLimbs; i++) b->limb[i] = 0;
}

uint64_t big_limbs(const Big* b) {
  return b->len;
}

bool big_set_len(Big* b, uint64_t n) {
  if (n > kMaxLimbs) return false;
  for (uint64_t i = b->len; i < n; i++) b->limb[i] = 0;
  b->len = n;
  return true;
}

void big_set_u32(Big* b, uint32_t v) {
  big_zero(b);
  b->limb[0] = v;
  b->len = 1;
}

void big_copy(Big* dst, const Big* src) {
  if (dst == src) return;
  *dst = *src;
}

// ---- Tests and comparison ----

bool big_is_zero(const Big* b) {
  for (uint64_t i = 0; i < b->len; i++)
    if (b->limb[i] != 0) return false;
  return true;
}

bool big_odd(const Big* b) {
  return b->len > 0 && (b->limb[0] & 1) != 0;
}

bool big_equal_u32(const Big* b, uint32_t v) {
  if (b->len == 0) return v == 0;
  if (b->limb[0] != v) return false;
  for (uint64_t i = 1; i < b->len; i++)
    if (b->limb[i] != 0) return false;
  return true;
}

int big_cmp(const Big* a, const Big* b) {
  uint64_t n = a->len > b->len ? a->len : b->len;
  for (uint64_t i = n; i-- > 0;) {
    uint32_t x = at(a, i), y = at(b, i);
    if (x != y) return x > y ? 1 : -1;
  }
  return 0;
}

uint64_t big_bitlen(const Big* b) {
  for (uint64_t k = b->len; k-- > 0;)
    if (b->limb[k] != 0) return 32 * k + bit_length32(b->limb[k]);
  return 0;
}

uint32_t big_bit(const Big* b, uint64_t k) {
  if (k / 32 >= b->len) return 0;
  return (b->limb[k / 32] >> (k % 32)) & 1;
}

// ---- Byte strings ----

bool big_from_be(Big* dst, const uint8_t* bytes, uint64_t count) {
  if (count > 4 * kMaxLimbs) return false;
  big_zero(dst);
  for (uint64_t i = 0; i < count; i++)
    dst->limb[i / 4] |= uint32_t{bytes[count - 1 - i]} << (8 * (i % 4));
  dst->len = (count + 3) / 4;
  return true;
}

bool big_to_be(const Big* src, uint8_t* out, uint64_t count) {
  for (uint64_t i = 0; i < count; i++)
    out[count - 1 - i] = static_cast<uint8_t>(at(src, i / 4) >> (8 * (i % 4)));
  for (uint64_t i = count; i < 4 * src->len; i++)
    if (static_cast<uint8_t>(src->limb[i / 4] >> (8 * (i % 4))) != 0) return false;
  return true;
}

// ---- Arithmetic over n limbs ----

uint32_t big_add(Big* dst, const Big* a, const Big* b, uint64_t n) {
  check_count(n);
  uint64_t c = 0;
  for (uint64_t i = 0; i < n; i++) {
    uint64_t s = uint64_t{at(a, i)} + at(b, i) + c;
    dst->limb[i] = static_cast<uint32_t>(s);
    c = s >> 32;
  }
  dst->len = n;
  return static_cast<uint32_t>(c);
}

uint32_t big_sub(Big* dst, const Big* a, const Big* b, uint64_t n) {
  check_count(n);
  uint64_t w = 0;
  for (uint64_t i = 0; i < n; i++) {
    uint64_t t = uint64_t{at(a, i)} + (uint64_t{1} << 32) - at(b, i) - w;
    dst->limb[i] = static_cast<uint32_t>(t);
    w = 1 - (t >> 32);
  }
  dst->len = n;
  return static_cast<uint32_t>(w);
}

uint32_t big_shl1(Big* b, uint64_t n) {
  check_count(n);
  uint64_t c = 0;
  for (uint64_t i = 0; i < n; i++) {
    uint64_t t = 2 * uint64_t{at(b, i)} + c;
    b->limb[i] = static_cast<uint32_t>(t);
    c = t >> 32;
  }
  b->len = n;
  return static_cast<uint32_t>(c);
}

void select_into(Big* dst, const Big* a, const Big* b, uint64_t mask, uint64_t n) {
  check_count(n);
  auto m = static_cast<uint32_t>(mask);
  for (uint64_t i = 0; i < n; i++) dst->limb[i] = a->limb[i] ^ (m & (a->limb[i] ^ b->limb[i]));
  dst->len = n;
}

// ---- Reduction and modular arithmetic ----

bool big_mod(Big* r, const Big* a, const Big* m) {
  if (m->len == 0) return false;
  uint64_t n = m->len;
  big_zero(r);
  r->len = n;
  Big tmp;
  for (uint64_t k = big_bitlen(a); k-- > 0;) {
    uint32_t carry = big_shl1(r, n);
    r->limb[0] |= big_bit(a, k);
    if (carry != 0 || big_cmp(r, m) >= 0) {
      big_sub(&tmp, r, m, n);
      for (uint64_t i = 0; i < n; i++) r->limb[i] = tmp.limb[i];
    }
  }
  return true;
}

void big_add_mod(Big* dst, const Big* a, const Big* b, const Big* m) {
  uint64_t n = m->len;
  if (n <= 16) {
    add_mod_small(dst, a, b, m, n);
    return;
  }
  Big s, d;
  uint64_t c = big_add(&s, a, b, n);
  uint64_t w = big_sub(&d, &s, m, n);
  uint64_t mask = 0 - ((c | (1 - w)) & 1);
  select_into(dst, &s, &d, mask, n);
}

void big_sub_mod(Big* dst, const Big* a, const Big* b, const Big* m) {
  uint64_t n = m->len;
  if (n <= 16) {
    sub_mod_small(dst, a, b, m, n);
    return;
  }
  Big d, s;
  uint64_t w = big_sub(&d, a, b, n);
  big_add(&s, &d, m, n);
  select_into(dst, &d, &s, 0 - w, n);
}

void add_mod_small(Big* dst, const Big* a, const Big* b, const Big* m, uint64_t n) {
  rt::check_index(n, 17);
  uint64_t s[16], d[16];
  uint64_t c = 0;
  for (uint64_t i = 0; i < n; i++) {
    uint64_t t = uint64_t{at(a, i)} + at(b, i) + c;
    s[i] = t & kLow32;
    c = t >> 32;
  }
  uint64_t w = 0;
  for (uint64_t i = 0; i < n; i++) {
    uint64_t t = s[i] + (uint64_t{1} << 32) - m->limb[i] - w;
    d[i] = t & kLow32;
    w = 1 - (t >> 32);
  }
  uint64_t mask = 0 - ((c | (1 - w)) & 1);
  for (uint64_t i = 0; i < n; i++)
    dst->limb[i] = static_cast<uint32_t>(s[i] ^ (mask & (s[i] ^ d[i])));
  dst->len = n;
}

void sub_mod_small(Big* dst, const Big* a, const Big* b, const Big* m, uint64_t n) {
  rt::check_index(n, 17);
  uint64_t d[16], s[16];
  uint64_t w = 0;
  for (uint64_t i = 0; i < n; i++) {
    uint64_t t = uint64_t{at(a, i)} + (uint64_t{1} << 32) - at(b, i) - w;
    d[i] = t & kLow32;
    w = 1 - (t >> 32);
  }
  uint64_t c = 0;
  for (uint64_t i = 0; i < n; i++) {
    uint64_t t = d[i] + m->limb[i] + c;
    s[i] = t & kLow32;
    c = t >> 32;
  }
  uint64_t mask = 0 - w;
  for (uint64_t i = 0; i < n; i++)
    dst->limb[i] = static_cast<uint32_t>(d[i] ^ (mask & (d[i] ^ s[i])));
  dst->len = n;
}

// ---- Montgomery arithmetic ----

Mont* mont_new(Mont* ctx) {
  big_zero(&ctx->modulus);
  big_zero(&ctx->rr);
  big_zero(&ctx->one);
  ctx->neg_inv = 0;
  ctx->len = 0;
  ctx->ready = 0;
  return ctx;
}

const Big* mont_modulus(const Mont* ctx) {
  return &ctx->modulus;
}
uint64_t mont_len(const Mont* ctx) {
  return ctx->len;
}
const Big* mont_one(const Mont* ctx) {
  return &ctx->one;
}

uint32_t inv32(uint32_t x) {
  uint64_t y = 1;
  for (int i = 0; i < 6; i++) {
    uint64_t xy = (uint64_t{x} * y) & kLow32;
    y = (y * (((uint64_t{1} << 32) + 2 - xy) & kLow32)) & kLow32;
  }
  return static_cast<uint32_t>(((uint64_t{1} << 32) - y) & kLow32);
}

namespace {

// The CIOS product: y holds b's limbs (0 beyond its count), t at least n + 2
// zeroed words; on return t[0..n-1] and t[n] hold the product before the
// final subtraction. N is the limb count when it is known at compile time
// (the curve sizes), 0 when it is taken from n.
template <uint64_t N>
void cios(const Mont* ctx, const Big* a, const uint64_t* y, uint64_t n_run, uint64_t* t) {
  const uint64_t n = N != 0 ? N : n_run;
  const uint32_t* m = ctx->modulus.limb;
  const uint64_t neg_inv = ctx->neg_inv;
  for (uint64_t i = 0; i < n; i++) cios_row(at(a, i), y, m, neg_inv, n, t);
}

// The product for moduli of at most 16 limbs, on local word arrays.
template <uint64_t N>
void mul_small(const Mont* ctx, Big* out, const Big* a, const Big* b, uint64_t count) {
  const uint64_t n = N != 0 ? N : count;
  const uint32_t* m = ctx->modulus.limb;
  uint64_t y[16], t[18], d[16];
  for (uint64_t j = 0; j < 16; j++) y[j] = at(b, j);
  for (uint64_t j = 0; j < 18; j++) t[j] = 0;
  cios<N>(ctx, a, y, n, t);
  uint64_t w = 0;
  for (uint64_t j = 0; j < n; j++) {
    uint64_t v = t[j] + (uint64_t{1} << 32) - m[j] - w;
    d[j] = v & kLow32;
    w = 1 - (v >> 32);
  }
  uint64_t mask = nonzero_mask(t[n]) | (0 - (1 - w));
  for (uint64_t j = 0; j < n; j++)
    out->limb[j] = static_cast<uint32_t>(t[j] ^ (mask & (t[j] ^ d[j])));
  out->len = n;
}

// The general product for any limb count.
void mul_general(const Mont* ctx, Big* out, const Big* a, const Big* b) {
  const uint64_t n = ctx->len;
  uint64_t t[2 * kMaxLimbs + 2];
  for (uint64_t j = 0; j < 2 * kMaxLimbs + 2; j++) t[j] = 0;
  uint64_t y[kMaxLimbs] = {};
  for (uint64_t j = 0; j < n; j++) y[j] = at(b, j);
  cios<0>(ctx, a, y, n, t);
  Big u, d;
  for (uint64_t j = 0; j < n; j++) u.limb[j] = static_cast<uint32_t>(t[j]);
  u.len = n;
  uint64_t w = big_sub(&d, &u, &ctx->modulus, n);
  uint64_t mask = nonzero_mask(t[n]) | (0 - (1 - w));
  select_into(out, &u, &d, mask, n);
}

}  // namespace

void mont_mul_small(const Mont* ctx, Big* out, const Big* a, const Big* b, uint64_t count) {
  rt::check_index(count, 17);
  if (count == 8)
    mul_small<8>(ctx, out, a, b, count);
  else if (count == 12)
    mul_small<12>(ctx, out, a, b, count);
  else
    mul_small<0>(ctx, out, a, b, count);
}

void mont_mul(const Mont* ctx, Big* out, const Big* a, const Big* b) {
  if (ctx->len <= 16)
    mont_mul_small(ctx, out, a, b, ctx->len);
  else
    mul_general(ctx, out, a, b);
}

void mont_to(const Mont* ctx, Big* out, const Big* a) {
  mont_mul(ctx, out, a, &ctx->rr);
}

void mont_from(const Mont* ctx, Big* out, const Big* a) {
  Big plain_one;
  big_set_u32(&plain_one, 1);
  mont_mul(ctx, out, a, &plain_one);
}

void mont_pow(const Mont* ctx, Big* out, const Big* base, const Big* e) {
  Big acc, tmp;
  big_copy(&acc, &ctx->one);
  for (uint64_t k = big_bitlen(e); k-- > 0;) {
    mont_mul(ctx, &tmp, &acc, &acc);
    big_copy(&acc, &tmp);
    if (big_bit(e, k)) {
      mont_mul(ctx, &tmp, &acc, base);
      big_copy(&acc, &tmp);
    }
  }
  big_copy(out, &acc);
}

void mont_init_small(Mont* ctx, const Big* n, uint64_t count) {
  rt::check_index(count, 17);
  uint64_t t[16] = {1};
  auto store = [&](Big* dst) {
    big_zero(dst);
    for (uint64_t i = 0; i < count; i++) dst->limb[i] = static_cast<uint32_t>(t[i]);
    dst->len = count;
  };
  for (uint64_t step = 1; step <= 64 * count; step++) {
    uint64_t c = 0;
    for (uint64_t i = 0; i < count; i++) {
      uint64_t v = 2 * t[i] + c;
      t[i] = v & kLow32;
      c = v >> 32;
    }
    bool ge = true;  // t = n counts as t >= n
    for (uint64_t i = count; i-- > 0;) {
      if (t[i] != n->limb[i]) {
        ge = t[i] > n->limb[i];
        break;
      }
    }
    if (c != 0 || ge) {
      uint64_t w = 0;
      for (uint64_t i = 0; i < count; i++) {
        uint64_t v = t[i] + (uint64_t{1} << 32) - n->limb[i] - w;
        t[i] = v & kLow32;
        w = 1 - (v >> 32);
      }
    }
    if (step == 32 * count) store(&ctx->one);
  }
  store(&ctx->rr);
}

bool mont_init(Mont* ctx, const Big* n) {
  if (n->len == 0 || (n->limb[0] & 1) == 0 || n->len + 2 > kMaxLimbs) {
    ctx->ready = 0;
    return false;
  }
  big_copy(&ctx->modulus, n);
  ctx->len = n->len;
  ctx->neg_inv = inv32(n->limb[0]);
  const uint64_t len = ctx->len;
  if (len <= 16) {
    mont_init_small(ctx, n, len);
    ctx->ready = 1;
    return true;
  }
  Big t, tmp;
  uint64_t bits = big_bitlen(n);
  // Doubles t modulo n once; the doubling may carry out of the top limb.
  auto double_mod = [&]() {
    uint32_t carry = big_shl1(&t, len);
    if (carry != 0 || big_cmp(&t, n) >= 0) {
      big_sub(&tmp, &t, n, len);
      big_copy(&t, &tmp);
    }
  };
  if (bits >= 2) {
    // Start from the top bit of n (below n) and double up to R·2^len;
    // five Montgomery squarings then give R·2^(32·len) = R^2.
    big_zero(&t);
    t.len = len;
    t.limb[(bits - 1) / 32] = uint32_t{1} << ((bits - 1) % 32);
    for (uint64_t k = bits - 1; k < 33 * len;) {
      double_mod();
      k++;
      if (k == 32 * len) big_copy(&ctx->one, &t);
    }
    for (int i = 0; i < 5; i++) {
      mont_mul(ctx, &tmp, &t, &t);
      big_copy(&t, &tmp);
    }
    big_copy(&ctx->rr, &t);
  } else {
    // The value 1 given with leading zero limbs: everything reduces to 0.
    big_zero(&t);
    t.len = len;
    t.limb[0] = 1;
    for (uint64_t k = 1; k <= 64 * len; k++) {
      double_mod();
      if (k == 32 * len) big_copy(&ctx->one, &t);
    }
    big_copy(&ctx->rr, &t);
  }
  ctx->ready = 1;
  return true;
}

}  // namespace big
