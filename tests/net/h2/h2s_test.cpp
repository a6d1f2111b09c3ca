#include "net/h2/h2s.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "net/h2/frames.h"
#include "net/h2/h2_support.h"

namespace {

using h2test::Bytes;
using h2test::u8;

// A connection with a batch, the bytes "received" from the server and the
// bytes the client wrote. Records stay in locals of each test.
struct Peer {
  h2s::H2Conn* conn;
  h2s::H2Batch batch;
  rt::RtBuf recv{}, out{};
  uint64_t pos = 0;

  Peer() : conn(h2s::h2s_alloc()) { h2s::h2s_batch_new(&batch); }
  ~Peer() {
    h2s::h2s_batch_free(&batch);
    rt::buf_free(&recv);
    rt::buf_free(&out);
    h2s::h2s_release(conn);
  }

  uint64_t open(const std::string& body = "", const std::string& lines = "") {
    body_store.push_back(body);
    const std::string& b = body_store.back();
    return h2s::h2s_open(conn, &batch, u8(b), b.size(), &out, u8("GET"), 3, u8("https"), 5, u8("h"),
                         1, u8("/"), 1, u8(lines), lines.size());
  }
  // Queues a frame from the server.
  void frame(uint8_t type, uint8_t flags, uint32_t stream, const Bytes& payload) {
    h2::h2_frame_head(&recv, static_cast<uint32_t>(payload.size()), type, flags, stream);
    rt::buf_push_bytes(&recv, payload.data(), payload.size());
  }
  void frame(uint8_t type, uint8_t flags, uint32_t stream, const std::string& hex) {
    frame(type, flags, stream, h2test::unhex(hex));
  }
  bool process() {
    out.len = 0;
    return h2s::h2s_process(conn, &recv, &pos, &batch, &out);
  }
  // The frames the client wrote, as "type/flags/stream/length[/hex payload]".
  std::vector<std::string> written(bool payloads = false) const {
    std::vector<std::string> v;
    uint64_t p = 0;
    h2::H2Head h;
    while (h2::h2_parse_head(out.data + p, out.len - p, &h)) {
      std::string s = std::to_string(h.frame_type) + "/" + std::to_string(h.frame_flags) + "/" +
                      std::to_string(h.frame_stream) + "/" + std::to_string(h.frame_length);
      if (payloads) s += "/" + h2test::hex(out.data + p + 9, h.frame_length);
      v.push_back(s);
      p += 9 + h.frame_length;
    }
    return v;
  }
  h2s::H2Stream& s(uint64_t i) { return batch.streams[i]; }

  std::deque<std::string> body_store;  // request bodies, kept in place until sent
};

using V = std::vector<std::string>;

// A response header block: ":status" and one more field, as literals.
std::string status_block(const char* status, const char* extra = nullptr) {
  rt::RtBuf b{};
  h2::h2_hpack_encode_lit(&b, u8(":status"), 7, u8(status), 3);
  if (extra) h2::h2_hpack_encode_lit(&b, u8("x"), 1, u8(extra), std::string(extra).size());
  std::string s = h2test::hex(h2test::bytes(b));
  rt::buf_free(&b);
  return s;
}

TEST(H2Stream, ConnectionStartAndAlloc) {
  h2s::H2Conn* c = h2s::h2s_alloc();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->next_stream_id, 1u);
  EXPECT_EQ(c->peer_max_frame, 16384u);
  EXPECT_EQ(c->peer_init_window, 65535);
  EXPECT_EQ(c->conn_send_window, 65535);
  EXPECT_EQ(c->peer_max_streams, 100u);
  EXPECT_EQ(c->dec.max_size, 4096u);
  rt::RtBuf out{};
  h2s::h2s_start(c, &out);
  EXPECT_EQ(c->started, 1);
  EXPECT_EQ(h2test::hex(h2test::bytes(out)),
            h2test::hex(u8("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n"), 24) +
                "000012040000000000000200000000000400100000000100001000"
                "00000408000000000000ff0000");
  rt::buf_free(&out);
  h2s::h2s_release(c);
  h2s::h2s_release(nullptr);
}

TEST(H2Stream, OpeningStreams) {
  Peer p;
  for (uint64_t i = 0; i < 16; i++) EXPECT_EQ(p.open(), i);
  uint64_t len = p.out.len;
  EXPECT_EQ(p.open(), 16u);
  EXPECT_EQ(p.out.len, len);  // nothing written
  EXPECT_EQ(p.s(0).stream_id, 1u);
  EXPECT_EQ(p.s(2).stream_id, 5u);
  EXPECT_EQ(p.s(15).stream_id, 31u);
  h2s::h2s_batch_free(&p.batch);
  h2s::h2s_batch_new(&p.batch);
  EXPECT_EQ(p.open(), 0u);
  EXPECT_EQ(p.s(0).stream_id, 33u);  // identifiers continue across batches
  p.conn->next_stream_id = 2147483001;
  EXPECT_EQ(p.open(), 16u);
  p.conn->next_stream_id = 2147483000;
  EXPECT_EQ(p.open(), 1u);
}

TEST(H2Stream, UploadWithinWindows) {
  Peer p;
  EXPECT_EQ(p.open(), 0u);
  EXPECT_EQ(p.written(), (V{"1/5/1/18"}));  // HEADERS with END_STREAM, no DATA
  p.out.len = 0;
  h2s::h2s_upload(p.conn, &p.batch, &p.out);
  EXPECT_EQ(p.out.len, 0u);

  p.out.len = 0;
  EXPECT_EQ(p.open(std::string(40000, 'b')), 1u);
  EXPECT_EQ(p.written(), (V{"1/4/3/18"}));  // no END_STREAM with a body
  p.out.len = 0;
  h2s::h2s_upload(p.conn, &p.batch, &p.out);
  EXPECT_EQ(p.written(), (V{"0/0/3/16384", "0/0/3/16384", "0/1/3/7232"}));
  EXPECT_EQ(p.conn->conn_send_window, 65535 - 40000);
  EXPECT_EQ(p.s(1).send_window, 65535 - 40000);
  EXPECT_EQ(p.s(1).body_sent, 40000u);
}

TEST(H2Stream, UploadStopsAtTheStreamWindow) {
  Peer p;
  p.frame(h2::kSettings, 0, 0, "0004 00002710");  // INITIAL_WINDOW_SIZE 10000
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.open(std::string(20000, 'b')), 0u);
  p.out.len = 0;
  h2s::h2s_upload(p.conn, &p.batch, &p.out);
  EXPECT_EQ(p.written(), (V{"0/0/1/10000"}));
  p.out.len = 0;
  h2s::h2s_upload(p.conn, &p.batch, &p.out);
  EXPECT_EQ(p.out.len, 0u);
  p.frame(h2::kWindowUpdate, 0, 1, "00001388");  // 5000
  ASSERT_TRUE(p.process());
  h2s::h2s_upload(p.conn, &p.batch, &p.out);
  EXPECT_EQ(p.written(), (V{"0/0/1/5000"}));
  // The connection window limits too.
  p.conn->conn_send_window = 100;
  p.frame(h2::kWindowUpdate, 0, 1, "7fff0000");
  ASSERT_TRUE(p.process());
  h2s::h2s_upload(p.conn, &p.batch, &p.out);
  EXPECT_EQ(p.written(), (V{"0/0/1/100"}));
  p.frame(h2::kWindowUpdate, 0, 0, "80000000");  // reserved bit cleared: 0
  p.frame(h2::kWindowUpdate, 0, 0, "00002000");
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.conn->conn_send_window, 8192);
  h2s::h2s_upload(p.conn, &p.batch, &p.out);
  EXPECT_EQ(p.written(), (V{"0/1/1/4900"}));
}

TEST(H2Stream, Settings) {
  Peer p;
  p.open();
  p.open();
  p.frame(h2::kSettings, 0, 0, "0004 0001fffe  0003 0000000a  0001 00000000  0009 12345678  00");
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.written(), (V{"4/1/0/0"}));
  EXPECT_EQ(p.s(0).send_window, 131070);
  EXPECT_EQ(p.s(1).send_window, 131070);
  EXPECT_EQ(p.conn->peer_init_window, 131070);
  EXPECT_EQ(p.conn->peer_max_streams, 10u);
  // A smaller value lowers the windows, below zero too.
  p.s(0).send_window = 100;
  p.frame(h2::kSettings, 0, 0, "0004 00000000");
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.s(0).send_window, 100 - 131070);
  EXPECT_EQ(p.s(1).send_window, 0);

  struct Case {
    const char* value;
    uint32_t frame;
  } sizes[] = {{"00002000", 16384},
               {"01000000", 16384},
               {"00008000", 32768},
               {"00ffffff", 16777215},
               {"00003fff", 16777215}};
  for (const auto& c : sizes) {
    p.frame(h2::kSettings, 0, 0, std::string("0005") + c.value);
    ASSERT_TRUE(p.process());
    EXPECT_EQ(p.conn->peer_max_frame, c.frame) << c.value;
  }
  // An acknowledgement is not answered.
  p.frame(h2::kSettings, h2::kAck, 0, "");
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.out.len, 0u);
  // INITIAL_WINDOW_SIZE above 2^31-1: acknowledged, the rest read, then fatal.
  p.frame(h2::kSettings, 0, 0, "0004 80000000  0003 00000007");
  p.frame(h2::kPing, 0, 0, "0000000000000000");
  EXPECT_FALSE(p.process());
  EXPECT_EQ(p.written(), (V{"4/1/0/0"}));  // the PING behind it is not handled
  EXPECT_EQ(p.conn->peer_max_streams, 7u);
  EXPECT_EQ(p.conn->broken, 1);
}

TEST(H2Stream, Ping) {
  Peer p;
  p.frame(h2::kPing, 0, 0, "0102030405060708");
  p.frame(h2::kPing, h2::kAck, 0, "0102030405060708");
  p.frame(h2::kPing, 0, 0, "01020304050607");
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.written(true), (V{"6/1/0/8/0102030405060708"}));
}

TEST(H2Stream, DataAndWindowUpdates) {
  Peer p;
  p.open();
  p.frame(h2::kHeaders, h2::kEndHeaders, 1, status_block("200"));
  p.frame(h2::kData, 0, 1, Bytes(100, 'd'));
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.written(true), (V{"8/0/1/4/00000064", "8/0/0/4/00000064"}));
  p.frame(h2::kData, h2::kEndStream, 1, Bytes(50, 'e'));
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.written(true), (V{"8/0/0/4/00000032"}));
  EXPECT_EQ(p.s(0).done, 1);
  EXPECT_EQ(p.s(0).resp_body.len, 150u);
  EXPECT_EQ(h2test::text(p.s(0).resp_headers), ":status: 200\r\n");
  EXPECT_TRUE(h2s::h2s_all_finished(&p.batch));
  // Empty DATA without END_STREAM: nothing to return. DATA for an unknown
  // stream still counts for the connection.
  p.frame(h2::kData, 0, 1, "");
  p.frame(h2::kData, 0, 7, Bytes(30, 'x'));
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.written(true), (V{"8/0/0/4/0000001e"}));
}

TEST(H2Stream, PaddedData) {
  Peer p;
  p.open();
  p.frame(h2::kData, h2::kPadded, 1, "03 616263646566 000000");  // length 10, pad 3
  ASSERT_TRUE(p.process());
  EXPECT_EQ(h2test::text(p.s(0).resp_body), "abcdef");
  EXPECT_EQ(p.written(true), (V{"8/0/1/4/0000000a", "8/0/0/4/0000000a"}));
  p.frame(h2::kData, h2::kPadded, 1, "09 000000000000000000");  // pad 9 of 10: empty data
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.s(0).resp_body.len, 6u);
  for (const char* bad : {"0a000000000000000000", "ff000000000000000000", ""}) {
    Peer q;
    q.open();
    q.frame(h2::kData, h2::kPadded, 1, bad);
    EXPECT_FALSE(q.process()) << bad;
    EXPECT_EQ(q.pos, q.recv.len);  // the failing frame is consumed
  }
}

TEST(H2Stream, HeaderBlocks) {
  Peer p;
  p.open();
  p.open();
  p.frame(h2::kHeaders, h2::kEndHeaders, 1, status_block("103", "early"));
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.s(0).got_headers, 0);
  p.frame(h2::kHeaders, h2::kEndHeaders, 1, status_block("200", "final"));
  p.frame(h2::kData, 0, 1, "6869");
  p.frame(h2::kHeaders, h2::kEndHeaders | h2::kEndStream, 1,
          "0003747261"
          "0178");  // trailer
  ASSERT_TRUE(p.process());
  EXPECT_EQ(h2test::text(p.s(0).resp_headers), ":status: 200\r\nx: final\r\n");
  EXPECT_EQ(p.s(0).done, 1);
  EXPECT_FALSE(h2s::h2s_all_finished(&p.batch));

  // A block split over HEADERS and two CONTINUATION frames, with a PING in
  // between, decoded once the last fragment arrives.
  std::string block = status_block("404", "split-value");
  size_t half = block.size() / 2 & ~size_t{1};
  p.frame(h2::kHeaders, h2::kEndStream, 3, block.substr(0, 4));
  p.frame(h2::kPing, 0, 0, "0000000000000000");
  p.frame(h2::kContinuation, 0, 3, block.substr(4, half - 4));
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.s(1).got_headers, 0);
  EXPECT_EQ(p.written(), (V{"6/1/0/8"}));
  p.frame(h2::kContinuation, h2::kEndHeaders, 3, block.substr(half));
  ASSERT_TRUE(p.process());
  EXPECT_EQ(h2test::text(p.s(1).resp_headers), ":status: 404\r\nx: split-value\r\n");
  EXPECT_EQ(p.s(1).done, 1);
  EXPECT_EQ(p.batch.hdr_stream, 0u);
  EXPECT_TRUE(h2s::h2s_all_finished(&p.batch));
}

TEST(H2Stream, PaddedAndPrioritisedHeaders) {
  Peer p;
  p.open();
  std::string block = status_block("200");
  // PADDED and PRIORITY: pad length, 5 priority bytes, fragment, padding.
  p.frame(h2::kHeaders, h2::kEndHeaders | h2::kPadded | h2::kPriorityFlag, 1,
          "02"
          "8000000310" +
              block + "0000");
  ASSERT_TRUE(p.process());
  EXPECT_EQ(h2test::text(p.s(0).resp_headers), ":status: 200\r\n");
  struct Case {
    uint8_t flags;
    const char* payload;
  } bad[] = {
      {h2::kPadded, ""},
      {h2::kPadded, "05 0000"},         // pad beyond the payload
      {h2::kPadded, "03 0000"},         // pad = payload length: start past end
      {h2::kPriorityFlag, "00000000"},  // no room for the priority fields
      {h2::kPadded | h2::kPriorityFlag, "01 0000000000"},
  };
  for (const auto& c : bad) {
    Peer q;
    q.open();
    q.frame(h2::kHeaders, c.flags | h2::kEndHeaders, 1, c.payload);
    EXPECT_FALSE(q.process()) << c.payload;
  }
  Peer q;
  q.open();
  q.frame(h2::kHeaders, h2::kEndHeaders | h2::kPriorityFlag, 1, "0000000000");  // empty fragment
  EXPECT_TRUE(q.process());
}

TEST(H2Stream, BrokenHeaderSequences) {
  {
    Peer p;
    p.open();
    p.open();
    p.frame(h2::kHeaders, 0, 1, "88");
    p.frame(h2::kContinuation, h2::kEndHeaders, 3, "");
    EXPECT_FALSE(p.process());
    EXPECT_EQ(p.conn->broken, 1);
  }
  {
    Peer p;
    p.frame(h2::kContinuation, h2::kEndHeaders, 1, "88");
    EXPECT_FALSE(p.process());
  }
  {
    Peer p;
    p.open();
    p.frame(h2::kHeaders, h2::kEndHeaders, 1, "bf");  // index past the table
    EXPECT_FALSE(p.process());
  }
  {
    Peer p;
    p.frame(h2::kPushPromise, h2::kEndHeaders, 1, "00000002 88");
    EXPECT_FALSE(p.process());
  }
}

TEST(H2Stream, BlocksForOtherStreamsKeepTheTableInStep) {
  Peer p;
  p.open();
  p.frame(h2::kHeaders, h2::kEndHeaders, 99, "88 4003616263 0178");  // inserts abc: x
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.s(0).got_headers, 0);
  EXPECT_EQ(p.batch.hdr_stream, 0u);
  p.frame(h2::kHeaders, h2::kEndHeaders | h2::kEndStream, 1, "88 be");
  ASSERT_TRUE(p.process());
  EXPECT_EQ(h2test::text(p.s(0).resp_headers), ":status: 200\r\nabc: x\r\n");
}

TEST(H2Stream, ResetsAndGoaway) {
  Peer p;
  p.open();
  p.open();
  p.open();
  p.frame(h2::kGoaway, 0, 0, "80000003 00000000 6465627567");
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.conn->goaway, 1);
  EXPECT_EQ(p.conn->goaway_last_stream, 3u);
  EXPECT_EQ(p.s(0).reset + p.s(1).reset, 0);
  EXPECT_EQ(p.s(2).reset, 1);
  EXPECT_EQ(p.s(2).refused, 1);
  p.frame(h2::kRstStream, 0, 1, "00000007");
  p.frame(h2::kRstStream, 0, 3, "00000008");
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.s(0).reset, 1);
  EXPECT_EQ(p.s(0).refused, 1);
  EXPECT_EQ(p.s(1).reset, 1);
  EXPECT_EQ(p.s(1).refused, 0);
  EXPECT_TRUE(h2s::h2s_all_finished(&p.batch));
  // Data for a reset stream is dropped but still counted.
  p.frame(h2::kData, 0, 1, "616263");
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.s(0).resp_body.len, 0u);
  EXPECT_EQ(p.written(), (V{"8/0/0/4"}));

  Peer q;
  q.open();
  q.frame(h2::kGoaway, 0, 0, "00000000 000000");  // too short: ignored
  q.frame(h2::kRstStream, 0, 1, "0000000700");    // not 4 bytes: ignored
  q.frame(h2::kRstStream, 0, 9, "00000007");      // unknown stream
  q.frame(h2::kPriority, 0, 1, "0000000010");
  q.frame(42, 0xFF, 1, "0102");
  ASSERT_TRUE(q.process());
  EXPECT_EQ(q.conn->goaway, 0);
  EXPECT_EQ(q.s(0).reset, 0);
  // A finished stream is not touched by a GOAWAY.
  q.frame(h2::kHeaders, h2::kEndHeaders | h2::kEndStream, 1, "88");
  q.frame(h2::kGoaway, 0, 0, "00000000 00000000");
  ASSERT_TRUE(q.process());
  EXPECT_EQ(q.s(0).reset, 0);
  EXPECT_EQ(q.s(0).done, 1);
}

TEST(H2Stream, PartialAndOversizedFrames) {
  Peer p;
  p.open();
  Bytes whole;
  {
    rt::RtBuf f{};
    h2::h2_frame_head(&f, 11, h2::kData, 0, 1);
    rt::buf_push_bytes(&f, "hello world", 11);
    whole = h2test::bytes(f);
    rt::buf_free(&f);
  }
  rt::buf_push_bytes(&p.recv, whole.data(), 16);  // 16 of 20 bytes
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.pos, 0u);
  EXPECT_EQ(p.out.len, 0u);
  rt::buf_push_bytes(&p.recv, whole.data() + 16, 4);
  rt::buf_push_bytes(&p.recv, "\0\0", 2);  // the start of the next header
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.pos, 20u);
  EXPECT_EQ(h2test::text(p.s(0).resp_body), "hello world");

  Peer q;
  h2::h2_frame_head(&q.recv, 1048577, h2::kData, 0, 1);
  EXPECT_FALSE(q.process());
  EXPECT_EQ(q.pos, 0u);
  Peer r;
  r.open();
  r.frame(h2::kData, 0, 1, Bytes(1048576, 'z'));
  EXPECT_TRUE(r.process());
  EXPECT_EQ(r.s(0).resp_body.len, 1048576u);
  uint64_t beyond = r.recv.len + 5;
  r.pos = beyond;  // a position past the data is left alone
  EXPECT_TRUE(r.process());
  EXPECT_EQ(r.pos, beyond);
}

// Frames on stream 0 that RFC 9113 forbids there are judged only as far as
// the batch's rules go: DATA is counted and dropped, a header block is
// decoded (keeping the table in step) and dropped, a CONTINUATION without
// an open block is fatal.
TEST(H2Stream, FramesOnStreamZero) {
  Peer p;
  p.open();
  p.frame(h2::kData, 0, 0, "616263");
  p.frame(h2::kHeaders, h2::kEndHeaders, 0, "4003616263 0178");
  ASSERT_TRUE(p.process());
  EXPECT_EQ(p.written(true), (V{"8/0/0/4/00000003"}));
  EXPECT_EQ(p.s(0).resp_body.len, 0u);
  EXPECT_EQ(p.conn->dec.entry_count, 1u);
  p.frame(h2::kContinuation, h2::kEndHeaders, 0, "88");
  EXPECT_FALSE(p.process());
}

TEST(H2Stream, FindAndLoad) {
  Peer p;
  p.open();
  p.open();
  EXPECT_EQ(h2s::find_strm(&p.batch, 3), 1u);
  EXPECT_EQ(h2s::find_strm(&p.batch, 5), 16u);
  EXPECT_EQ(h2s::find_strm(&p.batch, 0), 16u);
  const uint8_t b[] = {0, 0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(h2s::ld32(b, 1), 0x12345678u);
  h2s::H2Batch empty;
  h2s::h2s_batch_new(&empty);
  EXPECT_TRUE(h2s::h2s_all_finished(&empty));
  h2s::h2s_batch_free(&empty);
}

}  // namespace
