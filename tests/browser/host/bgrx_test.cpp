// BGRX conversion of canvas pixels, and the page area and zoom.
#include "browser/host/base/bgrx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browser/app/app_state.h"
#include "browser/host/base/area.h"
#include "browser/host/standin/chrome_standin.h"

namespace {

// A canvas with one stored word per pixel, set directly.
struct Cv {
  canvas::Canvas c;
  Cv(uint64_t w, uint64_t h) {
    canvas::canvas_new(&c);
    canvas::canvas_init(&c, w, h);
    for (uint64_t i = 0; i < w * h; ++i)
      c.pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u & 0xFFFFFF);
  }
  ~Cv() { canvas::canvas_free(&c); }
};

std::string bytes(const mem::MemBuf& b) {
  return std::string(reinterpret_cast<const char*>(b.data), b.len);
}

TEST(Bgrx, OnePixelSwapsRedAndBlue) {
  Cv cv(1, 1);
  uint8_t rgba[4] = {10, 20, 30, 255};
  std::memcpy(cv.c.pixels, rgba, 4);
  mem::MemBuf b;
  mem::buf_new(&b);
  tavrel_app::to_bgrx_part(&cv.c, &b, 1, 1, 0);
  ASSERT_EQ(b.len, 4u);
  EXPECT_EQ(b.data[0], 30);
  EXPECT_EQ(b.data[1], 20);
  EXPECT_EQ(b.data[2], 10);
  EXPECT_EQ(b.data[3], 0);
  mem::buf_free(&b);
}

TEST(Bgrx, WindowFillsPastTheCanvasAndFastEqualsSlow) {
  Cv cv(7, 5);
  mem::MemBuf fast, slow;
  mem::buf_new(&fast);
  mem::buf_new(&slow);
  tavrel_app::app.fastbgrx = 1;
  tavrel_app::to_bgrx_window(&cv.c, &fast, 2, 1, 9, 6, 0xAA123456u);
  tavrel_app::app.fastbgrx = 0;
  tavrel_app::to_bgrx_window(&cv.c, &slow, 2, 1, 9, 6, 0xAA123456u);
  tavrel_app::app.fastbgrx = 1;
  ASSERT_EQ(fast.len, 9u * 6 * 4);
  EXPECT_EQ(bytes(fast), bytes(slow));
  const uint32_t* w = reinterpret_cast<const uint32_t*>(fast.data);
  EXPECT_EQ(w[5], 0x123456u);      // column 7 is past the canvas
  EXPECT_EQ(w[4 * 9], 0x123456u);  // row 5 is below it
  uint32_t p = cv.c.pixels[1 * 7 + 2];
  EXPECT_EQ(w[0], ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
  canvas::Canvas empty;
  canvas::canvas_new(&empty);
  tavrel_app::to_bgrx_part(&empty, &fast, 3, 2, 0x010203);
  ASSERT_EQ(fast.len, 24u);
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(fast.data)[5], 0x010203u);
  mem::buf_free(&fast);
  mem::buf_free(&slow);
}

TEST(Bgrx, StripesAndFullRowsAgreeWithTheWindow) {
  Cv cv(6, 4);
  mem::MemBuf whole, rows;
  mem::buf_new(&whole);
  mem::buf_new(&rows);
  tavrel_app::to_bgrx_part(&cv.c, &whole, 6, 4, 0);
  tavrel_app::to_bgrx(&cv.c, &rows, 0, 4, 0);
  EXPECT_EQ(bytes(whole), bytes(rows));
  std::string before = bytes(whole);
  std::memset(whole.data + 6 * 4, 0x55, 2 * 6 * 4);
  tavrel_app::to_bgrx_stripes(&cv.c, &whole, 1, 3, 0);
  EXPECT_EQ(bytes(whole), before);
  std::memset(whole.data, 0x55, 4);
  tavrel_app::to_bgrx_stripes(&cv.c, &whole, 0, 5, 0);  // past the rows held: untouched
  EXPECT_EQ(whole.data[0], 0x55);
  mem::buf_free(&whole);
  mem::buf_free(&rows);
}

TEST(Bgrx, RollenMovesRowsAndKeepsTheUncovered) {
  mem::MemBuf b;
  mem::buf_new(&b);
  for (uint32_t r = 0; r < 5; ++r) {
    for (uint32_t x = 0; x < 3; ++x) {
      uint32_t v = r * 10 + x;
      mem::buf_push_bytes(&b, &v, 4);
    }
  }
  std::string orig = bytes(b);
  auto word = [&](uint64_t r, uint64_t x) {
    return reinterpret_cast<const uint32_t*>(b.data)[r * 3 + x];
  };
  tavrel_app::bgrx_rollen(&b, 3, 5, 0);
  tavrel_app::bgrx_rollen(&b, 3, 5, 5);
  EXPECT_EQ(bytes(b), orig);
  tavrel_app::bgrx_rollen(&b, 3, 5, 2);
  EXPECT_EQ(word(0, 1), 21u);
  EXPECT_EQ(word(2, 2), 42u);
  EXPECT_EQ(word(4, 0), 40u);  // uncovered rows keep their old content
  std::memcpy(b.data, orig.data(), orig.size());
  tavrel_app::bgrx_rollen(&b, 3, 5, -1);
  EXPECT_EQ(word(0, 0), 0u);
  EXPECT_EQ(word(1, 0), 0u);
  EXPECT_EQ(word(4, 2), 32u);
  mem::buf_free(&b);
}

struct AreaCase {
  int32_t position, side, full, bookmarks;
  int64_t percent;
  uint64_t x, y, w, h;
};

TEST(PageArea, EdgesAndSizes) {
  static chrome::TabStrip strip{};
  const AreaCase cases[] = {
      {0, 0, 0, 0, 100, 0, 74, 1000, 626}, {1, 1, 0, 1, 100, 240, 68, 760, 632},
      {1, 0, 0, 0, 100, 36, 40, 964, 660}, {0, 0, 1, 1, 100, 0, 0, 1000, 700},
      {0, 0, 0, 0, 150, 0, 91, 1000, 609},
  };
  for (const AreaCase& c : cases) {
    strip.position = c.position;
    strip.side_shown = c.side;
    strip.full_screen = c.full;
    strip.bookmarks_shown = c.bookmarks;
    strip.zoom_percent = c.percent;
    EXPECT_EQ(tavrel_app::page_x(&strip), c.x);
    EXPECT_EQ(tavrel_app::page_y(&strip), c.y);
    EXPECT_EQ(tavrel_app::page_w(&strip, 1000), c.w);
    EXPECT_EQ(tavrel_app::page_h(&strip, 700), c.h);
  }
  strip = chrome::TabStrip{};
  EXPECT_EQ(tavrel_app::page_h(&strip, 20), 16u);
  tavrel_app::chrome_record = nullptr;
  EXPECT_EQ(tavrel_app::view_w(1000), 1000u);
  EXPECT_EQ(tavrel_app::view_h(700), 660u);
}

TEST(PageArea, ZoomSteps) {
  tavrel_app::app_reset();
  EXPECT_TRUE(tavrel_app::zoom_stage(1));
  EXPECT_EQ(tavrel_app::zoom_percent(), 110);
  EXPECT_TRUE(tavrel_app::zoom_stage(0));
  EXPECT_EQ(tavrel_app::zoom_percent(), 100);
  for (int i = 0; i < 20; ++i) tavrel_app::zoom_stage(1);
  EXPECT_EQ(tavrel_app::zoom_percent(), 500);
  EXPECT_FALSE(tavrel_app::zoom_stage(1));
  for (int i = 0; i < 20; ++i) tavrel_app::zoom_stage(-1);
  EXPECT_EQ(tavrel_app::zoom_percent(), 25);
  EXPECT_FALSE(tavrel_app::zoom_stage(-1));
  tavrel_app::app.user_zoom = 1.2;  // between steps: the next one in the direction
  EXPECT_TRUE(tavrel_app::zoom_stage(1));
  EXPECT_EQ(tavrel_app::zoom_percent(), 125);
  tavrel_app::app_reset();
  tavrel_app::app.forced_ratio = 1.5;
  tavrel_app::zoom_dpr_read(nullptr);
  EXPECT_DOUBLE_EQ(tavrel_app::eff_zoom(), 1.5);
  static chrome::TabStrip strip{};
  strip.full_screen = 1;
  tavrel_app::Chrome chrome{};
  chrome.strip = &strip;
  tavrel_app::chrome_record = &chrome;
  EXPECT_DOUBLE_EQ(tavrel_app::css_w(1500), 1000.0);
  tavrel_app::chrome_record = nullptr;
  tavrel_app::app_reset();
}

}  // namespace
