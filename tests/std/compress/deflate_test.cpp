// DEFLATE, zlib and gzip: checksums, the decoder against streams of other
// compressors and hand-made bad streams, and the compressor's output.
#include "std/compress/deflate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using deflate::FlateResult;
using deflate::FlateStatus;

Bytes bytes(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// An output buffer that gives its pages back at the end of the test.
struct Out {
  rt::RtBuf b{};
  Out() = default;
  explicit Out(const std::string& prefix) { rt::buf_push_bytes(&b, prefix.data(), prefix.size()); }
  ~Out() { rt::buf_free(&b); }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;
  Bytes bytes() const { return b.len == 0 ? Bytes{} : Bytes(b.data, b.data + b.len); }
};

using Decoder = FlateResult (*)(const uint8_t*, uint64_t, rt::RtBuf*);
using Encoder = FlateResult (*)(const uint8_t*, uint64_t, uint64_t, rt::RtBuf*);

FlateResult run(Decoder f, const Bytes& in, Out& out) {
  return f(in.data(), in.size(), &out.b);
}

Bytes encode(Encoder f, const Bytes& in, uint64_t level) {
  Out out;
  FlateResult r = f(in.data(), in.size(), level, &out.b);
  EXPECT_EQ(r.status, deflate::FLATE_OK);
  EXPECT_EQ(r.count, out.b.len);
  return out.bytes();
}

Bytes read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

const std::filesystem::path kFixtures =
    std::filesystem::path(TAVREL_SOURCE_DIR) / "tests/std/compress/fixtures/flate";

// Writes a DEFLATE bit stream by hand: plain fields least significant bit
// first, Huffman codes most significant bit first (RFC 1951 section 3.1.1).
struct BitWriter {
  Bytes out;
  int used = 0;  // bits used in the last byte
  void bit(uint32_t b) {
    if (used == 0) out.push_back(0);
    out.back() |= static_cast<uint8_t>((b & 1) << used);
    used = (used + 1) & 7;
  }
  void bits(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bit(v >> i);
  }
  void code(uint32_t c, int len) {
    for (int i = len - 1; i >= 0; --i) bit(c >> i);
  }
  // Fixed Huffman literal/length symbol (RFC 1951 section 3.2.6).
  void lit(int s) {
    if (s < 144)
      code(0x30 + s, 8);
    else if (s < 256)
      code(0x190 + s - 144, 9);
    else if (s < 280)
      code(s - 256, 7);
    else
      code(0xC0 + s - 280, 8);
  }
  void dist(int s) { code(s, 5); }
  // Header of a dynamic block whose code-length code gives all 19 symbols
  // 5 bits, so each code-length symbol is written as its own value.
  void dyn_header(bool final, int hlit, int hdist, const std::vector<std::pair<int, int>>& seq) {
    bits(final ? 1 : 0, 1);
    bits(2, 2);
    bits(hlit, 5);
    bits(hdist, 5);
    bits(15, 4);
    for (int i = 0; i < 19; ++i) bits(5, 3);
    for (auto [sym, extra] : seq) {
      code(sym, 5);
      if (sym == 16) bits(extra, 2);
      if (sym == 17) bits(extra, 3);
      if (sym == 18) bits(extra, 7);
    }
  }
  Bytes done(int padding = 0) {
    Bytes b = out;
    b.insert(b.end(), padding, 0);
    return b;
  }
};

// ---------------------------------------------------------------------------
// Checksums
// ---------------------------------------------------------------------------

TEST(FlateChecksum, KnownVectors) {
  struct Case {
    const char* text;
    uint32_t crc;
    uint32_t adler;
  } cases[] = {
      {"", 0x00000000, 0x00000001},
      {"a", 0xE8B7BE43, 0x00620062},
      {"123456789", 0xCBF43926, 0x091E01DE},
      {"Wikipedia", 0xADAAC02E, 0x11E60398},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339, 0x5BDC0FDA},
  };
  auto table = deflate::crc_table();
  for (const Case& c : cases) {
    Bytes b = bytes(c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(deflate::crc32(b.data(), b.size()), c.crc);
    EXPECT_EQ(deflate::crc32_more(table, 0, b.data(), b.size()), c.crc);
    EXPECT_EQ(deflate::crc32_slice8(table, b.data(), b.size()), c.crc);
    EXPECT_EQ(deflate::adler32(b.data(), b.size()), c.adler);
  }
}

TEST(FlateChecksum, LongInputsAndChaining) {
  // Adler-32 sums reduced once per 5552 bytes must not overflow: all 0xFF
  // is the worst case.
  Bytes ff(1000000, 0xFF);
  EXPECT_EQ(deflate::adler32(ff.data(), ff.size()), 0x3843E1BEu);

  Bytes d(100003);
  for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  auto table = deflate::crc_table();
  EXPECT_EQ(deflate::crc32(d.data(), d.size()), 0x0B697026u);
  EXPECT_EQ(deflate::adler32(d.data(), d.size()), 0xAAA69DB6u);
  // Chained over uneven pieces, the result is the same as in one go.
  uint32_t crc = 0;
  uint32_t adler = 1;
  for (size_t at = 0, step = 1; at < d.size(); at += step, step = step * 3 + 1) {
    size_t n = std::min(step, d.size() - at);
    crc = deflate::crc32_more(table, crc, d.data() + at, n);
    adler = deflate::adler32_more(adler, d.data() + at, n);
  }
  EXPECT_EQ(crc, 0x0B697026u);
  EXPECT_EQ(adler, 0xAAA69DB6u);
  // Slice-by-8 and the byte loop agree at and around the 2048-byte switch
  // and for every short tail.
  for (size_t n : {0, 1, 7, 8, 9, 15, 2047, 2048, 2049, 4103}) {
    SCOPED_TRACE(n);
    uint32_t loop = deflate::crc32_more(table, 0, d.data() + 3, n);
    EXPECT_EQ(deflate::crc32_slice8(table, d.data() + 3, n), loop);
    EXPECT_EQ(deflate::crc32(d.data() + 3, n), loop);
  }
}

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

TEST(FlateTables, LengthAndDistanceSymbols) {
  deflate::CodeTables c = deflate::codes_new();
  EXPECT_EQ(c.length_base[28], 258);
  EXPECT_EQ(c.dist_base[29], 24577);
  for (int len = 3; len <= 258; ++len) {
    int s = c.length_code[len];
    EXPECT_LE(c.length_base[s], len) << len;
    if (s < 28) {
      EXPECT_GT(c.length_base[s + 1], len) << len;
    }
  }
  EXPECT_EQ(c.length_code[227], 27);
  EXPECT_EQ(c.length_code[257], 27);
  EXPECT_EQ(c.length_code[258], 28);
  for (uint64_t d = 1; d <= 32768; ++d) {
    uint64_t s = deflate::dist_code(c, d);
    ASSERT_LE(c.dist_base[s], d) << d;
    if (s < 29) {
      ASSERT_GT(c.dist_base[s + 1], d) << d;
    }
    ASSERT_LT(d - c.dist_base[s], 1u << c.dist_extra[s]) << d;
  }
}

// ---------------------------------------------------------------------------
// Decoder
// ---------------------------------------------------------------------------

struct RawCase {
  const char* name;
  Bytes in;
  FlateStatus status;
  std::string out;          // expected buffer content afterwards
  std::string prefix = "";  // buffer content before the call
};

std::vector<RawCase> raw_cases() {
  std::vector<RawCase> v;
  v.push_back({"empty stored block", {0x01, 0x00, 0x00, 0xFF, 0xFF}, deflate::FLATE_OK, ""});
  v.push_back({"empty fixed block", {0x03, 0x00}, deflate::FLATE_OK, ""});
  v.push_back({"bytes after the final block", {0x03, 0x00, 0xFF, 0x12}, deflate::FLATE_OK, ""});
  v.push_back({"no input", {}, deflate::FLATE_TRUNCATED, ""});
  v.push_back({"block type 3", {0x07, 0x00, 0x00}, deflate::FLATE_BAD_DATA, ""});
  v.push_back({"block type 3 after a stored block",
               {0x00, 0x01, 0x00, 0xFE, 0xFF, 'x', 0x07},
               deflate::FLATE_BAD_DATA,
               "x"});
  v.push_back({"stored NLEN not the complement",
               {0x01, 0x05, 0x00, 0xFF, 0xFF, 'a'},
               deflate::FLATE_BAD_DATA,
               ""});
  v.push_back({"stored LEN past the input",
               {0x01, 0x05, 0x00, 0xFA, 0xFF, 'a', 'b'},
               deflate::FLATE_TRUNCATED,
               ""});
  v.push_back({"stored header cut short", {0x01, 0x05, 0x00, 0xFA}, deflate::FLATE_TRUNCATED, ""});
  v.push_back(
      {"no final block", {0x00, 0x02, 0x00, 0xFD, 0xFF, 'h', 'i'}, deflate::FLATE_TRUNCATED, "hi"});
  {
    BitWriter w;  // 'a', then length 258 at distance 1: 259 copies
    w.bits(1, 1), w.bits(1, 2), w.lit('a'), w.lit(285), w.dist(0), w.lit(256);
    v.push_back({"overlapping match", w.done(), deflate::FLATE_OK, std::string(259, 'a')});
  }
  {
    BitWriter w;  // distance 2 with one byte decoded
    w.bits(1, 1), w.bits(1, 2), w.lit('a'), w.lit(257), w.dist(1), w.lit(256);
    v.push_back({"distance too far back", w.done(), deflate::FLATE_BAD_DATA, "a"});
    v.push_back({"distance reaching into earlier buffer bytes", w.done(), deflate::FLATE_OK,
                 "xyayay", "xy"});
  }
  {
    BitWriter w;  // distance 2 on a 2-byte history: a non-overlapping block copy
    w.bits(1, 1), w.bits(1, 2), w.lit('p'), w.lit('q'), w.lit(257), w.dist(1), w.lit(256);
    v.push_back({"match of its own distance", w.done(), deflate::FLATE_OK, "pqpqp"});
  }
  for (int s : {286, 287}) {
    BitWriter w;
    w.bits(1, 1), w.bits(1, 2), w.lit('a'), w.lit(s);
    v.push_back({"fixed literal/length symbol 286/287", w.done(4), deflate::FLATE_BAD_DATA, "a"});
  }
  for (int s : {30, 31}) {
    BitWriter w;
    w.bits(1, 1), w.bits(1, 2), w.lit('a'), w.lit(257), w.dist(s);
    v.push_back({"fixed distance symbol 30/31", w.done(4), deflate::FLATE_BAD_DATA, "a"});
  }
  {
    BitWriter w;  // a literal, then the stream stops inside the block
    w.bits(1, 1), w.bits(1, 2), w.lit('a'), w.lit('b');
    v.push_back({"ends inside a fixed block", w.done(), deflate::FLATE_TRUNCATED, "ab"});
  }
  // Dynamic blocks. Literal lengths: 256 zeros, then 1 for the end code.
  const std::vector<std::pair<int, int>> zeros256 = {{18, 127}, {18, 107}};
  {
    BitWriter w;  // a single literal/length code (the end code): incomplete, accepted
    auto seq = zeros256;
    seq.push_back({1, 0});
    seq.push_back({0, 0});
    w.dyn_header(true, 0, 0, seq);
    w.code(0, 1);
    v.push_back({"dynamic single end code", w.done(), deflate::FLATE_OK, ""});
    BitWriter x;
    x.dyn_header(true, 0, 0, seq);
    x.code(1, 1);  // matches no code
    v.push_back({"dynamic bits matching no code", x.done(3), deflate::FLATE_BAD_DATA, ""});
  }
  {
    BitWriter w;  // repeats run from the literal/length into the distance lengths
    // 'a' and the end code get 1 bit; one code 17 gives length 0 to symbol
    // 257 and to distances 0 and 1; distances 2 and 3 get 1 bit.
    w.dyn_header(true, 1, 3,
                 {{18, 86}, {1, 0}, {18, 127}, {18, 9}, {1, 0}, {17, 0}, {1, 0}, {1, 0}});
    w.code(0, 1), w.code(0, 1), w.code(1, 1);  // 'a', 'a', end
    v.push_back({"dynamic repeat across the two code sets", w.done(), deflate::FLATE_OK, "aa"});
  }
  {
    BitWriter w;
    w.dyn_header(true, 0, 0, {{16, 0}});
    v.push_back({"dynamic repeat 16 first", w.done(4), deflate::FLATE_BAD_DATA, ""});
  }
  {
    BitWriter w;  // 257 zeros: no end code
    w.dyn_header(true, 0, 0, {{18, 127}, {18, 108}, {1, 0}});
    v.push_back({"dynamic without end code", w.done(4), deflate::FLATE_BAD_DATA, ""});
  }
  {
    BitWriter w;  // three 1-bit literal codes plus the end code
    w.dyn_header(true, 0, 0, {{1, 0}, {1, 0}, {1, 0}, {18, 127}, {18, 104}, {1, 0}, {0, 0}});
    v.push_back({"dynamic over-subscribed literal code", w.done(4), deflate::FLATE_BAD_DATA, ""});
  }
  {
    BitWriter w;  // 276 lengths declared to fill 258
    w.dyn_header(true, 0, 0, {{18, 127}, {18, 127}});
    v.push_back(
        {"dynamic repeat past the declared lengths", w.done(4), deflate::FLATE_BAD_DATA, ""});
  }
  for (int hlit : {30, 31}) {
    BitWriter w;
    w.dyn_header(true, hlit, 0, {});
    v.push_back({"dynamic HLIT 30/31", w.done(8), deflate::FLATE_BAD_DATA, ""});
  }
  for (int hdist : {30, 31}) {
    BitWriter w;
    w.dyn_header(true, 0, hdist, {});
    v.push_back({"dynamic HDIST 30/31", w.done(8), deflate::FLATE_BAD_DATA, ""});
  }
  {
    BitWriter w;  // code-length code with three 1-bit codes
    w.bits(1, 1), w.bits(2, 2), w.bits(0, 5), w.bits(0, 5), w.bits(0, 4);
    w.bits(1, 3), w.bits(1, 3), w.bits(1, 3), w.bits(0, 3);
    v.push_back(
        {"dynamic over-subscribed code-length code", w.done(8), deflate::FLATE_BAD_DATA, ""});
  }
  {
    BitWriter w;  // the header stops after the counts
    w.bits(1, 1), w.bits(2, 2), w.bits(0, 5), w.bits(0, 5), w.bits(15, 4);
    v.push_back({"dynamic header cut short", w.done(), deflate::FLATE_TRUNCATED, ""});
  }
  return v;
}

TEST(Inflate, HandMadeStreams) {
  for (const RawCase& c : raw_cases()) {
    SCOPED_TRACE(c.name);
    Out out(c.prefix);
    FlateResult r = run(deflate::inflate_into, c.in, out);
    EXPECT_EQ(r.status, c.status);
    // Failed calls keep what they appended; the count is only for success.
    EXPECT_EQ(r.count, c.status == deflate::FLATE_OK ? c.out.size() - c.prefix.size() : 0);
    EXPECT_EQ(out.bytes(), bytes(c.out));
    Out again(c.prefix);
    EXPECT_EQ(run(deflate::inflate, c.in, again).status, c.status);
  }
}

// Fixed-Huffman blocks of literals and matches of every short distance and
// many lengths, long enough that most of it is decoded by the fast loop,
// checked against a byte-by-byte model. The first match reaches back into
// bytes the buffer held before the call; a distance past all history gives 1
// and keeps what was decoded before it.
TEST(Inflate, MatchesOfEveryShape) {
  deflate::CodeTables codes = deflate::codes_new();
  struct Stream {
    BitWriter w;
    Bytes want;
    void match(const deflate::CodeTables& c, int len, int d) {
      int ls = c.length_code[len];
      w.lit(257 + ls), w.bits(len - c.length_base[ls], c.length_extra[ls]);
      int ds = static_cast<int>(deflate::dist_code(c, d));
      w.dist(ds), w.bits(d - c.dist_base[ds], c.dist_extra[ds]);
      for (int i = 0; i < len && static_cast<size_t>(d) <= want.size(); ++i) {
        want.push_back(want[want.size() - d]);
      }
    }
  };
  std::string prefix = "0123456789abcdefghijklmnopqrstuvwxyz";
  Stream s;
  s.w.bits(1, 1), s.w.bits(1, 2);
  s.want = bytes(prefix);
  s.w.lit('!'), s.want.push_back('!');
  s.match(codes, 10, 37);  // from the first byte of the prefix
  uint32_t x = 5;
  for (int d = 1; d <= 300; ++d) {
    for (int len : {3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 100, 257, 258}) {
      x = x * 1103515245 + 12345;
      uint8_t lit = static_cast<uint8_t>('A' + (x >> 16) % 26);
      s.w.lit(lit), s.want.push_back(lit);
      s.match(codes, len, d);
    }
  }
  s.w.lit(256);
  Out out(prefix);
  FlateResult r = run(deflate::inflate_into, s.w.done(), out);
  EXPECT_EQ(r.status, deflate::FLATE_OK);
  EXPECT_EQ(r.count, s.want.size() - prefix.size());
  EXPECT_TRUE(out.bytes() == s.want);

  Stream bad;
  bad.w.bits(1, 1), bad.w.bits(1, 2);
  for (int i = 0; i < 20; ++i) bad.w.lit('a' + i), bad.want.push_back('a' + i);
  bad.match(codes, 3, 21);  // one byte further back than the output reaches
  for (int i = 0; i < 40; ++i) bad.w.lit('z');
  bad.w.lit(256);
  Out partial;
  r = run(deflate::inflate_into, bad.w.done(), partial);
  EXPECT_EQ(r.status, deflate::FLATE_BAD_DATA);
  EXPECT_EQ(partial.bytes(), bad.want);
}

TEST(Inflate, HuffmanTables) {
  // Codes longer than 10 bits go through the canonical walk: lengths
  // 1, 2, ..., 14, 15, 15 form a complete code.
  uint8_t lengths[16];
  for (int i = 0; i < 15; ++i) lengths[i] = static_cast<uint8_t>(i + 1);
  lengths[15] = 15;
  deflate::HuffTable t;
  ASSERT_TRUE(deflate::huff_build(&t, lengths, 16));
  // Canonical code of symbol s < 15: s ones and a zero; symbol 15: 15 ones.
  std::vector<int> syms = {15, 0, 14, 9, 10, 11, 3};
  BitWriter v;
  for (int s : syms) {
    for (int i = 0; i < s; ++i) v.bit(1);
    if (s < 15) v.bit(0);
  }
  Bytes in = v.done();
  Out out;
  deflate::Inflater st{in.data(), in.size(), 0, 0, 0, &out.b, 0};
  for (int s : syms) EXPECT_EQ(deflate::huff_decode(&st, &t), s);
  EXPECT_EQ(st.overrun, 0);
  // An over-subscribed set fails; an all-zero set builds a table that
  // matches nothing.
  uint8_t over[3] = {1, 1, 1};
  EXPECT_FALSE(deflate::huff_build(&t, over, 3));
  uint8_t none[5] = {};
  ASSERT_TRUE(deflate::huff_build(&t, none, 5));
  Bytes ones(4, 0xFF);
  deflate::Inflater e{ones.data(), ones.size(), 0, 0, 0, &out.b, 0};
  EXPECT_EQ(deflate::huff_decode(&e, &t), -1);
}

// Streams of other compressors: the system's gzip at levels 1-9 and Python's
// zlib module at levels 0-9 (raw, zlib and gzip framing, several strategies
// and window sizes), over text, binary, empty, repetitive, incompressible
// and far-matching inputs.
TEST(InflateFixtures, StreamsFromOtherCompressors) {
  ASSERT_TRUE(std::filesystem::is_directory(kFixtures));
  int passed = 0;
  int failed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kFixtures)) {
    std::string name = entry.path().filename().string();
    if (name.ends_with(".orig") || name.ends_with(".py")) continue;
    std::string input = name.substr(0, name.find('.'));
    std::string kind = name.substr(name.find('.') + 1);
    Decoder f = kind.starts_with("py-raw")    ? deflate::inflate_into
                : kind.starts_with("py-zlib") ? deflate::zlib_decompress
                                              : deflate::gzip_decompress;
    // Streams with a preset dictionary are refused.
    FlateStatus want = kind == "py-zlib-dict" ? deflate::FLATE_BAD_HEADER : deflate::FLATE_OK;
    Bytes orig = read_file(kFixtures / (input + ".orig"));
    Bytes in = read_file(entry.path());
    Out out("prefix");
    FlateResult r = run(f, in, out);
    Bytes expect = bytes("prefix");
    if (want == deflate::FLATE_OK) expect.insert(expect.end(), orig.begin(), orig.end());
    bool ok = r.status == want && out.bytes() == expect &&
              r.count == (want == deflate::FLATE_OK ? orig.size() : 0);
    EXPECT_TRUE(ok) << name << ": status " << r.status;
    (ok ? passed : failed)++;
  }
  EXPECT_GE(passed, 190);  // the fixture files are all there
  std::printf("%d passed, %d failed\n", passed, failed);
}

Bytes fixture(const std::string& name) {
  return read_file(kFixtures / name);
}

TEST(ZlibDecompress, HeaderAndTrailerChecks) {
  Bytes hello = bytes("hello, hello");
  Bytes good = encode(deflate::zlib_compress, hello, 6);
  auto with = [&](std::initializer_list<std::pair<size_t, uint8_t>> edits) {
    Bytes b = good;
    for (auto [at, v] : edits) b[at] = v;
    return b;
  };
  Bytes appended = good;
  appended.push_back(0);
  Bytes padded = good;  // a byte between the final block and the trailer
  padded.insert(padded.end() - 4, 0xAB);
  struct Case {
    const char* name;
    Bytes in;
    FlateStatus status;
  } cases[] = {
      {"level 6 header", good, deflate::FLATE_OK},
      {"78 01", with({{1, 0x01}}), deflate::FLATE_OK},
      {"78 5E", with({{1, 0x5E}}), deflate::FLATE_OK},
      {"small window", with({{0, 0x18}, {1, 0x19}}), deflate::FLATE_OK},
      {"method 7", with({{0, 0x77}, {1, 0x09}}), deflate::FLATE_BAD_HEADER},
      {"window field 8", with({{0, 0x88}, {1, 0x1C}}), deflate::FLATE_BAD_HEADER},
      {"check bits", with({{1, 0x9D}}), deflate::FLATE_BAD_HEADER},
      {"preset dictionary flag", with({{1, 0xBB}}), deflate::FLATE_BAD_HEADER},
      {"preset dictionary stream", fixture("text.py-zlib-dict"), deflate::FLATE_BAD_HEADER},
      {"Adler-32", with({{good.size() - 1, static_cast<uint8_t>(good.back() ^ 1)}}),
       deflate::FLATE_BAD_TRAILER},
      {"byte after the trailer", appended, deflate::FLATE_BAD_TRAILER},
      {"byte before the trailer", padded, deflate::FLATE_OK},
      {"five bytes", Bytes(good.begin(), good.begin() + 5), deflate::FLATE_TRUNCATED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Out out;
    FlateResult r = run(deflate::zlib_decompress, c.in, out);
    EXPECT_EQ(r.status, c.status);
    if (c.status == deflate::FLATE_OK || c.status == deflate::FLATE_BAD_TRAILER) {
      EXPECT_EQ(out.bytes(), hello);  // the trailer is checked after decoding
    } else {
      EXPECT_EQ(out.b.len, 0u);
    }
  }
}

Bytes gzip_member(uint8_t flags, const Bytes& fields, const Bytes& data) {
  Bytes g = {0x1F, 0x8B, 8, flags, 1, 2, 3, 4, 0, 3};
  g.insert(g.end(), fields.begin(), fields.end());
  Out body;
  deflate::deflate(data.data(), data.size(), 6, &body.b);
  Bytes b = body.bytes();
  g.insert(g.end(), b.begin(), b.end());
  uint32_t crc = deflate::crc32(data.data(), data.size());
  for (int i = 0; i < 4; ++i) g.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  for (int i = 0; i < 4; ++i) g.push_back(static_cast<uint8_t>(data.size() >> (8 * i)));
  return g;
}

TEST(GzipDecompress, HeaderAndTrailerChecks) {
  Bytes text = bytes("some text, some text, some more text");
  Bytes plain = gzip_member(0, {}, text);
  // FEXTRA (2 bytes), FNAME, FCOMMENT and a header CRC that is not checked.
  Bytes all_fields =
      gzip_member(4 | 8 | 16 | 2 | 1, {2, 0, 'x', 'y', 'n', 0, 'c', 0, 0xDE, 0xAD}, text);
  auto with = [&](size_t at, uint8_t v) {
    Bytes b = plain;
    b[at] = v;
    return b;
  };
  Bytes two = plain;
  two.insert(two.end(), plain.begin(), plain.end());
  Bytes other = gzip_member(0, {}, bytes("other"));
  Bytes mixed = plain;
  mixed.insert(mixed.end(), other.begin(), other.end());
  Bytes bad_size = plain;
  bad_size[bad_size.size() - 4] ^= 1;
  Bytes bad_crc = plain;
  bad_crc[bad_crc.size() - 8] ^= 1;
  Bytes unterminated = {0x1F, 0x8B, 8, 8, 0, 0, 0, 0, 0, 3};
  unterminated.insert(unterminated.end(), 12, 'n');
  Bytes big_extra = {0x1F, 0x8B, 8, 4, 0, 0, 0, 0, 0, 3, 0xFF, 0xFF};
  big_extra.insert(big_extra.end(), 20, 0);
  struct Case {
    const char* name;
    Bytes in;
    FlateStatus status;
    bool decoded;  // the text is in the buffer afterwards
  } cases[] = {
      {"plain member", plain, deflate::FLATE_OK, true},
      {"all header fields", all_fields, deflate::FLATE_OK, true},
      {"named member of the system gzip", fixture("text.gzip-named-9"), deflate::FLATE_OK, false},
      {"magic byte 0", with(0, 0x1E), deflate::FLATE_BAD_HEADER, false},
      {"magic byte 1", with(1, 0x8C), deflate::FLATE_BAD_HEADER, false},
      {"method", with(2, 7), deflate::FLATE_BAD_HEADER, false},
      {"reserved flag 0x20", with(3, 0x20), deflate::FLATE_BAD_HEADER, false},
      {"reserved flag 0x40", with(3, 0x40), deflate::FLATE_BAD_HEADER, false},
      {"reserved flag 0x80", with(3, 0x80), deflate::FLATE_BAD_HEADER, false},
      {"CRC-32", bad_crc, deflate::FLATE_BAD_TRAILER, true},
      {"ISIZE", bad_size, deflate::FLATE_BAD_TRAILER, true},
      {"two equal members", two, deflate::FLATE_OK, true},
      {"two different members", mixed, deflate::FLATE_BAD_TRAILER, true},
      {"file name without terminator", unterminated, deflate::FLATE_TRUNCATED, false},
      {"extra field past the input", big_extra, deflate::FLATE_TRUNCATED, false},
      {"17 bytes", Bytes(plain.begin(), plain.begin() + 17), deflate::FLATE_TRUNCATED, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Out out;
    FlateResult r = run(deflate::gzip_decompress, c.in, out);
    EXPECT_EQ(r.status, c.status);
    if (c.decoded) {
      EXPECT_EQ(out.bytes(), text);
    }
    if (c.status != deflate::FLATE_OK) {
      EXPECT_EQ(r.count, 0u);
    }
  }
  Out named;
  EXPECT_EQ(run(deflate::gzip_decompress, fixture("text.gzip-named-9"), named).count,
            fixture("text.orig").size());
}

// Every proper prefix of a stream is "input ended early", and what was
// decoded before the end is kept and correct.
TEST(Inflate, TruncationAtEveryByte) {
  Bytes text = fixture("text.orig");
  text.resize(600);
  BitWriter mixed;  // a stored block, then a fixed block
  mixed.bits(0, 1), mixed.bits(0, 2);
  Bytes stored = mixed.done();
  for (uint8_t b : Bytes{3, 0, 0xFC, 0xFF, 'a', 'b', 'c'}) stored.push_back(b);
  BitWriter fixed;
  fixed.bits(1, 1), fixed.bits(1, 2), fixed.lit('d'), fixed.lit(258), fixed.dist(3), fixed.lit(256);
  Bytes f = fixed.done();
  stored.insert(stored.end(), f.begin(), f.end());
  struct Case {
    const char* name;
    Decoder f;
    Bytes in;
    Bytes orig;
  } cases[] = {
      {"other compressor, dynamic", deflate::inflate_into, fixture("text.py-raw-6"),
       fixture("text.orig")},
      {"stored then fixed", deflate::inflate_into, stored, bytes("abcdabcd")},
      {"zlib", deflate::zlib_decompress, encode(deflate::zlib_compress, text, 6), text},
      {"zlib stored", deflate::zlib_decompress, encode(deflate::zlib_compress, text, 0), text},
      {"gzip", deflate::gzip_decompress, encode(deflate::gzip_compress, text, 9), text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Out whole;
    ASSERT_EQ(run(c.f, c.in, whole).status, deflate::FLATE_OK);
    ASSERT_EQ(whole.bytes(), c.orig);
    for (size_t n = 0; n < c.in.size(); ++n) {
      Bytes cut(c.in.begin(), c.in.begin() + n);
      Out out;
      FlateResult r = run(c.f, cut, out);
      ASSERT_EQ(r.status, deflate::FLATE_TRUNCATED) << "prefix " << n;
      ASSERT_LE(out.b.len, c.orig.size());
      ASSERT_EQ(out.bytes(), Bytes(c.orig.begin(), c.orig.begin() + out.b.len)) << "prefix " << n;
    }
  }
}

// An output buffer that cannot grow any further (its recorded size is
// beyond what a mapping may have): growth fails before any byte is written.
struct FullBuffer {
  rt::RtBuf b{nullptr, uint64_t{1} << 47, uint64_t{1} << 47};
};

TEST(Inflate, OutputThatCannotGrow) {
  BitWriter lit;
  lit.bits(1, 1), lit.bits(1, 2), lit.lit('a'), lit.lit(256);
  Bytes stored = {0x01, 0x01, 0x00, 0xFE, 0xFF, 'z'};
  Bytes empty = {0x01, 0x00, 0x00, 0xFF, 0xFF};
  FullBuffer full;
  EXPECT_EQ(deflate::inflate_into(lit.out.data(), lit.out.size(), &full.b).status,
            deflate::FLATE_NO_MEMORY);
  EXPECT_EQ(deflate::inflate_into(stored.data(), stored.size(), &full.b).status,
            deflate::FLATE_NO_MEMORY);
  EXPECT_EQ(deflate::inflate_into(empty.data(), empty.size(), &full.b).status, deflate::FLATE_OK);
  EXPECT_EQ(full.b.len, uint64_t{1} << 47);
}

// ---------------------------------------------------------------------------
// Compressor
// ---------------------------------------------------------------------------

std::vector<std::pair<std::string, Bytes>> inputs() {
  std::vector<std::pair<std::string, Bytes>> v;
  for (const char* n : {"text", "binary", "empty", "repeat", "random", "window"}) {
    v.push_back({n, fixture(std::string(n) + ".orig")});
  }
  // Several blocks of mixed content, more than 65535 bytes of it
  // incompressible.
  Bytes big;
  Bytes text = fixture("text.orig");
  uint32_t x = 12345;
  for (int part = 0; part < 6; ++part) {
    for (int i = 0; i < 12; ++i) big.insert(big.end(), text.begin(), text.end());
    for (int i = 0; i < 30000; ++i) {
      x = x * 1103515245 + 12345;
      big.push_back(static_cast<uint8_t>(x >> 23));
    }
  }
  v.push_back({"mixed", big});
  v.push_back({"one byte", bytes("q")});
  v.push_back({"two bytes", bytes("qr")});
  v.push_back({"long run", Bytes(100000, 'z')});
  return v;
}

TEST(Deflate, RoundTripAtEveryLevel) {
  for (const auto& [name, data] : inputs()) {
    for (uint64_t level = 0; level <= 9; ++level) {
      SCOPED_TRACE(name + " level " + std::to_string(level));
      struct Framing {
        Encoder enc;
        Decoder dec;
      } framings[] = {{deflate::deflate, deflate::inflate_into},
                      {deflate::zlib_compress, deflate::zlib_decompress},
                      {deflate::gzip_compress, deflate::gzip_decompress}};
      for (const Framing& f : framings) {
        Out packed("head");  // appends after bytes already there
        FlateResult r = f.enc(data.data(), data.size(), level, &packed.b);
        ASSERT_EQ(r.status, deflate::FLATE_OK);
        ASSERT_EQ(r.count, packed.b.len - 4);
        Out back;
        FlateResult d = f.dec(packed.b.data + 4, r.count, &back.b);
        ASSERT_EQ(d.status, deflate::FLATE_OK);
        ASSERT_EQ(back.bytes(), data);
      }
    }
  }
}

TEST(Deflate, ExactOutputForEdgeInputs) {
  Bytes none;
  for (uint64_t level = 1; level <= 9; ++level) {
    EXPECT_EQ(encode(deflate::deflate, none, level), (Bytes{0x03, 0x00})) << level;
  }
  EXPECT_EQ(encode(deflate::deflate, none, 0), (Bytes{0x01, 0x00, 0x00, 0xFF, 0xFF}));
  EXPECT_EQ(encode(deflate::zlib_compress, none, 6),
            (Bytes{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
  EXPECT_EQ(
      encode(deflate::gzip_compress, none, 6),
      (Bytes{0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0x03, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Level 0 over 70000 bytes: stored blocks of 65535 (not final) and 4465.
  Bytes big(70000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i % 251);
  Bytes s = encode(deflate::deflate, big, 0);
  ASSERT_EQ(s.size(), 5 + 65535 + 5 + 4465u);
  EXPECT_EQ(Bytes(s.begin(), s.begin() + 5), (Bytes{0x00, 0xFF, 0xFF, 0x00, 0x00}));
  EXPECT_EQ(Bytes(s.begin() + 65540, s.begin() + 65545), (Bytes{0x01, 0x71, 0x11, 0x8E, 0xEE}));

  // A run of one byte: a literal, then matches at distance 1 of 258 bytes,
  // and the last two bytes as literals (too short to match).
  BitWriter run;
  run.bits(1, 1), run.bits(1, 2), run.lit('a');
  for (int i = 0; i < 2; ++i) run.lit(285), run.dist(0);
  run.lit('a'), run.lit('a'), run.lit(256);
  for (uint64_t level : {1, 6, 9}) {
    EXPECT_EQ(encode(deflate::deflate, Bytes(1 + 2 * 258 + 2, 'a'), level), run.done()) << level;
  }
}

TEST(Deflate, LazyAndGreedyMatching) {
  // At "abcdefg" the nearest match is "abc" (3 bytes, distance 10); one byte
  // later "bcdefg" matches 6 bytes at distance 8.
  Bytes in = bytes("abcbcdefgZabcdefg");
  BitWriter lazy;
  lazy.bits(1, 1), lazy.bits(1, 2);
  for (int i = 0; i < 11; ++i) lazy.lit(in[i]);
  lazy.lit(260), lazy.dist(5), lazy.bits(1, 1), lazy.lit(256);  // length 6, distance 8
  BitWriter greedy;
  greedy.bits(1, 1), greedy.bits(1, 2);
  for (int i = 0; i < 10; ++i) greedy.lit(in[i]);
  greedy.lit(257), greedy.dist(6), greedy.bits(1, 2);  // length 3, distance 10
  greedy.lit(258), greedy.dist(5), greedy.bits(1, 1);  // length 4, distance 8
  greedy.lit(256);
  for (uint64_t level : {5, 6, 9}) EXPECT_EQ(encode(deflate::deflate, in, level), lazy.done());
  for (uint64_t level : {1, 2, 3, 4}) EXPECT_EQ(encode(deflate::deflate, in, level), greedy.done());
}

TEST(Deflate, LevelsAndFraming) {
  Bytes text = fixture("text.orig");
  // Above 9 is 9; the same input always gives the same bytes.
  Bytes nine = encode(deflate::deflate, text, 9);
  EXPECT_EQ(encode(deflate::deflate, text, 10), nine);
  EXPECT_EQ(encode(deflate::deflate, text, 1000), nine);
  EXPECT_EQ(encode(deflate::deflate, text, 9), nine);
  const uint8_t flg[10] = {0x01, 0x01, 0x5E, 0x5E, 0x5E, 0x5E, 0x9C, 0x9C, 0x9C, 0x9C};
  const uint8_t xfl[10] = {4, 4, 4, 0, 0, 0, 0, 0, 0, 2};
  for (uint64_t level = 0; level <= 9; ++level) {
    Bytes z = encode(deflate::zlib_compress, text, level);
    EXPECT_EQ(z[0], 0x78);
    EXPECT_EQ(z[1], flg[level]) << level;
    Bytes g = encode(deflate::gzip_compress, text, level);
    EXPECT_EQ(g[8], xfl[level]) << level;
    EXPECT_EQ(Bytes(g.begin(), g.begin() + 8), (Bytes{0x1F, 0x8B, 8, 0, 0, 0, 0, 0}));
    EXPECT_EQ(g[9], 3);
  }
  // Higher levels search longer chains: never worse here.
  EXPECT_LT(encode(deflate::deflate, text, 6).size(), encode(deflate::deflate, text, 1).size());
}

TEST(Deflate, DynamicBlockWithoutMatches) {
  // A de Bruijn sequence over six letters repeats no 3-byte string, so it
  // has no match; its skewed alphabet makes a dynamic block pay.
  std::string seq;
  std::vector<int> a(4, 0);
  auto db = [&](auto&& self, int t, int p) -> void {
    if (t > 3) {
      if (3 % p == 0)
        for (int j = 1; j <= p; ++j) seq.push_back(static_cast<char>('a' + a[j]));
      return;
    }
    a[t] = a[t - p];
    self(self, t + 1, p);
    for (int j = a[t - p] + 1; j < 6; ++j) {
      a[t] = j;
      self(self, t + 1, t);
    }
  };
  db(db, 1, 1);
  ASSERT_EQ(seq.size(), 216u);
  Bytes in = bytes(seq);
  Bytes out = encode(deflate::deflate, in, 6);
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0] & 7, 5);            // final, dynamic
  EXPECT_EQ((out[1] >> 0) & 0x1F, 0);  // HDIST field: one distance length
  Out back;
  ASSERT_EQ(run(deflate::inflate_into, out, back).status, deflate::FLATE_OK);
  EXPECT_EQ(back.bytes(), in);
}

TEST(Deflate, MatchWindow) {
  // A repeat exactly 32768 bytes back is found; one byte further is not.
  for (uint64_t gap : {32768u, 32769u}) {
    Bytes in(gap + 8);
    uint32_t x = 7;
    for (uint8_t& b : in) {
      x = x * 1103515245 + 12345;
      b = static_cast<uint8_t>(x >> 23);
    }
    for (int i = 0; i < 8; ++i) in[gap + i] = in[i];
    std::vector<uint32_t> head(32768, 0xFFFFFFFF), chain(32768, 0xFFFFFFFF);
    deflate::Deflater d{};
    d.input = in.data();
    d.input_len = in.size();
    d.head = head.data();
    d.chain = chain.data();
    d.chain_limit = 4096;
    for (uint64_t p = 0; p < gap; ++p) deflate::insert_pos(&d, p);
    deflate::Match m = deflate::find_match(&d, gap);
    if (gap == 32768) {
      EXPECT_EQ(m.length, 8u);
      EXPECT_EQ(m.distance, 32768u);
    } else {
      EXPECT_EQ(m.length, 0u);
    }
  }
}

TEST(Deflate, LengthLimitedCodes) {
  // Fibonacci weights give the deepest Huffman trees: the lengths must be
  // cut to the limit and still form a complete code.
  for (uint64_t limit : {7u, 15u}) {
    for (uint64_t n : {10u, 19u, 30u}) {
      SCOPED_TRACE(std::to_string(limit) + " " + std::to_string(n));
      uint32_t f[30];
      uint32_t a = 1, b = 1;
      for (uint64_t i = 0; i < n; ++i) {
        f[i] = a;
        uint32_t t = a + b;
        a = b;
        b = t;
      }
      uint8_t len[30];
      ASSERT_TRUE(deflate::build_lengths(f, n, limit, len));
      uint64_t kraft = 0;
      for (uint64_t i = 0; i < n; ++i) {
        ASSERT_GE(len[i], 1);
        ASSERT_LE(len[i], limit);
        kraft += uint64_t{1} << (15 - len[i]);
        if (i > 0) {
          EXPECT_LE(len[i], len[i - 1]);
        }  // heavier symbols, shorter codes
      }
      EXPECT_EQ(kraft, uint64_t{1} << 15);
    }
  }
  uint32_t one[4] = {0, 0, 9, 0};
  uint8_t len[4];
  ASSERT_TRUE(deflate::build_lengths(one, 4, 15, len));
  EXPECT_EQ(len[2], 1);
  EXPECT_EQ(len[0] + len[1] + len[3], 0);
}

// Inputs whose compressed bytes are pinned below: the fixture files, the
// mixed input, text from a small vocabulary (long hash chains, so the chain
// limits of the higher levels decide), 16-bit samples and a long run.
std::vector<std::pair<std::string, Bytes>> pinned_inputs() {
  std::vector<std::pair<std::string, Bytes>> v;
  for (const auto& [name, data] : inputs()) {
    if (name != "one byte" && name != "two bytes" && name != "empty") v.push_back({name, data});
  }
  const char* words[] = {"the ", "of ", "<div class=\"", "\">", "</div>\n", "a", "ab",
                         "ba",   "aab", "color: ",       "0",   "00",       "1"};
  std::string w;
  uint32_t x = 99;
  while (w.size() < 300000) {
    x = x * 1103515245 + 12345;
    w += words[(x >> 16) % std::size(words)];
  }
  v.push_back({"words", bytes(w)});
  Bytes samples;
  for (int i = 0; i < 100000; ++i) {
    x = x * 1103515245 + 12345;
    int phase = i % 1256;  // a triangle wave with a little noise
    int s = (phase < 628 ? phase : 1256 - phase) * 25 - 7850 + static_cast<int>((x >> 16) % 64);
    samples.push_back(static_cast<uint8_t>(s));
    samples.push_back(static_cast<uint8_t>(s >> 8));
  }
  v.push_back({"samples", samples});
  return v;
}

uint64_t fnv64(const Bytes& b) {
  uint64_t h = 0xCBF29CE484222325u;
  for (uint8_t c : b) h = (h ^ c) * 0x100000001B3u;
  return h;
}

// The exact compressed bytes of every level (their length and FNV-1a hash),
// so that a change in how fast the compressor runs cannot change what it
// writes. A mismatch prints the line as it now is.
TEST(Deflate, PinnedOutputOfEveryLevel) {
  struct Pin {
    const char* input;
    uint64_t level;
    uint64_t size;
    uint64_t hash;
  };
  static const Pin kPins[] = {
      {"text", 0, 8012, 0x7030AFB74347B7D5u},       {"text", 1, 2768, 0xC1376F15CDFD0563u},
      {"text", 2, 2768, 0xC1376F15CDFD0563u},       {"text", 3, 2709, 0x2EB7522BF3D39074u},
      {"text", 4, 2709, 0x2EB7522BF3D39074u},       {"text", 5, 2616, 0xD68D7863ADBD89F9u},
      {"text", 6, 2616, 0xD68D7863ADBD89F9u},       {"text", 7, 2616, 0xD68D7863ADBD89F9u},
      {"text", 8, 2616, 0xD68D7863ADBD89F9u},       {"text", 9, 2616, 0xD68D7863ADBD89F9u},
      {"binary", 0, 2053, 0x0CF62B02DBC49420u},     {"binary", 1, 1690, 0x054DA5B2175A5F6Bu},
      {"binary", 2, 1690, 0x054DA5B2175A5F6Bu},     {"binary", 3, 1690, 0x054DA5B2175A5F6Bu},
      {"binary", 4, 1690, 0x054DA5B2175A5F6Bu},     {"binary", 5, 1690, 0x054DA5B2175A5F6Bu},
      {"binary", 6, 1690, 0x054DA5B2175A5F6Bu},     {"binary", 7, 1690, 0x054DA5B2175A5F6Bu},
      {"binary", 8, 1690, 0x054DA5B2175A5F6Bu},     {"binary", 9, 1690, 0x054DA5B2175A5F6Bu},
      {"repeat", 0, 20389, 0x4205776609A7580Eu},    {"repeat", 1, 72, 0x2AB5C68EEBBA7E96u},
      {"repeat", 2, 72, 0x2AB5C68EEBBA7E96u},       {"repeat", 3, 72, 0x2AB5C68EEBBA7E96u},
      {"repeat", 4, 72, 0x2AB5C68EEBBA7E96u},       {"repeat", 5, 72, 0x2AB5C68EEBBA7E96u},
      {"repeat", 6, 72, 0x2AB5C68EEBBA7E96u},       {"repeat", 7, 72, 0x2AB5C68EEBBA7E96u},
      {"repeat", 8, 72, 0x2AB5C68EEBBA7E96u},       {"repeat", 9, 72, 0x2AB5C68EEBBA7E96u},
      {"random", 0, 1205, 0xDA1C949A469EF166u},     {"random", 1, 1205, 0xDA1C949A469EF166u},
      {"random", 2, 1205, 0xDA1C949A469EF166u},     {"random", 3, 1205, 0xDA1C949A469EF166u},
      {"random", 4, 1205, 0xDA1C949A469EF166u},     {"random", 5, 1205, 0xDA1C949A469EF166u},
      {"random", 6, 1205, 0xDA1C949A469EF166u},     {"random", 7, 1205, 0xDA1C949A469EF166u},
      {"random", 8, 1205, 0xDA1C949A469EF166u},     {"random", 9, 1205, 0xDA1C949A469EF166u},
      {"window", 0, 33005, 0x70D1B37BE42D66CAu},    {"window", 1, 1000, 0x2E074E59BA39DAEEu},
      {"window", 2, 1000, 0x2E074E59BA39DAEEu},     {"window", 3, 1000, 0x2E074E59BA39DAEEu},
      {"window", 4, 1000, 0x2E074E59BA39DAEEu},     {"window", 5, 1000, 0x2E074E59BA39DAEEu},
      {"window", 6, 1000, 0x2E074E59BA39DAEEu},     {"window", 7, 1000, 0x2E074E59BA39DAEEu},
      {"window", 8, 1000, 0x2E074E59BA39DAEEu},     {"window", 9, 1000, 0x2E074E59BA39DAEEu},
      {"mixed", 0, 756564, 0xACF32FC734202CD6u},    {"mixed", 1, 225570, 0xB55D268397DECE98u},
      {"mixed", 2, 225570, 0xB55D268397DECE98u},    {"mixed", 3, 207997, 0xF36DA95873A3A3E9u},
      {"mixed", 4, 207997, 0xF36DA95873A3A3E9u},    {"mixed", 5, 205320, 0x529A2DC05FD4F169u},
      {"mixed", 6, 205320, 0x529A2DC05FD4F169u},    {"mixed", 7, 205224, 0xFB870556416F8A40u},
      {"mixed", 8, 205224, 0xFB870556416F8A40u},    {"mixed", 9, 205224, 0xFB870556416F8A40u},
      {"long run", 0, 100010, 0x7DE70D1F7C1A6198u}, {"long run", 1, 113, 0x17E5CAB98D5B8153u},
      {"long run", 2, 113, 0x17E5CAB98D5B8153u},    {"long run", 3, 113, 0x17E5CAB98D5B8153u},
      {"long run", 4, 113, 0x17E5CAB98D5B8153u},    {"long run", 5, 113, 0x17E5CAB98D5B8153u},
      {"long run", 6, 113, 0x17E5CAB98D5B8153u},    {"long run", 7, 113, 0x17E5CAB98D5B8153u},
      {"long run", 8, 113, 0x17E5CAB98D5B8153u},    {"long run", 9, 113, 0x17E5CAB98D5B8153u},
      {"words", 0, 300025, 0x2F17EA3045247F7Fu},    {"words", 1, 70677, 0x87EA3DB04439839Fu},
      {"words", 2, 70677, 0x87EA3DB04439839Fu},     {"words", 3, 64655, 0x94B4FE5B9BB67ECAu},
      {"words", 4, 64655, 0x94B4FE5B9BB67ECAu},     {"words", 5, 60538, 0x86B22CA5E447DEFEu},
      {"words", 6, 60538, 0x86B22CA5E447DEFEu},     {"words", 7, 57390, 0xD5E4CF5307CE7915u},
      {"words", 8, 57390, 0xD5E4CF5307CE7915u},     {"words", 9, 57355, 0xE11011968C4D25C1u},
      {"samples", 0, 200020, 0xBC8C4C1FBBEA958Fu},  {"samples", 1, 171234, 0xBCF702E5BAE125AEu},
      {"samples", 2, 171234, 0xBCF702E5BAE125AEu},  {"samples", 3, 171235, 0xE19FD604A7865EF1u},
      {"samples", 4, 171235, 0xE19FD604A7865EF1u},  {"samples", 5, 171240, 0x02284337088B0A1Fu},
      {"samples", 6, 171240, 0x02284337088B0A1Fu},  {"samples", 7, 171240, 0x02284337088B0A1Fu},
      {"samples", 8, 171240, 0x02284337088B0A1Fu},  {"samples", 9, 171240, 0x02284337088B0A1Fu},
  };
  uint64_t checked = 0;
  for (const auto& [name, data] : pinned_inputs()) {
    for (uint64_t level = 0; level <= 9; ++level) {
      Bytes out = encode(deflate::deflate, data, level);
      const Pin* pin = nullptr;
      for (const Pin& p : kPins) {
        if (name == p.input && level == p.level) pin = &p;
      }
      char line[128];
      std::snprintf(line, sizeof line, "{\"%s\", %llu, %zu, 0x%016llXu},", name.c_str(),
                    static_cast<unsigned long long>(level), out.size(),
                    static_cast<unsigned long long>(fnv64(out)));
      EXPECT_TRUE(pin != nullptr && out.size() == pin->size && fnv64(out) == pin->hash) << line;
      if (pin != nullptr) ++checked;
    }
  }
  EXPECT_EQ(checked, std::size(kPins));
  // The framings add only their header and trailer around those bytes.
  Bytes text = fixture("text.orig");
  Bytes raw = encode(deflate::deflate, text, 6);
  Bytes z = encode(deflate::zlib_compress, text, 6);
  Bytes g = encode(deflate::gzip_compress, text, 6);
  EXPECT_EQ(Bytes(z.begin() + 2, z.end() - 4), raw);
  EXPECT_EQ(Bytes(g.begin() + 10, g.end() - 8), raw);
}

TEST(Deflate, OutputThatCannotGrow) {
  Bytes text = fixture("text.orig");
  for (uint64_t level : {0, 1, 6}) {
    FullBuffer full;
    EXPECT_EQ(deflate::deflate(text.data(), text.size(), level, &full.b).status,
              deflate::FLATE_NO_MEMORY);
    EXPECT_EQ(deflate::zlib_compress(text.data(), text.size(), level, &full.b).status,
              deflate::FLATE_NO_MEMORY);
    EXPECT_EQ(deflate::gzip_compress(text.data(), text.size(), level, &full.b).status,
              deflate::FLATE_NO_MEMORY);
    EXPECT_EQ(full.b.len, uint64_t{1} << 47);
  }
  // Inputs of 4 GiB and more cannot be matched and are refused unread.
  uint8_t byte = 0;
  Out out;
  EXPECT_EQ(deflate::deflate(&byte, uint64_t{1} << 32, 6, &out.b).status, deflate::FLATE_NO_MEMORY);
  EXPECT_EQ(out.b.len, 0u);
}

}  // namespace
