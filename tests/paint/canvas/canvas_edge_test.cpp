// Tests of the edge strips around a partial repaint.
#include "paint/canvas/canvas_edge.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "paint/canvas/canvas.h"
#include "pixel_support.h"

using namespace canvas_edge;
using pixel_test::OwnedCanvas;

TEST(EdgeStrips, SaveRepaintRestore) {
  OwnedCanvas c(12, 12);
  for (uint64_t i = 0; i < 144; i++) c->pixels[i] = static_cast<uint32_t>(i + 1);
  ASSERT_TRUE(edge_save(c.get(), 0, 10, 0, 10, 2, 8, 3, 7));
  EXPECT_GE(edge_capacity(), 400u);
  canvas::canvas_clear(c.get(), 0xFFFFFFFF);
  edge_restore(c.get(), 0, 10, 0, 10, 2, 8, 3, 7);
  int restored = 0;
  for (uint64_t y = 0; y < 12; y++)
    for (uint64_t x = 0; x < 12; x++) {
      bool outer = x < 10 && y < 10;
      bool inner = x >= 2 && x < 8 && y >= 3 && y < 7;
      if (outer && !inner) {
        EXPECT_EQ(c.at(x, y), y * 12 + x + 1);
        restored++;
      } else {
        EXPECT_EQ(c.at(x, y), 0xFFFFFFFFu);
      }
    }
  EXPECT_EQ(restored, 76);
}

TEST(EdgeStrips, BufferGrowthAndRefusals) {
  OwnedCanvas c(40, 40);
  uint64_t cap = edge_capacity();
  // An inner rectangle equal to the outer one stores nothing but still sizes
  // the buffer to the outer rectangle.
  ASSERT_TRUE(edge_save(c.get(), 0, 30, 0, 30, 0, 30, 0, 30));
  EXPECT_GE(edge_capacity(), 3600u);
  cap = edge_capacity();
  ASSERT_TRUE(edge_save(c.get(), 0, 5, 0, 5, 1, 2, 1, 2));
  EXPECT_EQ(edge_capacity(), cap);
  ASSERT_TRUE(edge_save(c.get(), 0, 40, 0, 40, 1, 2, 1, 2));
  EXPECT_EQ(edge_capacity(), 6400u > cap ? 6400u : cap);
  cap = edge_capacity();
  EXPECT_FALSE(edge_save(c.get(), 5, 5, 0, 10, 5, 5, 0, 10));
  EXPECT_FALSE(edge_save(c.get(), 0, 10, 7, 7, 0, 10, 7, 7));
  // Rectangles outside the canvas, or an inner one not inside the outer.
  EXPECT_FALSE(edge_save(c.get(), 0, 41, 0, 10, 1, 2, 1, 2));
  EXPECT_FALSE(edge_save(c.get(), 0, 10, 0, 10, 5, 12, 1, 2));
  EXPECT_EQ(edge_capacity(), cap);
}
