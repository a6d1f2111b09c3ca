#include "layout/box/replaced.h"

#include <gtest/gtest.h>

#include <memory>

#include "css/style/style.h"
#include "layout/box/font.h"
#include "support/font_set.h"

using namespace box;
using cascade::Style;

namespace {

Box* replaced(double nw, double nh, double ratio, double aspect = 0, bool ar_auto = false) {
  Style* s = cascade::style_initial().value;
  s->aspect_ratio = aspect;
  s->aspect_ratio_auto = ar_auto ? 1 : 0;
  Box* b = box_new(kAtomic, s, nullptr).value;
  b->natural_width = nw;
  b->natural_height = nh;
  b->natural_ratio = ratio;
  b->flags |= kFlagReplaced;
  return b;
}

struct Size {
  double w, h;
};

Size sized(Box* b, bool wg, bool hg, double w = 0, double h = 0) {
  Size s = {-1, -1};
  replaced_size(b, wg, hg, &s.w, &s.h, w, h);
  return s;
}

TEST(BoxReplaced, UsedSizes) {
  struct Case {
    double nw, nh, ratio, aspect;
    bool ar_auto, wg, hg;
    double w, h;
    double ow, oh;
  } cases[] = {
      {640, 480, 640.0 / 480, 0, false, false, false, 0, 0, 640, 480},
      {640, 480, 640.0 / 480, 0, false, true, false, 320, 0, 320, 240},
      {640, 480, 640.0 / 480, 1, false, false, false, 0, 0, 640, 640},
      {640, 480, 640.0 / 480, 1, true, false, false, 0, 0, 640, 480},
      {640, 480, 640.0 / 480, 1, true, true, false, 320, 0, 320, 240},
      {0, 0, 0, 0, false, false, false, 0, 0, 300, 150},
      {0, 0, 0, 0, false, false, true, 0, 50, 300, 50},
      {0, 0, 0, 0, false, true, false, 40, 0, 40, 150},
      {0, 0, 0, 2, false, false, false, 0, 0, 300, 150},
      {0, 0, 0, 1, false, false, false, 0, 0, 150, 150},
      {0, 0, 0, 4, false, false, false, 0, 0, 300, 75},
      {0, 90, 0, 2, false, false, false, 0, 0, 180, 90},
      {10, 20, 0, 0, false, true, true, 7, 8, 7, 8},
  };
  for (const Case& c : cases) {
    Box* b = replaced(c.nw, c.nh, c.ratio, c.aspect, c.ar_auto);
    Size s = sized(b, c.wg, c.hg, c.w, c.h);
    EXPECT_DOUBLE_EQ(s.w, c.ow) << c.nw << "x" << c.nh << " ar " << c.aspect;
    EXPECT_DOUBLE_EQ(s.h, c.oh) << c.nw << "x" << c.nh << " ar " << c.aspect;
  }
  EXPECT_EQ(DEFAULT_OBJECT_W(), 300.0);
  EXPECT_EQ(DEFAULT_OBJECT_H(), 150.0);
  EXPECT_TRUE(box_is_replaced(replaced(1, 1, 1)));
  EXPECT_FALSE(box_has_ratio(replaced(1, 1, 0)));
}

TEST(BoxReplaced, SizeContainment) {
  Box* b = replaced(640, 480, 4.0 / 3);
  b->style->contain = 1;
  Size s = sized(b, false, false);
  EXPECT_EQ(s.w, 0.0);
  EXPECT_EQ(s.h, 0.0);
  s = sized(b, true, false, 70);
  EXPECT_EQ(s.w, 70.0);
  EXPECT_EQ(s.h, 0.0);
}

// A face of ascent 0.75 em and descent 0.25 em whose digits advance
// `zero_advance` em; with `field_avg` its OS/2 average width and bounding box
// are that many em.
struct Fonts : testfont::Faces {
  Fonts(double zero_advance, double field_avg = 0) {
    testfont::Spec f;
    f.glyphs = 1;
    testfont::map_range(f, 0x20, 0x7E, 1);
    f.ascent = 750;
    f.descent = 250;
    f.default_advance = static_cast<uint16_t>(zero_advance * 1000);
    f.avg_width = static_cast<int>(field_avg * 1000);
    f.bbox_xmax = static_cast<int>(field_avg * 1000);
    EXPECT_TRUE(add(f));
  }
};

Box* field(double chars, uint64_t fonts, uint32_t extra = 0) {
  Style* s = cascade::style_initial().value;
  Box* b = box_new(kInline, s, nullptr).value;
  b->natural_width = chars;
  b->natural_height = 18.4;
  b->flags |= kFlagReplaced | kFlagFieldMeasure | extra;
  b->fonts = fonts;
  return b;
}

TEST(BoxReplaced, FieldMeasurement) {
  Fonts eight(0.5);  // the digit zero is 8 px wide at 16 px
  Box* b = field(20, reinterpret_cast<uint64_t>(eight.get()));
  Size s = sized(b, false, false);
  EXPECT_EQ(s.w, 160.0);
  EXPECT_EQ(s.h, 16.0);  // ascent 12 plus descent 4
  EXPECT_EQ(b->flags & kFlagFieldMeasure, 0u);
  // Measured once: the count has become pixels.
  s = sized(b, false, false);
  EXPECT_EQ(s.w, 160.0);

  Fonts zero(0.0);
  EXPECT_EQ(sized(field(20, reinterpret_cast<uint64_t>(zero.get())), false, false).w, 192.0);
  EXPECT_EQ(sized(field(20, 0), false, false).w, 320.0);

  // Text-entry fields take the face's field width when it has one.
  Fonts avg(0.5, 0.4);
  // Nine average widths of 6.4 px and the 6 px of the bounding box, rounded up.
  EXPECT_EQ(sized(field(10, reinterpret_cast<uint64_t>(avg.get()), kFlagTextEntry), false, false).w,
            64.0);
  EXPECT_EQ(sized(field(10, reinterpret_cast<uint64_t>(avg.get())), false, false).w, 80.0);

  // A line height that is not normal gives the height.
  Box* lh = field(3, 0);
  lh->style->lengths[22] = 30;
  lh->style->units[22] = cascade::kUnitPx;
  EXPECT_EQ(sized(lh, false, false).h, 30.0);
}

Box* textarea(uint32_t cols, uint32_t rows, double font_size, uint64_t fonts) {
  Style* s = cascade::style_initial().value;
  s->font_size = font_size;
  Box* b = box_new(kAtomic, s, nullptr).value;
  b->flags |= kFlagTextarea;
  b->span = cols << 16 | rows;
  b->fonts = fonts;
  return b;
}

TEST(BoxReplaced, TextareaSizes) {
  Fonts f(0.5, 0.5);
  uint64_t h = reinterpret_cast<uint64_t>(f.get());
  Box* t = textarea(20, 2, 13.3333, h);
  // The average width 6.67 px has a fraction of at least a half: 7 px.
  EXPECT_NEAR(textarea_ua_size(t, 175), 20 * 7 + 15, 1e-9);
  EXPECT_EQ(textarea_ua_size(t, 176), -1.0);
  // Rows: 2 x 1.15 em, replaced by rows x the used line height.
  double lh = used_line_height_fm(t->style, f.get());
  EXPECT_NEAR(textarea_ua_size(t, 2.3 * 13.3333), 2 * lh, 1e-9);
  // Seven columns use the stylesheet's factor 4.2.
  Box* seven = textarea(7, 2, 10, h);
  EXPECT_NEAR(textarea_ua_size(seven, 57), 7 * 0.5 * 10 + 15, 1e-9);
  // Without fonts, or without the textarea flag: no answer.
  EXPECT_EQ(textarea_ua_size(textarea(20, 2, 13.3333, 0), 175), -1.0);
  Box* plain = replaced(1, 1, 1);
  plain->fonts = h;
  EXPECT_EQ(textarea_ua_size(plain, 175), -1.0);

  EXPECT_DOUBLE_EQ(textarea_auto_height(t), 2 * lh);
  EXPECT_EQ(textarea_auto_height(plain), -1.0);
  EXPECT_EQ(textarea_auto_height(textarea(20, 0, 13.3333, h)), -1.0);
  Box* flat = textarea(20, 2, 16, h);
  flat->style->lengths[22] = 0;
  flat->style->units[22] = cascade::kUnitPx;
  EXPECT_EQ(textarea_auto_height(flat), -1.0);
}

}  // namespace
