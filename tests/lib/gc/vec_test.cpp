// Vectors, maps and strings of the collected heap.
#include <gtest/gtest.h>

#include "lib/gc/vec.h"

namespace {

TEST(GcVec, AppendReadRemove) {
  rt::GcVec* v = rt::gcvec_new_raw().vec;
  ASSERT_NE(v, nullptr);
  for (uint64_t i = 0; i < 100; ++i) ASSERT_EQ(rt::gcvec_append_raw(v, i * 3).status, 0u);
  EXPECT_EQ(rt::gcvec_length(v), 100u);
  EXPECT_EQ(rt::gcvec_read_raw(v, 99), 297u);
  EXPECT_TRUE(rt::gcvec_remove(v, 0));
  EXPECT_EQ(rt::gcvec_read_raw(v, 0), 3u);
}

TEST(GcMap, SetGet) {
  rt::GcMap* m = rt::gcmap_new(false, false).map;
  for (uint64_t k = 2; k < 1000; ++k) ASSERT_TRUE(rt::gcmap_set(m, k, k * 7).stored);
  for (uint64_t k = 2; k < 1000; ++k) ASSERT_EQ(rt::gcmap_get(m, k, 0), k * 7);
}

}  // namespace
