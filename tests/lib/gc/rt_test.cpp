#include "lib/gc/rt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text_of(const rt::RtBuf& b) {
  return std::string(reinterpret_cast<char*>(b.data), b.len);
}

TEST(RtSyscall, ReturnsNegatedErrno) {
  // close of a descriptor that is not open: EBADF.
  EXPECT_EQ(rt::win_syscall(rt::SYS_close, 987654), -9);
  // An unknown call number: ENOSYS.
  EXPECT_EQ(rt::win_syscall(100000), -38);
  EXPECT_GT(rt::win_syscall(rt::SYS_getpid), 0);
}

TEST(RtBuf, GrowthStartsAt64AndDoubles) {
  struct Case {
    uint64_t start_cap_need;  // first grow
    uint64_t need;            // second grow
    uint64_t cap;             // expected capacity after both
  } cases[] = {{1, 1, 64}, {64, 65, 128}, {1, 1000, 1024}, {100, 4096, 4096}, {5000, 5001, 8192}};
  for (const Case& c : cases) {
    rt::RtBuf b;
    rt::buf_new(&b);
    rt::buf_grow(&b, c.start_cap_need);
    rt::buf_grow(&b, c.need);
    EXPECT_EQ(b.cap, c.cap) << c.start_cap_need << " then " << c.need;
    rt::buf_free(&b);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.cap, 0u);
  }
}

TEST(RtBuf, GrowKeepsContentAndFailureLeavesBufferAlone) {
  rt::RtBuf b;
  rt::buf_new(&b);
  for (int i = 0; i < 10000; ++i) rt::buf_push(&b, static_cast<uint8_t>('a' + i % 26));
  ASSERT_EQ(b.len, 10000u);
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(b.data[i], 'a' + i % 26);
  uint8_t* data = b.data;
  uint64_t cap = b.cap;
  // No mapping can be this large: the buffer stays exactly as it was.
  rt::buf_grow(&b, uint64_t{1} << 60);
  EXPECT_EQ(b.data, data);
  EXPECT_EQ(b.cap, cap);
  EXPECT_EQ(b.len, 10000u);
  EXPECT_FALSE(rt::buf_push_bytes(&b, "x", uint64_t{1} << 60));
  EXPECT_EQ(b.len, 10000u);
  rt::buf_free(&b);
}

TEST(RtBuf, NumberText) {
  struct Case {
    uint64_t v;
    uint32_t min_hex;
    const char* dec;
    const char* hex;
  } cases[] = {
      {0, 0, "0", "0"},
      {7, 4, "7", "0007"},
      {255, 1, "255", "ff"},
      {1234567890123ull, 0, "1234567890123", "11f71fb04cb"},
      {UINT64_MAX, 20, "18446744073709551615", "0000ffffffffffffffff"},
  };
  for (const Case& c : cases) {
    rt::RtBuf d, h;
    rt::buf_new(&d);
    rt::buf_new(&h);
    rt::buf_push_dec_u64(&d, c.v);
    rt::buf_push_hex_u64(&h, c.v, c.min_hex);
    EXPECT_EQ(text_of(d), c.dec);
    EXPECT_EQ(text_of(h), c.hex);
    rt::buf_free(&d);
    rt::buf_free(&h);
  }
}

TEST(RtBuf, ReadFdReadsToEndOfFile) {
  // A file larger than one 64 KiB read step, written and read back.
  std::string path = "/tmp/tavrel_rt_test_" + std::to_string(rt::win_syscall(rt::SYS_getpid));
  std::string body;
  for (int i = 0; i < 200000; ++i) body.push_back(static_cast<char>(i * 7));
  ASSERT_TRUE(rt::write_file(path.c_str(), body.data(), body.size()));
  rt::RtBuf b;
  rt::buf_new(&b);
  rt::buf_push_bytes(&b, "head", 4);
  ASSERT_TRUE(rt::read_file(path.c_str(), &b));
  EXPECT_EQ(text_of(b), "head" + body);
  rt::buf_free(&b);
  rt::win_syscall(rt::SYS_unlink, reinterpret_cast<uint64_t>(path.c_str()));
  // A missing file leaves the buffer untouched.
  rt::buf_new(&b);
  EXPECT_FALSE(rt::read_file(path.c_str(), &b));
  EXPECT_EQ(b.data, nullptr);
  // A read error (a directory descriptor) reports false.
  int64_t fd =
      rt::win_syscall(rt::SYS_open, reinterpret_cast<uint64_t>("/"), 0x10000 /*O_DIRECTORY*/);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(rt::read_fd(fd, &b));
  rt::win_syscall(rt::SYS_close, static_cast<uint64_t>(fd));
  rt::buf_free(&b);
}

TEST(RtMem, CopyEqAndLength) {
  char src[37], dst[37] = {};
  for (int i = 0; i < 37; ++i) src[i] = static_cast<char>(i + 1);
  rt::mem_copy(dst, src, 37);
  EXPECT_TRUE(rt::mem_eq(dst, src, 37));
  dst[36] = 0;
  EXPECT_FALSE(rt::mem_eq(dst, src, 37));
  EXPECT_TRUE(rt::mem_eq(dst, src, 0));
  EXPECT_EQ(rt::c_length(nullptr), 0u);
  EXPECT_EQ(rt::c_length("abc"), 3u);
  EXPECT_EQ(rt::heap_alloc(0), nullptr);
  auto* p = static_cast<uint8_t*>(rt::heap_alloc(5000));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 8192; ++i) ASSERT_EQ(p[i], 0);  // two whole zeroed pages
  rt::heap_free(p, 5000);
}

TEST(RtPanicDeathTest, WritesKindPlaceAndExits101) {
  EXPECT_EXIT(rt::panic("index out of bounds"), testing::ExitedWithCode(101),
              "panic: index out of bounds at .*rt_test.cpp:[0-9]+:[0-9]+");
  EXPECT_EXIT(rt::check_index(3, 3), testing::ExitedWithCode(101), "panic: index out of bounds");
}

}  // namespace
