// STAND-IN for the wait layer, the Accept-Language slot, the decompressors
// and the profiler's net accounting (see services_standin.h).
#include "net/http/services_standin.h"

#include <poll.h>

#include <cstring>

#include "net/dns/atem_standin.h"
#include "std/compress/deflate.h"
#include "vclock/vclock.h"

namespace atem {

WaitState wait_state{nullptr, nullptr, {0}, {0}, {0}, {0}, {0}, {0}, -1, 0};

namespace {

// Slice of a breathing wait: short enough to keep a window responsive.
constexpr uint64_t kSliceMs = 16;

bool may_breathe() {
  return wait_state.breath != nullptr && wait_state.yield == nullptr && !off_main() &&
         !wait_state.running;
}

}  // namespace

void atem(uint64_t kind) {
  if (!may_breathe()) return;
  wait_state.running = 1;
  uint64_t t0 = vclock::vclock_mono_us();
  wait_state.breath->fn(kind, wait_state.breath);
  wait_state.turn_us.fetch_add(vclock::vclock_mono_us() - t0, std::memory_order_relaxed);
  wait_state.turns.fetch_add(1, std::memory_order_relaxed);
  wait_state.running = 0;
}

uint32_t readable_wait(int32_t fd, uint64_t ms) {
  if (ms == 0) ms = 60000;
  uint64_t deadline = vclock::vclock_mono_us() + ms * 1000;
  wait_state.in_wait.fetch_add(1, std::memory_order_relaxed);
  uint32_t result = 1;
  for (;;) {
    if (wait_state.abort_word.load(std::memory_order_relaxed) != 0) {
      wait_state.abort_word.store(0, std::memory_order_relaxed);
      wait_state.abort_n.fetch_add(1, std::memory_order_relaxed);
      result = 2;
      break;
    }
    uint64_t now = vclock::vclock_mono_us();
    if (now >= deadline) break;
    uint64_t left_ms = (deadline - now + 999) / 1000;
    bool slices = may_breathe();
    uint64_t slice = slices && left_ms > kSliceMs ? kSliceMs : left_ms;
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, int(slice));
    if (r > 0) {
      result = 0;
      break;
    }
    if (r < 0 && errno != EINTR) {
      result = 3;
      break;
    }
    wait_state.not_ready_polls.fetch_add(1, std::memory_order_relaxed);
    if (slices) atem(5);
  }
  wait_state.in_wait.fetch_sub(1, std::memory_order_relaxed);
  return result;
}

uint64_t atem_n() {
  return wait_state.turns.load(std::memory_order_relaxed);
}
uint64_t atem_us() {
  return wait_state.turn_us.load(std::memory_order_relaxed);
}
uint64_t breath_wait_n() {
  return wait_state.not_ready_polls.load(std::memory_order_relaxed);
}

}  // namespace atem

namespace langslot {

namespace {
uint8_t g_value[96];
uint64_t g_len = 0;
}  // namespace

const uint8_t* langslot_accept_ptr() {
  return g_value;
}
uint64_t langslot_accept_len() {
  return g_len;
}

void langslot_accept_set(const uint8_t* text, uint64_t n) {
  if (n > sizeof g_value) n = sizeof g_value;
  if (n) std::memcpy(g_value, text, n);
  g_len = n;
}

}  // namespace langslot

namespace infl {

uint32_t gzip_slice(const uint8_t* data, uint64_t n, rt::RtBuf* out) {
  return deflate::gzip_decompress(data, n, out).status;
}

uint32_t zlib_slice(const uint8_t* data, uint64_t n, rt::RtBuf* out) {
  return deflate::zlib_decompress(data, n, out).status;
}

uint32_t inflate_into(const uint8_t* data, uint64_t n, rt::RtBuf* out) {
  return deflate::inflate_into(data, n, out).status;
}

}  // namespace infl
