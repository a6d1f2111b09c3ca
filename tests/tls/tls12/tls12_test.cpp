// The TLS 1.2 connection record and record layer over a socket pair, with a
// mirror "server" record whose keys are the client's reversed: record
// limits, both AEAD constructions, handshake reassembly, the
// application-data operations and the error names.
#include "tls/tls12/tls12.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tls/tls_pair.h"

namespace {

using tls12::Tls12Conn;
using tls_pair::U;

using tls_pair::header;
using tls_pair::record_lengths;

std::string msg(uint8_t type, uint64_t len) {
  return tls_pair::handshake_msg(type, len);
}

// The client and its mirror server; protected with AES-128-GCM (0) or
// ChaCha20-Poly1305 (1) when asked.
struct Pair : tls_pair::PairBase<Tls12Conn, tls12::tls12_new> {
  explicit Pair(int chacha = -1) {
    if (chacha >= 0) protect(chacha != 0);
  }
  void protect(bool chacha) {
    for (Tls12Conn* c : {&client, &server}) {
      c->chacha = chacha ? 1 : 0;
      c->key_len = chacha ? 32 : 16;
      c->read_protected = c->write_protected = 1;
    }
    tls_pair::mirror_keys(&client, &server);
  }
  void from_server(uint32_t type, const std::string& d) {
    ASSERT_TRUE(tls12::write_record(&server, type, U(d), d.size()));
  }
};

TEST(Tls12Conn, InitAndErrors) {
  Tls12Conn c;
  tls12::tls12_new(&c);
  EXPECT_EQ(c.key_len, 16u);
  EXPECT_EQ(c.group, 29u);
  EXPECT_EQ(c.verify_reason, 1u);
  EXPECT_EQ(tls12::tls12_gepuffert(&c), 0u);
  std::string host(256, 'h');
  EXPECT_FALSE(tls12::tls12_init(&c, nullptr, nullptr, U(host), 256, 9));
  EXPECT_EQ(c.host_len, 0u);
  EXPECT_TRUE(tls12::tls12_init(&c, nullptr, nullptr, U(host), 255, 9));
  const char* names[] = {"Io",      "Closed",      "Protocol",    "Version",   "Group",
                         "Suite",   "Alert",       "Certificate", "Signature", "Finished",
                         "Decrypt", "Unsupported", "TooLarge",    "Random"};
  for (uint32_t e = 1; e <= 14; e++) {
    rt::RtBuf out{};
    tls12::tls12_err_name(e, &out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data), out.len), names[e - 1]);
    rt::buf_free(&out);
  }
  EXPECT_EQ(tls12::tls12_err_num(0), 14u);
  EXPECT_EQ(tls12::tls12_err_num(15), 14u);
  EXPECT_EQ(tls12::tls12_err_num(7), 7u);
  rt::RtBuf out{};
  uint8_t flag = 0;
  tls12::tls12_err_name(0, &out);
  EXPECT_EQ(tls12::tls12_fail_into(&out, 11, &flag), 0u);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data), out.len), "RandomERRDecrypt\n");
  rt::buf_free(&out);
}

TEST(Tls12Record, Limits) {
  Pair p;
  ASSERT_TRUE(p.send_raw(header(22, 18432, 1) + std::string(18432, 'x')));
  uint32_t type = 0;
  EXPECT_EQ(tls12::read_record(&p.client, &type), 0u) << "version 03 01 is read like 03 03";
  EXPECT_EQ(p.client.record.len, 18432u);
  ASSERT_TRUE(p.send_raw(header(22, 18433)));
  EXPECT_EQ(tls12::read_record(&p.client, &type), tls12::kTls12TooLarge);
  Pair q;
  ASSERT_TRUE(q.send_raw("\x16\x03\x03"));
  q.end_server();
  EXPECT_EQ(tls12::read_record(&q.client, &type), tls12::kTls12Closed);
}

TEST(Tls12Record, ProtectedShapes) {
  struct Case {
    bool chacha;
    uint64_t empty;  // the smallest record, an empty payload
  };
  for (const Case& k : {Case{false, 24}, Case{true, 16}}) {
    Pair p(k.chacha ? 1 : 0);
    ASSERT_TRUE(tls12::write_record(&p.server, 23, U(std::string()), 0));
    uint32_t type = 0;
    ASSERT_EQ(tls12::read_record(&p.client, &type), 0u);
    EXPECT_EQ(p.client.record.len, 0u);
    EXPECT_EQ(p.client.records_in, 1u);
    // One byte short of the smallest record.
    ASSERT_TRUE(p.send_raw(header(23, k.empty - 1) + std::string(k.empty - 1, 'z')));
    EXPECT_EQ(tls12::read_record(&p.client, &type), tls12::kTls12Decrypt);
    EXPECT_EQ(p.client.read_seq, 1u);
  }
}

TEST(Tls12Record, SealedSizesAndNonces) {
  std::string data(100, 'd');
  {
    Pair p;
    ASSERT_TRUE(tls12::write_record(&p.client, 23, U(data), 100));
    EXPECT_EQ(record_lengths(p.client_sent()), std::vector<uint64_t>{100});
  }
  for (bool chacha : {false, true}) {
    Pair p(chacha ? 1 : 0);
    ASSERT_TRUE(tls12::write_record(&p.client, 23, U(data), 100));
    ASSERT_TRUE(tls12::write_record(&p.client, 22, U(data), 10));
    std::string sent = p.client_sent();
    std::vector<uint64_t> lens = record_lengths(sent);
    ASSERT_EQ(lens.size(), 2u);
    EXPECT_EQ(lens[0], chacha ? 116u : 124u);
    if (!chacha) {
      EXPECT_EQ(sent.substr(5, 8), std::string(8, '\0')) << "explicit nonce = write_seq 0";
      EXPECT_EQ(sent.substr(5 + 124 + 5, 8), std::string("\0\0\0\0\0\0\0\x01", 8));
    }
    ASSERT_TRUE(p.to_server(sent));
    uint32_t type = 0;
    ASSERT_EQ(tls12::read_record(&p.server, &type), 0u);
    EXPECT_EQ(type, 23u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.server.record.data), p.server.record.len),
              data);
    ASSERT_EQ(tls12::read_record(&p.server, &type), 0u);
    EXPECT_EQ(type, 22u);
    EXPECT_EQ(p.server.record.len, 10u);
  }
  uint8_t aad[13];
  tls12::make_aad(0x0102, 23, 0x0304, aad);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(aad), 13),
            std::string("\0\0\0\0\0\0\x01\x02\x17\x03\x03\x03\x04", 13));
  uint8_t iv[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  uint8_t expl[8] = {0xA, 0xB, 0xC, 0xD, 0xE, 0xF, 0x10, 0x11};
  uint8_t nonce[12];
  tls12::gcm_nonce(iv, expl, nonce);
  EXPECT_EQ(nonce[3], 4);
  EXPECT_EQ(nonce[4], 0xA);
  tls12::chacha_nonce(iv, 1, nonce);
  EXPECT_EQ(nonce[11], 12 ^ 1);
  EXPECT_EQ(nonce[3], 4);
}

TEST(Tls12Record, HandshakeReassembly) {
  Pair p;
  std::string big = msg(11, 3000);
  p.from_server(22, big.substr(0, 1000));
  p.from_server(22, big.substr(1000, 1000));
  p.from_server(22, big.substr(2000) + msg(12, 5) + msg(14, 0));
  uint32_t type = 0;
  uint64_t off = 0;
  uint64_t len = 0;
  ASSERT_EQ(tls12::next_handshake(&p.client, &type, &off, &len), 0u);
  EXPECT_EQ(type, 11u);
  EXPECT_EQ(len, 3000u);
  EXPECT_EQ(p.client.records_in, 3u);
  ASSERT_EQ(tls12::next_handshake(&p.client, &type, &off, &len), 0u);
  EXPECT_EQ(type, 12u);
  ASSERT_EQ(tls12::next_handshake(&p.client, &type, &off, &len), 0u);
  EXPECT_EQ(type, 14u);
  EXPECT_EQ(p.client.records_in, 3u);
  EXPECT_EQ(p.client.handshake_bytes, 3004u + 9 + 4);
  EXPECT_EQ(p.client.transcript.len, 3004u + 9 + 4);
  // The server's change_cipher_spec switches opening on, from sequence 0.
  p.from_server(20, "\x01");
  p.protect(false);
  p.client.read_protected = 0;
  p.client.read_seq = 7;
  p.from_server(22, msg(20, 12));
  ASSERT_EQ(tls12::next_handshake(&p.client, &type, &off, &len), 0u);
  EXPECT_EQ(type, 20u);
  EXPECT_EQ(p.client.read_protected, 1);
  EXPECT_EQ(p.client.read_seq, 1u);
}

TEST(Tls12Record, HandshakeFailures) {
  uint32_t type = 0;
  uint64_t off = 0;
  uint64_t len = 0;
  {
    Pair p;
    p.from_server(22, std::string("\x0b\x01\x00\x01", 4));
    EXPECT_EQ(tls12::next_handshake(&p.client, &type, &off, &len), tls12::kTls12TooLarge);
  }
  {
    Pair p;
    p.from_server(22, std::string("\x0b\x01\x00\x00", 4));
    p.end_server();
    EXPECT_EQ(tls12::next_handshake(&p.client, &type, &off, &len), tls12::kTls12Closed)
        << "65536 bytes are allowed and awaited";
  }
  {
    Pair p;
    p.from_server(23, "app");
    EXPECT_EQ(tls12::next_handshake(&p.client, &type, &off, &len), tls12::kTls12Protocol);
  }
  {
    Pair p;
    p.from_server(21, "\x02\x28");
    EXPECT_EQ(tls12::next_handshake(&p.client, &type, &off, &len), tls12::kTls12Alert);
    EXPECT_EQ(p.client.alert_desc, 40u);
  }
}

TEST(Tls12App, Reads) {
  Pair p(1);
  p.from_server(23, "0123456789abcdefghijklmno");
  uint8_t buf[32];
  EXPECT_EQ(tls12::tls12_read(&p.client, buf, 10).count, 10u);
  EXPECT_EQ(tls12::tls12_read(&p.client, buf, 10).count, 10u);
  EXPECT_EQ(tls12::tls12_gepuffert(&p.client), 5u);
  EXPECT_EQ(tls12::tls12_read(&p.client, buf, 10).count, 5u);
  EXPECT_EQ(tls12::tls12_gepuffert(&p.client), 0u);
  p.from_server(22, msg(0, 0));  // a HelloRequest: dropped
  p.from_server(23, "");
  p.from_server(23, "z");
  EXPECT_EQ(tls12::tls12_read(&p.client, buf, 10).count, 1u);
  p.from_server(21, std::string("\x01\x00", 2));
  tls::TlsIo r = tls12::tls12_read(&p.client, buf, 10);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(tls12::tls12_read(&p.client, buf, 10).count, 0u);
  tls12::tls12_close(&p.client);
  EXPECT_EQ(p.client_sent(), "") << "no close_notify after the peer's";
}

TEST(Tls12App, AlertsAndEnds) {
  uint8_t buf[8];
  {
    Pair p(0);
    p.from_server(21, "\x02\x28");
    EXPECT_EQ(tls12::tls12_read(&p.client, buf, 8).status, tls12::kTls12Alert);
    EXPECT_EQ(tls12::tls12_alert_desc(&p.client), 40u);
    tls::TlsIo r = tls12::tls12_read(&p.client, buf, 8);
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(r.count, 0u);
  }
  {
    Pair p(0);
    p.client.alert_desc = 99;
    p.from_server(21, "\x02");
    EXPECT_EQ(tls12::tls12_read(&p.client, buf, 8).status, tls12::kTls12Alert);
    EXPECT_EQ(p.client.alert_desc, 99u);
  }
  {
    Pair p(0);
    p.end_server();
    EXPECT_EQ(tls12::tls12_read(&p.client, buf, 8).status, tls12::kTls12Closed);
    EXPECT_FALSE(tls12::tls12_truncated(&p.client));
  }
}

TEST(Tls12App, WritesAndClose) {
  Pair p(0);
  std::string big(40000, 'w');
  EXPECT_EQ(tls12::tls12_write(&p.client, U(big), big.size()), tls12::kTls12Protocol);
  EXPECT_EQ(p.client_sent(), "");
  p.client.established = 1;
  EXPECT_EQ(tls12::tls12_write(&p.client, U(big), big.size()), 0u);
  EXPECT_EQ(record_lengths(p.client_sent()),
            (std::vector<uint64_t>{16384 + 24, 16384 + 24, 7232 + 24}));
  EXPECT_EQ(tls12::tls12_write(&p.client, U(big), 16384), 0u);
  EXPECT_EQ(record_lengths(p.client_sent()), std::vector<uint64_t>{16384 + 24});
  tls12::tls12_close(&p.client);
  tls12::tls12_close(&p.client);
  EXPECT_EQ(record_lengths(p.client_sent()), std::vector<uint64_t>{2 + 24});
}

}  // namespace
