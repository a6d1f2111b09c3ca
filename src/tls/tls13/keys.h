// The TLS 1.3 key schedule (RFC 8446 section 7.1) with SHA-256, the hash of
// both offered suites: HKDF-Expand-Label, Derive-Secret, the early,
// handshake and master secrets, traffic keys and IVs, and the Finished key
// and MAC. No pre-shared keys: the early secret comes from zeros. Secrets
// are 32 bytes.
#pragma once

#include <cstdint>

namespace keys {

// HKDF-Expand-Label with the label prefixed by "tls13 ". False when the
// label or the context is too long for its length byte, or when more than
// 8160 bytes are asked for.
bool expand_label(const uint8_t* secret, const uint8_t* label, uint64_t label_len,
                  const uint8_t* context, uint64_t context_len, uint8_t* out, uint64_t out_len);
// Derive-Secret: expand_label with context SHA-256(messages), 32 bytes.
bool derive_secret(const uint8_t* secret, const uint8_t* label, uint64_t label_len,
                   const uint8_t* messages, uint64_t messages_len, uint8_t* out);
// SHA-256 of the messages.
void transcript(const uint8_t* messages, uint64_t len, uint8_t* out);
void key_schedule_early(uint8_t* out);
bool key_schedule_handshake(const uint8_t* early, const uint8_t* shared, uint64_t shared_len,
                            uint8_t* out);
bool key_schedule_master(const uint8_t* hs_secret, uint8_t* out);
// The record key (key_len bytes) and the 12-byte IV of a traffic secret.
bool traffic_keys(const uint8_t* secret, uint64_t key_len, uint8_t* key, uint8_t* iv);
bool finished_key(const uint8_t* secret, uint8_t* out);
// HMAC-SHA-256(finished key, SHA-256(messages)).
void finished_mac(const uint8_t* finished_key, const uint8_t* messages, uint64_t len, uint8_t* out);

// Label helpers: a literal label and its length.
template <uint64_t N>
bool expand(const uint8_t* secret, const char (&label)[N], const uint8_t* context,
            uint64_t context_len, uint8_t* out, uint64_t out_len) {
  return expand_label(secret, reinterpret_cast<const uint8_t*>(label), N - 1, context, context_len,
                      out, out_len);
}

}  // namespace keys
