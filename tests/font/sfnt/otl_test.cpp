// Tests of the OpenType layout subset: Coverage and ClassDef, lookup walks,
// single, multiple and ligature substitution, and pair kerning.
#include "font/sfnt/otl.h"

#include <gtest/gtest.h>

#include "font_builder.h"

using fb::Bytes;
using fb::words;

namespace {

// A GSUB/GPOS-shaped table: header, FeatureList with (tag, lookup indices)
// records, LookupList of (type, subtables). Offsets are laid out in order.
Bytes layout_table(const std::vector<std::pair<uint32_t, std::vector<uint16_t>>>& features,
                   const std::vector<std::pair<uint16_t, std::vector<Bytes>>>& lookups) {
  Bytes feat_list, lookup_list;
  // FeatureList.
  fb::u16(feat_list, (uint32_t)features.size());
  uint32_t off = 2 + 6 * (uint32_t)features.size();
  std::vector<Bytes> feats;
  for (auto& [tag, idx] : features) {
    fb::u32(feat_list, tag);
    fb::u16(feat_list, off);
    Bytes f;
    fb::u16(f, 0), fb::u16(f, (uint32_t)idx.size());
    for (uint16_t i : idx) fb::u16(f, i);
    off += (uint32_t)f.size();
    feats.push_back(f);
  }
  for (auto& f : feats) fb::append(feat_list, f);
  // LookupList.
  fb::u16(lookup_list, (uint32_t)lookups.size());
  off = 2 + 2 * (uint32_t)lookups.size();
  std::vector<Bytes> ls;
  for (auto& [type, subs] : lookups) {
    Bytes l;
    fb::u16(l, type), fb::u16(l, 0), fb::u16(l, (uint32_t)subs.size());
    uint32_t so = 6 + 2 * (uint32_t)subs.size();
    for (auto& s : subs) fb::u16(l, so), so += (uint32_t)s.size();
    for (auto& s : subs) fb::append(l, s);
    fb::u16(lookup_list, off);
    off += (uint32_t)l.size();
    ls.push_back(l);
  }
  for (auto& l : ls) fb::append(lookup_list, l);
  Bytes t;
  fb::u32(t, 0x00010000), fb::u16(t, 0), fb::u16(t, 10),
      fb::u16(t, 10 + (uint32_t)feat_list.size());
  fb::append(t, feat_list);
  fb::append(t, lookup_list);
  return t;
}

Bytes coverage1(std::initializer_list<uint32_t> glyphs) {
  Bytes c = words({1, (uint32_t)glyphs.size()});
  for (uint32_t g : glyphs) fb::u16(c, g);
  return c;
}

// Single substitution format 2 for the glyphs of a format 1 coverage.
Bytes single2(std::initializer_list<uint32_t> from, std::initializer_list<uint32_t> to) {
  Bytes s = words({2, 6 + 2 * (uint32_t)to.size(), (uint32_t)to.size()});
  for (uint32_t g : to) fb::u16(s, g);
  fb::append(s, coverage1(from));
  return s;
}

constexpr uint32_t kInit = otl::tag4('i', 'n', 'i', 't');
constexpr uint32_t kLiga = otl::tag4('l', 'i', 'g', 'a');
constexpr uint32_t kKern = otl::tag4('k', 'e', 'r', 'n');

}  // namespace

TEST(Otl, CoverageAndClasses) {
  Bytes c1 = coverage1({5, 9, 12});
  struct {
    uint32_t g;
    int32_t want;
  } c1cases[] = {{9, 1}, {12, 2}, {4, -1}, {10, -1}, {13, -1}};
  for (auto c : c1cases) EXPECT_EQ(otl::coverage_index(c1.data(), c1.size(), 0, c.g), c.want);
  Bytes c2 = words({2, 2, 10, 19, 0, 30, 39, 10});
  EXPECT_EQ(otl::coverage_index(c2.data(), c2.size(), 0, 35), 15);
  EXPECT_EQ(otl::coverage_index(c2.data(), c2.size(), 0, 25), -1);
  Bytes c3 = words({3, 1, 5});
  EXPECT_EQ(otl::coverage_index(c3.data(), c3.size(), 0, 5), -1);
  Bytes cd = words({0, 1, 100, 3, 4, 5, 6});  // leading pad: offset 0 means none
  EXPECT_EQ(otl::class_of(cd.data(), cd.size(), 2, 102), 6u);
  EXPECT_EQ(otl::class_of(cd.data(), cd.size(), 2, 103), 0u);
  EXPECT_EQ(otl::class_of(cd.data(), cd.size(), 0, 102), 0u);
}

TEST(Otl, SingleSubstitutionChainsAcrossSubtablesAndRecords) {
  // One lookup with two subtables (10 -> 11, 11 -> 12), listed by two
  // "init" records: 10 becomes 12 (and 12 stays).
  Bytes t = layout_table({{kInit, {0}}, {kInit, {0, 1}}},
                         {{1, {single2({10}, {11}), single2({11}, {12})}}});
  Bytes data = fb::words({0});
  fb::append(data, t);
  EXPECT_EQ(otl::otl_subst_single(data.data(), data.size(), 2, kInit, 10), 12u);
  EXPECT_EQ(otl::otl_subst_single(data.data(), data.size(), 2, kLiga, 10), 10u);
  EXPECT_EQ(otl::otl_subst_single(data.data(), data.size(), 0, kInit, 10), 10u);
  // Format 1 delta wraps modulo 65536.
  Bytes f1 = words({1, 6, (uint16_t)-10});
  fb::append(f1, coverage1({5}));
  EXPECT_EQ(otl::single_subst_in(f1.data(), f1.size(), 0, 5), 65531);
  EXPECT_TRUE(otl::otl_has_feature(data.data(), data.size(), 2, kInit));
}

TEST(Otl, MultipleAndLigatures) {
  // Multiple: glyph 7 -> [8, 9, 10]; 8 -> [] (deletion is not applied).
  Bytes mult = words({1, 10, 2, 18, 26});
  fb::append(mult, coverage1({7, 8}));  // at 10 (length 8)
  fb::append(mult, words({3, 8, 9, 10}));
  fb::append(mult, words({0}));
  Bytes t = layout_table({{kInit, {0, 1}}}, {{2, {mult}}, {1, {single2({8}, {99})}}});
  uint32_t out[8];
  uint64_t n;
  Bytes data = words({0});
  fb::append(data, t);
  ASSERT_TRUE(otl::otl_multiple(data.data(), data.size(), 2, kInit, 7, out, 8, &n));
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(out[0], 8u);  // the later single substitution does not touch an expansion
  EXPECT_FALSE(otl::otl_multiple(data.data(), data.size(), 2, kInit, 7, out, 2, &n));
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(out[0], 7u);

  // Ligatures f f -> 100 and f f i -> 101, in that order, in an extension.
  Bytes lig = words({1, 8, 1, 14});
  Bytes cov = coverage1({'f'});
  fb::append(lig, Bytes(cov.begin(), cov.end()));
  // LigatureSet at 14: two ligatures.
  fb::append(lig, words({2, 6, 12}));
  fb::append(lig, words({100, 2, 'f'}));
  fb::append(lig, words({101, 3, 'f', 'i'}));
  Bytes ext = words({1, 4});
  fb::u32(ext, 8);
  fb::append(ext, lig);
  Bytes lt = layout_table({{kLiga, {0}}}, {{7, {ext}}});
  Bytes ld = words({0});
  fb::append(ld, lt);
  uint32_t g;
  uint64_t used;
  uint32_t ffi[] = {'f', 'f', 'i'}, ffl[] = {'f', 'f', 'l'};
  ASSERT_TRUE(otl::otl_ligature(ld.data(), ld.size(), 2, kLiga, ffi, 3, &g, &used));
  EXPECT_EQ(g, 101u);
  EXPECT_EQ(used, 3u);
  ASSERT_TRUE(otl::otl_ligature(ld.data(), ld.size(), 2, kLiga, ffl, 3, &g, &used));
  EXPECT_EQ(g, 100u);
  EXPECT_FALSE(otl::otl_ligature(ld.data(), ld.size(), 2, kLiga, ffi, 1, &g, &used));
}

TEST(Otl, PairKerning) {
  // Pair format 1: first glyph 5, pairs (5, 6) XAdvance -30 and (5, 7) 0.
  auto pair1 = [](int16_t v56, int16_t v57) {
    Bytes p = words({1, 12, 4, 0, 1, 18});
    fb::append(p, coverage1({5}));  // at 12 (6 bytes)
    fb::append(p, words({2, 6, (uint16_t)v56, 7, (uint16_t)v57}));
    return p;
  };
  // "kern" lists lookups 0 and 1 (-30 and -20 for (5, 6)); lookup 2 belongs
  // to no kern feature and gives -40 for (5, 7).
  Bytes t = layout_table({{kKern, {0, 1}}},
                         {{2, {pair1(-30, 0)}}, {2, {pair1(-20, 0)}}, {2, {pair1(0, -40)}}});
  Bytes d = words({0});
  fb::append(d, t);
  int32_t idx[4];
  uint32_t count;
  EXPECT_EQ(otl::otl_core(d.data(), d.size(), 2, 5, 6, idx, &count), -50);
  EXPECT_EQ(otl::otl_core(d.data(), d.size(), 2, 5, 7, idx, &count), -40);
  EXPECT_EQ(otl::otl_core(d.data(), d.size(), 2, 6, 5, idx, &count), 0);
  EXPECT_EQ(otl::value_size(0x0105), 4u);
  Bytes rec = words({7, (uint16_t)-12});
  EXPECT_EQ(otl::value_xadv(rec.data(), rec.size(), 0, 0x0005), -12);
}
