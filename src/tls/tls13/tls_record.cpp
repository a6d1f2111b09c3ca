// The TLS 1.3 record layer (RFC 8446 section 5): filling the receive buffer
// from the socket, cutting records, opening and sealing them with the
// negotiated AEAD, reassembling handshake messages and writing records and
// alerts. The socket steps and the message reassembly are shared with the
// TLS 1.2 client.
#include "net/dns/udp.h"
#include "std/crypto/chacha.h"
#include "std/crypto/gcm.h"
#include "tls/tls13/tls.h"

namespace tls {

namespace {

constexpr uint16_t kPollIn = 1;
constexpr uint64_t kWaitMs = 60000;  // the wait layer's default time limit
constexpr uint64_t kBreathRead = 5;  // the breathing kind of a wait before a read
constexpr int32_t kIpprotoTcp = 6;
constexpr int32_t kTcpQuickack = 12;

}  // namespace

uint32_t be16(const uint8_t* buf, uint64_t off) {
  return (uint32_t{buf[off]} << 8) | buf[off + 1];
}

uint32_t be24(const uint8_t* buf, uint64_t off) {
  return (uint32_t{buf[off]} << 16) | (uint32_t{buf[off + 1]} << 8) | buf[off + 2];
}

void push16(rt::RtBuf* out, uint32_t value) {
  rt::buf_push(out, static_cast<uint8_t>(value >> 8));
  rt::buf_push(out, static_cast<uint8_t>(value));
}

void push24(rt::RtBuf* out, uint32_t value) {
  rt::buf_push(out, static_cast<uint8_t>(value >> 16));
  push16(out, value & 0xFFFF);
}

void make_nonce(const uint8_t* iv, uint64_t seq, uint8_t* out) {
  rt::mem_copy(out, iv, 12);
  for (int i = 0; i < 8; i++) out[4 + i] ^= static_cast<uint8_t>(seq >> (56 - 8 * i));
}

uint8_t diff_bytes(const uint8_t* a, const uint8_t* b, uint64_t n) {
  uint8_t d = 0;
  for (uint64_t i = 0; i < n; i++) d |= a[i] ^ b[i];
  return d;
}

void compact(rt::RtBuf* b, uint64_t* pos) {
  if (*pos == 0) return;
  uint64_t rest = b->len - *pos;
  if (rest > 0) rt::mem_copy(b->data, b->data + *pos, rest);
  b->len = rest;
  *pos = 0;
}

bool fill_from(net::NetConn* sock, rt::RtBuf* rx, uint64_t* rx_pos, uint64_t need, uint64_t chunk,
               bool quickack, uint8_t* err) {
  *err = 0;
  for (;;) {
    if (rx->len - *rx_pos >= need) return true;
    compact(rx, rx_pos);
    uint64_t have = rx->len;
    rt::buf_grow(rx, have + chunk);
    if (rx->cap < have + chunk) {
      *err = 1;
      return false;
    }
    if (quickack) net::set_int_option(sock->fd, kIpprotoTcp, kTcpQuickack, 1);
    udp::nb_wait(sock->fd, kPollIn, kWaitMs, kBreathRead);
    net::NetResult r = net::read(sock, rx->data + have, chunk);
    if (r.status != 0) {
      *err = 1;
      return false;
    }
    if (r.count == 0) return false;
    rx->len = have + r.count;
  }
}

bool send_all(net::NetConn* sock, const uint8_t* data, uint64_t len) {
  for (uint64_t done = 0; done < len;) {
    net::NetResult r = net::write(sock, data + done, len - done);
    if (r.status != 0 || r.count == 0) return false;
    done += r.count;
  }
  return true;
}

int32_t take_handshake(rt::RtBuf* hs, uint64_t* hs_pos, rt::RtBuf* transcript,
                       uint64_t* handshake_bytes, uint32_t* type, uint64_t* off, uint64_t* len) {
  uint64_t avail = hs->len - *hs_pos;
  if (avail < 4) return 0;
  uint64_t m = be24(hs->data, *hs_pos + 1);
  if (m > kHandshakeMax) return -1;
  if (avail < 4 + m) return 0;
  *type = hs->data[*hs_pos];
  rt::buf_push_bytes(transcript, hs->data + *hs_pos, 4 + m);
  *handshake_bytes += 4 + m;
  *off = *hs_pos + 4;
  *len = m;
  *hs_pos += 4 + m;
  return 1;
}

bool plain_record(rt::RtBuf* out, uint32_t type, const uint8_t* data, uint64_t len) {
  rt::buf_grow(out, 5 + len);
  if (out->cap < 5 + len) return false;
  const uint8_t h[5] = {static_cast<uint8_t>(type), 3, 3, static_cast<uint8_t>(len >> 8),
                        static_cast<uint8_t>(len)};
  rt::buf_push_bytes(out, h, 5);
  rt::buf_push_bytes(out, data, len);
  return true;
}

bool fill(TlsConn* c, uint64_t need, uint8_t* err) {
  return fill_from(c->sock, &c->rx, &c->rx_pos, need, kRecordMax, quickack_get() != 0, err);
}

bool send_raw(TlsConn* c, const uint8_t* data, uint64_t len) {
  return send_all(c->sock, data, len);
}

bool aead_open_suite(const TlsConn* c, const uint8_t* nonce, const uint8_t* aad, uint64_t aad_len,
                     const uint8_t* in, uint64_t in_len, uint8_t* out) {
  if (c->suite == kSuiteAes128Gcm)
    return gcm::gcm_open(c->read_key, c->key_len, nonce, aad, aad_len, in, in_len, out);
  if (c->suite == kSuiteChacha)
    return chacha::aead_open(c->read_key, nonce, aad, aad_len, in, in_len, out);
  return false;
}

bool aead_seal_suite(const TlsConn* c, const uint8_t* nonce, const uint8_t* aad, uint64_t aad_len,
                     const uint8_t* in, uint64_t in_len, uint8_t* out) {
  if (c->suite == kSuiteAes128Gcm)
    return gcm::gcm_seal(c->write_key, c->key_len, nonce, aad, aad_len, in, in_len, out);
  if (c->suite != kSuiteChacha) return false;
  chacha_seal(c->write_key, nonce, aad, aad_len, in, in_len, out);
  return true;
}

void chacha_seal(const uint8_t* key, const uint8_t* nonce, const uint8_t* aad, uint64_t aad_len,
                 const uint8_t* in, uint64_t in_len, uint8_t* out) {
  uint8_t block0[64];
  chacha::chacha20_block(key, nonce, 0, block0);
  chacha::chacha20(key, nonce, 1, in, in_len, out);
  chacha::mac_it(block0, aad, aad_len, out, in_len, out + in_len);
}

uint32_t read_record(TlsConn* c, uint32_t* type) {
  uint8_t err = 0;
  if (!fill(c, 5, &err)) return err != 0 ? kTlsIo : kTlsClosed;
  const uint8_t* h = c->rx.data + c->rx_pos;
  uint32_t t = h[0];
  uint64_t n = be16(h, 3);
  if (n > kRecordMax) return kTlsTooLarge;
  if (!fill(c, 5 + n, &err)) return err != 0 ? kTlsIo : kTlsClosed;
  h = c->rx.data + c->rx_pos;  // fill may have moved the bytes
  c->records_in++;
  c->record.len = 0;
  if (!c->protected_ || t == kChangeCipherSpec) {
    rt::buf_push_bytes(&c->record, h + 5, n);
    *type = t;
    c->rx_pos += 5 + n;
    return 0;
  }
  if (t != kApplicationData) return kTlsProtocol;
  if (n < 17) return kTlsDecrypt;
  uint8_t nonce[12];
  make_nonce(c->read_iv, c->read_seq, nonce);
  rt::buf_grow(&c->record, n);
  if (c->record.cap < n) return kTlsTooLarge;
  if (!aead_open_suite(c, nonce, h, 5, h + 5, n, c->record.data)) return kTlsDecrypt;
  c->read_seq++;
  uint64_t m = n - 16;
  while (m > 0 && c->record.data[m - 1] == 0) m--;  // padding
  if (m == 0) return kTlsProtocol;
  *type = c->record.data[m - 1];
  c->record.len = m - 1;
  c->rx_pos += 5 + n;
  return 0;
}

bool write_record(TlsConn* c, uint32_t type, const uint8_t* data, uint64_t len) {
  rt::RtBuf out{};
  if (!c->protected_) {
    if (!plain_record(&out, type, data, len)) return false;
  } else {
    uint64_t inner_len = len + 1;
    uint64_t total = inner_len + 16;
    rt::RtBuf inner{};
    rt::buf_grow(&inner, inner_len);
    rt::buf_grow(&out, 5 + total);
    if (inner.cap < inner_len || out.cap < 5 + total) {
      rt::buf_free(&inner);
      rt::buf_free(&out);
      return false;
    }
    rt::buf_push_bytes(&inner, data, len);
    rt::buf_push(&inner, static_cast<uint8_t>(type));
    const uint8_t h[5] = {kApplicationData, 3, 3, static_cast<uint8_t>(total >> 8),
                          static_cast<uint8_t>(total)};
    rt::buf_push_bytes(&out, h, 5);
    uint8_t nonce[12];
    make_nonce(c->write_iv, c->write_seq, nonce);
    bool sealed = aead_seal_suite(c, nonce, h, 5, inner.data, inner_len, out.data + 5);
    rt::buf_free(&inner);
    if (!sealed) {
      rt::buf_free(&out);
      return false;
    }
    out.len = 5 + total;
    c->write_seq++;
  }
  bool sent = send_raw(c, out.data, out.len);
  rt::buf_free(&out);
  if (sent) c->records_out++;
  return sent;
}

uint32_t next_handshake(TlsConn* c, uint32_t* type, uint64_t* off, uint64_t* len) {
  for (;;) {
    int32_t got =
        take_handshake(&c->hs, &c->hs_pos, &c->transcript, &c->handshake_bytes, type, off, len);
    if (got < 0) return kTlsTooLarge;
    if (got > 0) return 0;
    compact(&c->hs, &c->hs_pos);
    uint32_t t = 0;
    uint32_t st = read_record(c, &t);
    if (st != 0) return st;
    if (t == kChangeCipherSpec) continue;
    if (t == kAlert) {
      if (c->record.len >= 2) c->alert_desc = c->record.data[1];
      return kTlsAlert;
    }
    if (t != kHandshake) return kTlsProtocol;
    rt::buf_push_bytes(&c->hs, c->record.data, c->record.len);
  }
}

bool send_alert(TlsConn* c, uint8_t level, uint8_t description) {
  const uint8_t body[2] = {level, description};
  return write_record(c, kAlert, body, 2);
}

}  // namespace tls
