// The inverse table of the analytic anti-aliasing scan converter: the 16.16
// inverses of the 26.6 values -1024 ... -1, with which small divisions become
// one multiplication. The compiler builds it from its rule.
#pragma once

#include <cstdint>

namespace aaa_data {

inline constexpr int64_t kInvEntries = 1025;

struct InvTable {
  int64_t v[kInvEntries];
};

constexpr InvTable make_inv_table() {
  InvTable t{};
  for (int64_t i = 0; i < 1024; i++) t.v[i] = 4194304 / (i - 1024);
  t.v[1024] = 0;
  return t;
}

inline constexpr InvTable kInvTable = make_inv_table();

// Entry i (0 <= i < 1024) is 4194304 / (i - 1024) truncated toward zero;
// entry 1024 is 0. Outside 0 ... 1024 the result is 0.
inline int64_t aaa_inv_table(int64_t i) {
  return (uint64_t)i < (uint64_t)kInvEntries ? kInvTable.v[i] : 0;
}

}  // namespace aaa_data
