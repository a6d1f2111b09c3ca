// Packed specificity.
#include "css/selectors/weight.h"

#include <gtest/gtest.h>

namespace {

TEST(SpecPack, PacksSaturatesAndOrders) {
  uint32_t p = specpack::spec_pack(1, 2, 3);
  EXPECT_EQ(p, 1050627u);
  EXPECT_EQ(specpack::spec_a(p), 1u);
  EXPECT_EQ(specpack::spec_b(p), 2u);
  EXPECT_EQ(specpack::spec_c(p), 3u);
  uint32_t big = specpack::spec_pack(5000, 0, 0);
  EXPECT_EQ(big, 1072693248u);
  EXPECT_EQ(specpack::spec_b(big), 0u);
  EXPECT_EQ(specpack::spec_c(big), 0u);
  EXPECT_EQ(specpack::spec_pack(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu) >> 30, 0u);
  // a = 1 beats any b and c; b = 1 beats any c.
  EXPECT_GT(specpack::spec_pack(1, 0, 0), specpack::spec_pack(0, 5000, 5000));
  EXPECT_GT(specpack::spec_pack(0, 1, 0), specpack::spec_pack(0, 0, 5000));
}

}  // namespace
