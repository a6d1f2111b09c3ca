// STAND-IN for neighbouring services of the HTTP client that are built
// elsewhere and do not exist yet: the wait layer that breathes while sockets
// wait, the published Accept-Language value, the slice-wise decompressors
// and (from prof/standin) the profiler's net phase and network totals. Each offers the least
// the HTTP client calls, under the names the real modules will carry.
#pragma once

#include <atomic>
#include <cstdint>

#include "lib/gc/rt.h"
#include "prof/standin/prof_standin.h"

namespace atem {

// A hook record: the function receives its argument and the record itself.
struct Hook {
  void (*fn)(uint64_t kind, Hook* self);
};

// Process-wide words of the wait layer.
struct WaitState {
  Hook* breath;                           // the application's breathing hook
  Hook* yield;                            // the yield hook (turns go to it instead)
  std::atomic<uint64_t> abort_word;       // a request to end the running wait
  std::atomic<uint64_t> in_wait;          // not 0 while a wait runs
  std::atomic<uint64_t> abort_n;          // waits ended by an abort
  std::atomic<uint64_t> turns;            // breathing turns given
  std::atomic<uint64_t> turn_us;          // microseconds spent in them
  std::atomic<uint64_t> not_ready_polls;  // polls that found the socket not readable
  int32_t wake_fd;                        // the window's wake descriptor, -1 none
  uint8_t running;                        // a turn is running
};
extern WaitState wait_state;

// One breathing turn with the kind: only with a breathing hook and no yield
// hook, on the main thread, and not from inside a turn.
void atem(uint64_t kind);
// Waits until the descriptor is readable, the time has passed (0 means
// 60000 ms) or an abort is requested, breathing between short slices on the
// main thread. 0 readable, 1 time passed, 2 aborted, 3 poll failed.
uint32_t readable_wait(int32_t fd, uint64_t ms);
uint64_t atem_n();
uint64_t atem_us();
uint64_t breath_wait_n();

}  // namespace atem

namespace langslot {

// The process-wide Accept-Language value (at most 96 bytes); length 0 = none.
const uint8_t* langslot_accept_ptr();
uint64_t langslot_accept_len();
// Publishes a value (cut to 96 bytes); length 0 withdraws it.
void langslot_accept_set(const uint8_t* text, uint64_t n);

}  // namespace langslot

namespace infl {

// Each appends its output and returns 0, or another value on failure.
uint32_t gzip_slice(const uint8_t* data, uint64_t n, rt::RtBuf* out);
uint32_t zlib_slice(const uint8_t* data, uint64_t n, rt::RtBuf* out);
uint32_t inflate_into(const uint8_t* data, uint64_t n, rt::RtBuf* out);

}  // namespace infl
