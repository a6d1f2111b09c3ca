#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "crypto_support.h"
#include "fixtures/fixtures.h"
#include "std/crypto/accel.h"
#include "std/crypto/sha1.h"
#include "std/crypto/sha256.h"
#include "std/crypto/sha512.h"

namespace {

using crypto_test::Bytes;
using crypto_test::hex;
using crypto_test::to_hex;

// One digest function per algorithm, so tables can name them.
struct Algo {
  const char* name;
  size_t size;
  void (*oneshot)(const uint8_t*, uint64_t, uint8_t*);
  // Streams the message in pieces of the given sizes (cycled).
  std::string (*pieces)(const Bytes&, const std::vector<size_t>&);
};

template <typename State, State* (*New)(State*), void (*Update)(State*, const uint8_t*, uint64_t),
          void (*Final)(State*, uint8_t*), size_t N>
std::string stream(const Bytes& m, const std::vector<size_t>& sizes) {
  State s;
  New(&s);
  size_t off = 0, k = 0;
  while (off < m.size()) {
    size_t n = std::min(sizes[k++ % sizes.size()], m.size() - off);
    Update(&s, m.data() + off, n);
    Update(&s, m.data() + off, 0);
    off += n;
  }
  uint8_t out[64];
  Final(&s, out);
  return to_hex(out, N);
}

const Algo kAlgos[] = {
    {"sha1", 20, sha1::sha1,
     stream<sha1::Sha1, sha1::sha1_new, sha1::sha1_update, sha1::sha1_final, 20>},
    {"sha256", 32, sha256::sha256,
     stream<sha256::Sha256, sha256::sha256_new, sha256::sha256_update, sha256::sha256_final, 32>},
    {"sha256_soft", 32, sha256::sha256_soft,
     stream<sha256::Sha256, sha256::sha256_new_soft, sha256::sha256_update, sha256::sha256_final,
            32>},
    {"sha384", 48, sha512::sha384,
     stream<sha512::Sha512, sha512::sha384_new, sha512::sha512_update, sha512::sha512_final, 48>},
    {"sha512", 64, sha512::sha512,
     stream<sha512::Sha512, sha512::sha512_new, sha512::sha512_update, sha512::sha512_final, 64>},
};

std::string digest(const Algo& a, const Bytes& m) {
  uint8_t out[64];
  a.oneshot(m.data(), m.size(), out);
  return to_hex(out, a.size);
}

Bytes text(const char* s) {
  return Bytes(s, s + std::char_traits<char>::length(s));
}

TEST(Sha, PublishedExamples) {
  Bytes m448 = text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq");
  Bytes m896 = text(
      "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
      "opqrsmnopqrstnopqrstu");
  Bytes million(1000000, 'a');
  struct Row {
    const char* algo;
    const char *empty, *abc, *d448, *d896, *million;
  } rows[] = {
      {"sha1", fixtures::kSha1_empty, fixtures::kSha1_abc, fixtures::kSha1_448, fixtures::kSha1_896,
       fixtures::kSha1_million_a},
      {"sha256", fixtures::kSha256_empty, fixtures::kSha256_abc, fixtures::kSha256_448,
       fixtures::kSha256_896, fixtures::kSha256_million_a},
      {"sha256_soft", fixtures::kSha256_empty, fixtures::kSha256_abc, fixtures::kSha256_448,
       fixtures::kSha256_896, fixtures::kSha256_million_a},
      {"sha384", fixtures::kSha384_empty, fixtures::kSha384_abc, fixtures::kSha384_448,
       fixtures::kSha384_896, fixtures::kSha384_million_a},
      {"sha512", fixtures::kSha512_empty, fixtures::kSha512_abc, fixtures::kSha512_448,
       fixtures::kSha512_896, fixtures::kSha512_million_a},
  };
  for (const Row& r : rows) {
    const Algo& a = *std::find_if(std::begin(kAlgos), std::end(kAlgos),
                                  [&](const Algo& x) { return std::string(x.name) == r.algo; });
    EXPECT_EQ(digest(a, {}), r.empty) << r.algo;
    EXPECT_EQ(digest(a, text("abc")), r.abc) << r.algo;
    EXPECT_EQ(digest(a, m448), r.d448) << r.algo;
    EXPECT_EQ(digest(a, m896), r.d896) << r.algo;
    EXPECT_EQ(digest(a, million), r.million) << r.algo;
  }
  // SHA-384 is not truncated SHA-512: the initial values differ.
  EXPECT_NE(std::string(fixtures::kSha384_abc), std::string(fixtures::kSha512_abc).substr(0, 96));
}

TEST(Sha, PiecesOfAnySizeEqualOneCall) {
  crypto_test::Prng prng(7);
  const std::vector<std::vector<size_t>> splits = {{1},  {63}, {64}, {65}, {127, 1, 128, 129},
                                                   {300}};
  for (size_t len : {0, 55, 56, 63, 64, 111, 112, 120, 128, 1000}) {
    Bytes m = prng.bytes(len);
    for (const Algo& a : kAlgos)
      for (const auto& sizes : splits)
        EXPECT_EQ(a.pieces(m, sizes), digest(a, m)) << a.name << " " << len;
  }
}

// Every length 0..1000 and a few megabytes, against Python's hashlib.
TEST(Sha, AgreesWithHashlib) {
  if (std::system("python3 -c 'import hashlib' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  crypto_test::Prng prng(1);
  std::vector<Bytes> msgs;
  for (size_t n = 0; n <= 1000; n++) msgs.push_back(prng.bytes(n));
  msgs.push_back(prng.bytes(1 << 20));
  msgs.push_back(prng.bytes(3 * (1 << 20) + 17));
  char path[] = "/tmp/sha_inputs_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE* f = fdopen(fd, "wb");
  for (const Bytes& m : msgs) {
    uint32_t n = static_cast<uint32_t>(m.size());
    fwrite(&n, 4, 1, f);
    if (!m.empty()) fwrite(m.data(), 1, m.size(), f);
  }
  fclose(f);
  std::string cmd =
      "python3 -c \"import hashlib,struct,sys\n"
      "d=open(sys.argv[1],'rb').read();i=0\n"
      "while i<len(d):\n"
      " n=struct.unpack('<I',d[i:i+4])[0];m=d[i+4:i+4+n];i+=4+n\n"
      " print(' '.join(getattr(hashlib,a)(m).hexdigest() for a in "
      "('sha1','sha256','sha384','sha512')))\n"
      "\" " +
      std::string(path);
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string all;
  char buf[4096];
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, p)) > 0) all.append(buf, got);
  pclose(p);
  std::remove(path);
  std::istringstream lines(all);
  for (size_t i = 0; i < msgs.size(); i++) {
    std::string d1, d256, d384, d512;
    ASSERT_TRUE(lines >> d1 >> d256 >> d384 >> d512) << "python output ended at " << i;
    const Bytes& m = msgs[i];
    EXPECT_EQ(digest(kAlgos[0], m), d1) << m.size();
    EXPECT_EQ(digest(kAlgos[1], m), d256) << m.size();
    EXPECT_EQ(digest(kAlgos[2], m), d256) << m.size();
    EXPECT_EQ(digest(kAlgos[3], m), d384) << m.size();
    EXPECT_EQ(digest(kAlgos[4], m), d512) << m.size();
  }
}

TEST(Sha, ProcessorAndPortablePathsAgree) {
  sha256::Sha256 a, b;
  sha256::sha256_new(&a);
  sha256::sha256_new_soft(&b);
  EXPECT_EQ(a.accel, accel::accel_sha());
  EXPECT_FALSE(b.accel);
  crypto_test::Prng prng(3);
  Bytes m = prng.bytes(64 * 37);
  sha256::sha256_blocks(&a, m.data(), 37);
  sha256::sha256_blocks(&b, m.data(), 37);
  for (int i = 0; i < 8; i++) EXPECT_EQ(a.h[i], b.h[i]);
  EXPECT_EQ(a.fill, 0u);
  EXPECT_EQ(a.total, 0u);
}

// The instruction routine over the padded blocks of the published examples.
TEST(Sha, InstructionBlocksOnPublishedExamples) {
  if (!accel::accel_sha()) GTEST_SKIP() << "no SHA extensions";
  const uint32_t init[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  auto run = [&](const Bytes& msg) {
    Bytes padded = msg;
    padded.push_back(0x80);
    while (padded.size() % 64 != 56) padded.push_back(0);
    uint64_t bits = msg.size() * 8;
    for (int i = 7; i >= 0; i--) padded.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    uint32_t w[8];
    std::copy(init, init + 8, w);
    accel::sha256_ni_blocks(w, padded.data(), padded.size() / 64);
    uint8_t out[32];
    for (int i = 0; i < 8; i++)
      for (int j = 0; j < 4; j++) out[4 * i + j] = static_cast<uint8_t>(w[i] >> (24 - 8 * j));
    return to_hex(out, 32);
  };
  EXPECT_EQ(run(text("abc")), fixtures::kSha256_abc);
  EXPECT_EQ(run(text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            fixtures::kSha256_448);
  uint32_t w[8];
  std::copy(init, init + 8, w);
  accel::sha256_ni_blocks(w, nullptr, 0);
  EXPECT_TRUE(std::equal(w, w + 8, init));
}

TEST(Sha, Rotations) {
  EXPECT_EQ(sha256::rotr32(0x12345678, 0), 0x12345678u);
  EXPECT_EQ(sha256::rotr32(0x12345678, 32), 0x12345678u);
  EXPECT_EQ(sha256::rotr32(0x12345678, 4), 0x81234567u);
  EXPECT_EQ(sha256::rotr32(0xFFFFFFFF00000001ULL, 1), 0x80000000u);  // only the low 32 bits
  EXPECT_EQ(sha1::rotl32(0x80000001, 1), 0x00000003u);
  EXPECT_EQ(sha1::rotl32(0x80000001, 32), 0x80000001u);
  EXPECT_EQ(sha512::rotr64(0x0123456789ABCDEFULL, 0), 0x0123456789ABCDEFULL);
  EXPECT_EQ(sha512::rotr64(0x0123456789ABCDEFULL, 4), 0xF0123456789ABCDEULL);
  EXPECT_EQ(sha512::rotr64(1, 64), 1u);
}

}  // namespace
