// Reads back the token records that the HTML tokenizer's sink writes in tree
// mode. Each record is a header of four little-endian u32 (kind, flags,
// input position, count) followed by counted code-point strings (u32 n, then
// n u32 code points). The reader never writes the buffer and never fails: a
// read past the end of the buffer yields 0.
#pragma once

#include <cstdint>

namespace token_stream {

// Token kinds of the record header.
enum : uint32_t {
  kStartTag = 1,
  kEndTag = 2,
  kComment = 3,  // comment, or processing instruction with flag 0x20
  kDoctype = 4,
  kChars = 5,
};

// Header flags.
enum : uint32_t {
  kFlagSelfClosing = 0x1,  // start tag
  kFlagForceQuirks = 0x2,  // DOCTYPE
  kFlagNamePresent = 0x4,  // DOCTYPE
  kFlagPubPresent = 0x8,   // DOCTYPE
  kFlagSysPresent = 0x10,  // DOCTYPE
  kFlagPi = 0x20,          // comment record holding a processing instruction
};

// The reader: not a collected record; it only points at page-heap bytes.
struct TokenStream {
  const uint8_t* buffer;  // start of the token buffer
  uint64_t length;        // bytes in the buffer
  uint64_t position;      // offset of the next record
  uint64_t record_start;  // offset of the current record
  uint32_t kind;          // current record's kind
  uint32_t flags;         // current record's flags
  uint64_t input_pos;     // current record's input position
  uint32_t count;         // current record's count (attributes of a start tag)
};

TokenStream* stream_new(TokenStream* r);
void stream_set(TokenStream* r, const uint8_t* buffer, uint64_t length);
// Makes the next record current; false (nothing changed) at the end.
bool stream_next(TokenStream* r);
// Rewinds to the start of the current record so that stream_next reads it again.
void stream_back(TokenStream* r);
bool stream_am_end(const TokenStream* r);

inline uint32_t stream_kind(const TokenStream* r) {
  return r->kind;
}
inline uint32_t stream_flags(const TokenStream* r) {
  return r->flags;
}
inline uint64_t stream_pos(const TokenStream* r) {
  return r->input_pos;
}
inline uint32_t stream_nattr(const TokenStream* r) {
  return r->count;
}

// The u32 at the offset, 0 unless offset + 4 is within the buffer.
uint32_t u32_at(const TokenStream* r, uint64_t offset);
// Length word of the string at the offset.
inline uint32_t chain_length(const TokenStream* r, uint64_t offset) {
  return u32_at(r, offset);
}
// Code point i of the string at the offset (its length word is not consulted).
uint32_t chain_cp(const TokenStream* r, uint64_t offset, uint64_t i);
// Offset of the string that follows the one at the offset.
uint64_t chain_end(const TokenStream* r, uint64_t offset);

// Offset of the current record's first string: tag name, DOCTYPE name, or
// the text of comments and characters.
inline uint64_t stream_name(const TokenStream* r) {
  return r->record_start + 16;
}
inline uint64_t stream_data(const TokenStream* r) {
  return r->record_start + 16;
}
// Offset just after the first string: first attribute name of a start tag.
inline uint64_t stream_attr_first(const TokenStream* r) {
  return chain_end(r, stream_name(r));
}
inline uint64_t stream_doctype_pubid(const TokenStream* r) {
  return chain_end(r, stream_name(r));
}
inline uint64_t stream_doctype_sysid(const TokenStream* r) {
  return chain_end(r, stream_doctype_pubid(r));
}

}  // namespace token_stream
