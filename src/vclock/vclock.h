// The monotonic clock.
#pragma once

#include <cstdint>

namespace vclock {

// Signature of the system's fast user-space clock_gettime: (clock id,
// {u64 s, u64 ns} out, the entry itself); it answers 0 on success.
using ClockFn = int32_t (*)(uint64_t clock, uint64_t* ts, void* self);

// Looks up the fast user-space clock entry (through the auxiliary vector's
// vDSO image) and returns its address, or 1 when there is none. Callers
// keep the answer in one process-wide word: 0 = not looked up, 1 = none,
// other = the entry.
uint64_t vc_find();

// Fills {s, ns} of clock `id` through the cached entry (looked up on first
// use), else through system call 228; both 0 when the clock cannot be read.
void clock_read(uint64_t id, uint64_t ts[2]);
// Monotonic microseconds: s * 1,000,000 + ns / 1000. Never fails.
uint64_t vclock_mono_us();

}  // namespace vclock
