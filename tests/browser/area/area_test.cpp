// Tests of the window area setup with the stand-in surfaces.
#include "browser/area/area.h"

#include <cstdlib>

#include "browser/app/app_state.h"
#include "lib/w32/w32_support.h"
#include "lib/windows/standin/trace_standin.h"
#include "window/surface_support.h"
#include "window/window.h"

namespace {

using w32test::u8;

class AreaTest : public w32test::Headless {
 protected:
  void SetUp() override {
    w32test::Headless::SetUp();
    setenv("TAVREL_NOMODALFIBER", "1", 1);
    s_ = surface_support::make(100, 100, false);
    chrome::ui_scale_set(100);
    standin::fail_allocation(0);
  }
  void TearDown() override {
    painter::painter_free(&page_);
    canvas::canvas_free(&bar_);
    uipaint::painter_free(&ui_.painter);
    surface_support::drop(s_);
    unsetenv("TAVREL_NOMODALFIBER");
    w32test::Headless::TearDown();
  }
  bool Size(uint64_t w, uint64_t h) {
    return tavrel_app::size_new(s_, &page_, &bar_, &ui_, w, h, &sw_, &sh_);
  }
  window::Surface* s_ = nullptr;
  painter::Painter page_{};
  canvas::Canvas bar_{};
  chrome::UiDraw ui_{};
  uint64_t sw_ = 0, sh_ = 0;
};

TEST_F(AreaTest, HeightMustExceedTheBar) {
  EXPECT_FALSE(Size(300, 40));
  EXPECT_TRUE(Size(300, 41));
  EXPECT_EQ(window::width(s_), 300u);
  EXPECT_EQ(bar_.height, 40u);
  chrome::ui_scale_set(150);
  EXPECT_EQ(tavrel_app::bar_height(), 60u);
  EXPECT_FALSE(Size(300, 60));
}

TEST_F(AreaTest, SameSizeRebuildsNothing) {
  ASSERT_TRUE(Size(300, 200));
  uint64_t builds = sym::sym_builds();
  EXPECT_FALSE(Size(300, 200));
  EXPECT_EQ(sym::sym_builds(), builds);
}

TEST_F(AreaTest, SmallWindowGetsAUiPainterOfSixty) {
  ASSERT_TRUE(Size(300, 50));
  EXPECT_EQ(ui_.painter.height, 60u);
  EXPECT_EQ(ui_.height, 50u);
  EXPECT_EQ(ui_.ready, 1);
}

TEST_F(AreaTest, FailedAllocationKeepsTheStoredSize) {
  ASSERT_TRUE(Size(300, 200));
  standin::fail_allocation(1);  // the UI painter (the page painter is the real one)
  EXPECT_FALSE(Size(400, 200));
  EXPECT_EQ(sw_, 300u);
  EXPECT_EQ(ui_.ready, 0);
  EXPECT_EQ(bar_.width, 400u);  // rebuilt before the failure
  standin::fail_allocation(0);
  EXPECT_TRUE(Size(400, 200));
}

TEST_F(AreaTest, PageScaleFollowsTheUserRatio) {
  tavrel_app::app.forced_ratio = 2.0;  // --zoom=200
  tavrel_app::app.user_zoom = 1.5;
  ASSERT_TRUE(Size(300, 200));
  EXPECT_EQ(painter::painter_scale(&page_), 3.0);
  EXPECT_EQ(tavrel_app::app.eff_zoom, 3.0);
  EXPECT_EQ(tavrel_app::app.dpr, 2.0);
  tavrel_app::app.forced_ratio = 0;
  tavrel_app::app.user_zoom = 1.0;
  tavrel_app::app.eff_zoom = 1.0;
  tavrel_app::app.dpr = 1.0;
  tavrel_app::area_values()->page_scale = 1.0;
}

TEST_F(AreaTest, LayoutChangeClearsAndRelayouts) {
  uint64_t view[2] = {5, 9};
  tavrel_app::Theme theme{0x00123456};
  uint64_t before = tavrel_app::relayouts();
  tavrel_app::lage_umbauen(s_, &page_, &bar_, &ui_, 100, 100, view, &theme, nullptr);
  EXPECT_EQ(view[1], 0u);
  EXPECT_EQ(view[0], 5u);
  EXPECT_EQ(tavrel_app::relayouts(), before + 1);
  EXPECT_EQ(vorrang::vorrang_sub(), 0u);
  EXPECT_EQ(prof::prof_phase_current(), 0u);
  EXPECT_EQ(s_->b.pixels[0], 0x56);
  EXPECT_EQ(s_->b.pixels[2], 0x12);
}

TEST(AreaOptions, ThemeModeAndDisplayNumber) {
  EXPECT_EQ(tavrel_app::theme_mode(u8("Dark"), 4), 2u);
  EXPECT_EQ(tavrel_app::theme_mode(u8("light"), 5), 1u);
  EXPECT_EQ(tavrel_app::theme_mode(u8("system"), 6), 0u);
  EXPECT_EQ(tavrel_app::theme_mode(u8(""), 0), 0u);
  char a0[] = "tavrel", a1[] = "a", a2[] = "--x=1", a3[] = "b", a4[] = "c", a5[] = "d", a6[] = ":7";
  char* argv[] = {a0, a1, a2, a3, a4, a5, a6, nullptr};
  rt::ArgBlock* args = rt::arg_block_new(7, argv, nullptr);
  EXPECT_EQ(tavrel_app::display_nr(args), 7u);
  rt::ArgBlock* few = rt::arg_block_new(5, argv, nullptr);
  EXPECT_EQ(tavrel_app::display_nr(few), 0u);
  rt::arg_block_free(args);
  rt::arg_block_free(few);
}

}  // namespace
