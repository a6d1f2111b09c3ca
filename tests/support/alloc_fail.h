// Out-of-memory tests without filling the heap: a chosen collected
// allocation is made to fail (rt::gc_fail_after), so the test does not
// depend on what the heap or the stack happens to hold.
//
//   uint64_t n = allocfail::count([&] { ASSERT_EQ(op().status, 0u); });
//   allocfail::each_point(n, [&](uint64_t k) {
//     EXPECT_EQ(op().status, 1u) << "allocation " << k << " of " << n << " fails";
//   });
//
// count() runs the operation once and tells how many collected allocations
// it made; each_point() runs the check with the first, a middle and the
// last of them failing (and every allocation after the failing one failing
// too, as on an exhausted heap). The operation must allocate the same way
// on every run: warm caches up before counting.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/gc/heap.h"

namespace allocfail {

// While alive, the n-th collected allocation from now and every later one
// answer null.
struct FailAfter {
  explicit FailAfter(uint64_t n) { rt::gc_fail_after(n); }
  ~FailAfter() { rt::gc_fail_after(0); }
  FailAfter(const FailAfter&) = delete;
  FailAfter& operator=(const FailAfter&) = delete;
};

// Collected allocations that one run of `op` makes.
template <typename Op>
uint64_t count(Op op) {
  uint64_t before = rt::gc_state.alloc_count;
  op();
  return rt::gc_state.alloc_count - before;
}

// The allocations worth failing among n: the first, the middle, the last.
inline std::vector<uint64_t> points(uint64_t n) {
  std::vector<uint64_t> out;
  for (uint64_t k : {uint64_t{1}, (n + 1) / 2, n}) {
    if (k >= 1 && (out.empty() || out.back() != k)) out.push_back(k);
  }
  return out;
}

// Runs check(k) with allocation k failing, for each of points(n).
template <typename Check>
void each_point(uint64_t n, Check check) {
  for (uint64_t k : points(n)) {
    FailAfter fail(k);
    check(k);
  }
}

}  // namespace allocfail
