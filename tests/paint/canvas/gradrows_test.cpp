// Tests of the gradient row store: limits, eviction in rotation, key reuse
// and the row transfers.
#include "paint/canvas/gradrows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace gradrows;

namespace {

// Every test starts from an empty store.
struct GradRows : ::testing::Test {
  void SetUp() override { gr_clear(); }
  void TearDown() override { gr_clear(); }
};

}  // namespace

TEST_F(GradRows, LimitAndRotation) {
  EXPECT_EQ(gr_entry(1, 0, 0, 1000, 16000), -1);
  EXPECT_EQ(gr_entry(2, 0, 0, UINT64_MAX, 3), -1);
  EXPECT_EQ(gr_entry(3, 0, 0, 0, 3), -1);
  EXPECT_EQ(gr_count(), 0u);
  ASSERT_EQ(gr_entry(4, 0, 0, 1000, 15000), 0);
  EXPECT_EQ(gr_bytes(), 60120000u);
  gr_clear();
  // Two keys of 40,000,000 bytes each: the second frees entry 0 (the
  // cursor's) and takes index 0 again; a third frees it again, the cursor
  // having moved on to 1 (a free entry, which costs one step).
  ASSERT_EQ(gr_entry(10, 0, 0, 998, 10000), 0);
  ASSERT_EQ(gr_entry(11, 0, 0, 998, 10000), 0);
  EXPECT_EQ(gr_count(), 1u);
  EXPECT_EQ(gr_bytes(), 40000000u);
  ASSERT_EQ(gr_entry(12, 0, 0, 998, 10000), 0);
  EXPECT_EQ(gr_count(), 1u);
  // The same key with another geometry returns the first entry unchanged.
  ASSERT_EQ(gr_entry(12, 5, 5, 10, 10), 0);
  EXPECT_EQ(gr_bytes(), 40000000u);
}

TEST_F(GradRows, TwentyFifthKeyReplacesTheCursorEntry) {
  for (uint64_t k = 1; k <= 24; k++) ASSERT_EQ(gr_entry(k, 0, 0, 4, 2), int64_t(k - 1));
  EXPECT_EQ(gr_count(), 24u);
  uint64_t bytes = gr_bytes();
  int64_t slot = gr_entry(100, 0, 0, 4, 2);
  EXPECT_GE(slot, 0);
  EXPECT_EQ(gr_count(), 24u);
  EXPECT_EQ(gr_bytes(), bytes);
  // The entry at the cursor was replaced: its key is gone, the others stay.
  int64_t again = gr_entry(100, 0, 0, 4, 2);
  EXPECT_EQ(again, slot);
  int64_t second = gr_entry(101, 0, 0, 4, 2);
  EXPECT_EQ(second, slot + 1);  // the cursor moved on by one
  gr_free(5);
  gr_free(5);  // freeing a free entry changes nothing
  EXPECT_EQ(gr_count(), 23u);
  gr_clear();
  EXPECT_EQ(gr_count(), 0u);
  EXPECT_EQ(gr_bytes(), 0u);
}

TEST_F(GradRows, RowTransfers) {
  uint64_t stride = 12;
  std::vector<uint32_t> canvas(stride * 10, 0);
  int64_t e = gr_entry(77, 3, 4, 5, 3);
  ASSERT_GE(e, 0);
  // A new entry matches stamp 0 on every row.
  EXPECT_TRUE(gr_row_valid(e, 4, 0));
  for (uint64_t x = 0; x < 5; x++) canvas[5 * stride + 3 + x] = 0x100 + x;
  gr_row_store(e, 5, 42, canvas.data(), stride);
  EXPECT_TRUE(gr_row_valid(e, 5, 42));
  EXPECT_FALSE(gr_row_valid(e, 5, 43));
  EXPECT_TRUE(gr_row_same(e, 5, canvas.data(), stride));
  canvas[5 * stride + 7] = 1;  // the last pixel of an odd width
  EXPECT_FALSE(gr_row_same(e, 5, canvas.data(), stride));
  std::vector<uint32_t> other(stride * 10, 9);
  gr_row_load(e, 5, other.data(), stride);
  for (uint64_t x = 0; x < stride; x++)
    EXPECT_EQ(other[5 * stride + x], (x >= 3 && x < 8) ? 0x100 + (x - 3) : 9u);
  EXPECT_EQ(other[4 * stride + 3], 9u);
}
