#include "layout/box/font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "css/style/style.h"
#include "support/font_set.h"

using namespace box;
using cascade::Style;

namespace {

// A font set owned by the test; faces are synthetic fonts of 1000 units per
// em with one mapped code-point range and one advance for every glyph.
struct Set : testfont::Faces {
  testfont::Spec face(uint32_t lo, uint32_t hi, double advance, bool colour = false) {
    testfont::Spec f;
    f.glyphs = 1;
    testfont::map_range(f, lo, hi, 1);
    f.default_advance = static_cast<uint16_t>(advance * 1000);
    f.colour = colour;
    return f;
  }
  void add(uint32_t lo, uint32_t hi, double advance, bool colour = false) {
    ASSERT_TRUE(Faces::add(face(lo, hi, advance, colour)));
  }
};

Style* style(double font_size = 16) {
  Style* s = cascade::style_initial().value;
  s->font_size = font_size;
  return s;
}

TEST(BoxFont, RequestSizes) {
  struct Case {
    double size;
    uint32_t px;
  } cases[] = {{0.5, 0}, {1000, 0}, {1e9, 0}, {NAN, 0}, {999.4, 999}, {999.5, 1000}, {1, 1}, {16.49, 16}};
  for (const Case& c : cases) EXPECT_EQ(font_req(style(c.size)).size, c.px) << c.size;

  Style* s = style(20);
  s->families[0] = 77;
  s->families[1] = 3;
  s->generic = 2;
  s->weight = 700;
  s->font_style = 2;
  FontReq r = font_req(s);
  EXPECT_EQ(r.families[0], 77u);
  EXPECT_EQ(r.families[1], 3u);
  EXPECT_EQ(r.generic, 2);
  EXPECT_EQ(r.weight, 700u);
  EXPECT_EQ(r.italic, 1);
  EXPECT_EQ(r.from_style, 1);
  EXPECT_EQ(r.size, 20u);
}

TEST(BoxFont, NullStyleRequestAndKey) {
  FontReq r = font_req(nullptr);
  for (uint32_t f : r.families) EXPECT_EQ(f, 0u);
  EXPECT_EQ(r.generic, 9);
  EXPECT_EQ(r.weight, 400u);
  EXPECT_EQ(r.italic, 0);
  EXPECT_EQ(r.from_style, 0);
  EXPECT_EQ(r.size, 0u);
  FontReqKey k;
  font_req_key(nullptr, &k);
  uint32_t h = 2166136261u;
  for (int i = 0; i < 8; ++i) h = h * 16777619u;
  EXPECT_EQ(k.words[0], h);
  EXPECT_EQ(k.words[1], h);
  uint32_t rest[] = {0, 0, 9, 400, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(k.words[2 + i], rest[i]) << i;

  // Lists that differ only after the eighth entry differ in hash B only.
  Style* a = style();
  Style* b = style();
  for (int i = 0; i < 10; ++i) a->families[i] = b->families[i] = 100 + i;
  b->families[9] = 999;
  FontReqKey ka;
  FontReqKey kb;
  font_req_key(a, &ka);
  font_req_key(b, &kb);
  EXPECT_EQ(ka.words[0], kb.words[0]);
  EXPECT_NE(ka.words[1], kb.words[1]);
}

TEST(BoxFont, AdvanceWithLetterSpacing) {
  Set fonts;
  fonts.add(0x20, 0x7E, 0.5);
  Style* s = style(16);
  s->letter_spacing = 2;
  FontReq r = font_req(s);
  EXPECT_DOUBLE_EQ(font_advance_rq(fonts.get(), &r, s, 'a', 32), 16 + 4);
  EXPECT_DOUBLE_EQ(font_advance_rq(fonts.get(), &r, s, 0x200B, 32), 0);  // ignorable
  EXPECT_DOUBLE_EQ(font_advance_rq(fonts.get(), &r, nullptr, 'a', 32), 16);
  s->font_size = 0;
  EXPECT_DOUBLE_EQ(font_advance_rq(fonts.get(), &r, s, 'a', 32), 18);
  // Without a set one em per code point.
  EXPECT_DOUBLE_EQ(font_advance_fm(nullptr, style(), 'a', 12), 12);
}

TEST(BoxFont, FallbackMetricsAndLineHeights) {
  EXPECT_EQ(round_px(-0.5), 0.0);
  EXPECT_EQ(round_px(2.5), 3.0);
  EXPECT_EQ(font_ascent(16), 13.0);
  EXPECT_EQ(font_descent(16), 3.0);
  EXPECT_EQ(font_xheight(15), 12.0);
  EXPECT_EQ(font_advance(15), 15.0);

  Style* s = style(16);
  EXPECT_EQ(used_line_height(s), 16.0);
  s->font_size = 15;
  EXPECT_EQ(used_line_height(s), 15.0);
  s->lengths[22] = 1.5;
  s->units[22] = cascade::kUnitNumber;
  EXPECT_EQ(used_line_height(s), 22.5);
  EXPECT_EQ(used_line_height_fm(s, nullptr), 22.5);
  s->lengths[22] = 19;
  s->units[22] = cascade::kUnitPx;
  EXPECT_EQ(used_line_height(s), 19.0);

  Set fonts;
  testfont::Spec f = fonts.face(0x20, 0x7E, 0.5);
  f.line_gap = 100;
  ASSERT_TRUE(fonts.Faces::add(f));
  Style* n = style(20);
  EXPECT_EQ(used_line_height_fm(n, fonts.get()), 16.0 + 4.0 + 2.0);
  EXPECT_EQ(used_line_height_fm(n, nullptr), 16.0 + 4.0);
}

TEST(BoxFont, FormTextBaseline) {
  Set fonts;
  testfont::Spec f = fonts.face(0x20, 0x7E, 0.5);
  f.ascent = 700;
  f.descent = 200;
  ASSERT_TRUE(fonts.Faces::add(f));
  Style* s = style(20);
  // Ascent 14 and descent 4 with a normal line height of 18.
  EXPECT_DOUBLE_EQ(form_text_baseline(fonts.get(), s, 20, 30), 6 + 0 + 14);
  s->lengths[22] = 21;
  s->units[22] = cascade::kUnitPx;
  EXPECT_DOUBLE_EQ(form_text_baseline(fonts.get(), s, 20, 30), 4.5 + 1 + 14);
}

TEST(BoxFont, EmojiModifierSequence) {
  Set plain;
  plain.add(0x20, 0x7E, 0.5);
  plain.add(0x1F000, 0x1FFFF, 1.25, true);
  Style* s = style(16);
  EmojiSeq seq = eseq_new();
  // No ligature: each code point is charged its own advance.
  EXPECT_EQ(eseq_step(&seq, plain.get(), s, 0, 0x1F44D, 16, 20), 20.0);
  EXPECT_EQ(seq.seq_len, 1u);
  EXPECT_EQ(eseq_step(&seq, plain.get(), s, 0x1F44D, 0x1F3FD, 16, 20), 20.0);
  EXPECT_EQ(seq.seq_len, 2u);

  // With a ligature the pair totals the ligature's advance.
  Set fonts;
  fonts.add(0x20, 0x7E, 0.5);
  testfont::Spec emoji = fonts.face(0x1F000, 0x1FFFF, 1.25, true);
  uint16_t lig = emoji.glyphs++;
  emoji.advance[lig] = 1500;
  emoji.ccmp.push_back({{1 + 0x44D, 1 + 0x3FD}, lig});
  ASSERT_TRUE(fonts.Faces::add(emoji));
  eseq_reset(&seq);
  double first = eseq_step(&seq, fonts.get(), s, 0, 0x1F44D, 16, 20);
  double second = eseq_step(&seq, fonts.get(), s, 0x1F44D, 0x1F3FD, 16, 20);
  EXPECT_EQ(first, 20.0);
  EXPECT_EQ(first + second, 24.0);
}

TEST(BoxFont, RegionalIndicatorPairs) {
  Set fonts;
  fonts.add(0x1F000, 0x1FFFF, 1.0, true);
  EmojiSeq seq = eseq_new();
  Style* s = style();
  eseq_step(&seq, fonts.get(), s, 0, 0x1F1E9, 16, 16);
  EXPECT_EQ(seq.ri_open, 1u);
  eseq_step(&seq, fonts.get(), s, 0x1F1E9, 0x1F1EA, 16, 16);
  EXPECT_EQ(seq.seq_len, 2u);
  EXPECT_EQ(seq.ri_open, 0u);
  // A third one starts afresh.
  eseq_step(&seq, fonts.get(), s, 0x1F1EA, 0x1F1EB, 16, 16);
  EXPECT_EQ(seq.seq_len, 1u);
  EXPECT_EQ(seq.seq_cps[0], 0x1F1EBu);
  EXPECT_EQ(seq.ri_open, 1u);
}

TEST(BoxFont, KeycapAfterVariationSelector) {
  Set fonts;
  fonts.add(0x20, 0x7E, 0.5);
  // A colour face that maps "#" and the keycap mark, with their ligature;
  // U+FE0F is not mapped and is skipped as default-ignorable.
  testfont::Spec emoji = fonts.face(0x23, 0x23, 1.25, true);
  emoji.cmap[0x20E3] = emoji.glyphs++;
  uint16_t lig = emoji.glyphs++;
  emoji.advance[lig] = 2000;
  emoji.ccmp.push_back({{1, 2}, lig});
  ASSERT_TRUE(fonts.Faces::add(emoji));
  EmojiSeq seq = eseq_new();
  Style* s = style();
  EXPECT_EQ(eseq_step(&seq, fonts.get(), s, 0, '#', 16, 8), 8.0);
  EXPECT_EQ(seq.seq_len, 0u);
  EXPECT_EQ(eseq_step(&seq, fonts.get(), s, '#', 0xFE0F, 16, 12), 12.0);
  EXPECT_EQ(seq.seq_len, 2u);
  EXPECT_EQ(seq.seq_width, 20.0);  // the emoji face's advance of "#"
  EXPECT_EQ(eseq_step(&seq, fonts.get(), s, 0xFE0F, 0x20E3, 16, 5), 32.0 - 20.0);
}

TEST(BoxFont, SequenceStopsAtTwelveCodePoints) {
  Set fonts;
  fonts.add(0x1F000, 0x1FFFF, 1.0, true);
  EmojiSeq seq = eseq_new();
  Style* s = style();
  uint32_t prev = 0;
  for (int i = 0; i < 12; ++i) {
    uint32_t cp = (i % 2 == 0) ? 0x1F468 : 0x200D;
    eseq_step(&seq, fonts.get(), s, prev, cp, 16, 16);
    prev = cp;
  }
  EXPECT_EQ(seq.seq_len, 12u);
  EXPECT_EQ(eseq_step(&seq, fonts.get(), s, prev, 0x1F468, 16, 16), 16.0);
  EXPECT_EQ(seq.seq_len, 1u);  // closed, then opened afresh by the emoji itself
}

}  // namespace
