// rt.h comes before the system headers, which define the call numbers as
// macros.
#include "vclock/vclock.h"

#include <gtest/gtest.h>
#include <sys/auxv.h>

#include "lib/gc/rt.h"

namespace {

uint64_t syscall_ns() {
  uint64_t ts[2];
  EXPECT_EQ(rt::win_syscall(228 /* clock_gettime */, 1, reinterpret_cast<uint64_t>(ts)), 0);
  return ts[0] * 1000000000 + ts[1];
}

TEST(Vclock, FindsTheFastClockWhenTheSystemHasOne) {
  uint64_t entry = vclock::vc_find();
  if (getauxval(AT_SYSINFO_EHDR) == 0) {
    EXPECT_EQ(entry, 1u);  // no shared clock image: none
    return;
  }
  ASSERT_GT(entry, 1u);
  EXPECT_EQ(vclock::vc_find(), entry);  // the same answer every time

  // Its readings lie between two readings of the system call.
  auto fn = reinterpret_cast<vclock::ClockFn>(entry);
  for (int i = 0; i < 1000; ++i) {
    uint64_t before = syscall_ns();
    uint64_t ts[2] = {~uint64_t{0}, ~uint64_t{0}};
    ASSERT_EQ(fn(1, ts, reinterpret_cast<void*>(entry)), 0);
    ASSERT_LT(ts[1], 1000000000u);
    uint64_t after = syscall_ns();
    uint64_t mid = ts[0] * 1000000000 + ts[1];
    ASSERT_LE(before, mid);
    ASSERT_LE(mid, after);
  }
}

TEST(Vclock, MicrosecondsAgreeWithTheSystemCallAndNeverGoBack) {
  uint64_t last = 0;
  for (int i = 0; i < 20000; ++i) {
    uint64_t before = syscall_ns() / 1000;
    uint64_t now = vclock::vclock_mono_us();
    uint64_t after = syscall_ns() / 1000;
    ASSERT_LE(before, now);
    ASSERT_LE(now, after);
    ASSERT_LE(last, now);
    last = now;
  }
}

TEST(Vclock, ClockReadFillsSecondsAndNanoseconds) {
  uint64_t ts[2];
  vclock::clock_read(1, ts);
  EXPECT_LT(ts[1], 1000000000u);
  uint64_t rt_ts[2];
  vclock::clock_read(0, rt_ts);  // real time: seconds since 1970, after 2020
  EXPECT_GT(rt_ts[0], 1577836800u);
  EXPECT_LT(rt_ts[1], 1000000000u);
}

}  // namespace
