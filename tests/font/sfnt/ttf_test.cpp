// Tests of the sfnt font record: opening, readers, character mapping,
// advances and kerning, glyph outlines and points, colour lookups.
#include "font/sfnt/ttf.h"

#include <gtest/gtest.h>

#include <vector>

#include "font/raster/raster.h"
#include "font_builder.h"

using namespace fb;

namespace {

// A TrueType font of `glyphs` (glyph 0 first) mapping 'A'.. to glyph 1..,
// with extra tables appended.
Bytes tt_font(const std::vector<Bytes>& glyphs, std::vector<Table> extra = {},
              uint16_t hmetrics = 0, Bytes hmtx = {}) {
  auto [glyf, loca] = glyf_loca(glyphs);
  if (hmetrics == 0) {
    hmetrics = (uint16_t)glyphs.size();
    for (size_t i = 0; i < glyphs.size(); i++) u16(hmtx, 500 + 10 * (uint32_t)i), u16(hmtx, 7);
  }
  std::vector<Table> t = {{"head", head(1000, 1)},
                          {"hhea", hhea(800, -200, 90, hmetrics)},
                          {"maxp", maxp((uint16_t)glyphs.size())},
                          {"hmtx", hmtx},
                          {"loca", loca},
                          {"glyf", glyf},
                          {"cmap", cmap_range('A', (uint16_t)(glyphs.size() - 1), 1)}};
  for (auto& e : extra) t.push_back(e);
  return sfnt(t);
}

Bytes square(int x0, int y0, int x1, int y1) {
  return simple_glyph({{{x0, y0, true}, {x0, y1, true}, {x1, y1, true}, {x1, y0, true}}});
}

struct Opened {
  Bytes bytes;
  ttf::Font f;
  explicit Opened(Bytes b) : bytes(std::move(b)) {
    ttf::font_new(&f);
    ok = ttf::font_init(&f, bytes.data(), bytes.size());
  }
  bool ok;
};

// Coverage of a glyph drawn at scale 1 into a w x h raster whose top edge is
// at font y = h (so font units map to pixels with y flipped).
struct Drawn {
  std::vector<double> cells;
  raster::Raster r;
  std::vector<uint8_t> scratch = std::vector<uint8_t>(1 << 16);
  bool ok;
  Drawn(const ttf::Font* f, uint32_t g, int w, int h, double s = 1, double m10 = 0)
      : cells((size_t)(w + 2) * h) {
    raster::raster_new(&r);
    raster::raster_attach(&r, cells.data(), cells.size() * 8);
    raster::raster_begin(&r, w, h, 0, 0);
    ok = ttf::font_outline_m(f, g, &r, scratch.data(), scratch.size(), 0, 0, h, s, 1, 0, m10, 1);
    raster::raster_finish(&r);
  }
  double at(int x, int y) { return raster::raster_cov(&r, x, y); }
  double total() {
    double t = 0;
    for (uint64_t y = 0; y < r.height; y++)
      for (uint64_t x = 0; x < r.width; x++) t += raster::raster_cov(&r, x, y);
    return t;
  }
};

}  // namespace

TEST(Ttf, ReadersAndFixedPoint) {
  Bytes b = {0x12, 0x34, 0xFF, 0xFE};
  ttf::Font f;
  ttf::font_new(&f);
  f.data = b.data();
  f.length = b.size();
  EXPECT_EQ(ttf::rd16(&f, 3), 0xFE00u);  // second byte past the end reads 0
  EXPECT_EQ(ttf::rd32(&f, 2), 0xFFFE0000u);
  EXPECT_EQ(ttf::rds16(&f, 2), -2);
  EXPECT_EQ(ttf::rd8(&f, 4), 0u);
  EXPECT_EQ(ttf::sbyte(0xFE), -2);
  EXPECT_EQ(ttf::mulfix64(-0x8000, 1), -1);
  EXPECT_EQ(ttf::mulfix64(0x8000, 1), 1);
  EXPECT_EQ(ttf::mulfix64(0x7FFF, 1), 0);
  EXPECT_EQ(ttf::mulfix64(-0x7FFF, 1), 0);
  EXPECT_EQ(ttf::mulfix64(3 << 16, 1 << 15), 3 << 15);
}

TEST(Ttf, OpeningAndItsFailures) {
  Bytes good = tt_font({square(0, 0, 10, 10), square(100, 0, 600, 700)});
  Opened o(good);
  ASSERT_TRUE(o.ok);
  EXPECT_EQ(ttf::font_upem(&o.f), 1000u);
  EXPECT_EQ(ttf::font_descent(&o.f), 200);
  EXPECT_EQ(ttf::font_ascent(&o.f), 800);
  EXPECT_EQ(ttf::font_line_gap(&o.f), 90);
  EXPECT_EQ(ttf::font_outline_kind(&o.f), 1);
  EXPECT_EQ(ttf::font_typo_descent(&o.f), -200);  // no OS/2: hhea, same sign
  EXPECT_EQ(ttf::font_x_height(&o.f), 0);

  struct Case {
    const char* name;
    Bytes bytes;
  } bad[] = {
      {"11 bytes", Bytes(good.begin(), good.begin() + 11)},
      {"no tables", sfnt({})},
      {"unknown version", sfnt({{"head", head()}}, 0x12345678)},
      {"no hmtx", sfnt({{"head", head()}, {"hhea", hhea(1, 1, 1, 1)}, {"maxp", maxp(1)}})},
      {"glyf without loca", sfnt({{"head", head()},
                                  {"hhea", hhea(1, 1, 1, 1)},
                                  {"maxp", maxp(1)},
                                  {"hmtx", Bytes(4)},
                                  {"glyf", Bytes(8)}})},
  };
  for (auto& c : bad) {
    Opened x(c.bytes);
    EXPECT_FALSE(x.ok) << c.name;
    EXPECT_FALSE(ttf::font_ok(&x.f)) << c.name;
    EXPECT_EQ(ttf::font_glyph_for(&x.f, 'A'), 0u) << c.name;
  }

  // A collection opens its first member; a collection without members fails.
  Bytes ttc = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16};
  ttc.insert(ttc.end(), good.begin(), good.end());
  // Table offsets inside a collection are absolute: shift them by 16.
  for (int i = 0; i < 7; i++) {
    size_t rec = 16 + 12 + 16 * i + 8;
    uint32_t off = ttc[rec] << 24 | ttc[rec + 1] << 16 | ttc[rec + 2] << 8 | ttc[rec + 3];
    off += 16;
    ttc[rec] = off >> 24, ttc[rec + 1] = off >> 16, ttc[rec + 2] = off >> 8, ttc[rec + 3] = off;
  }
  Opened c(ttc);
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(ttf::font_glyph_for(&c.f, 'A'), 1u);
  ttc[11] = 0;
  EXPECT_FALSE(Opened(ttc).ok);

  // unitsPerEm 0 reads as 1000; a directory entry at the data's end is absent.
  Bytes zero_em = good;
  size_t head_at = 12 + 16 * 7;
  zero_em[head_at + 18] = zero_em[head_at + 19] = 0;
  Opened z(zero_em);
  EXPECT_EQ(ttf::font_upem(&z.f), 1000u);
  uint64_t off, len;
  Bytes past = good;
  size_t rec = 12 + 16 * 6 + 8;  // cmap record
  uint32_t end = (uint32_t)past.size();
  past[rec] = end >> 24, past[rec + 1] = end >> 16, past[rec + 2] = end >> 8, past[rec + 3] = end;
  Opened p(past);
  EXPECT_TRUE(p.ok);
  EXPECT_FALSE(ttf::find_table(&p.f, 'c', 'm', 'a', 'p', &off, &len));
  EXPECT_EQ(ttf::font_glyph_for(&p.f, 'A'), 0u);
}

TEST(Ttf, CmapChoiceAndFormats) {
  // Format 0 and 6 through a Macintosh (1, 0) record, format 4 and 12
  // through Windows records, built by hand.
  Bytes f0;
  u16(f0, 0), u16(f0, 262), u16(f0, 0);
  for (int i = 0; i < 256; i++) u8(f0, i == 255 ? 9 : i == 65 ? 3 : 0);
  Bytes f6;
  u16(f6, 6), u16(f6, 10 + 95 * 2), u16(f6, 0), u16(f6, 32), u16(f6, 95);
  for (int i = 0; i < 95; i++) u16(f6, 100 + i);
  Bytes f12;
  u16(f12, 12), u16(f12, 0), u32(f12, 40), u32(f12, 0), u32(f12, 2);
  u32(f12, 0x41), u32(f12, 0x43), u32(f12, 5);
  u32(f12, 0x1F600), u32(f12, 0x1F602), u32(f12, 20);
  auto cmap_of = [](std::vector<std::tuple<int, int, Bytes>> recs) {
    Bytes c;
    u16(c, 0), u16(c, (uint32_t)recs.size());
    uint32_t off = 4 + 8 * (uint32_t)recs.size();
    for (auto& [p, e, sub] : recs) {
      u16(c, p), u16(c, e), u32(c, off);
      off += (uint32_t)sub.size();
    }
    for (auto& [p, e, sub] : recs) append(c, sub);
    return c;
  };
  Bytes f4 = cmap_range('A', 3, 1);
  f4.erase(f4.begin(), f4.begin() + 12);  // the bare format 4 subtable
  struct Case {
    const char* name;
    Bytes cmap;
    uint32_t format;
    std::vector<std::pair<uint32_t, uint32_t>> maps;
  } cases[] = {
      {"format 12 beats format 4",
       cmap_of({{3, 1, f4}, {3, 10, f12}}),
       12,
       {{0x1F601, 21}, {0x43, 7}, {0x44, 0}, {0x1F5FF, 0}}},
      {"only format 4", cmap_of({{3, 1, f4}}), 4, {{'A', 1}, {'C', 3}, {0x1F600, 0}, {0xFFFF, 0}}},
      {"(3,10) of format 4 scores nothing", cmap_of({{3, 10, f4}}), 0, {{'A', 0}}},
      {"format 6", cmap_of({{1, 0, f6}}), 6, {{32, 100}, {126, 194}, {31, 0}, {127, 0}}},
      {"format 0", cmap_of({{1, 0, f0}}), 0, {{255, 9}, {256, 0}, {65, 3}}},
  };
  for (auto& c : cases) {
    Bytes font = tt_font({square(0, 0, 1, 1)});
    // Replace the cmap table (the last table) by the case's.
    std::vector<Table> t = {{"head", head(1000, 1)}, {"hhea", hhea(800, -200, 0, 1)},
                            {"maxp", maxp(1)},       {"hmtx", Bytes(4)},
                            {"loca", Bytes(8)},      {"glyf", Bytes(4)},
                            {"cmap", c.cmap}};
    Opened o(sfnt(t));
    ASSERT_TRUE(o.ok) << c.name;
    EXPECT_EQ(ttf::font_cmap_format(&o.f), c.format) << c.name;
    for (auto [cp, g] : c.maps) EXPECT_EQ(ttf::font_glyph_for(&o.f, cp), g) << c.name << " " << cp;
  }
}

TEST(Ttf, AdvancesSideBearingsAndKernTable) {
  // Two long metrics, then side bearings only.
  Bytes hmtx = words({600, 11, 700, 12, 13, 14});
  Bytes kern;
  // Subtable 1: horizontal format 0 with pair (1, 2) = 0; subtable 2 lists
  // (2, 3) = -40 but is reached only while subtable 1 has a length.
  auto sub = [](std::vector<std::tuple<int, int, int>> pairs, uint16_t len) {
    Bytes s;
    u16(s, 0), u16(s, len), u8(s, 0), u8(s, 1 | 4);  // horizontal, cross-stream bit ignored
    u16(s, (uint32_t)pairs.size()), u16(s, 0), u16(s, 0), u16(s, 0);
    for (auto [l, r, v] : pairs) u16(s, l), u16(s, r), u16(s, (uint16_t)v);
    return s;
  };
  u16(kern, 0), u16(kern, 2);
  append(kern, sub({{1, 2, 0}, {1, 3, -25}}, 14 + 12));
  append(kern, sub({{2, 3, -40}}, 14 + 6));
  std::vector<Bytes> glyphs = {square(0, 0, 1, 1), square(0, 0, 1, 1), square(0, 0, 1, 1),
                               square(0, 0, 1, 1)};
  Opened o(tt_font(glyphs, {{"kern", kern}}, 2, hmtx));
  ASSERT_TRUE(o.ok);
  EXPECT_EQ(ttf::font_advance(&o.f, 0), 600);
  EXPECT_EQ(ttf::font_advance(&o.f, 1), 700);
  EXPECT_EQ(ttf::font_advance(&o.f, 3), 700);  // past the long metrics: the last one
  EXPECT_EQ(ttf::font_lsb(&o.f, 1), 12);
  EXPECT_EQ(ttf::font_lsb(&o.f, 3), 14);
  EXPECT_EQ(ttf::font_kern(&o.f, 1, 2), 0);
  EXPECT_EQ(ttf::font_kern(&o.f, 1, 3), -25);
  EXPECT_EQ(ttf::font_kern(&o.f, 2, 3), -40);
  EXPECT_EQ(ttf::font_kern(&o.f, 3, 3), 0);
  EXPECT_TRUE(ttf::font_has_kern(&o.f));
  // A first subtable whose length is 0 ends the walk after it.
  kern[6] = kern[7] = 0;
  Opened z(tt_font(glyphs, {{"kern", kern}}, 2, hmtx));
  EXPECT_EQ(ttf::font_kern(&z.f, 1, 3), -25);
  EXPECT_EQ(ttf::font_kern(&z.f, 2, 3), 0);
  // hmetric count 0 gives advance 0.
  Opened none(tt_font(glyphs, {}, 0xFFFF, {}));
  none.f.hmetric_count = 0;
  EXPECT_EQ(ttf::font_advance(&none.f, 1), 0);
}

TEST(Ttf, SimpleGlyphsDrawTheirArea) {
  // A 6 x 4 square at (2, 1), and a glyph of one off-curve-only contour.
  std::vector<Bytes> glyphs = {
      Bytes{}, square(2, 1, 8, 5),
      simple_glyph({{{4, 0, false}, {8, 4, false}, {4, 8, false}, {0, 4, false}}}),
      simple_glyph({{{1, 1, true}}, {{3, 3, true}, {5, 3, true}}})};
  Opened o(tt_font(glyphs));
  ASSERT_TRUE(o.ok);
  uint64_t off, len;
  EXPECT_FALSE(ttf::glyph_range(&o.f, 0, &off, &len));  // empty glyph
  Drawn empty(&o.f, 0, 4, 4);
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.total(), 0);

  Drawn sq(&o.f, 1, 10, 8);
  EXPECT_TRUE(sq.ok);
  EXPECT_NEAR(sq.total(), 24, 1e-9);
  EXPECT_DOUBLE_EQ(sq.at(2, 8 - 5), 1);  // font (2..3, 4..5) is pixel row 3
  EXPECT_DOUBLE_EQ(sq.at(1, 3), 0);
  int32_t x0, y0, x1, y1;
  ASSERT_TRUE(ttf::font_glyph_bbox(&o.f, 1, &x0, &y0, &x1, &y1));
  EXPECT_EQ(x0, 2);
  EXPECT_EQ(y1, 5);

  // All off-curve: the contour starts at the midpoint of its last and first
  // points and runs through four parabolic arcs: the square (2, 2)-(6, 6)
  // plus four caps of 8/3 each.
  Drawn round(&o.f, 2, 8, 8);
  EXPECT_NEAR(round.total(), 16 + 32.0 / 3, 0.5);
  EXPECT_NEAR(round.at(4, 4), 1, 1e-9);

  // A single-point contour and a two-point contour draw nothing.
  Drawn degenerate(&o.f, 3, 8, 8);
  EXPECT_TRUE(degenerate.ok);
  EXPECT_NEAR(degenerate.total(), 0, 1e-9);

  // A shear leans the glyph: its top row moves right.
  Drawn sheared(&o.f, 1, 12, 8, 1, 0.5);
  EXPECT_NEAR(sheared.total(), 24, 1e-9);
  EXPECT_DOUBLE_EQ(sheared.at(2, 3), 0);
  EXPECT_GT(sheared.at(7, 3), 0.9);

  // A scratch area too small for the glyph: nothing drawn, false.
  raster::Raster r;
  raster::raster_new(&r);
  std::vector<double> cells(12 * 8);
  raster::raster_attach(&r, cells.data(), cells.size() * 8);
  raster::raster_begin(&r, 10, 8, 0, 0);
  uint8_t small[4 * 4 + 4];
  EXPECT_FALSE(ttf::font_outline(&o.f, 1, &r, small, sizeof small, 0, 0, 8, 1));
  EXPECT_EQ(ttf::font_scratch_needed(5462, 1), 65548u);
}

namespace {

Bytes composite(std::vector<std::tuple<uint16_t, uint16_t, int, int, Bytes>> parts) {
  Bytes b;
  u16(b, 0xFFFF), u16(b, 0), u16(b, 0), u16(b, 0), u16(b, 0);
  for (size_t i = 0; i < parts.size(); i++) {
    auto& [flags, glyph, a1, a2, tail] = parts[i];
    u16(b, flags | 1 | (i + 1 < parts.size() ? 0x20 : 0));
    u16(b, glyph);
    u16(b, (uint16_t)a1), u16(b, (uint16_t)a2);
    append(b, tail);
  }
  return b;
}

}  // namespace

TEST(Ttf, CompositesAndPoints) {
  std::vector<Bytes> glyphs = {
      Bytes{},
      square(0, 0, 4, 4),
      // Glyph 2: glyph 1 at half size moved 10 units right.
      composite({{0x02 | 0x08, 1, 10, 0, words({8192})}}),
      // Glyph 3: glyph 1 with ARGS_ARE_XY_VALUES clear (drawn at 0, 0), then itself.
      composite({{0x00, 1, 5, 5, {}}, {0x02, 3, 0, 0, {}}}),
  };
  Opened o(tt_font(glyphs));
  ASSERT_TRUE(o.ok);
  Drawn half(&o.f, 2, 16, 4);
  EXPECT_TRUE(half.ok);
  EXPECT_NEAR(half.total(), 4, 1e-9);
  EXPECT_DOUBLE_EQ(half.at(10, 3), 1);
  EXPECT_DOUBLE_EQ(half.at(11, 2), 1);
  EXPECT_DOUBLE_EQ(half.at(12, 3), 0);

  // Self-reference fails at the depth limit, after drawing the other part at
  // every level (all at the same place).
  Drawn self(&o.f, 3, 8, 8);
  EXPECT_FALSE(self.ok);
  EXPECT_NEAR(self.at(1, 5), 1, 1e-9);

  int64_t xs[64], ys[64], flags[64], ends[8], contours = 0;
  EXPECT_EQ(ttf::font_points(&o.f, 2, xs, ys, flags, ends, 64, 8, &contours), 4);
  EXPECT_EQ(contours, 1);
  EXPECT_EQ(xs[2], 12);  // (4, 4) scaled by 0.5, moved 10 right
  EXPECT_EQ(ys[2], 2);
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(ends[0], 3);
  EXPECT_EQ(ttf::font_points(&o.f, 3, xs, ys, flags, ends, 64, 8, &contours), -1);
  EXPECT_EQ(ttf::font_points(&o.f, 1, xs, ys, flags, ends, 3, 8, &contours), -1);
}

// Contour end points that go back draw nothing and never draw a point twice:
// ends 3, 7, 0, 7 are the squares (0,0)-(4,4) and (8,0)-(12,4); the step back
// to 0 must not make points 1-7 a third contour across the gap between them.
// (A fuzzer found the repeated form, thousands of contours each drawing every
// point again, which took seconds per glyph.)
TEST(Ttf, ContourEndsThatGoBackDrawNothing) {
  Bytes g;
  u16(g, 4), u16(g, 0), u16(g, 0), u16(g, 12), u16(g, 4);
  for (uint32_t e : {3, 7, 0, 7}) u16(g, e);
  u16(g, 0);  // no instructions
  for (int i = 0; i < 8; i++) u8(g, 1);
  for (int dx : {0, 0, 4, 0, 4, 0, 4, 0}) u16(g, (uint16_t)dx);
  for (int dy : {0, 4, 0, -4, 0, 4, 0, -4}) u16(g, (uint16_t)dy);
  Opened o(tt_font({Bytes{}, g}));
  ASSERT_TRUE(o.ok);
  Drawn d(&o.f, 1, 16, 8);
  EXPECT_TRUE(d.ok);
  EXPECT_NEAR(d.total(), 32, 1e-9);
  for (int y = 0; y < 8; y++)
    for (int x = 4; x < 8; x++) EXPECT_DOUBLE_EQ(d.at(x, y), 0) << x << "," << y;
}

TEST(Ttf, ColourPalette) {
  Bytes cpal;
  u16(cpal, 0), u16(cpal, 2), u16(cpal, 1), u16(cpal, 2), u32(cpal, 14), u16(cpal, 0);
  Bytes colors = {0x10, 0x20, 0x30, 0x40, 1, 2, 3, 4};
  append(cpal, colors);
  Bytes colr;
  u16(colr, 0), u16(colr, 1), u32(colr, 14), u32(colr, 20), u16(colr, 2);
  append(colr, words({1, 0, 2}));          // base glyph 1: layers 0..1
  append(colr, words({1, 0, 1, 0xFFFF}));  // layer glyphs and palette indices
  Opened o(tt_font({square(0, 0, 1, 1), square(0, 0, 1, 1)}, {{"CPAL", cpal}, {"COLR", colr}}));
  ASSERT_TRUE(o.ok);
  EXPECT_TRUE(ttf::font_is_color(&o.f));
  uint32_t first, count, g, pal, argb;
  ASSERT_TRUE(ttf::font_colr_find(&o.f, 1, &first, &count));
  EXPECT_EQ(count, 2u);
  EXPECT_FALSE(ttf::font_colr_find(&o.f, 0, &first, &count));
  ttf::font_colr_layer(&o.f, 1, &g, &pal);
  EXPECT_EQ(pal, 0xFFFFu);
  ASSERT_TRUE(ttf::font_cpal_argb(&o.f, 0, &argb));
  EXPECT_EQ(argb, 0x40302010u);
  EXPECT_FALSE(ttf::font_cpal_argb(&o.f, 0xFFFF, &argb));
  EXPECT_FALSE(ttf::font_cpal_argb(&o.f, 2, &argb));  // index = numPaletteEntries
}

TEST(Ttf, JoiningForms) {
  const uint32_t beh = 0x628, alef = 0x627, tatweel = 0x640, fatha = 0x64E;
  struct {
    uint32_t p, c, n, form;
  } cases[] = {
      {beh, beh, beh, 2},   {alef, beh, beh, 1},  {beh, beh, 0, 3},     {0, beh, 0, 0},
      {beh, alef, 0, 3},    {alef, alef, beh, 0}, {fatha, beh, beh, 1}, {tatweel, beh, 0, 3},
      {0, beh, tatweel, 1}, {0, 'a', 0, 0},       {beh, 'a', beh, 0},
  };
  for (auto c : cases)
    EXPECT_EQ(ttf::arabic_form(c.p, c.c, c.n), c.form)
        << std::hex << c.p << " " << c.c << " " << c.n;
  EXPECT_TRUE(ttf::joins_left(4));
  EXPECT_FALSE(ttf::joins_right(1));
}
