// Big-integer arithmetic on arbitrary byte strings: conversions round-trip,
// modular results stay below the modulus, and Montgomery products agree with
// the schoolbook product reduced by long division.
#include <cstring>

#include "fuzz_support.h"
#include "lib/gc/heap.h"
#include "std/crypto/crypto_support.h"
#include "std/crypto/pubkey/big.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  return 0;
}

using big::Big;

// Layout: three length bytes (modulus, a, b; each at most 255 bytes, the
// modulus capped at 64 bytes so products fit), then the three strings.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  size_t lm = data[0] % 65, la = data[1], lb = data[2];
  if (3 + lm + la + lb > size) return 0;
  const uint8_t* pm = data + 3;
  const uint8_t* pa = pm + lm;
  const uint8_t* pb = pa + la;

  Big m, a, b, r;
  fuzz::trap_unless(big::big_from_be(&m, pm, lm));
  fuzz::trap_unless(big::big_from_be(&a, pa, la));
  fuzz::trap_unless(big::big_from_be(&b, pb, lb));
  uint8_t back[255];
  fuzz::trap_unless(big::big_to_be(&a, back, la));
  fuzz::trap_unless(la == 0 || std::memcmp(back, pa, la) == 0);

  // a + b - b = a over enough limbs.
  uint64_t n = (a.len > b.len ? a.len : b.len) + 1;
  Big s, d;
  big::big_add(&s, &a, &b, n);
  big::big_sub(&d, &s, &b, n);
  fuzz::trap_unless(big::big_cmp(&d, &a) == 0);

  if (big::big_is_zero(&m)) return 0;
  Big am, bm;
  fuzz::trap_unless(big::big_mod(&am, &a, &m));
  fuzz::trap_unless(big::big_mod(&bm, &b, &m));
  fuzz::trap_unless(big::big_cmp(&am, &m) < 0 && big::big_cmp(&bm, &m) < 0);
  big::big_add_mod(&s, &am, &bm, &m);
  big::big_sub_mod(&d, &s, &bm, &m);
  fuzz::trap_unless(big::big_cmp(&s, &m) < 0 && big::big_cmp(&d, &am) == 0);

  big::Mont ctx;
  big::mont_new(&ctx);
  if (!big::mont_init(&ctx, &m)) {
    fuzz::trap_unless(!big::big_odd(&m));
    return 0;
  }
  Big x, y, z, ref, prod = crypto_test::mul_plain(am, bm);
  big::mont_to(&ctx, &x, &am);
  big::mont_to(&ctx, &y, &bm);
  big::mont_mul(&ctx, &z, &x, &y);
  big::mont_from(&ctx, &r, &z);
  fuzz::trap_unless(big::big_mod(&ref, &prod, &m));
  fuzz::trap_unless(big::big_cmp(&r, &ref) == 0);
  return 0;
}
