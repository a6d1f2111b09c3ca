// Start-up against the headless window: the own-frame line, the network
// self-test line and the first frame in the theme's page colour.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/app/arg_block.h"
#include "browser/host/base/area.h"
#include "browser/host/standin/pump_standin.h"
#include "browser/setup/setup.h"
#include "font/select/metrics.h"
#include "lib/w32/testapi.h"
#include "lib/w32/w32_support.h"
#include "paint/painter/painter.h"
#include "window/surface_support.h"
#include "window/window.h"

namespace {

using namespace tavrel_app;

bool no_load(PageContext*, const mem::MemBuf*) {
  return true;
}

class FirstFrameTest : public w32test::Headless {
 protected:
  void SetUp() override {
    w32test::Headless::SetUp();
    setup_reset();
    load_start_fn = no_load;
    s_ = surface_support::make(w_, h_, true);
    painter::painter_new(&page_);
    ASSERT_TRUE(painter::painter_init(&page_, w_, h_));
    fonts_ = static_cast<metrics::FontSet*>(mem::heap_alloc(sizeof(metrics::FontSet)));
  }
  void TearDown() override {
    app.laut = 0;
    setup_release();
    painter::painter_free(&page_);
    mem::heap_free(fonts_, sizeof(metrics::FontSet));
    rt::arg_block_free(block_);
    surface_support::drop(s_);
    load_start_fn = load_url_default;
    w32test::Headless::TearDown();
  }
  ShellLinks links(std::vector<std::string> args) {
    args_ = std::move(args);
    args_.insert(args_.begin(), "tavrel");
    argv_.clear();
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    rt::arg_block_free(block_);
    block_ = rt::arg_block_new(static_cast<int>(args_.size()), argv_.data(), nullptr);
    ShellLinks l{};
    l.args = block_;
    l.window = s_;
    l.window_w = &w_;
    l.window_h = &h_;
    l.theme = &theme_;
    l.page_painter = &page_;
    l.font_block = fonts_;
    l.start_address = &adr_;
    l.net_breath = 1;
    l.net_wake_fd = 1;
    l.net_nb_mode = 1;
    l.pump_short = pump_short;
    l.input_waits = input_waits;
    l.input_fast = input_fast;
    l.paint_timer_hook = paint_timer_hook;
    return l;
  }

  uint64_t w_ = 400, h_ = 300;
  window::Surface* s_ = nullptr;
  painter::Painter page_{};
  metrics::FontSet* fonts_ = nullptr;
  Theme theme_{0x336699};
  mem::MemBuf adr_{};
  std::vector<std::string> args_;
  std::vector<char*> argv_;
  rt::ArgBlock* block_ = nullptr;
};

TEST_F(FirstFrameTest, OwnFrameLines) {
  struct Case {
    std::vector<std::string> args;
    const char* line;
    bool own;
  } cases[] = {
      {{}, "RAHMEN 1 1\n", true},
      {{"--rahmen=0"}, "RAHMEN 1 -1\n", false},
      {{"--rahmen=ja"}, "RAHMEN 1 1\n", true},
  };
  for (const Case& c : cases) {
    setup_release();
    setup_reset();
    app.laut = 1;
    ShellLinks l = links(c.args);
    testing::internal::CaptureStdout();
    ASSERT_EQ(setup_ui_chrome(&l), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("FALLBACK ", 0), 0u) << out;
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    EXPECT_EQ(setup.tabs->own_frame != 0, c.own);
    // Whatever the frame did to the client area reached the stored size.
    EXPECT_EQ(setup.chrome_canvas.width, w_);
    EXPECT_EQ(setup.tab_canvas.width, w_);
    EXPECT_EQ(setup.tab_canvas.height, h_);
  }
  app.laut = 0;
  setup_release();
  setup_reset();
  ShellLinks l = links({});
  testing::internal::CaptureStdout();
  ASSERT_EQ(setup_ui_chrome(&l), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // quiet without --laut=
}

TEST_F(FirstFrameTest, NetworkSelfTestLine) {
  struct Case {
    uint32_t breath;
    int64_t mode;
    uint32_t laut;
    bool line;
  } cases[] = {
      {0, 2, 1, false},  // no breathing: no hook, no test, no line
      {1, 2, 1, true},   // verbose: the test runs and is reported
      {1, 0, 1, false},  // blocking without a test
      {1, 1, 1, false},  // non-blocking without a test
  };
  for (const Case& c : cases) {
    setup_reset();
    ShellLinks l = links({});
    l.net_breath = c.breath;
    l.net_nb_mode = c.mode;
    l.verbose = c.laut;
    app.laut = c.laut;
    ASSERT_EQ(setup_ui_chrome(&l), 0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(setup_hooks_editor(&l), 0);
    std::string out = testing::internal::GetCapturedStdout();
    setup_release();
    EXPECT_EQ(out.find("NBSELFTS ") != std::string::npos, c.line) << out;
    if (c.line) {
      std::string want = "NBSELFTS " + std::to_string(setup.nb_selftest_status) + " 0 0\n";
      EXPECT_EQ(out, want);
    }
  }
}

TEST_F(FirstFrameTest, FirstFrameShowsThePageColour) {
  ShellLinks l = links({});
  ASSERT_EQ(setup_ui_chrome(&l), 0);
  ASSERT_EQ(setup_hooks_editor(&l), 0);
  EXPECT_EQ(setup.paint_serial, 1u);
  EXPECT_EQ(setup.slice_budget_us, 6000);
  ASSERT_TRUE(window::present(s_));
  w32x::Frame f = w32x::frame();
  ASSERT_NE(f.pixels, nullptr);
  uint64_t x = page_x(setup.tabs) + 2, y = page_y(setup.tabs) + 2;
  const uint8_t* p = f.pixels + y * f.stride + x * 4;
  EXPECT_EQ(p[0], 0x99);  // B
  EXPECT_EQ(p[1], 0x66);  // G
  EXPECT_EQ(p[2], 0x33);  // R
}

}  // namespace
