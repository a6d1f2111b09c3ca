// The TLS 1.3 connection record and record layer over a socket pair: the
// test plays the server with a second record whose keys mirror the
// client's, so every record limit, the AEAD protection, padding, handshake
// reassembly and the application-data operations are checked byte for
// byte.
#include "tls/tls13/tls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tls/tls_pair.h"

namespace {

using tls::TlsConn;
using tls_pair::U;

using tls_pair::handshake_msg;
using tls_pair::header;
using tls_pair::record_lengths;

// The client and its mirror server, both protected with the same suite
// when one is given.
struct Pair : tls_pair::PairBase<TlsConn, tls::tls_new> {
  explicit Pair(uint32_t suite = 0) {
    if (suite != 0) protect(suite);
  }
  void protect(uint32_t suite) {
    for (TlsConn* c : {&client, &server}) {
      c->suite = suite;
      c->key_len = suite == tls::kSuiteChacha ? 32 : 16;
      c->protected_ = true;
    }
    tls_pair::mirror_keys(&client, &server);
  }
  // A protected record from the server whose inner plaintext is given whole
  // (content, type byte, padding).
  void send_inner(const std::string& inner) {
    uint64_t total = inner.size() + 16;
    std::string rec = header(23, total);
    rec.resize(5 + total);
    uint8_t nonce[12];
    tls::make_nonce(server.write_iv, server.write_seq++, nonce);
    ASSERT_TRUE(tls::aead_seal_suite(&server, nonce, U(rec), 5, U(inner), inner.size(),
                                     reinterpret_cast<uint8_t*>(rec.data() + 5)));
    ASSERT_TRUE(send_raw(rec));
  }
  void from_server(uint32_t type, const std::string& data) {
    ASSERT_TRUE(tls::write_record(&server, type, U(data), data.size()));
  }
};

TEST(TlsConn, InitAndErrors) {
  TlsConn c;
  tls::tls_new(&c);
  EXPECT_EQ(c.verify_reason, 1u);
  EXPECT_EQ(tls::tls_gepuffert(&c), 0u);
  std::string host(256, 'h');
  EXPECT_FALSE(tls::tls_init(&c, nullptr, nullptr, U(host), 256, 7));
  EXPECT_EQ(c.host_len, 0u);
  EXPECT_EQ(c.now, 0u);
  EXPECT_TRUE(tls::tls_init(&c, nullptr, nullptr, U(host), 255, 7));
  EXPECT_EQ(c.host_len, 255u);

  const char* names[] = {"Io",       "Closed",  "Protocol",    "Version",     "Group",
                         "Suite",    "Retry",   "Alert",       "Certificate", "Signature",
                         "Finished", "Decrypt", "Unsupported", "TooLarge",    "Random"};
  for (uint32_t e = 1; e <= 15; e++) {
    rt::RtBuf out{};
    tls::tls_err_name(e, &out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data), out.len), names[e - 1]);
    EXPECT_EQ(tls::tls_err_num(e), e);
    rt::buf_free(&out);
  }
  rt::RtBuf out{};
  uint8_t flag = 0;
  EXPECT_EQ(tls::tls_fail_into(&out, tls::kTlsClosed, &flag), 0u);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(tls::tls_fail_len(&out, tls::kTlsCertificate, &flag), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data), out.len), "ERRClosed\nERRCertificate\n");
  rt::buf_free(&out);
}

TEST(TlsRecord, LengthLimit) {
  Pair p;
  ASSERT_TRUE(p.send_raw(header(22, 16640) + std::string(16640, 'x')));
  uint32_t type = 0;
  EXPECT_EQ(tls::read_record(&p.client, &type), 0u);
  EXPECT_EQ(type, 22u);
  EXPECT_EQ(p.client.record.len, 16640u);
  // Only the header of the next record is there: it is refused unread.
  ASSERT_TRUE(p.send_raw(header(22, 16641)));
  EXPECT_EQ(tls::read_record(&p.client, &type), tls::kTlsTooLarge);
  EXPECT_EQ(p.client.records_in, 1u);
}

TEST(TlsRecord, EndOfStreamInsideARecord) {
  Pair p;
  ASSERT_TRUE(p.send_raw(header(22, 10) + "abc"));
  p.end_server();
  uint32_t type = 0;
  EXPECT_EQ(tls::read_record(&p.client, &type), tls::kTlsClosed);
  Pair q;
  ASSERT_TRUE(q.send_raw("\x16\x03"));
  q.end_server();
  EXPECT_EQ(tls::read_record(&q.client, &type), tls::kTlsClosed);
}

TEST(TlsRecord, ProtectedRecordShapes) {
  for (uint32_t suite : {tls::kSuiteAes128Gcm, tls::kSuiteChacha}) {
    Pair p(suite);
    uint32_t type = 0;
    p.send_inner(std::string(1, 23));  // 17 bytes: only the type
    EXPECT_EQ(tls::read_record(&p.client, &type), 0u);
    EXPECT_EQ(type, 23u);
    EXPECT_EQ(p.client.record.len, 0u);
    p.send_inner("abc" + std::string(1, 22) + std::string(100, '\0'));
    EXPECT_EQ(tls::read_record(&p.client, &type), 0u);
    EXPECT_EQ(type, 22u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.client.record.data), p.client.record.len),
              "abc");
    EXPECT_EQ(p.client.read_seq, 2u);
    p.send_inner(std::string(20, '\0'));
    EXPECT_EQ(tls::read_record(&p.client, &type), tls::kTlsProtocol);
  }
  Pair p(tls::kSuiteAes128Gcm);
  uint32_t type = 0;
  ASSERT_TRUE(p.send_raw(header(23, 16) + std::string(16, 'x')));
  EXPECT_EQ(tls::read_record(&p.client, &type), tls::kTlsDecrypt);
  Pair q(tls::kSuiteChacha);
  ASSERT_TRUE(q.send_raw(header(23, 40) + std::string(40, 'x')));
  EXPECT_EQ(tls::read_record(&q.client, &type), tls::kTlsDecrypt);
  EXPECT_EQ(q.client.read_seq, 0u);
}

TEST(TlsRecord, UnprotectedRecordsOnceProtected) {
  Pair p(tls::kSuiteAes128Gcm);
  ASSERT_TRUE(p.send_raw(header(20, 1) + "\x01"));
  p.from_server(22, handshake_msg(8, 2));
  uint32_t type = 0;
  uint64_t off = 0;
  uint64_t len = 0;
  EXPECT_EQ(tls::next_handshake(&p.client, &type, &off, &len), 0u);
  EXPECT_EQ(type, 8u);
  EXPECT_EQ(len, 2u);
  EXPECT_EQ(p.client.records_in, 2u) << "the change_cipher_spec record was read and skipped";
  ASSERT_TRUE(p.send_raw(header(21, 2) + "\x02\x28"));
  EXPECT_EQ(tls::read_record(&p.client, &type), tls::kTlsProtocol);
}

TEST(TlsRecord, HandshakeReassembly) {
  Pair p(tls::kSuiteChacha);
  std::string cert = handshake_msg(11, 20000);
  p.from_server(22, cert.substr(0, 16000));
  p.from_server(22, cert.substr(16000) + handshake_msg(15, 5) + handshake_msg(20, 3));
  uint32_t type = 0;
  uint64_t off = 0;
  uint64_t len = 0;
  ASSERT_EQ(tls::next_handshake(&p.client, &type, &off, &len), 0u);
  EXPECT_EQ(type, 11u);
  EXPECT_EQ(len, 20000u);
  EXPECT_EQ(p.client.hs.data[off + 19999], 'm');
  ASSERT_EQ(tls::next_handshake(&p.client, &type, &off, &len), 0u);
  EXPECT_EQ(type, 15u);
  uint64_t records = p.client.records_in;
  ASSERT_EQ(tls::next_handshake(&p.client, &type, &off, &len), 0u);
  EXPECT_EQ(type, 20u);
  EXPECT_EQ(p.client.records_in, records) << "no further record was read";
  EXPECT_EQ(p.client.transcript.len, 20004u + 9 + 7);
  EXPECT_EQ(p.client.handshake_bytes, 20004u + 9 + 7);
  // A message announcing more than 64 KiB.
  p.from_server(22, std::string("\x0b\x01\x00\x01", 4));
  EXPECT_EQ(tls::next_handshake(&p.client, &type, &off, &len), tls::kTlsTooLarge);
  Pair q;
  q.from_server(22, std::string("\x0b\x01\x00\x00", 4) + std::string(100, 'x'));
  q.end_server();
  EXPECT_EQ(tls::next_handshake(&q.client, &type, &off, &len), tls::kTlsClosed)
      << "65536 bytes are allowed and awaited";
}

TEST(TlsRecord, AlertsAndOtherTypesDuringTheHandshake) {
  Pair p;
  p.from_server(21, "\x02\x28");
  uint32_t type = 0;
  uint64_t off = 0;
  uint64_t len = 0;
  EXPECT_EQ(tls::next_handshake(&p.client, &type, &off, &len), tls::kTlsAlert);
  EXPECT_EQ(p.client.alert_desc, 40u);
  Pair q;
  q.from_server(23, "data");
  EXPECT_EQ(tls::next_handshake(&q.client, &type, &off, &len), tls::kTlsProtocol);
}

TEST(TlsRecord, SealingAndSequenceNumbers) {
  uint64_t lens[2] = {0, 0};
  int i = 0;
  for (uint32_t suite : {tls::kSuiteAes128Gcm, tls::kSuiteChacha}) {
    Pair p(suite);
    std::string data(100, 'd');
    ASSERT_TRUE(tls::write_record(&p.client, 23, U(data), data.size()));
    ASSERT_TRUE(tls::write_record(&p.client, 21, U(data), 2));
    EXPECT_EQ(p.client.write_seq, 2u);
    EXPECT_EQ(p.client.records_out, 2u);
    std::string sent = p.client_sent();
    lens[i++] = record_lengths(sent)[0];
    EXPECT_EQ(sent[0], 23);
    EXPECT_EQ(sent[5 + 117], 23) << "every protected record is application_data outside";
    // The server side opens both, with their inner types.
    ASSERT_TRUE(p.to_server(sent));
    uint32_t type = 0;
    EXPECT_EQ(tls::read_record(&p.server, &type), 0u);
    EXPECT_EQ(type, 23u);
    EXPECT_EQ(p.server.record.len, 100u);
    EXPECT_EQ(tls::read_record(&p.server, &type), 0u);
    EXPECT_EQ(type, 21u);
  }
  EXPECT_EQ(lens[0], 117u);
  EXPECT_EQ(lens[1], 117u);
  uint8_t iv[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  uint8_t nonce[12];
  tls::make_nonce(iv, 2, nonce);
  EXPECT_EQ(nonce[11], 12 ^ 2);
  EXPECT_EQ(nonce[10], 11);
  tls::make_nonce(iv, 0x0102030405060708, nonce);
  EXPECT_EQ(nonce[4], 5 ^ 1);
  EXPECT_EQ(nonce[3], 4);
}

TEST(TlsRecord, TamperedRecordIsRefused) {
  Pair p(tls::kSuiteAes128Gcm);
  std::string data = "hello";
  ASSERT_TRUE(tls::write_record(&p.server, 23, U(data), data.size()));
  std::string rec;
  char buf[256];
  ssize_t n = recv(p.fds[0], buf, sizeof buf, 0);
  rec.assign(buf, static_cast<size_t>(n));
  rec[8] ^= 1;
  ASSERT_TRUE(p.send_raw(rec));
  uint32_t type = 0;
  EXPECT_EQ(tls::read_record(&p.client, &type), tls::kTlsDecrypt);
  EXPECT_EQ(p.client.read_seq, 0u);
}

TEST(TlsApp, ReadsInPieces) {
  Pair p(tls::kSuiteChacha);
  p.client.established = true;
  p.from_server(23, "0123456789abcdefghijklmno");
  uint8_t buf[32];
  tls::TlsIo r = tls::tls_read(&p.client, buf, 10);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.count, 10u);
  EXPECT_EQ(tls::tls_gepuffert(&p.client), 15u);
  r = tls::tls_read(&p.client, buf, 0);
  EXPECT_EQ(r.count, 0u);
  EXPECT_FALSE(p.client.closed);
  r = tls::tls_read(&p.client, buf, 32);
  EXPECT_EQ(r.count, 15u);
  EXPECT_EQ(buf[14], 'o');
  EXPECT_EQ(tls::tls_gepuffert(&p.client), 0u);
  // Post-handshake messages and empty records are passed over.
  p.from_server(22, handshake_msg(4, 10));
  p.from_server(23, "");
  p.from_server(23, "x");
  r = tls::tls_read(&p.client, buf, 32);
  EXPECT_EQ(r.count, 1u);
  // close_notify: the end, and the socket is not touched again.
  p.from_server(21, std::string("\x01\x00", 2));
  r = tls::tls_read(&p.client, buf, 32);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.count, 0u);
  EXPECT_FALSE(tls::tls_truncated(&p.client));
  p.from_server(23, "late");
  uint64_t records = p.client.records_in;
  r = tls::tls_read(&p.client, buf, 32);
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(p.client.records_in, records);
}

TEST(TlsApp, EndingsOfTheStream) {
  uint8_t buf[16];
  {
    Pair p(tls::kSuiteAes128Gcm);
    p.end_server();
    tls::TlsIo r = tls::tls_read(&p.client, buf, 16);
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(r.count, 0u);
    EXPECT_TRUE(tls::tls_truncated(&p.client));
  }
  {
    Pair p(tls::kSuiteAes128Gcm);
    p.from_server(21, "\x02\x14");
    tls::TlsIo r = tls::tls_read(&p.client, buf, 16);
    EXPECT_EQ(r.status, tls::kTlsAlert);
    EXPECT_EQ(tls::tls_alert_desc(&p.client), 20u);
    r = tls::tls_read(&p.client, buf, 16);
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(r.count, 0u);
  }
  {
    Pair p(tls::kSuiteAes128Gcm);
    p.from_server(21, "\x02");
    tls::TlsIo r = tls::tls_read(&p.client, buf, 16);
    EXPECT_EQ(r.status, 0u) << "a one-byte alert ends the stream like a close_notify";
    EXPECT_EQ(r.count, 0u);
  }
  {
    Pair p(tls::kSuiteAes128Gcm);
    ASSERT_TRUE(p.send_raw(header(23, 30) + "abc"));
    p.end_server();
    EXPECT_EQ(tls::tls_read(&p.client, buf, 16).status, tls::kTlsClosed);
  }
}

TEST(TlsApp, WritesAndClose) {
  Pair p(tls::kSuiteAes128Gcm);
  std::string big(40000, 'w');
  EXPECT_EQ(tls::tls_write(&p.client, U(big), big.size()), tls::kTlsProtocol);
  EXPECT_EQ(p.client_sent(), "");
  tls::tls_close(&p.client);
  EXPECT_EQ(p.client_sent(), "") << "no close_notify before the handshake completed";
  Pair q(tls::kSuiteAes128Gcm);
  q.client.established = true;
  EXPECT_EQ(tls::tls_write(&q.client, U(big), big.size()), 0u);
  EXPECT_EQ(tls::tls_write(&q.client, U(big), 0), 0u);
  std::vector<uint64_t> lens = record_lengths(q.client_sent());
  ASSERT_EQ(lens.size(), 3u);
  EXPECT_EQ(lens[0], 16384u + 17);
  EXPECT_EQ(lens[1], 16384u + 17);
  EXPECT_EQ(lens[2], 7232u + 17);
  tls::tls_close(&q.client);
  tls::tls_close(&q.client);
  std::string sent = q.client_sent();
  EXPECT_EQ(record_lengths(sent), std::vector<uint64_t>{2 + 17});
  // The alert is the fourth record the client sealed.
  q.server.read_seq = 3;
  ASSERT_TRUE(q.to_server(sent));
  uint32_t type = 0;
  ASSERT_EQ(tls::read_record(&q.server, &type), 0u);
  EXPECT_EQ(type, 21u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(q.server.record.data), q.server.record.len),
            std::string("\x01\x00", 2));
}

}  // namespace
