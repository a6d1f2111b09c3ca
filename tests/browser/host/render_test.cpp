// Document build, render and relayout entry points; band painting and the
// PDF band; damage painting against full repaints; inner scrolling and the
// scroll report.
#include "browser/host/render/render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browser/host/render/body.h"
#include "browser/host/render/damage.h"
#include "browser/host/render/scroll.h"
#include "browser/host/standin/pump_standin.h"
#include "css/style/containers.h"
#include "dom/node/node.h"
#include "host_support.h"
#include "layout/box/scroll.h"
#include "lib/gc/rt.h"

namespace {

using hosttest::Host;

bool has(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

TEST(Render, EntryPointsAndDocumentKinds) {
  Host h;
  tavrel_app::RenderArgs a = tavrel_app::render_args(*h.pc, 800, 600);
  a.document = nullptr;
  EXPECT_FALSE(tavrel_app::render_page(a));
  h.pc->doc_kind = tavrel_app::kDocNone;
  h.pc->page_height = 50;
  EXPECT_TRUE(tavrel_app::neu_umbrechen(*h.pc));
  EXPECT_EQ(h.pc->page_height, 0);
  h.pc->doc_kind = tavrel_app::kDocHtml;
  EXPECT_FALSE(tavrel_app::neu_umbrechen(*h.pc));  // no body, no document
  container::cq_dbg_set(1);
  EXPECT_TRUE(tavrel_app::cq_dbg_loop_off());
  container::cq_dbg_set(2);
  EXPECT_FALSE(tavrel_app::cq_dbg_loop_off());
  container::cq_dbg_set(0);
}

TEST(Render, DomBuildFollowsTheScriptSwitch) {
  Host h;
  const std::string html = "<p>a</p><noscript><b>x</b></noscript>";
  for (uint8_t js : {uint8_t{1}, uint8_t{0}}) {
    tavrel_app::app.js_on = js;
    tavrel_app::load_times.slot[tavrel_app::kLtDomBuildSum] = 0;
    node::Document* d = tavrel_app::dom_build(
        h.run.get(), reinterpret_cast<const uint8_t*>(html.data()), html.size());
    ASSERT_NE(d, nullptr);
    // body > noscript > (b element | text)
    node::Node* n = d->first_child;  // html
    while (n != nullptr && n->first_child.get() != nullptr) n = n->last_child;
    ASSERT_NE(n, nullptr);
    if (js == 1) {
      EXPECT_EQ(n->kind, node::kText);  // scripting on: noscript holds raw text
    } else {
      EXPECT_EQ(n->kind, node::kText);
      EXPECT_EQ(n->parent->kind, node::kElement);  // inside <b>
      EXPECT_NE(static_cast<node::Elem*>(n->parent.get())->name,
                static_cast<node::Elem*>(n->parent->parent.get())->name);
    }
    EXPECT_EQ(tavrel_app::load_times.slot[tavrel_app::kLtDomBuildSum],
              tavrel_app::load_times.slot[tavrel_app::kLtDomBuild]);
  }
  tavrel_app::app.js_on = 1;
  node::Document* e = tavrel_app::dom_build(h.run.get(), nullptr, 0);
  EXPECT_NE(e, nullptr);
}

TEST(Band, OnePieceWithoutBudgetAndThePdfBand) {
  NEED_SITE();
  Host h;
  ASSERT_TRUE(h.load(hosttest::at("/page.html")));
  tavrel_app::app.slice_us = 0;
  tavrel_app::app.slice_us_read = 1;
  std::string whole = h.band();
  EXPECT_GT(tavrel_app::paint_band(h.painter.get(), h.pc->root, 0xFFFFFFFFu, 800, 0.5, 0), 0u);
  tavrel_app::app.slice_us_read = 0;
  EXPECT_EQ(tavrel_app::paint_slice_us(), 100000u);
  // A PDF image of 3 rows painted from its second row.
  uint64_t w = 4, rows = 3;
  tavrel_app::app.pdf_pixels = static_cast<uint32_t*>(rt::heap_alloc(w * rows * 4));
  for (uint64_t i = 0; i < w * rows; ++i)
    tavrel_app::app.pdf_pixels[i] = 0xFF000000u + static_cast<uint32_t>(i);
  tavrel_app::app.pdf_width = w;
  tavrel_app::app.pdf_height = rows;
  tavrel_app::app.pdf_shown = 1;
  EXPECT_EQ(tavrel_app::paint_band(h.painter.get(), h.pc->root, 0xFFFFFFFFu, 800, 600, 1.7), 0u);
  canvas::Canvas* cv = painter::painter_canvas(h.painter.get());
  EXPECT_EQ(cv->pixels[0], 0xFF000004u);
  EXPECT_EQ(cv->pixels[cv->width + 3], 0xFF00000Bu);
  EXPECT_EQ(canvas::canvas_get(cv, 5, 0), 0xff6e6e74u);
  EXPECT_EQ(canvas::canvas_get(cv, 0, 2), 0xff6e6e74u);  // past the image
  tavrel_app::pdf_free();
  EXPECT_EQ(tavrel_app::app.pdf_pixels, nullptr);
  EXPECT_EQ(tavrel_app::app.pdf_shown, 0);
}

TEST(Damage, RowsAndRectanglesEqualAFullRepaint) {
  NEED_SITE();
  Host h;
  ASSERT_TRUE(h.load(hosttest::at("/page.html")));
  std::string full = h.band();
  gc::Global<rt::GcVec> ops;
  canvas::Canvas* cv = painter::painter_canvas(h.painter.get());
  double w = static_cast<double>(h.view_w()), vh = static_cast<double>(h.view_h());
  struct D {
    int32_t mode;
    uint64_t y0, y1;
    double x0, x1;
    uint64_t r0, r1;
  } cases[] = {
      {1, 100, 180, 0, 1e9, 100, 180},    // the full width: rows
      {1, 100, 180, 300, 400, 100, 180},  // 100 of 800 columns: rectangle
      {1, 40, 90, 0, 700, 40, 90},        // 700 of 800: rows
      {0, 200, 260, 300, 400, 0, 0},      // mode 0 reports nothing
  };
  for (const D& c : cases) {
    tavrel_app::app.damage_mode = c.mode;
    std::memset(cv->pixels + c.y0 * cv->width, 0x5A, (c.y1 - c.y0) * cv->width * 4);
    ASSERT_TRUE(tavrel_app::paint_damage(h.painter.get(), h.pc->root, &ops.ptr, c.y0, c.y1,
                                         0xFFFFFFFFu, w, vh, 0, c.x0, c.x1));
    EXPECT_EQ(tavrel_app::damage_row0(), c.r0);
    EXPECT_EQ(tavrel_app::damage_row1(), c.r1);
    if (c.x1 - c.x0 < 200) {
      // Only the rectangle is painted: fix the rest as a full repaint has it.
      std::string now = h.bgrx();
      for (uint64_t y = c.y0; y < c.y1; ++y) {
        for (uint64_t x = 0; x < cv->width; ++x) {
          if (x >= 300 && x < 400) continue;
          std::memcpy(&now[(y * cv->width + x) * 4], &full[(y * cv->width + x) * 4], 4);
        }
      }
      EXPECT_TRUE(now == full) << c.y0;
      h.band();
    } else {
      EXPECT_TRUE(h.bgrx() == full) << c.y0;
    }
  }
  // The verification of mode 3 finds nothing to differ.
  tavrel_app::app.damage_mode = 3;
  tavrel_app::app.laut = 1;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(tavrel_app::paint_damage(h.painter.get(), h.pc->root, &ops.ptr, 10, 50, 0xFFFFFFFFu,
                                       w, vh, 0, 0, 1e9));
  std::string out = testing::internal::GetCapturedStdout();
  tavrel_app::app.laut = 0;
  tavrel_app::app.damage_mode = 1;
  EXPECT_TRUE(has(out, "DMGCHK 0 999999999 999999999\n")) << out;
  EXPECT_TRUE(has(out, "DMG 40 "));
}

TEST(Scroll, InnerContainerAndReport) {
  NEED_SITE();
  Host h;
  ASSERT_TRUE(h.load(hosttest::at("/inner.html")));
  EXPECT_FALSE(tavrel_app::inner_scroll(h.pc->root, 600, 500, 30));  // no container there
  ASSERT_TRUE(tavrel_app::inner_scroll(h.pc->root, 100, 100, 50));
  EXPECT_EQ(tavrel_app::app.scroll_gen_seen, box::scroll_gen());
  std::string scrolled = h.band();
  ASSERT_TRUE(tavrel_app::inner_scroll(h.pc->root, 100, 100, -500));
  std::string back = h.band();
  EXPECT_FALSE(scrolled == back);
  EXPECT_FALSE(tavrel_app::inner_scroll(nullptr, 1, 1, 1));
  tavrel_app::scroll_report(*h.pc, 12.345);
  const mem::MemBuf* call = tavrel_app::in_run_last();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(call->data), call->len),
            "self.__tavrel_in&&__tavrel_in.scrolled(1234)");
}

}  // namespace
