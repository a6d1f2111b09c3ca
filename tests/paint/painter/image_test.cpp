// Tests of colour mixing and sampling, the image scale caches and image
// painting by the per-pixel and direct routes.
#include <gtest/gtest.h>

#include "painter_support.h"

using namespace painter;
using painter_test::cmd;
using painter_test::OwnedPainter;
using painter_test::TestImage;

namespace {

TEST(Sampling, MixAndTaps) {
  EXPECT_EQ(mixp(0xFFFF0000u, 0xFF0000FFu, 0.5), 0xFF7F007Fu);
  EXPECT_EQ(mixp(0x00000000u, 0xFFFFFFFFu, 0.5), 0x80FFFFFFu);
  EXPECT_EQ(mixp(0x00FF0000u, 0x0000FF00u, 0.3), 0u);
  EXPECT_EQ(mix(0x00000000u, 0xFFFFFFFFu, 0.5), 0x7F7F7F7Fu);
  EXPECT_EQ(mix4(0, 0, 0, 0xFFFFFFFFu, 16384, 16384, 16384, 16384), 0x40FFFFFFu);
  EXPECT_EQ(mix4(0, 0, 0, 0xFFFFFFFFu, 16384, 16384, 32768, 0), 0u);
  uint64_t a, b;
  uint32_t w;
  tap_pair(10, &a, &b, &w, 3.5, 1);
  EXPECT_EQ(a, 3u);
  EXPECT_EQ(b, 4u);
  EXPECT_EQ(w, 256u);
  tap_pair(10, &a, &b, &w, 0.2, 1);
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 0u);
  EXPECT_EQ(w, 77u);
  tap_pair(20, &a, &b, &w, 10.0, 4);
  EXPECT_EQ(a, 9u);
  EXPECT_EQ(b, 11u);
  EXPECT_EQ(w, 128u);
  const uint32_t px[4] = {0xFF112233u, 0x00445566u, 0x80FFFFFFu, 0xFF000000u};
  EXPECT_EQ(img_sample(px, 2, 2, 0.5, 0.5, 1, 1), 0xFF112233u);
  EXPECT_EQ(img_sample(px, 2, 2, 1.5, 0.5, 1, 1), 0u);
  Cmd* c = cmd(display::kCmdImage);
  c->variant = 1;
  c->color = 0x80FF0000u;
  EXPECT_NEAR(dkg(c), 128 / 255.0, 1e-12);
}

TEST(ImageCache, HitsStaleCopiesAndSwitch) {
  TestImage im(400, 300, 0xFF336699u);
  for (uint64_t i = 0; i < im.words.size(); ++i) im.words[i] = 0xFF000000u | (i * 2654435761u);
  uint64_t hits = painter_imgcache_stat(0), misses = painter_imgcache_stat(1);
  const uint32_t* a = ic_get(&im.img, 400, 300, 80, 60, 5, 5);
  const uint32_t* b = ic_get(&im.img, 400, 300, 80, 60, 5, 5);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(painter_imgcache_stat(0), hits + 1);
  EXPECT_EQ(painter_imgcache_stat(1), misses + 1);
  // The cached copy equals a fresh box filter of the image.
  std::vector<uint32_t> fresh(80 * 60);
  box_scale(im.words.data(), 400, 300, fresh.data(), 80, 60, 5, 5);
  EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), a));
  // A change outside the 16 sampled pixels is not noticed; inside, the
  // entry is dropped and made again.
  im.words[1] ^= 0xFF;
  EXPECT_EQ(ic_get(&im.img, 400, 300, 80, 60, 5, 5), a);
  im.words[(400 * 300 * 3) >> 4] ^= 0xFF;
  misses = painter_imgcache_stat(1);
  const uint32_t* c = ic_get(&im.img, 400, 300, 80, 60, 5, 5);
  EXPECT_EQ(painter_imgcache_stat(1), misses + 1);
  box_scale(im.words.data(), 400, 300, fresh.data(), 80, 60, 5, 5);
  EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), c));
  // Two-tap copies equal a fresh two-tap scale too.
  const uint32_t* t = ic_get(&im.img, 400, 300, 300, 200, 400 / 300.0, 1.5);
  ASSERT_NE(t, nullptr);
  for (uint64_t r = 0; r < 200; r += 37) {
    for (uint64_t col = 0; col < 300; col += 41) {
      uint64_t xa, xb, ya, yb;
      uint32_t wx, wy;
      const double sx = 400 / 300.0;
      tap_pair(400, &xa, &xb, &wx, (col + 0.5) * sx, sx);
      tap_pair(300, &ya, &yb, &wy, (r + 0.5) * 1.5, 1.5);
      const uint32_t* A = im.words.data() + ya * 400;
      const uint32_t* B = im.words.data() + yb * 400;
      EXPECT_EQ(t[r * 300 + col], mix4(A[xa], A[xb], B[xa], B[xb], wx * wy, (256 - wx) * wy,
                                       wx * (256 - wy), (256 - wx) * (256 - wy)));
    }
  }
  // Size limits and the switch.
  EXPECT_NE(ic_get(&im.img, 400, 300, 2048, 2048, 0.2, 0.15), nullptr);
  EXPECT_EQ(ic_get(&im.img, 400, 300, 2049, 2048, 0.2, 0.15), nullptr);
  EXPECT_EQ(ic_get(&im.img, 400, 300, 0, 10, 1, 1), nullptr);
  painter_imgcache_set(0);
  misses = painter_imgcache_stat(1);
  EXPECT_EQ(ic_get(&im.img, 400, 300, 80, 60, 5, 5), nullptr);
  EXPECT_EQ(painter_imgcache_stat(1), misses);
  painter_imgcache_set(1);
  EXPECT_LE(painter_imgcache_stat(2), kIcBudget);
}

TEST(ImageCache, EntriesAndBudget) {
  // Forty-nine images of 1 MiB copies: never more than 48 entries.
  std::vector<std::unique_ptr<TestImage>> ims;
  for (int i = 0; i < 49; ++i) {
    ims.emplace_back(new TestImage(16, 16, 0xFF000000u + static_cast<uint32_t>(i)));
    ASSERT_NE(ic_get(&ims.back()->img, 16, 16, 512, 512, 1 / 32.0, 1 / 32.0), nullptr);
  }
  EXPECT_EQ(ic_entries_used(), 48u);
  EXPECT_LE(painter_imgcache_stat(2), kIcBudget);
  // Mip levels: a reduction by 5 samples the level of factor 1.25.
  TestImage big(500, 500, 0xFF808080u);
  const uint32_t* m = ic_get_skia(&big.img, 500, 500, 100, 100, 0, 0, 100, 100);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m[50 * 100 + 50], 0xFF808080u);
}

TEST(ImagePaint, DirectCopyAndOpacity) {
  TestImage im(20, 10);
  for (uint64_t i = 0; i < im.words.size(); ++i) im.words[i] = 0xFF000000u | (i * 97531u);
  OwnedPainter op(40, 30);
  Cmd* c = cmd(display::kCmdImage, 5, 7, 20, 10);
  c->p1 = im.handle();
  canvas::px_reset();
  paint_image(op.get(), c);
  for (uint64_t y = 0; y < 10; ++y) {
    for (uint64_t x = 0; x < 20; ++x) {
      ASSERT_EQ(op->canvas.pixels[(y + 7) * 40 + x + 5], im.at(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(canvas::px_store(), 200u);
  EXPECT_EQ(canvas::px_blend(), 0u);
  // Opacity 0.5 blends every pixel; the per-pixel route gives the same
  // picture within rounding.
  OwnedPainter d(40, 30), q(40, 30);
  c->opacity = 0.5;
  canvas::px_reset();
  paint_image(d.get(), c);
  EXPECT_EQ(canvas::px_store(), 0u);
  EXPECT_EQ(canvas::px_blend(), 200u);
  painter_img_fast(false);
  paint_image(q.get(), c);
  painter_img_fast(true);
  for (uint64_t i = 0; i < 40 * 30; ++i) {
    for (int s = 0; s < 32; s += 8) {
      int a = (d->canvas.pixels[i] >> s) & 255, b = (q->canvas.pixels[i] >> s) & 255;
      ASSERT_LE(std::abs(a - b), 2) << i;
    }
  }
}

TEST(ImagePaint, ScaledRoutesAgree) {
  // Reduced by 3: the direct route (mip copy), the table route (cached box
  // copy) and the per-pixel route all give a smooth grey for a checker.
  TestImage im(90, 90);
  for (uint64_t y = 0; y < 90; ++y) {
    for (uint64_t x = 0; x < 90; ++x) im.at(x, y) = ((x + y) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
  }
  Cmd* c = cmd(display::kCmdImage, 0, 0, 30, 30);
  c->p1 = im.handle();
  for (int route = 0; route < 3; ++route) {
    painter_imgskia_set(route == 0 ? 1 : 0);
    painter_img_fast(route != 2);
    OwnedPainter op(30, 30);
    paint_image(op.get(), c);
    uint32_t v = op.at(15, 15);
    EXPECT_NEAR(static_cast<double>(v & 255), 127, 30) << route;
    EXPECT_EQ(v >> 24, 255u) << route;
  }
  painter_imgskia_set(1);
  painter_img_fast(true);
}

TEST(ImagePaint, FoldAndNothingCases) {
  TestImage im(10, 10, 0xFF00FF00u);
  OwnedPainter a(60, 60), b(60, 60);
  Cmd* c = cmd(display::kCmdImage, 2, 3, 10, 10);
  c->p1 = im.handle();
  c->has_transform = 1;
  const double t[6] = {2, 0, 0, 2, 5, 7};
  for (int i = 0; i < 6; ++i) c->transform[i] = t[i];
  painter_set_transform(a.get(), c);
  paint_image(a.get(), c);
  EXPECT_EQ(c->x, 2);
  EXPECT_EQ(a->scale, 1);
  EXPECT_EQ(a->has_transform, 1);
  // The same as the command at scale 2, moved by (5, 7) device pixels.
  Cmd* d = cmd(display::kCmdImage, 2 + 2.5, 3 + 3.5, 10, 10);
  d->p1 = im.handle();
  painter_set_scale(b.get(), 2);
  paint_image(b.get(), d);
  EXPECT_EQ(a.pixels(), b.pixels());
  // No image, zero size, an image that is not ok: nothing.
  OwnedPainter z(20, 20);
  Cmd* e = cmd(display::kCmdImage, 0, 0, 10, 10);
  paint_image(z.get(), e);
  e->p1 = im.handle();
  e->w = 0;
  paint_image(z.get(), e);
  e->w = 10;
  im.img.ok = 0;
  paint_image(z.get(), e);
  for (uint32_t v : z.pixels()) EXPECT_EQ(v, 0u);
}

TEST(ImagePaint, AlphaMaskVariant) {
  TestImage im(4, 4, 0xFFFFFFFFu);
  im.at(0, 0) = 0;
  OwnedPainter op(4, 4);
  Cmd* c = cmd(display::kCmdImage, 0, 0, 4, 4);
  c->p1 = im.handle();
  c->variant = 1;
  c->color = 0x80FF0000u;
  paint_image(op.get(), c);
  EXPECT_EQ(op.at(0, 0), 0u);
  EXPECT_EQ(op.at(2, 2), 0x80800000u);
}

}  // namespace
