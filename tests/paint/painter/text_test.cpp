// Tests of text painting on the pinned fonts: the cached painter with a warm
// and a cold glyph cache and without cropping gives identical pixels, the
// general path under transforms, hinted glyph bitmaps, the chain reader, the
// glyph walk and the coverage-correction table.
#include <gtest/gtest.h>

#include <string>

#include "css/style/style.h"
#include "layout/box/box.h"
#include "paint/painter/text_internal.h"
#include "painter_support.h"
#include "support/font_set.h"

using namespace painter;
using painter_test::cmd;
using painter_test::OwnedPainter;

namespace {

// A font set of one pinned face.
struct Fonts {
  testfont::Faces faces;
  explicit Fonts(const std::string& path) { faces.add_file(path); }
  bool ok() const { return metrics::fm_present(faces.get()); }
  FontSet* get() const { return faces.get(); }
};

// A text command painting the string at (x, baseline) in the colour.
Cmd* text_cmd(const std::u32string& text, double x, double baseline, double size, uint32_t colour) {
  node::Chain* ch = node::chain_new().value;
  node::chain_push_raw(ch, reinterpret_cast<const uint32_t*>(text.data()), text.size());
  node::Text* t = node::text_new(ch).value;
  cascade::Style* s = cascade::style_new().value;
  s->font_size = size;
  box::Box* b = box::box_new(box::kTextBox, s, t).value;
  box::TextRun* r = box::textrun_new(b, s).value;
  r->x = x;
  r->y = baseline;
  r->w = size * text.size();
  r->start = 0;
  r->end = static_cast<int32_t>(text.size());
  Cmd* c = cmd(display::kCmdText, 0, 0, 0, 0, colour);
  c->style = s;
  c->payload = r;
  c->box = b;
  return c;
}

TEST(TextPaint, CachedPathsGiveIdenticalPixels) {
  Fonts f(testfont::dejavu_sans_path());
  if (!f.ok()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  Cmd* c = text_cmd(U"Hamburgefonstiv 0123", 3.3, 30.6, 17, 0xFF202020u);
  OwnedPainter cold(260, 50);
  cold->fonts = f.get();
  painter_stats_reset();
  paint_text(cold.get(), c);
  uint64_t misses = painter_gc_misses(cold.get());
  EXPECT_GT(misses, 0u);
  EXPECT_GT(painter_glyph_ink(cold.get()), 50u);
  // Warm cache: the same pixels from cached bitmaps.
  OwnedPainter warm(260, 50);
  warm->fonts = f.get();
  paint_text(warm.get(), c);
  paint_text(warm.get(), c);  // paints twice into the warm one: compare a fresh pass
  OwnedPainter again(260, 50);
  again->fonts = f.get();
  gcache::GlyphCache saved = again->gcache;
  again->gcache = warm->gcache;
  uint64_t hits = painter_gc_hits(again.get());
  paint_text(again.get(), c);
  EXPECT_GT(painter_gc_hits(again.get()), hits);
  EXPECT_EQ(painter_gc_misses(again.get()), painter_gc_misses(warm.get()));
  EXPECT_EQ(again.pixels(), cold.pixels());
  again->gcache = saved;
  // Cropping off visits every pixel and gives the same picture under a clip.
  OwnedPainter crop(260, 50), nocrop(260, 50);
  crop->fonts = nocrop->fonts = f.get();
  canvas::clip_push_rect(&crop->canvas, 40.5, 0, 120, 40);
  canvas::clip_push_rect(&nocrop->canvas, 40.5, 0, 120, 40);
  uint64_t spar = painter_mspar();
  paint_text(crop.get(), c);
  EXPECT_GT(painter_mspar(), spar);
  painter_crop_set(false);
  paint_text(nocrop.get(), c);
  painter_crop_set(true);
  EXPECT_EQ(crop.pixels(), nocrop.pixels());
  // The hinted glyphs with hinting off (plain outlines) still land on the
  // same ink within a pixel's coverage.
  painter_hint_set(false);
  OwnedPainter plain(260, 50);
  plain->fonts = f.get();
  paint_text(plain.get(), c);
  painter_hint_set(true);
  uint64_t ink_a = 0, ink_b = 0;
  for (uint32_t v : cold.pixels()) ink_a += v >> 24;
  for (uint32_t v : plain.pixels()) ink_b += v >> 24;
  EXPECT_NEAR(static_cast<double>(ink_a), static_cast<double>(ink_b), ink_a * 0.05);
}

TEST(TextPaint, AhemBoxesExact) {
  Fonts f(testfont::ahem_path());
  if (!f.ok()) GTEST_SKIP() << "Ahem is not available under ../shared/data";
  // Ahem: every glyph a box from descent to ascent, 1 em wide. At 20 px on
  // whole pixels, "X" covers x 10..30, y (40 - 16)..(40 + 4) exactly.
  for (bool general : {false, true}) {
    OwnedPainter op(60, 60);
    op->fonts = f.get();
    Cmd* c = text_cmd(U"X", 10, 40, 20, 0xFF000000u);
    if (general) {
      c->has_transform = 1;  // a pure translation takes the general path
      const double t[6] = {1, 0, 0, 1, 0, 0};
      for (int i = 0; i < 6; ++i) c->transform[i] = t[i];
      painter_set_transform(op.get(), c);
    }
    paint_text(op.get(), c);
    for (uint64_t y = 0; y < 60; ++y) {
      for (uint64_t x = 0; x < 60; ++x) {
        bool in = x >= 10 && x < 30 && y >= 24 && y < 44;
        ASSERT_EQ(op.at(x, y), in ? 0xFF000000u : 0u) << general << " " << x << "," << y;
      }
    }
  }
}

// The face comes from the request through face choice: a family name picks
// Ahem out of a set whose face 0 is DejaVu Sans, and a bold or italic
// request on Ahem's single regular face paints synthetic bold (a second copy
// 0.024 em to the right, advance widened) or synthetic oblique (sheared).
TEST(TextPaint, FaceChoiceAndSyntheticStyles) {
  testfont::Faces f;
  if (!f.add_file(testfont::dejavu_sans_path(), testfont::hash("dejavu sans")) ||
      !f.add_file(testfont::ahem_path(), testfont::hash("ahem"), metrics::kGenNone)) {
    GTEST_SKIP() << "DejaVu Sans or Ahem missing";
  }
  struct Case {
    const char* name;
    uint32_t family;
    uint32_t weight, italic;
  };
  const Case cases[] = {{"ahem", testfont::hash("ahem"), 400, 0},
                        {"bold", testfont::hash("ahem"), 700, 0},
                        {"oblique", testfont::hash("ahem"), 400, 1},
                        {"other", testfont::hash("no such family"), 400, 0}};
  for (const Case& k : cases) {
    OwnedPainter op(80, 60);
    op->fonts = f.get();
    Cmd* c = text_cmd(U"XX", 10, 40, 20, 0xFF000000u);
    c->style->families[0] = k.family;
    c->style->weight = k.weight;
    c->style->font_style = k.italic;
    paint_text(op.get(), c);
    SCOPED_TRACE(k.name);
    if (std::string(k.name) == "ahem") {
      EXPECT_EQ(op.at(10, 24), 0xFF000000u);
      EXPECT_EQ(op.at(49, 43), 0xFF000000u);
      EXPECT_EQ(op.at(50, 30), 0u);
    } else if (std::string(k.name) == "bold") {
      // Two copies 0.48 px apart, the second glyph 0.48 px further on: it
      // reaches into column 50, which the regular glyphs leave blank.
      EXPECT_EQ(op.at(10, 30), 0xFF000000u);
      EXPECT_EQ(op.at(29, 30), 0xFF000000u);
      EXPECT_GT(op.at(50, 30) >> 24, 0x80u);
      EXPECT_EQ(op.at(51, 30), 0u);
    } else if (std::string(k.name) == "oblique") {
      // Sheared by 0.2126 of the height above the baseline: the top row
      // starts about 3.4 px to the right, the bottom row about 0.9 px left.
      EXPECT_EQ(op.at(10, 24), 0u);
      EXPECT_EQ(op.at(14, 24), 0xFF000000u);
      EXPECT_NE(op.at(9, 43), 0u);
    } else {
      // No such family: the glyphs come from a face that maps them, not Ahem.
      EXPECT_NE(op.at(10, 24), 0xFF000000u);
      EXPECT_GT(painter_glyph_ink(op.get()), 20u);
    }
  }
}

TEST(TextPaint, RotatedSoftHyphenAndBig) {
  Fonts f(testfont::ahem_path());
  if (!f.ok()) GTEST_SKIP() << "Ahem is not available under ../shared/data";
  OwnedPainter op(80, 80);
  op->fonts = f.get();
  // Soft hyphens paint nothing and do not move the pen.
  paint_text(op.get(), text_cmd(U"\u00AD\u00AD", 10, 40, 20, 0xFF000000u));
  for (uint32_t v : op.pixels()) ASSERT_EQ(v, 0u);
  // Rotated by 90 degrees about the origin then moved: the box turns.
  Cmd* c = text_cmd(U"X", 0, 0, 20, 0xFF000000u);
  c->has_transform = 1;
  const double rot[6] = {0, 1, -1, 0, 50, 10};
  for (int i = 0; i < 6; ++i) c->transform[i] = rot[i];
  painter_set_transform(op.get(), c);
  paint_text(op.get(), c);
  // Glyph box x 0..20, y -16..4 maps to x 46..66, y 10..30.
  EXPECT_EQ(op.at(50, 20), 0xFF000000u);
  EXPECT_EQ(op.at(44, 20), 0u);
  EXPECT_EQ(op.at(50, 32), 0u);
  // A 1000-px glyph: no crash, nothing outside the canvas, the visible part painted.
  OwnedPainter big(200, 200);
  big->fonts = f.get();
  paint_text(big.get(), text_cmd(U"XY", -300, 900, 1000, 0xFF000000u));
  EXPECT_EQ(big.at(100, 100), 0xFF000000u);
}

TEST(TextPaint, ChainCharAndGamma) {
  std::u32string s;
  for (uint32_t i = 0; i < 70; ++i) s += static_cast<char32_t>(0x41 + i);
  node::Chain* ch = node::chain_new().value;
  node::chain_push_raw(ch, reinterpret_cast<const uint32_t*>(s.data()), s.size());
  node::Text* t = node::text_new(ch).value;
  for (uint32_t i = 0; i < 70; ++i) EXPECT_EQ(chain_char(t, i), 0x41 + i);
  EXPECT_EQ(chain_char(t, 70), 0u);
  EXPECT_EQ(chain_char(nullptr, 0), 0u);
  EXPECT_EQ(gamma_row(0xFFFFFFFFu), 7u);
  EXPECT_EQ(gamma_row(0xFF000000u), 0u);
  EXPECT_EQ(gamma_fix(7, 64), 80);
  EXPECT_EQ(gamma_fix(0, 64), 64);
  EXPECT_EQ(gamma_fix(3, 128), 133);
  EXPECT_EQ(gamma_fix(0, 128), 125);
  for (uint32_t r = 0; r < 8; ++r) {
    EXPECT_EQ(gamma_fix(r, 0), 0);
    EXPECT_EQ(gamma_fix(r, 255), 255);
    for (int a = 1; a < 256; ++a) ASSERT_GE(gamma_fix(r, a), gamma_fix(r, a - 1));
  }
}

// The glyph walk reads a run's code points through a cursor into the chain;
// reads forwards, backwards across strands and past the end give what the
// plain chain reader gives.
TEST(TextPaint, WalkReadsLikeTheChainReader) {
  std::u32string s;
  for (uint32_t i = 0; i < 500; ++i) s += static_cast<char32_t>(0x100 + i);
  Cmd* c = text_cmd(s, 0, 20, 12, 0xFF000000u);
  auto* run = static_cast<box::TextRun*>(c->payload.get());
  run->start = 3;
  TextSetup t{};
  t.run = run;
  t.first = 3;
  t.count = 490;
  GlyphWalk w;
  walk_start(&w, &t, 0);
  const node::Node* text = run->box->node.get();
  const uint32_t order[] = {0, 1, 2, 3, 30, 31, 200, 489, 5, 4, 100, 99, 60, 61, 490, 1000, 7};
  for (uint32_t i : order) {
    uint32_t want = i < t.count ? chain_char(text, t.first + i) : 0;
    EXPECT_EQ(walk_cp(&w, i), want) << "index " << i;
  }
  for (uint32_t i = 0; i < t.count; ++i) ASSERT_EQ(walk_cp(&w, i), 0x103 + i);
}

TEST(TextPaint, HintGlyph) {
  Fonts f(testfont::dejavu_sans_path());
  if (!f.ok()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  OwnedPainter op(10, 10);
  Font* font = metrics::fontset_font(metrics::fontset_face(f.get(), 0));
  int32_t l, t;
  uint32_t w, h;
  uint64_t done = painter_hint_count(), failed = painter_hint_failed();
  painter_hint_set(false);
  EXPECT_FALSE(
      hint_glyph(op.get(), font, ttf::font_glyph_for(font, 'a'), 'a', 16 * 64, 0, &l, &t, &w, &h));
  painter_hint_set(true);
  EXPECT_EQ(painter_hint_count(), done);
  EXPECT_EQ(painter_hint_failed(), failed);
  ASSERT_TRUE(
      hint_glyph(op.get(), font, ttf::font_glyph_for(font, ' '), ' ', 16 * 64, 0, &l, &t, &w, &h));
  EXPECT_EQ(w, 1u);
  EXPECT_EQ(op->glyph_buf[0], 0);
  for (uint32_t phase = 0; phase < 4; ++phase) {
    ASSERT_TRUE(hint_glyph(op.get(), font, ttf::font_glyph_for(font, 'H'), 'H', 16 * 64, phase, &l,
                           &t, &w, &h));
    EXPECT_GT(w * h, 20u);
    EXPECT_LT(t, 0);
  }
  // Without the analytic rasteriser the gray one makes the bitmap.
  painter_aaa_set(false);
  EXPECT_TRUE(
      hint_glyph(op.get(), font, ttf::font_glyph_for(font, 'g'), 'g', 40 * 64, 2, &l, &t, &w, &h));
  painter_aaa_set(true);
  EXPECT_GT(painter_hint_count(), done);
}

}  // namespace
