// The token record reader of the tree builder.
#include "dom/parser/token_stream.h"

#include <cstring>

namespace token_stream {

TokenStream* stream_new(TokenStream* r) {
  std::memset(r, 0, sizeof(*r));
  return r;
}

void stream_set(TokenStream* r, const uint8_t* buffer, uint64_t length) {
  r->buffer = buffer;
  r->length = buffer == nullptr ? 0 : length;
  r->position = 0;
  r->record_start = 0;
  r->kind = 0;
  r->flags = 0;
  r->input_pos = 0;
  r->count = 0;
}

namespace {

// The little-endian word at p (one load on a little-endian machine).
inline uint32_t load_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

uint32_t u32_at(const TokenStream* r, uint64_t offset) {
  if (offset > r->length || r->length - offset < 4) return 0;
  return load_le32(r->buffer + offset);
}

uint32_t chain_cp(const TokenStream* r, uint64_t offset, uint64_t i) {
  // offset + 4 + 4 i, refusing anything that would wrap around.
  if (i > (UINT64_MAX - 8) / 4) return 0;
  uint64_t rel = 4 + 4 * i;
  if (offset > UINT64_MAX - rel) return 0;
  return u32_at(r, offset + rel);
}

uint64_t chain_end(const TokenStream* r, uint64_t offset) {
  uint64_t n = chain_length(r, offset);
  uint64_t step = 4 + 4 * n;  // n < 2^32, so no overflow here
  if (offset > UINT64_MAX - step) return UINT64_MAX;
  return offset + step;
}

bool stream_next(TokenStream* r) {
  if (r->position > r->length || r->length - r->position < 16) return false;
  uint64_t at = r->position;
  r->record_start = at;
  // The 16 header bytes are in the buffer (tested above).
  const uint8_t* head = r->buffer + at;
  r->kind = load_le32(head);
  r->flags = load_le32(head + 4);
  r->input_pos = load_le32(head + 8);
  r->count = load_le32(head + 12);
  uint64_t strings;
  if (r->kind == kStartTag) {
    strings = 1 + 2 * static_cast<uint64_t>(r->count);
  } else if (r->kind == kDoctype) {
    strings = 3;
  } else {
    strings = 1;
  }
  uint64_t off = at + 16;
  while (strings > 0) {
    if (off >= r->length) {
      // Every further length word lies past the end and reads as 0, so each
      // remaining string takes 4 bytes; add them at once instead of walking
      // a count that a damaged header could make huge.
      uint64_t rest = strings * 4;
      off = off > UINT64_MAX - rest ? UINT64_MAX : off + rest;
      break;
    }
    // A whole length word: the string ends 4 + 4 n bytes on (n < 2^32, and
    // off is below the length, so nothing wraps).
    off = r->length - off >= 4 ? off + 4 + 4 * uint64_t{load_le32(r->buffer + off)}
                               : chain_end(r, off);
    --strings;
  }
  r->position = off;
  return true;
}

void stream_back(TokenStream* r) {
  r->position = r->record_start;
}

bool stream_am_end(const TokenStream* r) {
  return r->position >= r->length;
}

}  // namespace token_stream
