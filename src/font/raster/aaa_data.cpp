// The inverse table, built by the compiler from its rule.
#include "font/raster/aaa_data.h"

namespace aaa_data {

namespace {

struct InvTable {
  int64_t v[kInvEntries];
};

constexpr InvTable make_table() {
  InvTable t{};
  for (int64_t i = 0; i < 1024; i++) t.v[i] = 4194304 / (i - 1024);
  t.v[1024] = 0;
  return t;
}

constexpr InvTable kTable = make_table();
static_assert(kTable.v[0] == -4096 && kTable.v[512] == -8192 && kTable.v[1023] == -4194304);

}  // namespace

int64_t aaa_inv_table(int64_t i) {
  if (i < 0 || i >= kInvEntries) return 0;
  return kTable.v[i];
}

}  // namespace aaa_data
