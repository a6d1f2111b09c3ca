// Tests of the brand record.
#include "brand/brand.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Brand, FieldsLengthsAndAppend) {
  EXPECT_STREQ(brand::produkt(), "Tavrel");
  EXPECT_EQ(brand::produkt_n(), 6u);
  EXPECT_EQ(brand::core_n(), 5u);
  EXPECT_STREQ(brand::hersteller(), "dunmark");
  EXPECT_EQ(std::string(brand::web()).rfind("https://", 0), 0u);
  EXPECT_EQ(std::string(brand::feed()).rfind("https://", 0), 0u);
  brand::BrandRecord saved = *brand::record();
  memset(brand::record()->product, 'A', 32);
  EXPECT_EQ(brand::produkt_n(), 32u);  // nothing read past the field
  *brand::record() = saved;
  uint8_t dst[8] = {0};
  EXPECT_EQ(brand::append(dst, 5, brand::produkt(), 8), 8u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(dst) + 5, 3), "Tav");
  char empty[4] = {0};
  EXPECT_EQ(brand::len_from(empty, 4), 0u);
  EXPECT_EQ(brand::append(dst, 2, empty, 8), 2u);
}

}  // namespace
