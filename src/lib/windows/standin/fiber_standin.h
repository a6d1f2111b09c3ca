// Stand-in for the script machine's fibers: one coroutine on a stack of its
// own, as the window backend's modal move and size guard uses it. The real
// fiber service replaces this file without changing its callers.
#pragma once

#include <cstdint>

namespace fiber {

struct Fiber {
  uint64_t stack_size;  // bytes of the stack mapping
  uint64_t stack_top;   // end of the stack mapping, aligned down to 16
  uint64_t code;        // the switch-code page; non-zero once ready
  uint8_t running;      // a job has been started and has not ended
  uint8_t active;       // code runs on the fiber right now
  // Private to the fiber service.
  uint64_t stack_base;  // start of the stack mapping
  uint64_t fiber_sp;    // the fiber's saved stack pointer while paused
  uint64_t caller_sp;   // the resumer's saved stack pointer while active
  void (*entry)(void*);
  void* arg;
  uint64_t switches;
  void* caller_root;   // registered root range of the resumer's stack
  void* saved_bottom;  // the collector's stack bottom while active
  void* asan_fake;     // sanitizer bookkeeping
  const void* caller_stack_low;
  uint64_t caller_stack_size;
};

// Zero-initialises the record in place.
void fiber_new(Fiber* f);
// Maps the stack (whole pages, at least 8 MiB, lowest page inaccessible)
// and the switch-code page; true at once when the fiber already has its
// code. False when a mapping fails.
bool fiber_init(Fiber* f, uint64_t stack_size);
bool fiber_ready(const Fiber* f);
// The next resumption calls entry(arg) on the fiber's stack.
void fiber_start(Fiber* f, void (*entry)(void*), void* arg);
// Runs the fiber until it pauses or its entry returns; true when the entry
// has returned (also at once when the fiber is not running); false at once
// when the fiber is active.
bool fiber_resume(Fiber* f);
// From code on the fiber: back to the resumer until the next resumption.
void fiber_pause(Fiber* f);

}  // namespace fiber
