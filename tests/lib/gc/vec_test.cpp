// Vectors, maps and strings of the collected heap.
#include "lib/gc/vec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

std::vector<uint64_t> contents(const rt::GcVec* v) {
  std::vector<uint64_t> out;
  for (uint64_t i = 0; i < rt::gcvec_length(v); ++i) out.push_back(rt::gcvec_read_raw(v, i));
  return out;
}

TEST(GcVec, NewVectorsAreEmpty) {
  rt::VecResult t = rt::gcvec_new();
  rt::VecResult r = rt::gcvec_new_raw();
  ASSERT_EQ(t.status, 0u);
  ASSERT_EQ(r.status, 0u);
  EXPECT_EQ(t.vec->desc, rt::kDescTraced);
  EXPECT_EQ(r.vec->desc, rt::kDescRaw);
  EXPECT_EQ(t.vec->slots.get(), nullptr);
  EXPECT_EQ(rt::gcvec_length(t.vec), 0u);
  EXPECT_EQ(rt::gcvec_length(nullptr), 0u);
  EXPECT_EQ(rt::gcvec_read_raw(t.vec, 0), 0u);
  EXPECT_EQ(rt::gcslots_addr(t.vec), nullptr);
  EXPECT_EQ(rt::gc_header(t.vec)->type, gc::kTypeGcVec);
}

TEST(GcVec, CapacityEightThenDoubling) {
  rt::GcVec* v = rt::gcvec_new_raw().vec;
  std::vector<uint64_t> caps;
  for (uint64_t i = 0; i < 70; ++i) {
    ASSERT_TRUE(rt::gcvec_append_raw(v, i + 100).ok);
    uint64_t cap = v->slots->cap;
    if (caps.empty() || caps.back() != cap) caps.push_back(cap);
  }
  EXPECT_EQ(caps, (std::vector<uint64_t>{8, 16, 32, 64, 128}));
  EXPECT_EQ(v->slots->length, 70u);
  EXPECT_EQ(v->slots->desc, rt::kDescRaw);
  EXPECT_EQ(rt::gc_header(v->slots.get())->type, gc::kTypeGcSlots);
  EXPECT_EQ(rt::gcslots_addr(v), v->slots->words);
  EXPECT_EQ(rt::gcslots_addr(v->slots.get(), 3), &v->slots->words[3]);
  for (uint64_t i = 0; i < 70; ++i) ASSERT_EQ(rt::gcvec_read_raw(v, i), i + 100);
}

// Random operations against a std::vector model.
TEST(GcVec, MatchesModel) {
  std::mt19937_64 rng(7);
  rt::GcVec* v = rt::gcvec_new_raw().vec;
  std::vector<uint64_t> model;
  for (int step = 0; step < 20000; ++step) {
    uint64_t w = rng();
    switch (rng() % 8) {
      case 0:
      case 1:
      case 2:
        ASSERT_EQ(rt::gcvec_append_raw(v, w).status, 0u);
        model.push_back(w);
        break;
      case 3: {
        uint64_t i = model.empty() ? 0 : rng() % (model.size() + 2);
        bool ok = i < model.size();
        ASSERT_EQ(rt::gcvec_set_raw(v, i, w), ok);
        if (ok) model[i] = w;
        break;
      }
      case 4: {
        uint64_t i = rng() % (model.size() + 2);
        bool ok = i < model.size();
        ASSERT_EQ(rt::gcvec_remove(v, i), ok);
        if (ok) model.erase(model.begin() + static_cast<long>(i));
        break;
      }
      case 5:
        ASSERT_EQ(rt::gcvec_insert_front(v, w).status, 0u);
        model.insert(model.begin(), w);
        break;
      case 6:
        if (rng() % 50 == 0) {
          rt::gcvec_clear(v);
          model.clear();
        }
        break;
      default:
        ASSERT_EQ(rt::gcvec_read_raw(v, model.size()), 0u);
        break;
    }
    ASSERT_EQ(rt::gcvec_length(v), model.size());
  }
  EXPECT_EQ(contents(v), model);
}

TEST(GcVec, FreedSlotsAreCleared) {
  rt::GcVec* v = rt::gcvec_new_raw().vec;
  for (uint64_t i = 1; i <= 6; ++i) rt::gcvec_append_raw(v, i);
  uint64_t* w = rt::gcslots_addr(v);
  EXPECT_TRUE(rt::gcvec_remove(v, 1));
  EXPECT_EQ(w[5], 0u);  // the freed last slot
  EXPECT_EQ(contents(v), (std::vector<uint64_t>{1, 3, 4, 5, 6}));
  EXPECT_FALSE(rt::gcvec_remove(v, 5));
  rt::gcvec_clear(v);
  EXPECT_EQ(rt::gcvec_length(v), 0u);
  EXPECT_EQ(v->slots->cap, 8u);  // storage kept
  for (int i = 0; i < 8; ++i) EXPECT_EQ(w[i], 0u);
  EXPECT_FALSE(rt::gcvec_set_raw(v, 0, 9));
}

TEST(GcVec, SlotReservesWithoutLength) {
  rt::GcVec* v = rt::gcvec_new_raw().vec;
  EXPECT_EQ(rt::gcvec_slot(v, 20), 0u);
  EXPECT_EQ(v->slots->cap, 32u);
  EXPECT_EQ(rt::gcvec_length(v), 0u);
  rt::gcvec_append_raw(v, 4);
  EXPECT_EQ(rt::gcvec_slot(v, 5), 0u);
  EXPECT_EQ(v->slots->cap, 32u);
  EXPECT_EQ(rt::gcvec_slot(v, 33), 0u);
  EXPECT_EQ(v->slots->cap, 64u);
  EXPECT_EQ(contents(v), (std::vector<uint64_t>{4}));
  // The caller fills the room and sets the length itself.
  uint64_t* w = rt::gcslots_addr(v);
  for (int i = 1; i < 40; ++i) w[i] = static_cast<uint64_t>(i);
  v->slots->length = 40;
  EXPECT_EQ(rt::gcvec_read_raw(v, 39), 39u);
  EXPECT_EQ(rt::gcvec_slot(v, uint64_t{1} << 62), 1u);
  EXPECT_EQ(rt::gcvec_length(v), 40u);
}

TEST(GcVec, TracedStoresGoThroughTheBarrier) {
  rt::GcVec* v = rt::gcvec_new().vec;
  rt::GcVec* raw = rt::gcvec_new_raw().vec;
  rt::gcvec_append_raw(v, 0);
  rt::gcvec_append_raw(raw, 0);
  uint64_t s0 = rt::gc_state.store_count;
  rt::gcvec_set_raw(raw, 0, 1);
  EXPECT_EQ(rt::gc_state.store_count, s0);
  rt::gcvec_set_raw(v, 0, reinterpret_cast<uint64_t>(raw));
  EXPECT_GT(rt::gc_state.store_count, s0);
}

TEST(GcSlots, NewArray) {
  rt::SlotsResult r = rt::gcslots_new(10, 0x302);
  ASSERT_EQ(r.status, 0u);
  EXPECT_EQ(r.slots->length, 0u);
  EXPECT_EQ(r.slots->cap, 10u);
  EXPECT_EQ(r.slots->desc, 0x302u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(r.slots->words[i], 0u);
  EXPECT_EQ(rt::gcslots_addr(r.slots, 3), &r.slots->words[6]);
  EXPECT_NE(rt::gc_header(r.slots)->flags & 0x20, 0u);
  EXPECT_EQ(rt::gc_header(rt::gcslots_new(4, rt::kDescRaw).slots)->flags & 0x20, 0u);
  EXPECT_EQ(rt::gcslots_new(uint64_t{1} << 61, rt::kDescRaw).status, 1u);
}

TEST(GcMap, HashIsTheFixedMixer) {
  // h = k ^ (k >> 33); h *= C1; h ^= h >> 29; h *= C2; h ^= h >> 32.
  struct Case {
    uint64_t k, h;
  } cases[] = {
      {0, 0},
      {2, 0xd889d1520bc3133f},
      {0x123456789abcdef0, 0x7bebb81b430f93fc},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::gcmap_hash(c.k), c.h) << c.k;
}

TEST(GcMap, FirstInsertLandsAtTheHashedRow) {
  rt::GcMap* m = rt::gcmap_new(false, false).map;
  EXPECT_EQ(rt::gcmap_capacity(m), 0u);
  for (uint64_t key : {2u, 3u, 1000u, 77777u}) {
    rt::GcMap* one = rt::gcmap_new(false, false).map;
    ASSERT_TRUE(rt::gcmap_set(one, key, 5).stored);
    ASSERT_EQ(rt::gcmap_capacity(one), 8u);
    uint64_t row = rt::gcmap_hash(key) & 7;
    EXPECT_TRUE(rt::gcmap_slot_used(one, row));
    EXPECT_EQ(rt::gcmap_slot_key(one, row), key);
    EXPECT_EQ(rt::gcmap_slot_value(one, row), 5u);
    EXPECT_EQ(one->slots->length, 8u);
    EXPECT_EQ(one->slots->desc, 2u);
  }
  EXPECT_EQ(rt::gcmap_new(true, false).map->desc, 0x102u);
  EXPECT_EQ(rt::gcmap_new(false, true).map->desc, 0x202u);
  EXPECT_EQ(rt::gcmap_new(true, true).map->desc, 0x302u);
}

TEST(GcMap, ReservedKeysAndAbsentMaps) {
  rt::GcMap* m = rt::gcmap_new(false, false).map;
  for (uint64_t key : {0u, 1u}) {
    rt::SetResult r = rt::gcmap_set(m, key, 9);
    EXPECT_EQ(r.status, 0u);
    EXPECT_FALSE(r.stored);
    EXPECT_EQ(rt::gcmap_get(m, key, 42), 42u);
    EXPECT_FALSE(rt::gcmap_has(m, key));
    EXPECT_FALSE(rt::gcmap_remove(m, key));
  }
  EXPECT_EQ(m->slots.get(), nullptr);  // refused keys make no slot array
  EXPECT_EQ(rt::gcmap_get(m, 5, 42), 42u);
  EXPECT_EQ(rt::gcmap_get(nullptr, 5, 42), 42u);
  EXPECT_FALSE(rt::gcmap_has(nullptr, 5));
  EXPECT_FALSE(rt::gcmap_remove(nullptr, 5));
  EXPECT_FALSE(rt::gcmap_slot_used(nullptr, 0));
  // Tombstone rows read as key 1 after a removal.
  rt::gcmap_set(m, 2, 8);
  EXPECT_FALSE(rt::gcmap_set(m, 1, 9).stored);
  EXPECT_EQ(rt::gcmap_get(m, 1, 42), 42u);
}

TEST(GcMap, RemoveLeavesATombstoneThatInsertReuses) {
  rt::GcMap* m = rt::gcmap_new(false, false).map;
  rt::gcmap_set(m, 10, 100);
  uint64_t row = 0;
  while (rt::gcmap_slot_key(m, row) != 10) ++row;
  EXPECT_TRUE(rt::gcmap_remove(m, 10));
  EXPECT_EQ(rt::gcmap_slot_key(m, row), 1u);
  EXPECT_EQ(rt::gcmap_slot_value(m, row), 0u);
  EXPECT_FALSE(rt::gcmap_slot_used(m, row));
  EXPECT_EQ(m->live, 0u);
  EXPECT_EQ(m->tombstones, 1u);
  EXPECT_FALSE(rt::gcmap_remove(m, 10));
  // The same key goes back into the tombstone met first on its probe.
  EXPECT_TRUE(rt::gcmap_set(m, 10, 101).stored);
  EXPECT_EQ(rt::gcmap_slot_key(m, row), 10u);
  EXPECT_EQ(m->live, 1u);
  EXPECT_EQ(m->tombstones, 0u);
}

TEST(GcMap, GrowsPastThreeQuartersAndRehashesChurnInPlace) {
  rt::GcMap* m = rt::gcmap_new(false, false).map;
  for (uint64_t k = 2; k < 8; ++k) rt::gcmap_set(m, k, k);  // 6 live = 3/4 of 8
  EXPECT_EQ(rt::gcmap_capacity(m), 8u);
  rt::gcmap_set(m, 8, 8);
  EXPECT_EQ(rt::gcmap_capacity(m), 16u);
  EXPECT_EQ(m->live, 7u);
  // Insert and remove fresh keys: tombstones pile up until a rehash at the
  // same capacity clears them, since few keys are live.
  rt::GcMap* c = rt::gcmap_new(false, false).map;
  rt::gcmap_set(c, 2, 2);
  for (uint64_t k = 100; k < 400; ++k) {
    ASSERT_TRUE(rt::gcmap_set(c, k, k).stored);
    ASSERT_TRUE(rt::gcmap_remove(c, k));
    ASSERT_LE((c->live + c->tombstones) * 4, rt::gcmap_capacity(c) * 3);
  }
  EXPECT_EQ(rt::gcmap_capacity(c), 8u);
  EXPECT_EQ(c->live, 1u);
  EXPECT_EQ(rt::gcmap_get(c, 2, 0), 2u);
}

TEST(GcMap, GrowToChosenSize) {
  rt::GcMap* m = rt::gcmap_new(false, false).map;
  EXPECT_EQ(rt::gcmap_grow(m, 4), 0u);
  EXPECT_EQ(rt::gcmap_capacity(m), 4u);
  for (uint64_t k = 2; k < 20; ++k) rt::gcmap_set(m, k, k * 2);
  rt::gcmap_remove(m, 5);
  EXPECT_EQ(rt::gcmap_grow(m, 256), 0u);
  EXPECT_EQ(rt::gcmap_capacity(m), 256u);
  EXPECT_EQ(m->tombstones, 0u);
  EXPECT_EQ(m->live, 17u);
  for (uint64_t k = 2; k < 20; ++k) EXPECT_EQ(rt::gcmap_get(m, k, 0), k == 5 ? 0 : k * 2);
}

// A long random sequence of sets, gets and removes against an
// unordered_map, with keys from a small range so that keys come back after
// removal and tombstones get reused.
TEST(GcMap, MatchesModel) {
  std::mt19937_64 rng(99);
  rt::GcMap* m = rt::gcmap_new(false, false).map;
  std::unordered_map<uint64_t, uint64_t> model;
  uint64_t range = 64;
  for (int step = 0; step < 200000; ++step) {
    if (step % 20000 == 0) range *= 2;  // the live set grows over time
    uint64_t k = 2 + rng() % range;
    uint64_t v = rng();
    switch (rng() % 4) {
      case 0:
      case 1: {
        rt::SetResult r = rt::gcmap_set(m, k, v);
        ASSERT_EQ(r.status, 0u);
        ASSERT_TRUE(r.stored);
        model[k] = v;
        break;
      }
      case 2: {
        bool had = model.erase(k) != 0;
        ASSERT_EQ(rt::gcmap_remove(m, k), had);
        break;
      }
      default: {
        auto it = model.find(k);
        ASSERT_EQ(rt::gcmap_get(m, k, 1), it == model.end() ? 1 : it->second);
        ASSERT_EQ(rt::gcmap_has(m, k), it != model.end());
        break;
      }
    }
    ASSERT_EQ(m->live, model.size());
    uint64_t cap = rt::gcmap_capacity(m);
    ASSERT_LE((m->live + m->tombstones) * 4, cap * 3);
  }
  // Iteration in slot order visits exactly the model's entries.
  std::unordered_map<uint64_t, uint64_t> seen;
  for (uint64_t i = 0; i < rt::gcmap_capacity(m); ++i)
    if (rt::gcmap_slot_used(m, i)) seen[rt::gcmap_slot_key(m, i)] = rt::gcmap_slot_value(m, i);
  EXPECT_EQ(seen, model);
}

TEST(GcStr, CopyConcatEqual) {
  rt::GcStr* a = rt::str_copy("hello", 5);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->len, 5u);
  EXPECT_EQ(std::memcmp(a->bytes, "hello", 6), 0);  // NUL included
  EXPECT_EQ(rt::gc_header(a)->type, gc::kTypeStr);
  rt::GcStr* e = rt::str_copy(nullptr, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->len, 0u);
  EXPECT_EQ(e->bytes[0], 0);
  rt::GcStr* c = rt::str_concat(a->bytes, a->len, ", world", 7);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->len, 12u);
  EXPECT_STREQ(reinterpret_cast<const char*>(c->bytes), "hello, world");
  rt::GcStr* big = rt::str_concat(c->bytes, c->len, std::string(50000, 'x').data(), 50000);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->len, 50012u);
  EXPECT_EQ(big->bytes[50011], 'x');
  EXPECT_EQ(big->bytes[50012], 0);
  struct Case {
    const char* a;
    uint64_t alen;
    const char* b;
    uint64_t blen;
    bool eq;
  } cases[] = {
      {"abc", 3, "abc", 3, true}, {"abc", 3, "abd", 3, false},   {"abc", 3, "ab", 2, false},
      {"", 0, nullptr, 0, true},  {"a\0b", 3, "a\0c", 3, false},
  };
  for (const auto& t : cases) EXPECT_EQ(rt::str_eq(t.a, t.alen, t.b, t.blen), t.eq) << t.a;
}

}  // namespace
