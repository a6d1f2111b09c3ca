#include "net/h2/frames.h"

#include <gtest/gtest.h>

#include <string>

#include "net/h2/h2_support.h"
#include "net/h2/hpack.h"

namespace {

using h2test::Bytes;
using h2test::hex;
using h2test::u8;

std::string out_hex(void (*fn)(rt::RtBuf*)) {
  rt::RtBuf out{};
  fn(&out);
  std::string s = hex(h2test::bytes(out));
  rt::buf_free(&out);
  return s;
}

struct Request {
  std::string method = "GET", scheme = "https", authority = "a.b", path = "/", lines;
};

// The request's frames as one byte string.
Bytes request_frames(const Request& r, bool has_body, uint32_t stream = 1) {
  rt::RtBuf out{};
  h2::h2_request_hdr(&out, stream, u8(r.method), r.method.size(), u8(r.scheme), r.scheme.size(),
                     u8(r.authority), r.authority.size(), u8(r.path), r.path.size(), u8(r.lines),
                     r.lines.size(), has_body);
  Bytes b = h2test::bytes(out);
  rt::buf_free(&out);
  return b;
}

// Splits a byte string into frames.
struct Frame {
  h2::H2Head head;
  Bytes payload;
};
std::vector<Frame> frames_of(const Bytes& b) {
  std::vector<Frame> out;
  size_t p = 0;
  h2::H2Head h;
  while (h2::h2_parse_head(b.data() + p, b.size() - p, &h)) {
    EXPECT_LE(p + 9 + h.frame_length, b.size());
    out.push_back({h, Bytes(b.begin() + p + 9, b.begin() + p + 9 + h.frame_length)});
    p += 9 + h.frame_length;
  }
  EXPECT_EQ(p, b.size());
  return out;
}

// The request's header block, decoded again.
std::string fields_of(const std::vector<Frame>& frames) {
  Bytes block;
  for (const Frame& f : frames)
    if (f.head.frame_type == h2::kHeaders || f.head.frame_type == h2::kContinuation)
      block.insert(block.end(), f.payload.begin(), f.payload.end());
  h2::HpackDec d;
  h2::h2_dec_new(&d);
  rt::RtBuf out{};
  EXPECT_TRUE(h2::h2_hpack_decode(&d, block.data(), block.size(), &out));
  std::string s = h2test::text(out);
  rt::buf_free(&out);
  return s;
}

TEST(H2Frames, Header) {
  rt::RtBuf out{};
  h2::h2_frame_head(&out, 16384, 1, 5, 3);
  EXPECT_EQ(hex(h2test::bytes(out)), "004000010500000003");
  out.len = 0;
  h2::h2_frame_head(&out, 0xFFFFFF, 0xFF, 0xFF, 0xFFFFFFFF);
  EXPECT_EQ(hex(h2test::bytes(out)), "ffffffffff7fffffff");
  rt::buf_free(&out);

  h2::H2Head h{7, 7, 7, 7};
  Bytes b = h2test::unhex("00000a 08 01 80000001 ff");
  EXPECT_FALSE(h2::h2_parse_head(b.data(), 8, &h));
  EXPECT_EQ(h.frame_length, 7u);  // untouched
  ASSERT_TRUE(h2::h2_parse_head(b.data(), 9, &h));
  EXPECT_EQ(h.frame_length, 10u);
  EXPECT_EQ(h.frame_type, 8u);
  EXPECT_EQ(h.frame_flags, 1u);
  EXPECT_EQ(h.frame_stream, 1u);  // reserved bit cleared
}

// The control frames, byte for byte as RFC 9113 sections 3.4 and 6 lay
// them out.
TEST(H2Frames, ControlFrames) {
  EXPECT_EQ(out_hex(h2::h2_preface), hex(u8("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n"), 24));
  EXPECT_EQ(out_hex(h2::h2_settings),
            "000012040000000000"
            "000200000000"
            "000400100000"
            "000100001000");
  EXPECT_EQ(out_hex(h2::h2_settings_ack), "000000040100000000");
  rt::RtBuf out{};
  h2::h2_window_update(&out, 5, 16711680);
  EXPECT_EQ(hex(h2test::bytes(out)), "00000408000000000500ff0000");
  out.len = 0;
  h2::h2_window_update(&out, 0, 0x80000001);  // written unchanged
  EXPECT_EQ(hex(h2test::bytes(out)), "00000408000000000080000001");
  out.len = 0;
  const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  h2::h2_ping(&out, data, false);
  h2::h2_ping(&out, data, true);
  EXPECT_EQ(hex(h2test::bytes(out)),
            "0000080600000000000102030405060708"
            "0000080601000000000102030405060708");
  out.len = 0;
  h2::put32(&out, 0xDEADBEEF);
  EXPECT_EQ(hex(h2test::bytes(out)), "deadbeef");
  rt::buf_free(&out);
}

TEST(H2Frames, RequestHeaderBlock) {
  Request r;
  EXPECT_EQ(hex(request_frames(r, false)),
            "000014010500000001"
            "0203474554"
            "06056874747073"
            "0103612e62"
            "04012f");

  r.lines = "Host: a.b\r\nAccept: */*\r\n";
  Bytes b = request_frames(r, false);
  EXPECT_EQ(hex(Bytes(b.end() - 6, b.end())), "0f04032a2f2a");  // accept is static index 19

  r.lines = "a: 1\r";  // a CR not followed by a LF stays in the value
  b = request_frames(r, false);
  EXPECT_EQ(hex(Bytes(b.end() - 6, b.end())),
            "000161"
            "02310d");

  r.lines = "X-Mine:   v  ";
  b = request_frames(r, false);
  EXPECT_EQ(hex(Bytes(b.end() - 12, b.end())), "0006782d6d696e6503762020");

  r.lines =
      "Connection: close\nKEEP-ALIVE: 1\ntransfer-Encoding: chunked\nUpgrade: h2c\nhost: x\n"
      "TE: trailers\r\nProxy-Connection: x\nno colon here\n: starts with colon\n\n"
      "Name:\tTab\r\nX-Dup: 1\nx-dup: 2";
  EXPECT_EQ(fields_of(frames_of(request_frames(r, false))),
            ":method: GET\r\n:scheme: https\r\n:authority: a.b\r\n:path: /\r\n"
            "te: trailers\r\nproxy-connection: x\r\nname: \tTab\r\nx-dup: 1\r\nx-dup: 2\r\n");

  Request empty;
  empty.method = empty.scheme = empty.authority = empty.path = "";
  EXPECT_EQ(hex(request_frames(empty, true)),
            "000008010400000001"
            "0200060001000400");
}

TEST(H2Frames, ContinuationSplit) {
  // The pseudo-header fields take 20 bytes; a field "x" with a value of L
  // bytes (L from 127 to 16510) takes 6 + L more.
  struct Case {
    size_t value_len;
    bool body;
    std::vector<std::pair<uint32_t, uint32_t>> frames;  // type, flags
    std::vector<uint32_t> lengths;
  } cases[] = {
      {16358, false, {{1, 5}}, {16384}},
      {16359, false, {{1, 1}, {9, 4}}, {16384, 1}},
      {16359, true, {{1, 0}, {9, 4}}, {16384, 1}},
      {40000, false, {{1, 1}, {9, 0}, {9, 4}}, {16384, 16384, 7259}},
  };
  for (const auto& c : cases) {
    Request r;
    r.lines = "x: " + std::string(c.value_len, 'v');
    std::vector<Frame> fs = frames_of(request_frames(r, c.body, 9));
    ASSERT_EQ(fs.size(), c.frames.size()) << c.value_len;
    for (size_t i = 0; i < fs.size(); i++) {
      EXPECT_EQ(fs[i].head.frame_type, c.frames[i].first) << c.value_len << " frame " << i;
      EXPECT_EQ(fs[i].head.frame_flags, c.frames[i].second) << c.value_len << " frame " << i;
      EXPECT_EQ(fs[i].head.frame_length, c.lengths[i]) << c.value_len << " frame " << i;
      EXPECT_EQ(fs[i].head.frame_stream, 9u);
    }
    EXPECT_EQ(fields_of(fs),
              ":method: GET\r\n:scheme: https\r\n:authority: a.b\r\n:path: /\r\nx: " +
                  std::string(c.value_len, 'v') + "\r\n");
  }
}

TEST(H2Frames, RequestWithBody) {
  std::string m = "POST", s = "http", a = "h", p = "/up", l = "content-type: text/plain",
              body = "hello";
  rt::RtBuf out{};
  h2::h2_request(&out, 3, u8(m), 4, u8(s), 4, u8(a), 1, u8(p), 3, u8(l), l.size(), u8(body), 5);
  std::vector<Frame> fs = frames_of(h2test::bytes(out));
  ASSERT_EQ(fs.size(), 2u);
  EXPECT_EQ(fs[0].head.frame_flags, h2::kEndHeaders);
  EXPECT_EQ(fs[1].head.frame_type, h2::kData);
  EXPECT_EQ(fs[1].head.frame_flags, h2::kEndStream);
  EXPECT_EQ(std::string(fs[1].payload.begin(), fs[1].payload.end()), body);
  out.len = 0;
  h2::h2_request(&out, 3, u8(m), 4, u8(s), 4, u8(a), 1, u8(p), 3, u8(l), l.size(), nullptr, 0);
  fs = frames_of(h2test::bytes(out));
  ASSERT_EQ(fs.size(), 1u);
  EXPECT_EQ(fs[0].head.frame_flags, h2::kEndHeaders | h2::kEndStream);
  rt::buf_free(&out);
}

TEST(H2Frames, BannedNames) {
  for (const char* n : {"host", "connection", "keep-alive", "transfer-encoding", "upgrade"})
    EXPECT_TRUE(h2::h2_banned(u8(n), std::string(n).size())) << n;
  for (const char* n : {"Host", "te", "proxy-connection", "hosts", ""})
    EXPECT_FALSE(h2::h2_banned(u8(n), std::string(n).size())) << n;
  EXPECT_TRUE(h2::h2_eq(u8("ab"), 2, u8("ab"), 2));
  EXPECT_FALSE(h2::h2_eq(u8("ab"), 2, u8("aB"), 2));
  EXPECT_FALSE(h2::h2_eq(u8("ab"), 2, u8("abc"), 3));
}

}  // namespace
