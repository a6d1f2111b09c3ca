// RSA verification on arbitrary keys, signatures and digests: the parsing
// and range checks must refuse or verify without a fault, and the public
// operation's output never exceeds the modulus length.
#include "fuzz_support.h"
#include "lib/gc/heap.h"
#include "std/crypto/pubkey/rsa.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  return 0;
}

// Layout: hash id byte, then 16-bit big-endian lengths of the modulus and the
// exponent, then modulus, exponent, and the rest split into signature (as
// long as the modulus when enough bytes remain) and digest.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  uint32_t id = data[0] % 6;
  size_t ln = (size_t{data[1]} << 8 | data[2]) % 600, le = (size_t{data[3]} << 8 | data[4]) % 600;
  const uint8_t* p = data + 5;
  size_t rest = size - 5;
  if (ln + le > rest) return 0;
  const uint8_t* n = p;
  const uint8_t* e = p + ln;
  const uint8_t* tail = e + le;
  size_t tail_len = rest - ln - le;
  size_t ls = tail_len >= ln ? ln : tail_len;
  const uint8_t* sig = tail;
  uint8_t digest[64] = {};
  for (size_t i = 0; i < tail_len - ls && i < 64; i++) digest[i] = tail[ls + i];

  uint8_t out[544];
  if (rsa::rsa_public_op(n, ln, e, le, sig, ls, out)) fuzz::trap_unless(ln <= 544 && ls == ln);
  rsa::rsa_verify_pkcs1(n, ln, e, le, sig, ls, digest, id);
  rsa::rsa_verify_pss(n, ln, e, le, sig, ls, digest, id);
  uint8_t mask[600];
  rsa::mgf1(id, sig, ls, mask, ln);
  return 0;
}
