// The TLS 1.2 record layer (RFC 5246 section 6.2): records cut from the
// receive buffer, AEAD protection with AES-128-GCM as RFC 5288 applies it
// (explicit 8-byte nonce) or ChaCha20-Poly1305 as RFC 7905 applies it
// (nonce from the sequence number), and handshake message reassembly.
#include "std/crypto/chacha.h"
#include "std/crypto/gcm.h"
#include "tls/tls12/tls12.h"

namespace tls12 {

void put_be64(uint8_t* bytes, uint64_t off, uint64_t value) {
  for (int i = 0; i < 8; i++) bytes[off + i] = static_cast<uint8_t>(value >> (56 - 8 * i));
}

void make_aad(uint64_t seq, uint32_t type, uint64_t len, uint8_t* out) {
  put_be64(out, 0, seq);
  out[8] = static_cast<uint8_t>(type);
  out[9] = 3;
  out[10] = 3;
  out[11] = static_cast<uint8_t>(len >> 8);
  out[12] = static_cast<uint8_t>(len);
}

void chacha_nonce(const uint8_t* iv, uint64_t seq, uint8_t* out) {
  tls::make_nonce(iv, seq, out);
}

void gcm_nonce(const uint8_t* iv, const uint8_t* explicit_nonce, uint8_t* out) {
  rt::mem_copy(out, iv, 4);
  rt::mem_copy(out + 4, explicit_nonce, 8);
}

bool fill(Tls12Conn* c, uint64_t need, uint8_t* err) {
  return tls::fill_from(c->sock, &c->rx, &c->rx_pos, need, kRecordMax, false, err);
}

bool send_raw(Tls12Conn* c, const uint8_t* data, uint64_t len) {
  return tls::send_all(c->sock, data, len);
}

uint32_t read_record(Tls12Conn* c, uint32_t* type) {
  uint8_t err = 0;
  if (!fill(c, 5, &err)) return err != 0 ? kTls12Io : kTls12Closed;
  const uint8_t* h = c->rx.data + c->rx_pos;
  uint32_t t = h[0];
  uint64_t n = be16(h, 3);
  if (n > kRecordMax) return kTls12TooLarge;
  if (!fill(c, 5 + n, &err)) return err != 0 ? kTls12Io : kTls12Closed;
  h = c->rx.data + c->rx_pos;
  c->records_in++;
  c->record.len = 0;
  if (!c->read_protected) {
    rt::buf_push_bytes(&c->record, h + 5, n);
    *type = t;
    c->rx_pos += 5 + n;
    return 0;
  }
  uint8_t nonce[12];
  const uint8_t* ct = h + 5;
  uint64_t ct_len = n;
  if (c->chacha) {
    if (n < 16) return kTls12Decrypt;
    chacha_nonce(c->read_iv, c->read_seq, nonce);
  } else {
    if (n < 24) return kTls12Decrypt;
    gcm_nonce(c->read_iv, ct, nonce);
    ct += 8;
    ct_len -= 8;
  }
  uint64_t pt_len = ct_len - 16;
  uint8_t aad[13];
  make_aad(c->read_seq, t, pt_len, aad);
  rt::buf_grow(&c->record, ct_len);
  if (c->record.cap < ct_len) return kTls12TooLarge;
  bool ok = c->chacha ? chacha::aead_open(c->read_key, nonce, aad, 13, ct, ct_len, c->record.data)
                      : gcm::gcm_open(c->read_key, c->key_len, nonce, aad, 13, ct, ct_len,
                                      c->record.data);
  if (!ok) return kTls12Decrypt;
  c->read_seq++;
  c->record.len = pt_len;
  *type = t;
  c->rx_pos += 5 + n;
  return 0;
}

bool write_record(Tls12Conn* c, uint32_t type, const uint8_t* data, uint64_t len) {
  rt::RtBuf out{};
  if (!c->write_protected) {
    if (!tls::plain_record(&out, type, data, len)) return false;
  } else {
    uint8_t aad[13];
    make_aad(c->write_seq, type, len, aad);
    uint8_t nonce[12];
    uint8_t explicit_nonce[8];
    uint64_t extra = 0;
    if (c->chacha) {
      chacha_nonce(c->write_iv, c->write_seq, nonce);
    } else {
      put_be64(explicit_nonce, 0, c->write_seq);
      gcm_nonce(c->write_iv, explicit_nonce, nonce);
      extra = 8;
    }
    uint64_t rec_len = extra + len + 16;
    rt::buf_grow(&out, 5 + rec_len);
    if (out.cap < 5 + rec_len) {
      rt::buf_free(&out);
      return false;
    }
    const uint8_t h[5] = {static_cast<uint8_t>(type), 3, 3, static_cast<uint8_t>(rec_len >> 8),
                          static_cast<uint8_t>(rec_len)};
    rt::buf_push_bytes(&out, h, 5);
    if (extra != 0) rt::buf_push_bytes(&out, explicit_nonce, 8);
    uint8_t* sealed = out.data + out.len;
    if (c->chacha) {
      tls::chacha_seal(c->write_key, nonce, aad, 13, data, len, sealed);
    } else if (!gcm::gcm_seal(c->write_key, c->key_len, nonce, aad, 13, data, len, sealed)) {
      rt::buf_free(&out);
      return false;
    }
    out.len += len + 16;
    c->write_seq++;
  }
  bool sent = send_raw(c, out.data, out.len);
  rt::buf_free(&out);
  if (sent) c->records_out++;
  return sent;
}

uint32_t next_handshake(Tls12Conn* c, uint32_t* type, uint64_t* off, uint64_t* len) {
  for (;;) {
    int32_t got = tls::take_handshake(&c->hs, &c->hs_pos, &c->transcript, &c->handshake_bytes, type,
                                      off, len);
    if (got < 0) return kTls12TooLarge;
    if (got > 0) return 0;
    tls::compact(&c->hs, &c->hs_pos);
    uint32_t t = 0;
    uint32_t st = read_record(c, &t);
    if (st != 0) return st;
    if (t == tls::kAlert) {
      if (c->record.len >= 2) c->alert_desc = c->record.data[1];
      return kTls12Alert;
    }
    if (t == tls::kChangeCipherSpec) {
      // Opening starts with the record after the server's change_cipher_spec.
      c->read_protected = 1;
      c->read_seq = 0;
      continue;
    }
    if (t != tls::kHandshake) return kTls12Protocol;
    rt::buf_push_bytes(&c->hs, c->record.data, c->record.len);
  }
}

bool send_alert(Tls12Conn* c, uint8_t level, uint8_t description) {
  const uint8_t body[2] = {level, description};
  return write_record(c, tls::kAlert, body, 2);
}

}  // namespace tls12
