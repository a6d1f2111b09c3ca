// Small routines of the page host (see helpers.h).
#include "browser/host/base/helpers.h"

#include <cstring>

#include "browser/vorrang/vorrang.h"
#include "vclock/vclock.h"

namespace tavrel_app {

uint64_t micros() {
  return vclock::vclock_mono_us();
}

void lit(mem::MemBuf* b, const uint8_t* bytes, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    if (b->len >= b->cap) {
      mem::buf_grow(b, b->len + 1);
      if (b->len >= b->cap) return;
    }
    b->data[b->len++] = bytes[i];
  }
}

void lit(mem::MemBuf* b, const char* text) {
  lit(b, reinterpret_cast<const uint8_t*>(text), arg_len(text));
}

void buf_append_bulk(mem::MemBuf* b, const uint8_t* bytes, uint64_t n) {
  if (n == 0) return;
  if (b->cap - b->len < n) {
    mem::buf_grow(b, b->len + n);
    if (b->cap - b->len < n) return;
  }
  uint8_t* d = b->data + b->len;
  uint64_t i = 0;
  for (; i + 8 <= n; i += 8) std::memcpy(d + i, bytes + i, 8);
  for (; i < n; ++i) d[i] = bytes[i];
  b->len += n;
}

uint8_t byte_at(const uint8_t* bytes, uint64_t n, uint64_t i) {
  return i < n ? bytes[i] : 0;
}

uint64_t arg_len(const char* text) {
  if (text == nullptr) return 0;
  uint64_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

bool is_whitespace(uint8_t c) {
  return c == 32 || c == 9 || c == 10 || c == 13 || c == 12;
}

uint8_t small_okt(uint8_t c) {
  return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c;
}

bool word_at(const uint8_t* bytes, uint64_t pos, uint64_t end, const char* word, uint64_t n) {
  if (pos > end || end - pos < n) return false;
  for (uint64_t i = 0; i < n; ++i) {
    if (small_okt(bytes[pos + i]) != static_cast<uint8_t>(word[i])) return false;
  }
  return true;
}

void note_slow(uint64_t tag, uint64_t start) {
  uint64_t elapsed = micros() - start;
  if (elapsed >= 150000) vorrang::vorrang_notiz(2, tag, elapsed / 1000);
}

void buf_dec(mem::MemBuf* b, int64_t v) {
  if (v < 0) {
    mem::buf_push(b, '-');
    mem::buf_push_dec(b, static_cast<uint64_t>(0) - static_cast<uint64_t>(v));
    return;
  }
  mem::buf_push_dec(b, static_cast<uint64_t>(v));
}

void buf_set(mem::MemBuf* b, const uint8_t* bytes, uint64_t n) {
  b->len = 0;
  buf_append_bulk(b, bytes, n);
}

void buf_set(mem::MemBuf* b, const char* text) {
  buf_set(b, reinterpret_cast<const uint8_t*>(text), arg_len(text));
}

bool buf_is(const mem::MemBuf* b, const char* text) {
  uint64_t n = arg_len(text);
  return b->len == n && (n == 0 || std::memcmp(b->data, text, n) == 0);
}

}  // namespace tavrel_app
