// rt.h comes before the system headers, which define the call numbers as
// macros.
#include "std/text/mem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "lib/gc/rt.h"

namespace {

bool all_zero(const void* p, uint64_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  for (uint64_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

// Whether the page at p is mapped (mincore fails with ENOMEM otherwise).
bool mapped(const void* p) {
  unsigned char vec[1];
  return rt::win_syscall(27, reinterpret_cast<uint64_t>(p), 4096,
                         reinterpret_cast<uint64_t>(vec)) == 0;
}

// Runs body in a freshly started copy of the test program, so that the page
// cache starts empty; the child's exit code and standard error are checked.
void in_fresh_process(void (*body)(), const std::string& expected_stderr) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        body();
        _exit(0);
      },
      testing::ExitedWithCode(0), testing::Eq(expected_stderr));
}

TEST(PageHeap, AllocRoundsToZeroedPages) {
  EXPECT_EQ(mem::heap_alloc(0), nullptr);
  for (uint64_t n : {uint64_t{1}, uint64_t{4095}, uint64_t{4096}, uint64_t{4097}, uint64_t{65536},
                     uint64_t{65537}, uint64_t{200000}}) {
    auto* p = static_cast<uint8_t*>(mem::heap_alloc(n));
    ASSERT_NE(p, nullptr) << n;
    uint64_t rounded = (n + 4095) / 4096 * 4096;
    EXPECT_TRUE(all_zero(p, rounded)) << n;  // the whole last page is usable
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4096, 0u);
    mem::heap_free(p, n);
  }
  EXPECT_EQ(mem::heap_alloc(uint64_t{1} << 48), nullptr);
  EXPECT_EQ(mem::heap_alloc(~uint64_t{0}), nullptr);
  mem::heap_free(nullptr, 0);  // ignored
  mem::heap_free(nullptr, 4096);
}

TEST(PageHeap, ReusedBlocksComeBackZeroed) {
  for (uint64_t pages : {1, 3, 16}) {
    uint64_t n = pages * 4096;
    auto* p = static_cast<uint8_t*>(mem::heap_alloc(n));
    ASSERT_NE(p, nullptr);
    memset(p, 0xAB, n);
    mem::heap_free(p, n - 100);  // any size with the same page count
    auto* q = static_cast<uint8_t*>(mem::heap_alloc(n));
    EXPECT_EQ(q, p) << "a freed block of " << pages << " pages is reused";
    EXPECT_TRUE(all_zero(q, n));
    mem::heap_free(q, n);
  }
}

TEST(PageHeap, LargeBlocksAreUnmapped) {
  uint64_t n = 17 * 4096;
  void* p = mem::heap_alloc(n);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(mapped(p));
  mem::heap_free(p, n);
  EXPECT_FALSE(mapped(p));
}

void cache_limit_body() {
  // 16-page blocks: the cache takes 128 of them (8 MiB) and no more.
  constexpr int kBlocks = 130;
  constexpr uint64_t n = 16 * 4096;
  void* blocks[kBlocks];
  for (auto& b : blocks) {
    b = mem::heap_alloc(n);
    if (b == nullptr) _exit(10);
    memset(b, 0xCD, n);
  }
  for (auto& b : blocks) mem::heap_free(b, n);
  for (int i = 0; i < kBlocks; ++i)
    if (mapped(blocks[i]) != (i < 128)) _exit(20 + (i < 128));
  // The cached ones come back first, zeroed.
  for (int i = 0; i < 128; ++i) {
    auto* p = mem::heap_alloc(n);
    bool known = false;
    for (int j = 0; j < 128; ++j) known |= p == blocks[j];
    if (!known) _exit(30);
    if (!all_zero(p, n)) _exit(31);
  }
}

TEST(PageHeap, CacheHoldsAtMostEightMiB) {
  in_fresh_process(cache_limit_body, "");
}

void double_free_body() {
  void* p = mem::heap_alloc(2 * 4096);
  mem::heap_free(p, 2 * 4096);
  mem::heap_free(p, 2 * 4096);  // noticed and told once
  mem::heap_free(p, 2 * 4096);
  void* q = mem::heap_alloc(2 * 4096);
  void* r = mem::heap_alloc(2 * 4096);
  if (q != p || r == p) _exit(1);  // the block was cached only once
}

TEST(PageHeap, DoubleFreeIsToldOnceAndNotCachedTwice) {
  in_fresh_process(double_free_body, "HC-DOUBLE-FREE seen\n");
}

TEST(PageHeap, RegrowRemapsOnlyLargeBlocks) {
  void* p = mem::heap_alloc(2 * 4096);
  void* before = p;
  EXPECT_TRUE(mem::heap_regrow(&p, 5000, 8192));  // same two pages: room already there
  EXPECT_EQ(p, before);
  EXPECT_FALSE(mem::heap_regrow(&p, 8192, 3 * 4096));
  EXPECT_EQ(p, before);
  mem::heap_free(p, 8192);

  uint64_t n = 32 * 4096;
  auto* big = static_cast<uint8_t*>(mem::heap_alloc(n));
  memset(big, 0x5A, n);
  void* moved = big;
  ASSERT_TRUE(mem::heap_regrow(&moved, n, 4 * n));
  auto* grown = static_cast<uint8_t*>(moved);
  EXPECT_EQ(grown[0], 0x5A);
  EXPECT_EQ(grown[n - 1], 0x5A);
  EXPECT_TRUE(all_zero(grown + n, 3 * n));
  EXPECT_FALSE(mem::heap_regrow(&moved, 4 * n, n));  // shrinking is refused
  EXPECT_FALSE(mem::heap_regrow(&moved, 4 * n, uint64_t{1} << 60));
  mem::heap_free(moved, 4 * n);

  void* none = nullptr;
  EXPECT_FALSE(mem::heap_regrow(&none, 0, 4096));
}

TEST(PageHeap, AnyThreadMayCallIt) {
  auto work = [](int seed) {
    uint32_t x = 0x9E3779B9u * (seed + 1);
    for (int i = 0; i < 3000; ++i) {
      x = x * 1664525u + 1013904223u;
      uint64_t n = ((x >> 8) % (16 * 4096)) + 1;
      auto* p = static_cast<uint8_t*>(mem::heap_alloc(n));
      if (p == nullptr || p[0] != 0 || p[n - 1] != 0) return false;
      memset(p, 0xEE, n);
      mem::heap_free(p, n);
    }
    return true;
  };
  bool ok[4];
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back([&, t] { ok[t] = work(t); });
  for (auto& t : threads) t.join();
  for (bool b : ok) EXPECT_TRUE(b);
}

// ---------------------------------------------------------------------------

TEST(MemBuf, GrowthStartsAt64AndDoubles) {
  struct Case {
    uint64_t from, need, cap;
  } cases[] = {
      {0, 1, 64},      {0, 64, 64},       {0, 65, 128},       {0, 2048, 2048},
      {0, 2049, 4096}, {64, 64, 64},      {64, 10, 64},       {64, 65, 128},
      {100, 101, 200}, {100, 1000, 1600}, {4096, 4097, 8192},
  };
  for (const auto& c : cases) {
    mem::MemBuf b{};
    if (c.from != 0) {  // any capacity can be set up by hand
      b.data = static_cast<uint8_t*>(mem::heap_alloc(c.from));
      b.cap = c.from;
    }
    mem::buf_grow(&b, c.need);
    EXPECT_EQ(b.cap, c.cap) << c.from << " grown to " << c.need;
    mem::buf_free(&b);
  }
}

TEST(MemBuf, GrowthKeepsTheBytes) {
  mem::MemBuf b{};
  for (uint32_t i = 0; i < 600000; ++i) mem::buf_push(&b, static_cast<uint8_t>(i * 7));
  ASSERT_EQ(b.len, 600000u);
  EXPECT_EQ(b.cap, 64u << 14);  // 1 MiB: the large steps went through the remap path
  for (uint32_t i = 0; i < 600000; ++i)
    if (b.data[i] != static_cast<uint8_t>(i * 7)) FAIL() << "byte " << i;
  mem::buf_free(&b);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.len, 0u);
  EXPECT_EQ(b.cap, 0u);
}

TEST(MemBuf, FailureLeavesTheBufferAsItWas) {
  mem::MemBuf b{};
  mem::buf_grow(&b, uint64_t{1} << 47);  // no mapping that large can be had
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.cap, 0u);

  ASSERT_TRUE(mem::buf_push_bytes(&b, "abc", 3));
  mem::MemBuf before = b;
  for (uint64_t n : {uint64_t{1} << 47, uint64_t{1} << 62, ~uint64_t{0}}) {
    mem::buf_grow(&b, n);
    EXPECT_EQ(b.data, before.data);
    EXPECT_EQ(b.len, 3u);
    EXPECT_EQ(b.cap, before.cap);
  }
  EXPECT_FALSE(mem::buf_push_bytes(&b, "x", ~uint64_t{0}));
  EXPECT_EQ(b.len, 3u);
  EXPECT_EQ(memcmp(b.data, "abc", 3), 0);
  mem::buf_free(&b);
}

TEST(MemBuf, PushDecAndBytes) {
  struct Case {
    uint64_t v;
    const char* text;
  } cases[] = {{0, "0"},
               {7, "7"},
               {10, "10"},
               {1234567890, "1234567890"},
               {~uint64_t{0}, "18446744073709551615"}};
  for (const auto& c : cases) {
    mem::MemBuf b{};
    mem::buf_push(&b, '[');
    mem::buf_push_dec(&b, c.v);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data), b.len), std::string("[") + c.text);
    EXPECT_EQ(mem::buf_at(&b, b.len), 0);
    mem::buf_free(&b);
  }
  mem::MemBuf b{};
  EXPECT_TRUE(mem::buf_push_bytes(&b, "", 0));
  EXPECT_EQ(b.data, nullptr);  // nothing to store, nothing allocated
}

TEST(MemBuf, FlushWritesEverythingAndEmpties) {
  int64_t fd = rt::win_syscall(319, reinterpret_cast<uint64_t>("flush"), 0);  // memfd_create
  ASSERT_GE(fd, 0);
  mem::MemBuf b{};
  for (uint32_t i = 0; i < 300000; ++i) mem::buf_push(&b, static_cast<uint8_t>('a' + i % 26));
  uint64_t cap = b.cap;
  mem::buf_flush(&b, fd);
  EXPECT_EQ(b.len, 0u);
  EXPECT_EQ(b.cap, cap);
  std::vector<char> back(300001);
  ASSERT_EQ(pread(static_cast<int>(fd), back.data(), back.size(), 0), 300000);
  for (uint32_t i = 0; i < 300000; ++i)
    if (back[i] != static_cast<char>('a' + i % 26)) FAIL() << "byte " << i;
  mem::buf_push(&b, 'z');  // a bad descriptor: nothing written, still emptied
  mem::buf_flush(&b, -1);
  EXPECT_EQ(b.len, 0u);
  mem::buf_free(&b);
  close(static_cast<int>(fd));
}

// ---------------------------------------------------------------------------

TEST(CpBuf, GrowthStartsAt32AndDoubles) {
  struct Case {
    uint64_t need, cap;
  } cases[] = {{1, 32}, {32, 32}, {33, 64}, {1000, 1024}, {1025, 2048}};
  for (const auto& c : cases) {
    mem::CpBuf b{};
    mem::cp_grow(&b, c.need);
    EXPECT_EQ(b.cap, c.cap) << c.need;
    EXPECT_EQ(b.len, 0u);
    mem::cp_grow(&b, c.need - 1);  // room enough: nothing changes
    EXPECT_EQ(b.cap, c.cap);
    mem::cp_free(&b);
  }
}

TEST(CpBuf, PushGrowsAndKeepsContent) {
  mem::CpBuf b{};
  for (uint32_t i = 0; i < 100000; ++i) ASSERT_TRUE(mem::cp_push(&b, i * 3 + 1));
  EXPECT_EQ(b.len, 100000u);
  EXPECT_EQ(b.cap, 131072u);
  for (uint32_t i = 0; i < 100000; ++i)
    if (mem::cp_at(&b, i) != i * 3 + 1) FAIL() << "unit " << i;
  EXPECT_EQ(mem::cp_at(&b, 100000), 0u);
  EXPECT_EQ(mem::cp_at(&b, ~uint64_t{0}), 0u);
  mem::cp_free(&b);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.cap, 0u);
}

TEST(CpBuf, FailureLeavesTheBufferAsItWas) {
  mem::CpBuf b{};
  mem::cp_grow(&b, uint64_t{1} << 45);  // 2^47 bytes
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.cap, 0u);
  mem::cp_push(&b, 'x');
  mem::CpBuf before = b;
  for (uint64_t n : {uint64_t{1} << 45, uint64_t{1} << 62, ~uint64_t{0}}) {
    mem::cp_grow(&b, n);
    EXPECT_EQ(b.data, before.data);
    EXPECT_EQ(b.cap, before.cap);
    EXPECT_EQ(b.len, 1u);
  }
  EXPECT_EQ(mem::cp_at(&b, 0), uint32_t{'x'});
  mem::cp_free(&b);
}

TEST(CpBuf, CopyAndCompare) {
  mem::CpBuf a{}, b{}, empty{};
  for (uint32_t c : {0x68u, 0x1F600u, 0u, 0x10FFFFu}) mem::cp_push(&a, c);
  for (uint32_t i = 0; i < 100; ++i) mem::cp_push(&b, 7);

  mem::cp_copy_from(&b, &a);  // replaces the old content, length included
  EXPECT_EQ(b.len, 4u);
  EXPECT_TRUE(mem::cp_eq_cp(&a, &b));
  mem::cp_copy_from(&b, &b);  // onto itself: unchanged
  EXPECT_TRUE(mem::cp_eq_cp(&a, &b));

  mem::cp_set(&b, 3, 0x10FFFE);
  EXPECT_FALSE(mem::cp_eq_cp(&a, &b));
  mem::cp_truncate(&b, 3);
  EXPECT_FALSE(mem::cp_eq_cp(&a, &b));  // a prefix is not equal
  mem::cp_truncate(&a, 3);
  EXPECT_TRUE(mem::cp_eq_cp(&a, &b));

  mem::cp_copy_from(&b, &empty);
  EXPECT_EQ(b.len, 0u);
  EXPECT_NE(b.data, nullptr);              // memory kept
  EXPECT_TRUE(mem::cp_eq_cp(&b, &empty));  // empty with storage equals empty without
  EXPECT_TRUE(mem::cp_eq_cp(&empty, &empty));
  mem::cp_free(&a);
  mem::cp_free(&b);
}

}  // namespace
