#include "std/crypto/random.h"

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

namespace {

TEST(Random, ZeroBytesSucceedWithoutTouchingTheBuffer) {
  uint8_t b = 0xAB;
  EXPECT_EQ(rnd::random_source(&b, 0), 1);
  EXPECT_EQ(b, 0xAB);
  EXPECT_TRUE(rnd::random_bytes(&b, 0));
}

TEST(Random, FillsFromTheSystemCall) {
  uint8_t a[64] = {}, b[64] = {};
  EXPECT_EQ(rnd::random_source(a, 64), 1);
  EXPECT_EQ(rnd::random_source(b, 64), 1);
  EXPECT_NE(std::vector<uint8_t>(a, a + 64), std::vector<uint8_t>(b, b + 64));
  EXPECT_NE(rnd::random_u64(), rnd::random_u64());
}

TEST(Random, LargeRequestsArriveInSeveralPieces) {
  // getrandom returns at most 32 MiB - 1 per call.
  std::vector<uint8_t> big(40u << 20, 0);
  EXPECT_EQ(rnd::random_source(big.data(), big.size()), 1);
  size_t zeros = 0;
  for (size_t i = big.size() - 4096; i < big.size(); i++) zeros += big[i] == 0;
  EXPECT_LT(zeros, 100u);
}

// Runs `body` in a child whose getrandom (and, when asked, open) calls fail
// with ENOSYS; returns the child's exit status.
int with_refused_calls(bool refuse_open, int (*body)()) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<sock_filter> f = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 38),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 2 /* open */, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, refuse_open ? (SECCOMP_RET_ERRNO | 2) : SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog prog{static_cast<unsigned short>(f.size()), f.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) _exit(90);
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0) _exit(91);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Random, FallsBackToDevUrandom) {
  int st = with_refused_calls(false, [] {
    uint8_t buf[100] = {};
    int64_t r = rnd::random_source(buf, sizeof buf);
    int nonzero = 0;
    for (uint8_t b : buf) nonzero += b != 0;
    return r == 2 && nonzero > 50 && rnd::random_bytes(buf, 8) ? 0 : 1;
  });
  if (st == 90 || st == 91) GTEST_SKIP() << "seccomp filters unavailable";
  EXPECT_EQ(st, 0);
}

TEST(Random, FailsWhenBothSourcesAreRefused) {
  int st = with_refused_calls(true, [] {
    uint8_t buf[16];
    return rnd::random_source(buf, sizeof buf) == 0 && !rnd::random_bytes(buf, 4) &&
                   rnd::random_u64() == 0
               ? 0
               : 1;
  });
  if (st == 90 || st == 91) GTEST_SKIP() << "seccomp filters unavailable";
  EXPECT_EQ(st, 0);
}

}  // namespace
