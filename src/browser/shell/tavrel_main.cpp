// The browser program.
#include "lib/gc/heap.h"
#include "lib/gc/rt.h"

int main() {
  rt::gc_init();
  const char msg[] = "tavrel: this build does not open pages yet.\n";
  rt::win_syscall(rt::SYS_write, 2, reinterpret_cast<uint64_t>(msg), sizeof(msg) - 1);
  return 0;
}
