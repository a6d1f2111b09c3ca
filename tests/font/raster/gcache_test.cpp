// Tests of the glyph cache: keys, lookups and stores, the whole-cache clears
// when the arena or the table runs full, the probe limit, and a run over real
// glyph bitmaps that must come back as rendered while the cache stays within
// its limits.
#include "font/raster/gcache.h"

#include <gtest/gtest.h>

#include <vector>

#include "glyph_support.h"

using namespace gcache;

namespace {

// A cache record that frees its blocks at the end of a test.
struct Cache {
  GlyphCache c;
  Cache(uint64_t slots, uint64_t arena) {
    gcache_neu(&c);
    EXPECT_TRUE(gcache_init(&c, slots, arena));
  }
  ~Cache() { gcache_free(&c); }
};

GlyphKey key(uint64_t glyph) {
  return gcache_key(1, glyph, 16 * 64, 0, 0, 0);
}

std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; i++) v[i] = (uint8_t)(seed + i * 7);
  return v;
}

}  // namespace

TEST(GlyphCache, KeysAndHash) {
  EXPECT_EQ(gcache_key(0, 0, 0, 0, 0, 0), 1ull << 63);
  EXPECT_EQ(gcache_key(0x8001, 0x1234, 5, 3, 0, 2),
            (1ull << 63) | (0x8001ull << 44) | (0x1234ull << 28) | (5ull << 12) | (2ull << 10) | 3);
  // Every field is masked to its width; the size is clamped instead.
  EXPECT_EQ(gcache_key(0x18001, 0x11234, 5, 35, 33, 6), gcache_key(0x8001, 0x1234, 5, 3, 1, 2));
  EXPECT_EQ(gcache_key(7, 9, 1024 * 64, 1, 0, 0), gcache_key(7, 9, 2000 * 64, 1, 0, 0));
  EXPECT_EQ(gcache_key(7, 9, 65535, 1, 0, 0), gcache_key(7, 9, 70000, 1, 0, 0));
  // The size is read as an unsigned 32-bit number first.
  EXPECT_EQ(gcache_key(7, 9, (1ull << 32) + 40, 1, 0, 0), gcache_key(7, 9, 40, 1, 0, 0));
  EXPECT_EQ(hash(1ull << 63), 0x4c3b19f813690992ull);
  EXPECT_EQ(hash(0x8123456789ABCDEFull), 0x3af0851415c97b4ull);
}

TEST(GlyphCache, FindAndPut) {
  GlyphCache never;
  gcache_neu(&never);
  int32_t l, t;
  uint32_t w, h;
  EXPECT_EQ(gcache_find(&never, key(1), &l, &t, &w, &h), nullptr);
  EXPECT_EQ(gcache_misses(&never), 0u);  // not ready: nothing counted
  std::vector<uint8_t> b = pattern(12, 1);
  EXPECT_EQ(gcache_put(&never, key(1), 0, 0, 3, 4, b.data()), nullptr);

  Cache c(64, 1024);
  EXPECT_EQ(gcache_find(&c.c, key(1), &l, &t, &w, &h), nullptr);
  EXPECT_EQ(gcache_misses(&c.c), 1u);
  const uint8_t* p = gcache_put(&c.c, key(1), -2, -11, 3, 4, b.data());
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, b.data());
  l = t = 99;
  w = h = 99;
  const uint8_t* f = gcache_find(&c.c, key(1), &l, &t, &w, &h);
  ASSERT_EQ(f, p);
  EXPECT_EQ(std::vector<uint8_t>(f, f + 12), b);
  EXPECT_EQ(l, -2);
  EXPECT_EQ(t, -11);
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(h, 4u);
  EXPECT_EQ(gcache_hits(&c.c), 1u);
  EXPECT_EQ(gcache_count(&c.c), 1u);
  EXPECT_EQ(gcache_bytes(&c.c), 12u);

  // Empty bitmaps and key 0 are not stored.
  EXPECT_EQ(gcache_put(&c.c, key(2), 0, 0, 0, 5, b.data()), nullptr);
  EXPECT_EQ(gcache_put(&c.c, key(2), 0, 0, 5, 0, b.data()), nullptr);
  EXPECT_EQ(gcache_put(&c.c, 0, 0, 0, 3, 4, b.data()), nullptr);
  EXPECT_EQ(gcache_count(&c.c), 1u);

  // Storing a key again replaces its box and bytes; the old bytes stay as
  // dead space.
  std::vector<uint8_t> b2 = pattern(6, 50);
  ASSERT_NE(gcache_put(&c.c, key(1), 1, 2, 2, 3, b2.data()), nullptr);
  f = gcache_find(&c.c, key(1), &l, &t, &w, &h);
  EXPECT_EQ(std::vector<uint8_t>(f, f + 6), b2);
  EXPECT_EQ(w, 2u);
  EXPECT_EQ(gcache_count(&c.c), 1u);
  EXPECT_EQ(gcache_bytes(&c.c), 18u);

  gcache_stats_reset(&c.c);
  EXPECT_EQ(gcache_hits(&c.c), 0u);
  EXPECT_EQ(gcache_misses(&c.c), 0u);
  EXPECT_EQ(gcache_bytes(&c.c), 18u);
  EXPECT_EQ(gcache_count(&c.c), 1u);
  for (uint64_t i = 0; i < 64; i++)
    EXPECT_TRUE(slot_key(&c.c, i) == 0 || slot_key(&c.c, i) == key(1));
}

TEST(GlyphCache, ArenaLimits) {
  Cache c(64, 100);
  std::vector<uint8_t> big = pattern(101, 3);
  // Exactly the arena's size is stored, after a clear when it is not empty.
  ASSERT_NE(gcache_put(&c.c, key(1), 0, 0, 10, 3, big.data()), nullptr);
  const uint8_t* p = gcache_put(&c.c, key(2), 0, 0, 10, 10, big.data());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p, c.c.arena);
  EXPECT_EQ(gcache_clears(&c.c), 1u);
  EXPECT_EQ(gcache_count(&c.c), 1u);
  // One byte more is refused, and nothing changes.
  EXPECT_EQ(gcache_put(&c.c, key(3), 0, 0, 101, 1, big.data()), nullptr);
  EXPECT_EQ(gcache_clears(&c.c), 1u);
  EXPECT_EQ(gcache_count(&c.c), 1u);
  // Too little room left: cleared first, the new bitmap at offset 0.
  Cache d(64, 100);
  ASSERT_NE(gcache_put(&d.c, key(1), 0, 0, 60, 1, big.data()), nullptr);
  p = gcache_put(&d.c, key(2), 0, 0, 50, 1, big.data());
  EXPECT_EQ(p, d.c.arena);
  int32_t l, t;
  uint32_t w, h;
  EXPECT_EQ(gcache_find(&d.c, key(1), &l, &t, &w, &h), nullptr);
}

TEST(GlyphCache, TableThreeQuartersFull) {
  Cache c(4096, 1 << 20);
  uint8_t px = 9;
  // 3,072 keys with distinct home slots, so that no store needs a probe.
  std::vector<bool> used(4096);
  uint64_t stored = 0;
  for (uint64_t g = 0; stored < 3072; g++) {
    uint64_t home = hash(key(g)) & 4095;
    if (used[home]) continue;
    used[home] = true;
    ASSERT_NE(gcache_put(&c.c, key(g), 0, 0, 1, 1, &px), nullptr);
    stored++;
  }
  EXPECT_EQ(gcache_count(&c.c), 3072u);
  EXPECT_EQ(gcache_clears(&c.c), 0u);
  // Any store now clears first, even of a key that is present.
  ASSERT_NE(gcache_put(&c.c, key(5), 0, 0, 1, 1, &px), nullptr);
  EXPECT_EQ(gcache_count(&c.c), 1u);
  EXPECT_EQ(gcache_clears(&c.c), 1u);
  EXPECT_EQ(gcache_bytes(&c.c), 1u);
}

TEST(GlyphCache, ProbeLimit) {
  // 33 keys whose home slot is the same in a table of 64.
  Cache c(64, 4096);
  std::vector<GlyphKey> same;
  uint64_t home = hash(key(0)) & 63;
  for (uint64_t g = 0; same.size() < 33; g++)
    if ((hash(key(g)) & 63) == home) same.push_back(key(g));
  uint8_t px = 1;
  for (int i = 0; i < 32; i++) ASSERT_NE(gcache_put(&c.c, same[i], 0, 0, 1, 1, &px), nullptr);
  // The 33rd finds 32 foreign slots: refused, no clear.
  EXPECT_EQ(gcache_put(&c.c, same[32], 0, 0, 1, 1, &px), nullptr);
  EXPECT_EQ(gcache_count(&c.c), 32u);
  EXPECT_EQ(gcache_clears(&c.c), 0u);
  int32_t l, t;
  uint32_t w, h;
  uint64_t misses = gcache_misses(&c.c);
  EXPECT_EQ(gcache_find(&c.c, same[32], &l, &t, &w, &h), nullptr);
  EXPECT_EQ(gcache_misses(&c.c), misses + 1);
  EXPECT_NE(gcache_find(&c.c, same[31], &l, &t, &w, &h), nullptr);
}

TEST(GlyphCache, InitFailuresAndFree) {
  GlyphCache c;
  gcache_neu(&c);
  EXPECT_FALSE(gcache_init(&c, 0, 100));
  EXPECT_FALSE(gcache_init(&c, 48, 100));         // not a power of two
  EXPECT_FALSE(gcache_init(&c, 64, 1ull << 62));  // no such memory
  EXPECT_FALSE(gcache_ok(&c));
  EXPECT_EQ(c.slots, nullptr);
  EXPECT_EQ(c.arena, nullptr);
  uint8_t px = 1;
  EXPECT_EQ(gcache_put(&c, key(1), 0, 0, 1, 1, &px), nullptr);
  gcache_clear(&c);
  EXPECT_EQ(gcache_clears(&c), 0u);
  ASSERT_TRUE(gcache_init(&c, 1, 16));  // one slot is a power of two too
  ASSERT_NE(gcache_put(&c, key(1), 0, 0, 1, 1, &px), nullptr);
  ASSERT_TRUE(gcache_init(&c, 8, 16));  // a second init starts empty
  EXPECT_EQ(gcache_count(&c), 0u);
  gcache_free(&c);
  EXPECT_FALSE(gcache_ok(&c));
  EXPECT_EQ(c.slots, nullptr);
  gcache_free(&c);  // twice is harmless
}

// Glyph bitmaps of DejaVu Sans at several sizes and phases go through a small
// cache twice: every hit must equal a fresh rendering, and the cache must stay
// within its arena and table limits while it clears and refills.
TEST(GlyphCache, ReturnsWhatWasRendered) {
  glyph_test::LoadedFont font(glyph_test::kDejaVu);
  if (!font.ok) GTEST_SKIP() << "font absent: " << glyph_test::kDejaVu;
  Cache c(256, 24 * 1024);
  const char* text = "Hamburgefonstiv 0123456789 &@%? WAVY glyphs";
  uint64_t compared = 0;
  for (int pass = 0; pass < 2; pass++)
    for (int px : {9, 13, 16, 24, 40})
      for (int phase = 0; phase < 4; phase++)
        for (const char* s = text; *s; s++) {
          uint32_t g = ttf::font_glyph_for(&font.font, (uint32_t)*s);
          GlyphKey k = gcache_key(3, g, (uint64_t)px * 64, (uint64_t)phase, 0, 0);
          outline_test::Outline o;
          ASSERT_TRUE(glyph_test::scaled_outline(&font.font, g, px, phase * 16, &o));
          glyph_test::GlyphBitmap fresh = glyph_test::rasterise(o);
          ASSERT_TRUE(fresh.ok) << *s << " at " << px;
          int32_t l, t;
          uint32_t w, h;
          const uint8_t* hit = gcache_find(&c.c, k, &l, &t, &w, &h);
          if (hit) {
            EXPECT_EQ(l, fresh.left);
            EXPECT_EQ(t, fresh.top);
            EXPECT_EQ(w, (uint32_t)fresh.width);
            EXPECT_EQ(h, (uint32_t)fresh.height);
            EXPECT_EQ(std::vector<uint8_t>(hit, hit + (size_t)w * h), fresh.bytes) << *s;
            compared++;
          } else {
            gcache_put(&c.c, k, (int32_t)fresh.left, (int32_t)fresh.top, (uint32_t)fresh.width,
                       (uint32_t)fresh.height, fresh.bytes.data());
          }
          ASSERT_LE(gcache_bytes(&c.c), c.c.arena_size);
          ASSERT_LE(gcache_count(&c.c) * 4, c.c.slot_count * 3);
        }
  EXPECT_GT(compared, 100u);
  EXPECT_GT(gcache_clears(&c.c), 0u);
}
