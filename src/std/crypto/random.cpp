// Random bytes: getrandom first, then "/dev/urandom", both through the
// runtime's system-call entry.
#include "std/crypto/random.h"

#include "lib/gc/rt.h"

namespace rnd {

int64_t random_source(uint8_t* buf, uint64_t n) {
  if (n == 0) return 1;
  uint64_t filled = 0;
  for (int i = 0; i < 64 && filled < n; i++) {
    int64_t r =
        rt::win_syscall(rt::SYS_getrandom, reinterpret_cast<uint64_t>(buf + filled), n - filled, 0);
    if (r <= 0) break;
    filled += static_cast<uint64_t>(r);
  }
  if (filled == n) return 1;
  static const char kPath[] = "/dev/urandom";
  int64_t fd = rt::win_syscall(rt::SYS_open, reinterpret_cast<uint64_t>(kPath), 0, 0);
  if (fd < 0) return 0;
  filled = 0;
  for (int i = 0; i < 1024 && filled < n; i++) {
    int64_t r = rt::win_syscall(rt::SYS_read, static_cast<uint64_t>(fd),
                                reinterpret_cast<uint64_t>(buf + filled), n - filled);
    if (r <= 0) break;
    filled += static_cast<uint64_t>(r);
  }
  rt::win_syscall(rt::SYS_close, static_cast<uint64_t>(fd));
  return filled == n ? 2 : 0;
}

bool random_bytes(uint8_t* buf, uint64_t n) {
  return random_source(buf, n) != 0;
}

uint64_t random_u64() {
  uint8_t b[8] = {};
  if (random_source(b, 8) == 0) return 0;
  uint64_t v = 0;
  for (int i = 0; i < 8; i++) v = (v << 8) | b[i];
  return v;
}

}  // namespace rnd
