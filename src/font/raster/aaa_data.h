// The inverse table of the analytic anti-aliasing scan converter: the 16.16
// inverses of the 26.6 values -1024 ... -1, with which small divisions become
// one multiplication.
#pragma once

#include <cstdint>

namespace aaa_data {

inline constexpr int64_t kInvEntries = 1025;

// Entry i (0 <= i < 1024) is 4194304 / (i - 1024) truncated toward zero;
// entry 1024 is 0. Outside 0 ... 1024 the result is 0.
int64_t aaa_inv_table(int64_t i);

}  // namespace aaa_data
