// Tests of the CFF tables and the Type 2 charstring interpreter, on
// hand-made INDEX, DICT and charstring bytes.
#include "font/sfnt/cff.h"

#include <gtest/gtest.h>

#include <vector>

#include "font/raster/raster.h"
#include "font_builder.h"

using fb::Bytes;

namespace {

cff::Cff over(const Bytes& b, bool cff2 = false) {
  cff::Cff c;
  cff::cff_new(&c);
  c.data = b.data();
  c.length = b.size();
  c.is_cff2 = cff2;
  return c;
}

// A CFF INDEX (16-bit count, offSize 1) of the given objects.
Bytes index_of(const std::vector<Bytes>& objs) {
  Bytes b;
  fb::u16(b, (uint32_t)objs.size());
  if (objs.empty()) return b;
  fb::u8(b, 1);
  uint32_t off = 1;
  fb::u8(b, off);
  for (auto& o : objs) fb::u8(b, off += (uint32_t)o.size());
  for (auto& o : objs) fb::append(b, o);
  return b;
}

// Runs charstring bytes at offset 0 of `table` and records whether segments
// reached the raster (through its coverage).
struct CsRun {
  Bytes table;
  cff::Cff c;
  std::vector<double> cells = std::vector<double>(42 * 40);
  raster::Raster r;
  cff::CffRun s{};
  bool ok;
  explicit CsRun(Bytes t, uint64_t len, uint64_t subrs = 0, uint32_t subr_count = 0)
      : table(std::move(t)) {
    c = over(table);
    c.gsubrs = subrs;
    c.gsubr_count = subr_count;
    raster::raster_new(&r);
    raster::raster_attach(&r, cells.data(), cells.size() * 8);
    raster::raster_begin(&r, 40, 40, 0, 0);
    s.cff = &c;
    s.raster = &r;
    s.origin_y = 40;
    s.scale = 1;
    s.a = s.d = 1;
    s.subrs = subrs;
    s.subr_count = subr_count;
    ok = cff::run(&s, 0, len, 0);
    cff::close_path(&s);
    raster::raster_finish(&r);
  }
  double area() {
    double t = 0;
    for (uint64_t y = 0; y < 40; y++)
      for (uint64_t x = 0; x < 40; x++) t += raster::raster_cov(&r, x, y);
    return t;
  }
};

Bytes num(int v) {
  return Bytes{(uint8_t)(v + 139)};
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (auto& p : parts) fb::append(b, p);
  return b;
}

}  // namespace

TEST(Cff, IndexDictAndReals) {
  Bytes idx = index_of({{1, 2, 3}, {}, {4}});
  cff::Cff c = over(idx);
  uint64_t s, l;
  ASSERT_TRUE(cff::index_get(&c, 0, 0, &s, &l));
  EXPECT_EQ(l, 3u);
  ASSERT_TRUE(cff::index_get(&c, 0, 1, &s, &l));
  EXPECT_EQ(l, 0u);
  EXPECT_FALSE(cff::index_get(&c, 0, 3, &s, &l));
  EXPECT_EQ(cff::index_end(&c, 0), idx.size());

  struct {
    Bytes dict;
    double want;
  } reals[] = {
      {{0x1E, 0x2A, 0x5F, 17}, 2.5},
      {{0x1E, 0xE2, 0xA5, 0xFF, 17}, -2.5},
      {{0x1E, 0x1C, 0x3F, 17}, 0.001},
      {{0x1E, 0x2D, 0xA5, 0xFF, 17}, 2.5},
  };
  for (auto& r : reals) {
    cff::Cff d = over(r.dict);
    double v[4];
    ASSERT_EQ(cff::dict_get(&d, 0, r.dict.size(), 17, v, 4), 1);
    EXPECT_DOUBLE_EQ(v[0], r.want);
  }
  // 50 operands: only 48 are kept; ROS with no operands still occurs; a
  // missing operator is -1; two-byte operators are 1200 + b.
  Bytes many;
  for (int i = 0; i < 50; i++) fb::append(many, num(i % 100));
  fb::append(many, {12, 7, 12, 30});
  cff::Cff m = over(many);
  double v[64];
  EXPECT_EQ(cff::dict_get(&m, 0, many.size(), 1207, v, 64), 48);
  EXPECT_EQ(cff::dict_get(&m, 0, many.size(), 1207, v, 4), 4);
  EXPECT_EQ(cff::dict_get(&m, 0, many.size(), 1230, v, 4), 0);
  EXPECT_EQ(cff::dict_get(&m, 0, many.size(), 17, v, 4), -1);

  EXPECT_EQ(cff::subr_bias(1239), 107);
  EXPECT_EQ(cff::subr_bias(1240), 1131);
  EXPECT_EQ(cff::subr_bias(33900), 32768);
}

TEST(Cff, FdSelect) {
  // Format 3: ranges at glyphs 0, 10, 20 with Font DICTs 0, 1, 2.
  Bytes fds = {3, 0, 3, 0, 0, 0, 0, 10, 1, 0, 20, 2, 0, 30};
  cff::Cff c = over(fds);
  c.fdselect = 0;
  // fdselect offset 0 means none: place the structure one byte in.
  Bytes shifted = cat({{0}, fds});
  c = over(shifted);
  c.fdselect = 1;
  EXPECT_EQ(cff::fd_of(&c, 9), 0u);
  EXPECT_EQ(cff::fd_of(&c, 10), 1u);
  EXPECT_EQ(cff::fd_of(&c, 25), 2u);
  shifted[1] = 4;  // CFF2 format 4 is not read
  EXPECT_EQ(cff::fd_of(&c, 25), 0u);
}

TEST(Cff, InitFailures) {
  Bytes tiny = {1, 0, 4, 1, 0, 0, 0};
  cff::Cff c;
  cff::cff_new(&c);
  EXPECT_FALSE(cff::cff_init(&c, tiny.data(), tiny.size(), 1000));
  Bytes v3 = {3, 0, 4, 1, 0, 0, 0, 0};
  EXPECT_FALSE(cff::cff_init(&c, v3.data(), v3.size(), 1000));
  // CFF2 whose Top DICT runs past the table.
  Bytes c2 = {2, 0, 5, 0, 9, 0, 0, 0};
  EXPECT_FALSE(cff::cff_init(&c, c2.data(), c2.size(), 1000));
  // A minimal CFF: header, Name INDEX, Top DICT INDEX (CharStrings and
  // FontMatrix), empty String and Global Subr INDEXes, CharStrings.
  Bytes top_dict;
  Bytes cff = {1, 0, 4, 1};
  fb::append(cff, index_of({{'A'}}));
  size_t top_at = cff.size();
  // CharStrings offset patched below (28 hi lo 17); FontMatrix 0.0005 x 4 zeros.
  top_dict = {28,  0,    0,    17,   0x1E, 0x0A, 0x00, 0x05, 0xFF, 139,
              139, 0x1E, 0x0A, 0x00, 0x05, 0xFF, 139,  139,  12,   7};
  fb::append(cff, index_of({top_dict}));
  fb::append(cff, index_of({}));
  fb::append(cff, index_of({}));
  size_t cs = cff.size();
  fb::append(cff, index_of({{14}, {}}));
  size_t dict_at = top_at + 2 + 1 + 2;
  cff[dict_at + 1] = (uint8_t)(cs >> 8), cff[dict_at + 2] = (uint8_t)cs;
  ASSERT_TRUE(cff::cff_init(&c, cff.data(), cff.size(), 2048));
  EXPECT_EQ(cff::cff_num_glyphs(&c), 2u);
  EXPECT_NEAR(c.scale, 1.024, 1e-12);
  EXPECT_FALSE(cff::cff_is_cid(&c));
  std::vector<double> cells(12 * 10);
  raster::Raster r;
  raster::raster_new(&r);
  raster::raster_attach(&r, cells.data(), cells.size() * 8);
  raster::raster_begin(&r, 10, 10, 0, 0);
  EXPECT_TRUE(cff::cff_outline(&c, 0, &r, 0, 0, 1, 1, 0, 0, 1));
  EXPECT_TRUE(cff::cff_outline(&c, 1, &r, 0, 0, 1, 1, 0, 0, 1));  // empty charstring
  EXPECT_FALSE(cff::cff_outline(&c, 2, &r, 0, 0, 1, 1, 0, 0, 1));
}

TEST(Cff, CharstringOperators) {
  // rmoveto with a width, a 10 x 10 box by rlineto, endchar.
  Bytes box = cat(
      {num(99), num(5), num(5), {21}, num(10), num(0), num(0), num(10), num(-10), num(0), {5, 14}});
  CsRun a(box, box.size());
  EXPECT_TRUE(a.ok);
  EXPECT_NEAR(a.area(), 100, 1e-9);
  // The same without endchar: the final close still closes it.
  CsRun b(box, box.size() - 1);
  EXPECT_TRUE(b.ok);
  EXPECT_NEAR(b.area(), 100, 1e-9);
  // vmoveto with a width, hlineto alternating, hintmask after 3 hstems and
  // 2 implicit vstem values skips (4 + 7) / 8 = 1 mask byte.
  Bytes hv = cat({num(0),
                  num(0),
                  num(1),
                  num(1),
                  num(2),
                  num(2),
                  {1},
                  num(5),
                  num(6),
                  {19, 0xFF},
                  num(7),
                  num(5),
                  {4},
                  num(10),
                  num(10),
                  num(-10),
                  {6, 14}});
  CsRun c(hv, hv.size());
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(c.s.hint_count, 4u);
  EXPECT_NEAR(c.area(), 100, 1e-9);
  // Too few values for rmoveto fails; flex with 12 values draws nothing.
  Bytes bad = cat({num(1), {21}});
  EXPECT_FALSE(CsRun(bad, bad.size()).ok);
  Bytes flex = cat({num(1), num(1), {21}});
  for (int i = 0; i < 12; i++) fb::append(flex, num(3));
  fb::append(flex, {12, 35, 14});
  CsRun f(flex, flex.size());
  EXPECT_TRUE(f.ok);
  EXPECT_EQ(f.area(), 0);
  // Stack overflow fails the glyph.
  Bytes deep;
  for (int i = 0; i < 49; i++) fb::append(deep, num(1));
  fb::append(deep, {14});
  EXPECT_FALSE(CsRun(deep, deep.size()).ok);
}

TEST(Cff, SubroutineNestingLimit) {
  // Global subroutine i calls i + 1 (numbers biased by -107); the last
  // returns. A charstring calling subroutine 0 nests `levels` deep.
  for (int levels : {10, 11}) {
    std::vector<Bytes> subrs;
    for (int i = 0; i < levels; i++)
      subrs.push_back(i + 1 < levels ? cat({num(i + 1 - 107), {29, 11}}) : Bytes{11});
    Bytes cs = cat({num(-107), {29, 14}});
    Bytes table = cat({cs, index_of(subrs)});
    CsRun r(table, cs.size(), cs.size(), (uint32_t)subrs.size());
    EXPECT_EQ(r.ok, levels == 10) << levels;
  }
}

TEST(Cff, BlendKeepsDefaults) {
  // Without a variation store blend keeps the bottom n values.
  Bytes cs = cat({num(1), num(2), num(30), num(40), num(2), {16}});
  CsRun r(cs, cs.size());
  EXPECT_TRUE(r.ok);
  ASSERT_EQ(r.s.height, 2u);
  EXPECT_EQ(r.s.stack[0], 1);
  EXPECT_EQ(r.s.stack[1], 2);
}
