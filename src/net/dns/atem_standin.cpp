// STAND-IN for the HTTP client's main-thread record (see atem_standin.h).
#include "net/dns/atem_standin.h"

#include <atomic>
#include <cstdint>

#include "lib/gc/rt.h"

namespace atem {

namespace {

std::atomic<bool> g_recorded{false};
std::atomic<int64_t> g_main_tid{0};

int64_t thread_id() {
  return rt::win_syscall(rt::SYS_gettid);
}

}  // namespace

void helpers_set() {
  g_main_tid.store(thread_id(), std::memory_order_relaxed);
  g_recorded.store(true, std::memory_order_release);
}

bool off_main() {
  if (!g_recorded.load(std::memory_order_acquire)) return false;
  return thread_id() != g_main_tid.load(std::memory_order_relaxed);
}

}  // namespace atem
