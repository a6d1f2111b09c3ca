// The inverse table: checks of its rule at compile time.
#include "font/raster/aaa_data.h"

namespace aaa_data {

static_assert(kInvTable.v[0] == -4096 && kInvTable.v[512] == -8192 &&
              kInvTable.v[1023] == -4194304 && kInvTable.v[1024] == 0);
static_assert(kInvTable.v[960] == -65536);  // the inverse of one pixel (64)

}  // namespace aaa_data
