// The collector: what it frees, what it keeps, its statistics and limits.
//
// The stack is scanned conservatively, so a dead local may keep a record a
// little longer than expected. Helpers that make records are noinline, the
// stack is wiped before collecting, and "freed" is asserted over many
// records with a small tolerance.
#include "lib/gc/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <thread>
#include <vector>

#include "lib/gc/vec.h"

namespace {

struct TNode {
  gc::Field<TNode> next;
  gc::Field<TNode> other;
  uint64_t value;
  uint64_t raw;  // an untraced word
};

struct TBase {
  uint64_t a;
};
struct TMid {
  uint64_t a;
};
struct TLeaf {
  uint64_t a;
};

constexpr uint32_t kTNode = gc::kTypeRangeTest + 0;
constexpr uint32_t kTBase = gc::kTypeRangeTest + 1;
constexpr uint32_t kTMid = gc::kTypeRangeTest + 2;
constexpr uint32_t kTLeaf = gc::kTypeRangeTest + 3;
constexpr uint32_t kTOther = gc::kTypeRangeTest + 4;

gc::TypeReg<TNode> reg_node(kTNode, "TNode", 0, {offsetof(TNode, next), offsetof(TNode, other)});
gc::TypeReg<TBase> reg_base(kTBase, "TBase", 0);
gc::TypeReg<TMid> reg_mid(kTMid, "TMid", kTBase);
gc::TypeReg<TLeaf> reg_leaf(kTLeaf, "TLeaf", kTMid);
gc::TypeReg<TBase> reg_other(kTOther, "TOther", 0);

// A record and the serial it was made with: the record is alive while the
// heap still holds a record at that address with that serial. The address
// is kept scrambled so that it never keeps the record alive itself.
constexpr uintptr_t kHide = 0x5A5A000000000000;
struct Tracked {
  uintptr_t hidden;
  uint64_t serial;
  uintptr_t addr() const { return hidden ^ kHide; }
};

bool alive(const Tracked& t) {
  void* p = rt::gc_find_record(reinterpret_cast<void*>(t.addr()));
  return p == reinterpret_cast<void*>(t.addr()) && rt::gc_header(p)->serial == t.serial;
}

// Overwrites the dead part of the stack below the caller so stale copies of
// references do not keep records alive.
__attribute__((noinline)) void wipe_stack() {
  volatile uint64_t junk[4096];
  for (auto& w : junk) w = 0;
}

__attribute__((noinline)) void collect_clean() {
  wipe_stack();
  rt::gc_collect();
}

__attribute__((noinline)) TNode* new_node(uint64_t value) {
  auto* n = rt::gc_new<TNode>(kTNode);
  if (n != nullptr) n->value = value;
  return n;
}

__attribute__((noinline)) Tracked track(const void* p) {
  return Tracked{reinterpret_cast<uintptr_t>(p) ^ kHide, rt::gc_header(p)->serial};
}

// Allocates and drops `n` records, so freed blocks get reused.
__attribute__((noinline)) void churn(uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) new_node(i);
}

// Makes n unreferenced nodes and returns their identities in `out` (a
// plain vector of addresses and serials: no reference survives there,
// since an address alone does not keep the record alive).
__attribute__((noinline)) void make_garbage(uint64_t n, std::vector<Tracked>* out) {
  for (uint64_t i = 0; i < n; ++i) {
    out->push_back(track(new_node(i)));
  }
}

int count_alive(const std::vector<Tracked>& v) {
  int n = 0;
  for (const auto& t : v) n += alive(t) ? 1 : 0;
  return n;
}

TEST(GcCollect, FreesWhatNothingReaches) {
  collect_clean();
  uint64_t before = rt::gc_live_objects();
  std::vector<Tracked> garbage;
  make_garbage(5000, &garbage);
  collect_clean();
  EXPECT_LE(count_alive(garbage), 8);
  EXPECT_LE(rt::gc_live_objects(), before + 8);
}

TEST(GcCollect, CountsCyclesAndLiveFigures) {
  uint64_t c0 = rt::gc_collections();
  uint64_t runs0 = rt::gc_state.full_runs;
  collect_clean();
  EXPECT_EQ(rt::gc_collections(), c0 + 1);
  EXPECT_EQ(rt::gc_state.full_runs, runs0 + 1);
  EXPECT_EQ(rt::gc_state.survivors, rt::gc_live_bytes());
  EXPECT_EQ(rt::gc_state.bytes_since_cycle, 0u);
  uint64_t trig = rt::gc_state.trigger;
  uint64_t want = 2 * rt::gc_state.survivors;
  if (want < (1u << 20)) want = 1u << 20;
  if (want > (256u << 20)) want = 256u << 20;
  EXPECT_EQ(trig, want);
  // A chain of 2000 nodes kept by a local is counted live.
  TNode* head = nullptr;
  for (uint64_t i = 0; i < 2000; ++i) {
    TNode* n = new_node(i);
    n->next = head;
    head = n;
  }
  uint64_t live0 = rt::gc_live_objects();
  collect_clean();
  EXPECT_GE(rt::gc_live_objects(), 2000u);
  EXPECT_GE(rt::gc_live_bytes(), 2000u * (16 + sizeof(TNode)));
  (void)live0;
  EXPECT_EQ(head->value, 1999u);
}

TEST(GcCollect, TotalBytesOnlyGrows) {
  uint64_t t0 = rt::gc_total_bytes();
  churn(100);
  uint64_t t1 = rt::gc_total_bytes();
  EXPECT_GE(t1 - t0, 100 * (16 + sizeof(TNode)));
  collect_clean();
  EXPECT_EQ(rt::gc_total_bytes(), t1);
}

// A record reached only through a stack local survives many cycles while
// the freed blocks around it are reused; so does one reached only through
// an interior pointer or a low-bit tagged pointer.
__attribute__((noinline)) uintptr_t make_kept(uint64_t value, uint64_t offset, Tracked* out) {
  TNode* n = new_node(value);
  *out = track(n);
  return reinterpret_cast<uintptr_t>(n) + offset;
}

TEST(GcCollect, KeepsStackLocals) {
  struct Case {
    const char* name;
    uint64_t offset;
  } cases[] = {{"payload", 0}, {"interior", 24}, {"tagged", 1}, {"last byte", sizeof(TNode) - 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tracked t;
    volatile uintptr_t word = make_kept(77, c.offset, &t);
    for (int cycle = 0; cycle < 5; ++cycle) {
      churn(3000);
      collect_clean();
    }
    EXPECT_TRUE(alive(t));
    EXPECT_EQ(reinterpret_cast<TNode*>(t.addr())->value, 77u);
    EXPECT_NE(word, 0u);
  }
}

TEST(GcCollect, KeepsRegisteredRangesUntilUnregistered) {
  static uint64_t holder[64];
  ASSERT_TRUE(rt::gc_root_register(holder, sizeof(holder)));
  std::vector<Tracked> kept;
  for (auto& w : holder) {
    TNode* n = new_node(5);
    kept.push_back(track(n));
    w = reinterpret_cast<uint64_t>(n);
  }
  holder[1] |= 1;  // tagged words count as well
  for (int cycle = 0; cycle < 3; ++cycle) {
    churn(3000);
    collect_clean();
  }
  EXPECT_EQ(count_alive(kept), 64);
  rt::gc_root_unregister(holder);
  collect_clean();
  churn(3000);
  EXPECT_LE(count_alive(kept), 4);
  for (auto& w : holder) w = 0;
}

TEST(GcCollect, RootTableRefusals) {
  static uint64_t cell;
  EXPECT_FALSE(rt::gc_root_register(nullptr, 8));
  EXPECT_FALSE(rt::gc_root_register(&cell, 0));
  // Fill the table: some registration must fail, then unregistering frees
  // slots again.
  static uint64_t cells[5000];
  int ok = 0;
  for (auto& c : cells) ok += rt::gc_root_register(&c, 8) ? 1 : 0;
  EXPECT_LT(ok, 5000);
  EXPECT_FALSE(rt::gc_root_register(&cell, 8));
  for (int i = 0; i < ok; ++i) rt::gc_root_unregister(&cells[i]);
  EXPECT_TRUE(rt::gc_root_register(&cell, 8));
  rt::gc_root_unregister(&cell);
}

TEST(GcCollect, GlobalCellIsARoot) {
  static gc::Global<TNode> g;
  g = new_node(41);
  Tracked t = track(g.ptr);
  churn(3000);
  collect_clean();
  EXPECT_TRUE(alive(t));
  EXPECT_EQ(g->value, 41u);
  g = nullptr;
}

// Builds a chain of n nodes whose `other` fields point to extra nodes and
// whose `raw` words hold addresses the collector must not follow.
__attribute__((noinline)) TNode* make_chain(uint64_t n, std::vector<Tracked>* traced,
                                            std::vector<Tracked>* untraced) {
  TNode* head = nullptr;
  for (uint64_t i = 0; i < n; ++i) {
    TNode* side = new_node(1000 + i);
    traced->push_back(track(side));
    TNode* loose = new_node(2000 + i);
    untraced->push_back(track(loose));
    TNode* node = new_node(i);
    node->next = head;
    node->other = side;
    node->raw = reinterpret_cast<uint64_t>(loose);
    head = node;
  }
  return head;
}

TEST(GcCollect, TracesDeclaredFieldsOnly) {
  std::vector<Tracked> traced, untraced;
  TNode* head = make_chain(500, &traced, &untraced);
  for (int cycle = 0; cycle < 3; ++cycle) {
    churn(2000);
    collect_clean();
  }
  EXPECT_EQ(count_alive(traced), 500);
  EXPECT_LE(count_alive(untraced), 8);
  uint64_t expect = 499;
  for (TNode* n = head; n != nullptr; n = n->next, --expect) {
    ASSERT_EQ(n->value, expect);
    ASSERT_EQ(n->other->value, 1000 + expect);
  }
}

// A chain longer than any recursive marker could follow (skipped under
// stress, where it would collect thousands of times).
TEST(GcCollect, DeepChainSlow) {
  TNode* head = nullptr;
  for (uint64_t i = 0; i < 200000; ++i) {
    TNode* n = new_node(i);
    ASSERT_NE(n, nullptr);
    n->next = head;
    head = n;
  }
  collect_clean();
  uint64_t count = 0;
  for (TNode* n = head; n != nullptr; n = n->next) ++count;
  EXPECT_EQ(count, 200000u);
}

__attribute__((noinline)) rt::GcVec* fill_vec(bool traced, uint64_t n, std::vector<Tracked>* out) {
  rt::GcVec* v = traced ? rt::gcvec_new().vec : rt::gcvec_new_raw().vec;
  for (uint64_t i = 0; i < n; ++i) {
    TNode* t = new_node(i);
    out->push_back(track(t));
    rt::gcvec_append_raw(v, reinterpret_cast<uint64_t>(t));
  }
  return v;
}

TEST(GcCollect, VectorsKeepTracedElementsOnly) {
  std::vector<Tracked> in_traced, in_raw;
  rt::GcVec* tv = fill_vec(true, 3000, &in_traced);  // large slot array
  rt::GcVec* rv = fill_vec(false, 300, &in_raw);
  churn(3000);
  collect_clean();
  EXPECT_EQ(count_alive(in_traced), 3000);
  EXPECT_LE(count_alive(in_raw), 8);
  EXPECT_EQ(rt::gcvec_length(rv), 300u);
  EXPECT_EQ(rt::gcvec_read<TNode>(tv, 2999)->value, 2999u);
  // Elements past the length are not traced: clearing releases them.
  rt::gcvec_clear(tv);
  collect_clean();
  EXPECT_LE(count_alive(in_traced), 8);
}

__attribute__((noinline)) rt::GcMap* fill_map(bool kt, bool vt, uint64_t n,
                                              std::vector<Tracked>* keys,
                                              std::vector<Tracked>* values) {
  rt::GcMap* m = rt::gcmap_new(kt, vt).map;
  for (uint64_t i = 0; i < n; ++i) {
    TNode* k = new_node(i);
    TNode* v = new_node(i + 1);
    keys->push_back(track(k));
    values->push_back(track(v));
    rt::gcmap_set(m, reinterpret_cast<uint64_t>(k), reinterpret_cast<uint64_t>(v));
  }
  return m;
}

TEST(GcCollect, MapsKeepTracedKeysAndValues) {
  struct Case {
    bool kt, vt;
  } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "keys " << c.kt << " values " << c.vt);
    std::vector<Tracked> keys, values;
    rt::GcMap* m = fill_map(c.kt, c.vt, 400, &keys, &values);
    churn(3000);
    collect_clean();
    if (c.kt) {
      EXPECT_EQ(count_alive(keys), 400);
      EXPECT_EQ(m->live, 400u);
      if (c.vt)
        EXPECT_EQ(count_alive(values), 400);
      else
        EXPECT_LE(count_alive(values), 8);
    } else {
      // Untraced keys die; a later key may then reuse a dead key's address
      // and replace its entry, so only the keys are checked.
      EXPECT_LE(count_alive(keys), 8);
    }
  }
}

// Collects at every allocation while alive.
struct CollectEveryAllocation {
  uint64_t every = rt::gc_state.stress_every, countdown = rt::gc_state.stress_countdown;
  CollectEveryAllocation() { rt::gc_state.stress_every = rt::gc_state.stress_countdown = 1; }
  ~CollectEveryAllocation() {
    rt::gc_state.stress_every = every;
    rt::gc_state.stress_countdown = countdown;
  }
};

// Stores the key only in its bit-62 form, with a collection at each of the
// map's allocations; the caller keeps nothing of the record.
__attribute__((noinline)) void set_tagged_key(rt::GcMap* m, uint64_t value, Tracked* t) {
  uintptr_t p = make_kept(value, 0, t) ^ (uint64_t{1} << 62);
  CollectEveryAllocation stress;
  rt::gcmap_set(m, p, value);
}

TEST(GcCollect, MapKeyWithBit62KeepsItsRecord) {
  rt::GcMap* m = rt::gcmap_new(true, false).map;
  // The first key makes the table; the seventh grows it.
  Tracked t[8];
  for (uint64_t i = 0; i < 8; ++i) set_tagged_key(m, i + 1, &t[i]);
  churn(3000);
  collect_clean();
  for (uint64_t i = 0; i < 8; ++i) {
    EXPECT_TRUE(alive(t[i])) << i;
    EXPECT_EQ(rt::gcmap_get(m, t[i].addr() ^ (uint64_t{1} << 62), 0), i + 1) << i;
  }
}

// A long random workload: a traced vector of roots, nodes linked at random,
// links dropped at random. A model of the expected values is checked after
// every step that could have collected.
TEST(GcCollect, RandomGraphSurvivesManyCycles) {
  std::mt19937_64 rng(12345);
  rt::GcVec* roots = rt::gcvec_new().vec;
  ASSERT_NE(roots, nullptr);
  for (int i = 0; i < 64; ++i) rt::gcvec_append_raw(roots, 0);
  std::vector<uint64_t> model(64, 0);  // value of the node at each root, 0 = none
  uint64_t cycles0 = rt::gc_collections();
  for (int step = 0; step < 40000; ++step) {
    uint64_t r = rng() % 64;
    switch (rng() % 4) {
      case 0: {  // new node at root r, whose `next` keeps the old one
        TNode* n = new_node(step + 1);
        ASSERT_NE(n, nullptr);
        n->next = rt::gcvec_read<TNode>(roots, r);
        rt::gcvec_set_raw(roots, r, reinterpret_cast<uint64_t>(n));
        model[r] = step + 1;
        break;
      }
      case 1: {  // pop to the next node
        TNode* n = rt::gcvec_read<TNode>(roots, r);
        TNode* nx = n == nullptr ? nullptr : n->next.get();
        rt::gcvec_set_raw(roots, r, reinterpret_cast<uint64_t>(nx));
        model[r] = nx == nullptr ? 0 : nx->value;
        break;
      }
      case 2: {  // share: another root's node becomes `other`
        TNode* n = rt::gcvec_read<TNode>(roots, r);
        if (n != nullptr) n->other = rt::gcvec_read<TNode>(roots, rng() % 64);
        break;
      }
      default:
        churn(20);
        break;
    }
    if (step % 1000 == 0) {
      for (uint64_t i = 0; i < 64; ++i) {
        TNode* n = rt::gcvec_read<TNode>(roots, i);
        ASSERT_EQ(n == nullptr ? 0 : n->value, model[i]);
        // Every node down the chain and its `other` must still be a record.
        for (int d = 0; n != nullptr && d < 100; ++d, n = n->next) {
          ASSERT_EQ(rt::gc_find_record(n), n);
          ASSERT_EQ(rt::gc_header(n)->type, kTNode);
          if (n->other.get() != nullptr) {
            ASSERT_EQ(rt::gc_header(n->other.get())->type, kTNode);
          }
        }
      }
    }
  }
  EXPECT_GT(rt::gc_collections(), cycles0);
}

TEST(GcCollect, EmptyChunksAreReturned) {
  collect_clean();
  uint64_t base = rt::gc_heap_bytes();
  {
    std::vector<Tracked> garbage;
    make_garbage(100000, &garbage);
  }
  // The sweeps keep empty chunks while the last few cycles' peaks may need
  // them again.
  for (int i = 0; i < 10; ++i) collect_clean();
  EXPECT_LE(rt::gc_heap_bytes(), base + (1u << 20));
}

// Records of `payload` bytes filled with 0xA5, dropped on return.
__attribute__((noinline)) void make_dirty(uint64_t payload, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    auto* p = static_cast<uint8_t*>(rt::gc_alloc_raw(kTBase, payload));
    ASSERT_NE(p, nullptr);
    for (uint64_t k = 0; k < payload; ++k) p[k] = 0xA5;
  }
}

// Whether n fresh records of `payload` bytes come out zero-filled.
__attribute__((noinline)) bool fresh_are_zero(uint64_t payload, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    auto* p = static_cast<uint8_t*>(rt::gc_alloc_raw(kTBase, payload));
    if (p == nullptr) return false;
    for (uint64_t k = 0; k < payload; ++k)
      if (p[k] != 0) return false;
  }
  return true;
}

// The sweep keeps emptied chunks for reuse: whether the next records are of
// the chunk's old size class or of another one, they read as zero-filled as
// records in freshly mapped pages, and no new pages are needed for them.
TEST(GcCollect, KeptEmptyChunksHandOutZeroFilledRecords) {
  struct Case {
    uint64_t dirty, fresh;
  } cases[] = {{48, 48}, {48, 200}, {1000, 40}, {4000, 4000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dirty);
    SCOPED_TRACE(c.fresh);
    uint64_t bytes = rt::gc_state.stress_every == 0 ? 4 << 20 : 256 << 10;
    make_dirty(c.dirty, bytes / (c.dirty + 16));
    collect_clean();
    uint64_t held = rt::gc_heap_bytes();
    EXPECT_TRUE(fresh_are_zero(c.fresh, bytes / 2 / (c.fresh + 16)));
    if (rt::gc_state.stress_every == 0) {
      EXPECT_LE(rt::gc_heap_bytes(), held);
    }
  }
}

// A chain of n records, kept by the vector `keep`.
__attribute__((noinline)) void make_kept_chain(uint64_t n, rt::GcVec* keep) {
  TNode* head = nullptr;
  for (uint64_t i = 0; i < n; ++i) {
    TNode* t = new_node(i);
    ASSERT_NE(t, nullptr);
    t->next = head;
    head = t;
  }
  ASSERT_EQ(rt::gcvec_append_raw(keep, reinterpret_cast<uint64_t>(head)).status, 0u);
}

// A document's worth of records that dies leaves its chunks mapped for the
// next one; once a run of cycles has needed none of them, they go back to the
// system.
TEST(GcCollect, EmptyChunksStayForAWhileThenReturn) {
  for (int i = 0; i < 10; ++i) collect_clean();
  uint64_t base = rt::gc_heap_bytes();
  rt::GcVec* keep = rt::gcvec_new().vec;
  ASSERT_NE(keep, nullptr);
  // Under a collection at every allocation, a long chain would make the run
  // quadratic: a short one still takes the same paths.
  bool stress = rt::gc_state.stress_every != 0;
  make_kept_chain(stress ? 4000 : (16 << 20) / 48, keep);
  collect_clean();
  rt::gcvec_clear(keep);
  collect_clean();
  if (!stress) {
    EXPECT_GE(rt::gc_heap_bytes(), base + (12 << 20));
  }
  for (int i = 0; i < 10; ++i) collect_clean();
  // What stays: the 1 MiB of empty chunks always kept, and the chunks of the
  // vector and of a stale reference or two.
  EXPECT_LE(rt::gc_heap_bytes(), base + (2 << 20));
}

// Makes n large slot arrays, kept by the traced vector `keep`.
__attribute__((noinline)) void make_large(uint64_t words, int n, rt::GcVec* keep,
                                          std::vector<Tracked>* out) {
  for (int i = 0; i < n; ++i) {
    rt::SlotsResult r = rt::gcslots_new(words, rt::kDescRaw);
    ASSERT_EQ(r.status, 0u);
    out->push_back(track(r.slots));
    rt::gcvec_append_raw(keep, reinterpret_cast<uint64_t>(r.slots));
  }
}

__attribute__((noinline)) void inspect_large(const Tracked& t, uint64_t words) {
  auto* s = reinterpret_cast<rt::GcSlots*>(t.addr());
  EXPECT_EQ(s->cap, words);
  EXPECT_EQ(s->words[words - 1], 0u);
  // A word deep inside the record resolves to it.
  EXPECT_EQ(rt::gc_find_record(&s->words[words - 100]), s);
}

TEST(GcCollect, LargeRecordsAreMappedAndReturned) {
  collect_clean();
  uint64_t base = rt::gc_heap_bytes();
  constexpr uint64_t kWords = 1 << 17;  // 1 MiB each
  std::vector<Tracked> large;
  rt::GcVec* keep = rt::gcvec_new().vec;
  make_large(kWords, 8, keep, &large);
  collect_clean();
  EXPECT_EQ(count_alive(large), 8);
  EXPECT_GE(rt::gc_heap_bytes(), base + 8 * (kWords * 8));
  for (const auto& t : large) inspect_large(t, kWords);
  rt::gcvec_clear(keep);
  collect_clean();
  // A stale stack word may keep one of them.
  EXPECT_LE(count_alive(large), 1);
  EXPECT_LE(rt::gc_heap_bytes(), base + 2 * (kWords * 8));
}

// The trigger after a cycle: twice the survivors within 1 MiB..256 MiB, yet
// never below the survivors (a large heap is not collected every 256 MiB),
// and within the room left under the limit.
TEST(GcCollect, TriggerFollowsTheSurvivors) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  auto expected = [&](uint64_t live) {
    uint64_t t = std::min(2 * live, 256 * kMiB);
    return std::max(std::max(t, live), kMiB);
  };
  collect_clean();
  EXPECT_EQ(rt::gc_state.trigger, expected(rt::gc_live_bytes()));

  // 320 MiB in large records that nobody writes (their pages stay untouched).
  rt::GcVec* keep = rt::gcvec_new().vec;
  ASSERT_NE(keep, nullptr);
  for (int i = 0; i < 40; ++i) {
    void* big = rt::gc_alloc_raw(kTBase, 8 * kMiB);
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(rt::gcvec_append_raw(keep, reinterpret_cast<uint64_t>(big)).status, 0u);
  }
  collect_clean();
  EXPECT_GT(rt::gc_live_bytes(), 320 * kMiB);
  EXPECT_EQ(rt::gc_state.trigger, rt::gc_live_bytes());

  uint64_t old = rt::gc_limit();
  rt::gc_set_limit(rt::gc_heap_bytes() + 100 * kMiB);
  collect_clean();
  EXPECT_EQ(rt::gc_state.trigger, rt::gc_limit() - rt::gc_heap_bytes());
  rt::gc_set_limit(old);
  rt::gcvec_clear(keep);
  collect_clean();
  EXPECT_EQ(rt::gc_state.trigger, expected(rt::gc_live_bytes()));
}

TEST(GcCollect, PauseFigures) {
  collect_clean();
  EXPECT_GT(rt::gc_pause_ns_total(), 0u);
  EXPECT_GT(rt::gc_pause_ns_max(), 0u);
  uint64_t total = rt::gc_pause_ns_total();
  rt::gc_pause_reset();
  EXPECT_EQ(rt::gc_pause_ns_max(), 0u);
  EXPECT_EQ(rt::gc_pause_ns_total(), total);
  collect_clean();
  EXPECT_GT(rt::gc_pause_ns_total(), total);
  EXPECT_EQ(rt::gc_pause_ns_max(), rt::gc_state.pause_ns_last);
}

TEST(GcCollect, BarrierCountsStores) {
  TNode* a = new_node(1);
  uint64_t s0 = rt::gc_state.store_count;
  a->next = a;
  a->other = nullptr;
  EXPECT_EQ(rt::gc_state.store_count, s0 + 2);
  EXPECT_EQ(a->next.get(), a);
}

TEST(GcFind, ResolvesOnlyAllocatedRecords) {
  TNode* n = new_node(3);
  auto* bytes = reinterpret_cast<uint8_t*>(n);
  EXPECT_EQ(rt::gc_find_record(n), n);
  EXPECT_EQ(rt::gc_find_record(bytes + 31), n);
  EXPECT_EQ(rt::gc_find_record(nullptr), nullptr);
  static uint64_t not_heap;
  EXPECT_EQ(rt::gc_find_record(&not_heap), nullptr);
  EXPECT_EQ(rt::gc_find_record(reinterpret_cast<void*>(uintptr_t{1} << 62)), nullptr);
  EXPECT_EQ(rt::gc_header(n)->type, kTNode);
  EXPECT_GT(rt::gc_header(n)->serial, 0u);
}

TEST(GcAlloc, ZeroedHeaderFilledSerialsGrow) {
  uint64_t serial0 = rt::gc_state.serial;
  uint64_t allocs0 = rt::gc_state.alloc_count;
  for (uint64_t size : {0u, 1u, 8u, 100u, 1000u, 40000u}) {
    auto* p = static_cast<uint8_t*>(rt::gc_alloc_raw(kTBase, size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    for (uint64_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << size;
    for (uint64_t i = 0; i < size; ++i) p[i] = 0xAB;  // dirty it for reuse
    EXPECT_EQ(rt::gc_header(p)->type, kTBase);
  }
  EXPECT_EQ(rt::gc_state.serial, serial0 + 6);
  EXPECT_EQ(rt::gc_state.alloc_count, allocs0 + 6);
  churn(5000);
  collect_clean();
  for (int i = 0; i < 2000; ++i) {
    auto* p = static_cast<uint8_t*>(rt::gc_alloc_raw(kTBase, 100));
    for (int k = 0; k < 100; ++k) ASSERT_EQ(p[k], 0);
  }
}

// Allocates records of one payload size until the heap refuses, chained
// through `next` so they all stay alive.
__attribute__((noinline)) uint64_t exhaust(uint64_t payload, TNode** head) {
  uint64_t made = 0;
  for (;;) {
    auto* n = static_cast<TNode*>(rt::gc_alloc_raw(kTNode, payload));
    if (n == nullptr) return made;
    n->next = *head;
    *head = n;
    ++made;
    if (made > 10000000) return made;
  }
}

TEST(GcAlloc, ExhaustionGivesNull) {
  uint64_t old = rt::gc_limit();
  collect_clean();
  EXPECT_EQ(rt::gc_alloc_raw(kTBase, uint64_t{1} << 50), nullptr);
  rt::GcVec* v = rt::gcvec_new().vec;
  ASSERT_NE(v, nullptr);
  rt::GcMap* m = rt::gcmap_new(false, false).map;
  ASSERT_NE(m, nullptr);
  rt::gc_set_limit(rt::gc_heap_bytes() + (1u << 20));
  TNode* head = nullptr;
  uint64_t made = 0;
  // Payload sizes that fill each size class up to 512-byte blocks.
  for (uint64_t payload : {16, 32, 48, 64, 80, 96, 112, 144, 176, 208, 240, 304, 368, 432, 496})
    made += exhaust(payload, &head);
  EXPECT_GT(made, 1000u);
  // Every maker reports out of memory and changes nothing.
  rt::AppendResult r = rt::gcvec_append_raw(v, 5);
  EXPECT_EQ(r.status, 1u);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(rt::gcvec_length(v), 0u);
  rt::SetResult sr = rt::gcmap_set(m, 7, 7);
  EXPECT_EQ(sr.status, 1u);
  EXPECT_FALSE(sr.stored);
  EXPECT_EQ(m->live, 0u);
  EXPECT_EQ(rt::str_copy("abc", 3), nullptr);
  EXPECT_EQ(rt::gcslots_new(1 << 20, rt::kDescRaw).status, 1u);
  EXPECT_EQ(rt::gcvec_new().status, 1u);
  // The kept chain is intact; dropping it makes room again.
  uint64_t count = 0;
  for (TNode* n = head; n != nullptr; n = n->next) ++count;
  EXPECT_EQ(count, made);
  // Cut every link, so that a stale copy of one reference on the stack
  // keeps one record at most.
  while (head != nullptr) {
    TNode* next = head->next;
    head->next = nullptr;
    head = next;
  }
  collect_clean();
  EXPECT_EQ(rt::gcvec_append_raw(v, 5).status, 0u);
  EXPECT_TRUE(rt::gcmap_set(m, 7, 7).stored);
  rt::gc_set_limit(old);
}

// The countdown: n - 1 allocations succeed, the n-th and every later one
// answer null without collecting, until it is cleared.
TEST(GcAlloc, FailAfterCountsDownToAnExhaustedHeap) {
  uint64_t runs = rt::gc_collections();
  rt::gc_fail_after(3);
  EXPECT_NE(new_node(1), nullptr);
  EXPECT_NE(new_node(2), nullptr);
  EXPECT_EQ(new_node(3), nullptr);
  EXPECT_EQ(new_node(4), nullptr);
  EXPECT_EQ(rt::str_copy("abc", 3), nullptr);
  rt::gc_fail_after(0);
  EXPECT_NE(new_node(5), nullptr);
  if (rt::gc_state.stress_every == 0) {
    EXPECT_EQ(rt::gc_collections(), runs);
  }

  // Every maker reports out of memory and changes nothing.
  rt::GcVec* v = rt::gcvec_new().vec;
  ASSERT_NE(v, nullptr);
  rt::GcMap* m = rt::gcmap_new(false, false).map;
  ASSERT_NE(m, nullptr);
  rt::gc_fail_after(1);
  rt::AppendResult r = rt::gcvec_append_raw(v, 5);
  EXPECT_EQ(r.status, 1u);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(rt::gcvec_length(v), 0u);
  EXPECT_EQ(rt::gcvec_insert_front(v, 5).status, 1u);
  EXPECT_EQ(rt::gcvec_slot(v, 100), 1u);
  rt::SetResult sr = rt::gcmap_set(m, 7, 7);
  EXPECT_EQ(sr.status, 1u);
  EXPECT_FALSE(sr.stored);
  EXPECT_EQ(m->live, 0u);
  EXPECT_EQ(rt::str_copy("abc", 3), nullptr);
  EXPECT_EQ(rt::str_concat("ab", 2, "c", 1), nullptr);
  EXPECT_EQ(rt::gcslots_new(4, rt::kDescRaw).status, 1u);
  EXPECT_EQ(rt::gcvec_new().status, 1u);
  EXPECT_EQ(rt::gcmap_new(true, true).status, 1u);
  rt::gc_fail_after(0);
  EXPECT_EQ(rt::gcvec_append_raw(v, 5).status, 0u);
  EXPECT_TRUE(rt::gcmap_set(m, 7, 7).stored);

  // A map that must grow keeps its entries when the growth fails.
  for (uint64_t k = 8; k < 13; ++k) ASSERT_TRUE(rt::gcmap_set(m, k, k).stored);
  rt::gc_fail_after(1);
  EXPECT_EQ(rt::gcmap_set(m, 13, 13).status, 1u);
  rt::gc_fail_after(0);
  EXPECT_EQ(m->live, 6u);
  for (uint64_t k = 7; k < 13; ++k) EXPECT_EQ(rt::gcmap_get(m, k, 0), k);
  EXPECT_FALSE(rt::gcmap_has(m, 13));
}

TEST(GcCast, FollowsParentChain) {
  auto* leaf = rt::gc_new<TLeaf>(kTLeaf);
  auto* mid = rt::gc_new<TMid>(kTMid);
  auto* other = rt::gc_new<TBase>(kTOther);
  struct Case {
    const void* value;
    uint32_t type;
    bool hit;
  } cases[] = {
      {leaf, kTLeaf, true},
      {leaf, kTMid, true},
      {leaf, kTBase, true},
      {mid, kTLeaf, false},
      {mid, kTBase, true},
      {other, kTBase, false},
      {other, kTOther, true},
      {nullptr, kTBase, false},
      {reinterpret_cast<const uint8_t*>(leaf) + 1, kTLeaf, false},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::gc_as_raw(c.value, c.type) != nullptr, c.hit) << c.type;
  EXPECT_EQ(rt::gc_as_raw(leaf, kTBase), leaf);
}

TEST(GcTypes, TableEntries) {
  const rt::GcTypeInfo* t = rt::gc_type_info(kTNode);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->name, "TNode");
  EXPECT_EQ(t->size, sizeof(TNode));
  EXPECT_EQ(t->n_traced, 2u);
  EXPECT_EQ(t->traced[1], offsetof(TNode, other));
  EXPECT_EQ(rt::gc_type_info(kTMid)->parent, kTBase);
  EXPECT_EQ(rt::gc_type_info(0), nullptr);
  EXPECT_EQ(rt::gc_type_info(gc::kTypeLimit), nullptr);
  EXPECT_EQ(rt::gc_type_info(gc::kTypeRangeTest + 11), nullptr);
  EXPECT_GE(rt::gc_klassen_n(), kTOther);
  ASSERT_NE(rt::gc_type_info(gc::kTypeGcVec), nullptr);
  EXPECT_STREQ(rt::gc_type_info(gc::kTypeGcVec)->name, "GcVec");
  // Registering the same name again is harmless.
  static const uint16_t none[1] = {0};
  rt::gc_type_register(kTBase, "TBase", sizeof(TBase), 0, none, 0);
  EXPECT_STREQ(rt::gc_type_info(kTBase)->name, "TBase");
}

TEST(GcDeathTest, Faults) {
  static const uint16_t none[1] = {0};
  EXPECT_EXIT(rt::gc_type_register(kTBase, "Another", 8, 0, none, 0), testing::ExitedWithCode(101),
              "panic: record type id registered twice");
  EXPECT_EXIT(
      {
        std::thread th([] { rt::gc_alloc_raw(kTBase, 8); });
        th.join();
      },
      testing::ExitedWithCode(101), "panic: collected allocation off the main thread");
  EXPECT_EXIT(
      {
        std::thread th([] { rt::gc_collect(); });
        th.join();
      },
      testing::ExitedWithCode(101), "panic: collection off the main thread");
  EXPECT_EXIT(rt::gc_alloc_raw(gc::kTypeRangeTest + 11, 8), testing::ExitedWithCode(101),
              "unregistered record type");
  EXPECT_EXIT(rt::gc_type_register(gc::kTypeRangeTest + 11, "Bad", 16, 0, none, 40),
              testing::ExitedWithCode(101), "too many traced fields");
  static const uint16_t past_end[1] = {16};
  EXPECT_EXIT(rt::gc_type_register(gc::kTypeRangeTest + 11, "Bad", 16, 0, past_end, 1),
              testing::ExitedWithCode(101), "traced field outside its record");
  EXPECT_EXIT(rt::gcslots_new(4, 0x100), testing::ExitedWithCode(101),
              "slot array without a row width");
}

TEST(GcRoots, BottomSwapReturnsPrevious) {
  void* old = rt::gc_bottom_swap(reinterpret_cast<void*>(0x1000));
  EXPECT_NE(old, nullptr);
  EXPECT_EQ(rt::gc_bottom_swap(old), reinterpret_cast<void*>(0x1000));
}

}  // namespace
