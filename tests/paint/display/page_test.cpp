// Display lists of small fixture pages, checked command by command: the
// pages go through the parser, the cascade and box-tree construction, with
// the geometry that the fixture reads from each element's own style.
#include <gtest/gtest.h>

#include "page_fixture.h"
#include "paint/image/decoded.h"

using namespace display;
using pagefix::show;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

pagefix::Page page_of(const std::string& body, const std::string& css = "") {
  return pagefix::page("<!doctype html><html><body>" + body + "</body></html>", css);
}

// The whole-page list without its canvas background.
std::string whole(pagefix::Page p) {
  Result<DisplayList> l = build_display_list(p.root, kWhite, 800, 600);
  EXPECT_EQ(l.status, 0u);
  return show(l.value, 1);
}

std::string whole(const std::string& body, const std::string& css = "") {
  return whole(page_of(body, css));
}

TEST(DisplayPage, BackgroundsAndClips) {
  EXPECT_EQ(
      whole("<div style='left:10px;top:20px;width:100px;height:50px;padding:5px;border:10px solid;"
            "background:red;background-clip:padding-box;border-radius:15px'></div>"),
      "rect 20,30 80x30 #ffff0000 r5,5,5,5,5,5,5,5\n"
      "border 10,20 100x50 r15,15,15,15,15,15,15,15");
  EXPECT_EQ(
      whole("<div style='width:100px;height:40px;padding:4px;border:6px solid;background:#0f0;"
            "background-clip:content-box'></div>"),
      "rect 10,10 80x20 #ff00ff00\nborder 0,0 100x40");
  // background-clip: text paints no colour; a transparent background
  // paints nothing.
  EXPECT_EQ(whole("<div style='height:10px;background:red;background-clip:text'></div>"
                  "<div style='top:20px;height:10px;background:transparent'></div>"),
            "");
  // Gradient layers: the last written first; tiles of a sized layer.
  EXPECT_EQ(whole("<div style='width:50px;height:20px;background:linear-gradient(red,blue),"
                  "linear-gradient(green,white);background-size:30px 30px'></div>"),
            "grad 0,0 30x30\ngrad 30,0 30x30\ngrad 0,0 30x30\ngrad 30,0 30x30");
}

TEST(DisplayPage, GradientTilesOfARoundedBox) {
  pagefix::Page p = page_of(
      "<div style='width:100px;height:100px;border-radius:10px;"
      "background:linear-gradient(red,blue);background-size:30px 30px'></div>");
  Result<DisplayList> l = build_display_list(p.root, kWhite, 800, 600);
  ASSERT_EQ(dl_count(l.value), 17u);
  for (uint64_t i = 1; i < 17; ++i) {
    const Cmd* c = dl_at(l.value, i);
    EXPECT_EQ(c->kind, kCmdGradient);
    EXPECT_EQ(c->p2, 1.0);
    EXPECT_EQ(c->variant, 2);
    EXPECT_EQ(c->radii[4], 0 - c->x);  // area x - tile x
    EXPECT_EQ(c->radii[6], 100);
    EXPECT_LE(c->clip_x1, 100);  // narrowed to the area
  }
}

TEST(DisplayPage, BordersOfEveryStyle) {
  static const char* const kStyles[] = {"none",   "hidden", "dotted", "dashed", "solid",
                                        "double", "groove", "ridge",  "inset",  "outset"};
  for (uint32_t k = 0; k < 10; ++k) {
    pagefix::Page p = page_of(std::string("<div style='top:5px;height:10px;border:3px ") +
                              kStyles[k] + " red'></div>");
    Result<DisplayList> l = build_display_list(p.root, kWhite, 800, 600);
    ASSERT_EQ(l.status, 0u);
    if (k <= 1) {
      EXPECT_EQ(dl_count(l.value), 1u) << kStyles[k];
      continue;
    }
    ASSERT_EQ(dl_count(l.value), 2u) << kStyles[k];
    const Cmd* c = dl_at(l.value, 1);
    EXPECT_EQ(show(c), "border 0,5 800x10") << kStyles[k];
    ASSERT_NE(c->style.get(), nullptr);
    EXPECT_EQ(c->style->border_styles[0], k);
    EXPECT_EQ(c->box->border_left, 3);
  }
}

TEST(DisplayPage, RoundedCornersAndOutlines) {
  EXPECT_EQ(
      whole("<div style='width:200px;height:100px;border-radius:50%;background:#00f'></div>"
            "<div "
            "style='top:100px;width:100px;height:100px;border-radius:80px;background:#0f0'></div>"),
      "rect 0,0 200x100 #ff0000ff r100,50,100,50,100,50,100,50\n"
      "rect 0,100 100x100 #ff00ff00 r50,50,50,50,50,50,50,50");
  EXPECT_EQ(
      whole("<div style='left:10px;top:10px;width:50px;height:20px;border-top-left-radius:4px;"
            "outline:2px solid red;outline-offset:3px'></div>"
            "<div style='top:50px;height:5px;outline:5px hidden red'></div>"),
      "border/1 5,5 60x30 r9,9,0,0,0,0,0,0");
}

TEST(DisplayPage, ShadowsPaintAroundTheBackground) {
  EXPECT_EQ(whole("<div style='left:10px;top:10px;width:50px;height:20px;background:#fff;"
                  "box-shadow:2px 3px 4px 1px black, inset 0 0 5px green;border:1px solid'></div>"),
            "shadow 12,13 50x20 #ff000000 b4 s1\n"
            "rect 10,10 50x20 #ffffffff\n"
            "shadow/1 10,10 50x20 #ff008000 b5 s0\n"
            "border 10,10 50x20");
}

TEST(DisplayPage, TextShadowRunAndDecoration) {
  pagefix::Page p = page_of(
      "<p id=t style='top:0;height:40px;font-size:20px;color:#00f;"
      "text-shadow:1px 2px 3px red;text-decoration:underline'>Hello</p>");
  Box* blk = pagefix::by_id(p.root, "t");
  ASSERT_NE(blk, nullptr);
  pagefix::add_run(blk, pagefix::text_box(blk), 0, 30, 50);
  EXPECT_EQ(whole(p),
            "text/1 @1,2 run 0,30+50 #ffff0000\n"
            "text @0,0 run 0,30+50 #ff0000ff\n"
            "rect 0,31.5 50x1 #ff0000ff");
}

TEST(DisplayPage, ReplacedImageWithObjectFit) {
  pagefix::Page p =
      page_of("<img id=i style='left:10px;top:10px;width:100px;height:100px;object-fit:contain'>");
  Box* b = pagefix::by_id(p.root, "i");
  ASSERT_NE(b, nullptr);
  image::DecodedImage img = {};
  img.width = 200;
  img.height = 100;
  img.ok = 1;
  b->image = image::image_handle(&img);
  Result<DisplayList> l = build_display_list(p.root, kWhite, 800, 600);
  ASSERT_EQ(dl_count(l.value), 2u);
  const Cmd* c = dl_at(l.value, 1);
  EXPECT_EQ(show(c), "img 10,35 100x50");
  EXPECT_EQ(c->p1, static_cast<double>(image::image_handle(&img)));
  EXPECT_EQ(c->p2, 1.0);
  EXPECT_EQ(c->clip_y0, 10);
  EXPECT_EQ(c->clip_y1, 110);
}

TEST(DisplayPage, OpacityAndEffectLayers) {
  EXPECT_EQ(
      whole("<div style='filter:blur(2px);top:0;height:10px;background:red'>"
            "<div style='top:0;height:5px;background:blue;opacity:.5'></div></div>"
            "<div style='mix-blend-mode:multiply;top:50px;height:10px;background:green'></div>"),
      "push 0,0 800x10\n"
      "rect 0,0 800x10 #ffff0000\n"
      "rect 0,0 800x5 #ff0000ff a0.5\n"
      "pop 0,0 800x10\n"
      "push 0,50 800x10\n"
      "rect 0,50 800x10 #ff008000\n"
      "pop 0,50 800x10");
}

TEST(DisplayPage, ZIndexOrder) {
  EXPECT_EQ(
      whole("<div style='position:relative;z-index:2;height:10px;background:red'></div>"
            "<div style='position:relative;z-index:-1;top:20px;height:10px;background:green'></div>"
            "<div style='top:40px;height:10px;background:blue'></div>"
            "<div style='position:relative;z-index:1;top:60px;height:10px;background:#000'></div>"),
      "rect 0,20 800x10 #ff008000\n"
      "rect 0,40 800x10 #ff0000ff\n"
      "rect 0,60 800x10 #ff000000\n"
      "rect 0,0 800x10 #ffff0000");
}

TEST(DisplayPage, FixedPositionContentInABand) {
  pagefix::Page p = page_of(
      "<div style='position:fixed;top:10px;height:40px;background:red'></div>"
      "<div style='top:650px;height:50px;background:blue'></div>"
      "<div style='top:100px;height:100px;background:green'></div>");
  Result<DisplayList> l = build_display_list_band(p.root, kWhite, 800, 300, 500, 800);
  ASSERT_EQ(l.status, 0u);
  // The fixed box (painted last, being positioned) keeps its viewport
  // place, the static box moves up by the band's top, the box above the
  // band paints nothing.
  EXPECT_EQ(show(l.value),
            "rect 0,0 800x300 #ffffffff\nrect 0,150 800x50 #ff0000ff\nrect 0,10 800x40 #ffff0000");
  EXPECT_EQ(dl_at(l.value, 2)->pos_fixed, 1);
  // Its rows are recorded with the operation list.
  Result<rt::GcVec> ops = paint_ops_build(p.root);
  ASSERT_EQ(ops.status, 0u);
  ASSERT_EQ(fixed_n(), 1u);
  EXPECT_EQ(fixed_y0(0), 8);
  EXPECT_EQ(fixed_y1(0), 52);
}

TEST(DisplayPage, CanvasColour) {
  // The root's own background, else the first element child's.
  pagefix::Page p = pagefix::page(
      "<html style='background:#123456'><body style='background:red'></body></html>", "");
  EXPECT_EQ(canvas_color(p.root, kWhite), 0xFF123456u);
  p = pagefix::page("<html><body style='background:red'></body></html>", "");
  EXPECT_EQ(canvas_color(p.root, kWhite), 0xFFFF0000u);
  p = pagefix::page("<html><body></body></html>", "");
  EXPECT_EQ(canvas_color(p.root, kWhite), kWhite);
  EXPECT_EQ(canvas_color(nullptr, 0xFF00FF00), 0xFF00FF00u);
  Result<DisplayList> l = build_display_list(nullptr, 0xFF00FF00, 640, 480);
  EXPECT_EQ(show(l.value), "rect 0,0 640x480 #ff00ff00");
}

}  // namespace
