// STAND-IN for std/crypto/random (see random_standin.h).
#include "net/dns/random_standin.h"

#include "lib/gc/rt.h"

// The namespace is `rnd`: the C library declares a global function random(),
// which rules out a namespace of that name.
namespace rnd {

int64_t random_source(uint8_t* buf, uint64_t n) {
  if (n == 0) return 1;
  uint64_t filled = 0;
  for (int i = 0; i < 64 && filled < n; ++i) {
    int64_t r =
        rt::win_syscall(rt::SYS_getrandom, reinterpret_cast<uint64_t>(buf + filled), n - filled, 0);
    if (r <= 0) break;
    filled += static_cast<uint64_t>(r);
  }
  if (filled == n) return 1;
  int64_t fd = rt::win_syscall(rt::SYS_open, reinterpret_cast<uint64_t>("/dev/urandom"), 0, 0);
  if (fd < 0) return 0;
  filled = 0;
  for (int i = 0; i < 1024 && filled < n; ++i) {
    int64_t r = rt::win_syscall(rt::SYS_read, static_cast<uint64_t>(fd),
                                reinterpret_cast<uint64_t>(buf + filled), n - filled);
    if (r <= 0) break;
    filled += static_cast<uint64_t>(r);
  }
  rt::win_syscall(rt::SYS_close, static_cast<uint64_t>(fd));
  return filled == n ? 2 : 0;
}

}  // namespace rnd
