#include "css/cascade/layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "css/queries/media.h"
#include "css/style/decl.h"
#include "support/cascade_support.h"

using namespace cascade;

namespace {

uint32_t id_of(const std::string& name) {
  return layer_name_find(reinterpret_cast<const uint8_t*>(name.data()), name.size());
}

uint32_t rank_of(const std::string& name) {
  return layer_rank(id_of(name));
}

// Collects a sheet after a registry reset (rules are not needed here).
void collect_fresh(const std::string& css) {
  layer_reset();
  castest::collect(css);
}

TEST(CascadeLayers, StatementsFixOrderByFirstAppearance) {
  collect_fresh("@layer a; @layer b; @layer b { p { } } @layer a { p { } }");
  EXPECT_EQ(rank_of("a"), 1u);
  EXPECT_EQ(rank_of("b"), 2u);
  EXPECT_EQ(layer_reg.layer_count, 2u);
}

TEST(CascadeLayers, SubLayersComeBeforeTheirParent) {
  collect_fresh("@layer a.b; @layer c; @layer a.x; @layer a.b.z;");
  const char* order[] = {"a.b.z", "a.b", "a.x", "a", "c"};
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(rank_of(order[i]), i + 1) << order[i];
  // Registration order gives the ids.
  EXPECT_EQ(id_of("a"), 1u);
  EXPECT_EQ(id_of("a.b"), 2u);
}

TEST(CascadeLayers, NestedBlocksBuildDottedNames) {
  layer_reset();
  cascade::Rule* r = castest::collect("@layer a { p { } @layer b { q { } } }");
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r->next.get(), nullptr);
  EXPECT_EQ(r->layer_id, id_of("a"));
  EXPECT_EQ(r->next->layer_id, id_of("a.b"));
  EXPECT_EQ(rank_of("a.b"), 1u);
  EXPECT_EQ(rank_of("a"), 2u);
  // Outside the blocks the context is back at the top.
  EXPECT_EQ(layer_reg.layer_current, 0u);
  EXPECT_EQ(layer_reg.layer_path_len, 0u);
}

TEST(CascadeLayers, StatementRegistersEnclosingLayersAndSkipsEmptySegments) {
  collect_fresh("@layer a.b; @layer x, , y;");
  EXPECT_NE(id_of("a"), 0u);
  EXPECT_NE(id_of("a.b"), 0u);
  EXPECT_NE(id_of("x"), 0u);
  EXPECT_NE(id_of("y"), 0u);
  EXPECT_EQ(layer_reg.layer_count, 4u);
  collect_fresh("@layer ;");
  EXPECT_EQ(layer_reg.layer_count, 0u);
}

TEST(CascadeLayers, UnusedBlocksRegisterNothing) {
  cascade::Media m;
  media_new(&m, 800, 600);
  layer_reset();
  castest::collect(
      "@media print { @layer hidden { p { } } } @media screen { @layer s; p { } } @font-face { }",
      2, &m);
  EXPECT_EQ(id_of("hidden"), 0u);
  EXPECT_EQ(id_of("s"), 0u);
  EXPECT_EQ(layer_reg.layer_count, 0u);
}

TEST(CascadeLayers, AnonymousBlocksAreDistinctLayers) {
  layer_reset();
  cascade::Rule* r =
      castest::collect("@layer { a { } } @layer   { b { } } @layer { @layer n { c { } } }");
  ASSERT_NE(r, nullptr);
  cascade::Rule* r2 = r->next;
  cascade::Rule* r3 = r2->next;
  EXPECT_NE(r->layer_id, r2->layer_id);
  EXPECT_LT(layer_rank(r->layer_id), layer_rank(r2->layer_id));
  EXPECT_EQ(layer_reg.layer_anon_count, 3u);
  // The named layer inside the third anonymous block: its full name starts
  // with the anonymous segment.
  uint32_t id = r3->layer_id;
  ASSERT_GE(id, 1u);
  uint64_t off = layer_reg.layer_name_off[id - 1];
  EXPECT_EQ(layer_reg.layer_pool[off], 0x01);
  EXPECT_EQ(layer_reg.layer_name_len[id - 1], 5u);
}

TEST(CascadeLayers, FullRegistryAndLongNames) {
  layer_reset();
  std::string css;
  for (int i = 0; i < 65; ++i) css += "@layer l" + std::to_string(i) + ";";
  castest::collect(css);
  EXPECT_EQ(layer_reg.layer_count, 64u);
  // The 65th name registers nothing and shares the id of the 64th layer.
  EXPECT_EQ(id_of("l64"), 0u);
  layer_reset();
  castest::collect(css + "@layer l64 { p { } }");
  EXPECT_EQ(layer_name_intern(reinterpret_cast<const uint8_t*>("zz"), 2), 64u);

  layer_reset();
  std::string a(300, 'a');
  cascade::Rule* r = castest::collect("@layer " + a + " { p { } } @layer " + a + "b { q { } }");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(layer_reg.layer_name_len[0], 255u);
  EXPECT_EQ(r->layer_id, r->next->layer_id);
  EXPECT_EQ(layer_reg.layer_count, 1u);
}

TEST(CascadeLayers, NonLatinNamesStayApartAndNeverStop) {
  layer_reset();
  castest::collect("@layer \\4e00 { p { } } @layer \\4e01 { q { } } @layer \\4e00.\\4e01;");
  EXPECT_EQ(layer_reg.layer_count, 3u);
}

TEST(CascadeLayers, LevelWords) {
  layer_reset();
  castest::collect("@layer first, second;");
  uint32_t first = id_of("first");
  struct Case {
    uint32_t origin;
    bool important;
    uint32_t layer;
    uint32_t level;
  };
  const Case cases[] = {
      {2, false, first, 513},       {2, false, 0, 767},           {2, true, 0, 768},
      {2, true, first, 1022},       {0, false, 0, 255},           {0, true, 0, 1280},
      {2, false, kLayerOuter, 512}, {2, true, kLayerOuter, 1023}, {2, false, id_of("second"), 514},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(origin_level_layer(c.origin, c.important, c.layer), c.level)
        << c.origin << c.important << c.layer;
  }
  EXPECT_EQ(origin_level(2, false), 2u);
  EXPECT_EQ(origin_level(2, true), 3u);
  EXPECT_EQ(origin_level(0, true), 5u);
  EXPECT_EQ(layer_rank(0), 255u);
  EXPECT_EQ(layer_rank(kLayerOuter), 0u);
  EXPECT_EQ(layer_rank(40), 1u);  // not registered: position 0
}

TEST(CascadeLayers, SnapshotRestoresTheRegistry) {
  layer_reset();
  castest::collect("@layer a.b; @layer { p { } } @layer c;");
  std::vector<uint8_t> block(layer_snap_bytes());
  EXPECT_EQ(block.size(), 3632u);
  layer_snap_save(block.data());
  uint64_t sig = layer_sig();
  uint32_t ranks[4] = {rank_of("a"), rank_of("a.b"), rank_of("c"), layer_rank(3)};
  layer_reset();
  castest::collect("@layer zzz;");
  EXPECT_NE(layer_sig(), sig);
  layer_snap_load(block.data());
  EXPECT_EQ(layer_sig(), sig);
  EXPECT_EQ(rank_of("a"), ranks[0]);
  EXPECT_EQ(rank_of("a.b"), ranks[1]);
  EXPECT_EQ(rank_of("c"), ranks[2]);
  EXPECT_EQ(layer_rank(3), ranks[3]);
  EXPECT_EQ(layer_reg.layer_anon_count, 1u);
  EXPECT_EQ(snap_get(block.data(), 24), 4u);  // layer_count
  uint8_t buf[16] = {};
  snap_put(buf, 3, 0x0102030405060708ull);
  EXPECT_EQ(buf[3], 0x08);
  EXPECT_EQ(snap_get(buf, 3), 0x0102030405060708ull);
}

TEST(CascadeLayers, SignatureChangesWithNewLayers) {
  layer_reset();
  castest::collect("@layer a;");
  uint64_t s1 = layer_sig();
  castest::collect("@layer b;");
  uint64_t s2 = layer_sig();
  castest::collect("@layer { p { } }");
  uint64_t s3 = layer_sig();
  EXPECT_NE(s1, s2);
  EXPECT_NE(s2, s3);
  castest::collect("@layer a;");
  EXPECT_EQ(layer_sig(), s3);
}

}  // namespace
