// Tests of the canvas record: initialisation and its failures, clears,
// scrolling by rows, direct pixel access and the colour words.
#include "paint/canvas/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "pixel_support.h"

using namespace canvas;
using pixel_test::OwnedCanvas;
using pixel_test::word;

TEST(Canvas, InitFailsForEmptyAndHugeSizes) {
  struct Case {
    uint64_t w, h;
  } cases[] = {{0, 10},
               {10, 0},
               {0, 0},
               {uint64_t{1} << 40, uint64_t{1} << 40},
               {UINT64_MAX, 2},
               {uint64_t{1} << 62, 1},
               {uint64_t{1} << 31, uint64_t{1} << 31}};
  for (const Case& k : cases) {
    Canvas c;
    canvas_new(&c);
    EXPECT_FALSE(canvas_init(&c, k.w, k.h)) << k.w << "x" << k.h;
    EXPECT_FALSE(canvas_ok(&c));
    // Every checked operation does nothing on a canvas that is not ok.
    canvas_clear(&c, 0xFFFFFFFF);
    canvas_clear_band(&c, 0, 5, 0xFFFFFFFF);
    canvas_clear_rect(&c, 0, 5, 0, 5, 0xFFFFFFFF);
    EXPECT_FALSE(canvas_rollen(&c, 1));
    canvas_blend(&c, 0, 0, 0xFF00FF00, 1.0);
    canvas_blend_a8(&c, 0, 0, 0xFF00FF00, 255);
    canvas_fill_rect(&c, 0, 0, 5, 5, 0xFF00FF00);
    EXPECT_EQ(canvas_get(&c, 0, 0), 0u);
    canvas_set_raw(&c, 0, 0, 0xFFFFFFFF);
    double radii[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_TRUE(clip_push_round(&c, radii, 0, 0, 4, 4));  // a plain rectangle entry
    EXPECT_FALSE(clip_has_mask(&c));
    clip_pop(&c);
    canvas_free(&c);
  }
}

TEST(Canvas, FreshCanvasIsTransparentAndReinitialises) {
  Canvas c;
  canvas_new(&c);
  ASSERT_TRUE(canvas_init(&c, 7, 5));
  EXPECT_EQ(c.byte_size, 7u * 5 * 4);
  for (uint64_t y = 0; y < 5; y++)
    for (uint64_t x = 0; x < 7; x++) EXPECT_EQ(canvas_get(&c, x, y), 0u);
  EXPECT_EQ(c.frac255[51], 51 / 255.0);
  canvas_clear(&c, 0xFF123456);
  canvas_free(&c);
  EXPECT_EQ(c.pixels, nullptr);
  EXPECT_FALSE(canvas_ok(&c));
  ASSERT_TRUE(canvas_init(&c, 300, 200));
  EXPECT_EQ(canvas_get(&c, 299, 199), 0u);
  EXPECT_EQ(clip_x1(&c), 300.0);
  EXPECT_EQ(clip_y1(&c), 200.0);
  canvas_free(&c);
}

TEST(Canvas, ClearPremultipliesAndIgnoresClip) {
  OwnedCanvas c(5, 3);
  clip_push_rect(c.get(), 1, 1, 2, 2);
  canvas_set_blend(c.get(), kBlendMultiply);
  canvas_clear(c.get(), 0x80FF0000);
  for (uint64_t y = 0; y < 3; y++)
    for (uint64_t x = 0; x < 5; x++) EXPECT_EQ(c.at(x, y), word(128, 0, 0, 128));
  EXPECT_EQ(canvas_get(c.get(), 4, 2), 0x80800000u);
  canvas_clear(c.get(), 0x00FFFFFF);
  EXPECT_EQ(c.at(3, 1), 0u);
  clip_pop(c.get());
}

TEST(Canvas, PremultiplicationRoundsToNearest) {
  for (uint32_t a = 0; a < 256; a++) {
    for (uint32_t v = 0; v < 256; v++) {
      uint32_t w = premul_word(color_of(a, v, 255 - v, v / 2));
      uint32_t expect = static_cast<uint32_t>(std::lround(v * a / 255.0));
      ASSERT_EQ(w & 255, expect) << a << " " << v;
      ASSERT_EQ(w >> 24, a);
    }
  }
}

TEST(Canvas, ClearBandAndRect) {
  OwnedCanvas c(10, 100);
  canvas_clear_band(c.get(), 5, 1000, 0xFF0000FF);
  EXPECT_EQ(c.at(0, 4), 0u);
  EXPECT_EQ(c.at(9, 5), word(0, 0, 255, 255));
  EXPECT_EQ(c.at(3, 99), word(0, 0, 255, 255));
  canvas_clear_band(c.get(), 7, 7, 0xFFFFFFFF);
  EXPECT_EQ(c.at(0, 7), word(0, 0, 255, 255));

  OwnedCanvas r(9, 6);
  canvas_clear_rect(r.get(), 6, 100, 1, 3, 0xFF00FF00);
  for (uint64_t y = 0; y < 6; y++)
    for (uint64_t x = 0; x < 9; x++)
      EXPECT_EQ(r.at(x, y), (x >= 6 && y >= 1 && y < 3) ? word(0, 255, 0, 255) : 0u) << x << y;
  canvas_clear_rect(r.get(), 4, 4, 0, 6, 0xFFFFFFFF);
  canvas_clear_rect(r.get(), 5, 2, 0, 6, 0xFFFFFFFF);
  canvas_clear_rect(r.get(), 0, 9, 6, 9, 0xFFFFFFFF);
  EXPECT_EQ(r.at(4, 0), 0u);
  EXPECT_EQ(r.at(4, 5), 0u);
}

TEST(Canvas, RollenMovesRows) {
  OwnedCanvas c(3, 10);
  auto fill_rows = [&] {
    for (uint64_t y = 0; y < 10; y++)
      for (uint64_t x = 0; x < 3; x++) c.at(x, y) = static_cast<uint32_t>(y * 16 + x + 1);
  };
  fill_rows();
  EXPECT_TRUE(canvas_rollen(c.get(), 3));
  for (uint64_t y = 0; y < 10; y++) {
    uint64_t from = y < 7 ? y + 3 : y;
    for (uint64_t x = 0; x < 3; x++) EXPECT_EQ(c.at(x, y), from * 16 + x + 1);
  }
  fill_rows();
  EXPECT_TRUE(canvas_rollen(c.get(), -3));
  for (uint64_t y = 0; y < 10; y++) {
    uint64_t from = y >= 3 ? y - 3 : y;
    for (uint64_t x = 0; x < 3; x++) EXPECT_EQ(c.at(x, y), from * 16 + x + 1);
  }
  fill_rows();
  EXPECT_FALSE(canvas_rollen(c.get(), 10));
  EXPECT_FALSE(canvas_rollen(c.get(), -10));
  EXPECT_FALSE(canvas_rollen(c.get(), 0));
  EXPECT_FALSE(canvas_rollen(c.get(), INT64_MIN));
  for (uint64_t y = 0; y < 10; y++) EXPECT_EQ(c.at(0, y), y * 16 + 1);
}

TEST(Canvas, RawAccessAndBounds) {
  OwnedCanvas c(4, 3);
  canvas_set_raw(c.get(), 1, 2, 0x11223344);
  EXPECT_EQ(c.at(1, 2), word(0x22, 0x33, 0x44, 0x11));
  EXPECT_EQ(canvas_get(c.get(), 1, 2), 0x11223344u);
  canvas_set_raw(c.get(), 4, 0, 0xFFFFFFFF);
  canvas_set_raw(c.get(), 0, 3, 0xFFFFFFFF);
  canvas_set_raw(c.get(), UINT64_MAX, 0, 0xFFFFFFFF);
  EXPECT_EQ(canvas_get(c.get(), 4, 0), 0u);
  EXPECT_EQ(canvas_get(c.get(), 0, UINT64_MAX), 0u);
  EXPECT_EQ(canvas_row(c.get(), 2) + 1, &c.at(1, 2));
}

TEST(Canvas, ColourWords) {
  EXPECT_EQ(opaque_word(0x00112233), word(0x11, 0x22, 0x33, 255));
  EXPECT_EQ(color_of(1, 2, 3, 4), 0x01020304u);
  EXPECT_EQ(color_a(0x80FF4020), 0x80u);
  EXPECT_EQ(color_r(0x80FF4020), 0xFFu);
  EXPECT_EQ(color_g(0x80FF4020), 0x40u);
  EXPECT_EQ(color_b(0x80FF4020), 0x20u);
  uint8_t b = 51;
  EXPECT_EQ(ldf(&b), 0.2);
  px_reset();
  px_add_store(3);
  px_add_blend(5);
  EXPECT_EQ(px_store(), 3u);
  EXPECT_EQ(px_blend(), 5u);
  px_reset();
  EXPECT_EQ(px_store() + px_blend(), 0u);
}
