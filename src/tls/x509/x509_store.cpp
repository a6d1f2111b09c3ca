// The trust store: root certificates taken from PEM text and kept as DER,
// and the lists of distrusted keys (the built-in ones and those added to
// the store), each key named by the SHA-256 of its SubjectPublicKeyInfo.
#include "std/crypto/sha256.h"
#include "tls/distrust/distrust.h"
#include "tls/x509/x509.h"

namespace x509 {

namespace {

const char kBegin[] = "-----BEGIN CERTIFICATE-----";
const char kEnd[] = "-----END CERTIFICATE-----";
constexpr uint64_t kBeginLen = sizeof(kBegin) - 1;  // 27
constexpr uint64_t kEndLen = sizeof(kEnd) - 1;      // 25

// Position of the first occurrence of the marker at or after from; len when
// there is none.
uint64_t find(const uint8_t* text, uint64_t from, uint64_t len, const char* marker, uint64_t m) {
  if (len < m) return len;
  for (uint64_t i = from; i + m <= len; i++)
    if (rt::mem_eq(text + i, marker, m)) return i;
  return len;
}

bool lower_hex(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Copies the digest into the slot byte by byte; false at the first byte
// that is not lower-case hex.
bool copy_hex(uint8_t* slot, const uint8_t* hex) {
  for (uint64_t i = 0; i < 64; i++) {
    if (!lower_hex(hex[i])) return false;
    slot[i] = hex[i];
  }
  return true;
}

}  // namespace

void store_new(TrustStore* store) {
  *store = TrustStore{};
}

void store_free(TrustStore* store) {
  rt::buf_free(&store->der_buf);
  store->cert_count = 0;
}

uint64_t store_count(const TrustStore* store) {
  return store->cert_count;
}

int32_t b64_value(uint8_t b) {
  if (b >= 'A' && b <= 'Z') return b - 'A';
  if (b >= 'a' && b <= 'z') return b - 'a' + 26;
  if (b >= '0' && b <= '9') return b - '0' + 52;
  if (b == '+') return 62;
  if (b == '/') return 63;
  return -1;
}

bool base64_decode(const uint8_t* text, uint64_t len, rt::RtBuf* out) {
  uint32_t acc = 0;
  uint32_t bits = 0;
  uint32_t pads = 0;
  for (uint64_t i = 0; i < len; i++) {
    uint8_t c = text[i];
    if (c == '\n' || c == '\r' || c == ' ' || c == '\t') continue;
    if (c == '=') {
      pads++;
      continue;
    }
    if (pads > 0) return false;
    int32_t v = b64_value(c);
    if (v < 0) return false;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      rt::buf_push(out, static_cast<uint8_t>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  return pads <= 2;
}

uint64_t store_load_pem(TrustStore* store, const uint8_t* text, uint64_t len) {
  uint64_t pos = 0;
  uint64_t added = 0;
  while (pos < len && store->cert_count < kStoreMax) {
    uint64_t begin = find(text, pos, len, kBegin, kBeginLen);
    if (begin == len) break;
    uint64_t body = begin + kBeginLen;
    uint64_t end = find(text, body, len, kEnd, kEndLen);
    if (end == len) break;
    uint64_t mark = store->der_buf.len;
    if (base64_decode(text + body, end - body, &store->der_buf)) {
      store->cert_off[store->cert_count] = mark;
      store->cert_len[store->cert_count] = store->der_buf.len - mark;
      store->cert_count++;
      added++;
    } else {
      store->der_buf.len = mark;
    }
    pos = end + kEndLen;
  }
  return added;
}

bool same_name(const uint8_t* a, uint64_t a_off, uint64_t a_len, const uint8_t* b, uint64_t b_off,
               uint64_t b_len) {
  return a_len == b_len && rt::mem_eq(a + a_off, b + b_off, a_len);
}

uint8_t hex_digit(uint32_t v) {
  return static_cast<uint8_t>(v < 10 ? '0' + v : 'a' + (v - 10));
}

void cert_spki_hex(const Cert* cert, uint8_t* out) {
  uint8_t digest[32];
  sha256::sha256(cert->der + cert->spki_off, cert->spki_len, digest);
  for (uint64_t i = 0; i < 32; i++) {
    out[2 * i] = hex_digit(digest[i] >> 4);
    out[2 * i + 1] = hex_digit(digest[i] & 15);
  }
}

bool store_distrust_add_hex(TrustStore* store, const uint8_t* hex) {
  if (store->distrust_count >= kDistrustMax) return false;
  if (!copy_hex(store->distrust_hex[store->distrust_count], hex)) return false;
  store->distrust_count++;
  return true;
}

bool store_distrust_after_add_hex(TrustStore* store, const uint8_t* hex, uint64_t cutoff) {
  if (store->after_count >= kDistrustMax) return false;
  if (!copy_hex(store->after_hex[store->after_count], hex)) return false;
  store->after_ts[store->after_count] = cutoff;
  store->after_count++;
  return true;
}

bool cert_distrusted(const TrustStore* store, const Cert* cert) {
  uint8_t hex[64];
  cert_spki_hex(cert, hex);
  if (distrust::distrust_static_hit(hex)) return true;
  for (uint64_t i = 0; i < store->distrust_count; i++)
    if (rt::mem_eq(store->distrust_hex[i], hex, 64)) return true;
  return false;
}

bool cert_distrust_after_hit(const TrustStore* store, const Cert* cert, uint64_t time) {
  uint8_t hex[64];
  cert_spki_hex(cert, hex);
  uint64_t cutoff = distrust::distrust_after_limit(hex);
  if (cutoff != 0 && time > cutoff) return true;
  for (uint64_t i = 0; i < store->after_count; i++)
    if (rt::mem_eq(store->after_hex[i], hex, 64) && time > store->after_ts[i]) return true;
  return false;
}

}  // namespace x509
