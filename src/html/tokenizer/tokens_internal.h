// Internals of the token sink: the writers of the tree-mode token records
// and of the JSON text, and the smaller operations that tokens.cpp uses
// itself.
#pragma once

#include <cstdint>

#include "html/tokenizer/tokens.h"
#include "std/text/mem.h"

namespace tokens {

// The attribute slot at the index, or null past the slots.
AttrSlot* attr_ptr(Sink* s, uint64_t index);
// Writes the pending character run as one token (nothing when empty).
void sink_flush_chars(Sink* s);
// Records a parse error at a line and UTF-16 column.
void sink_error(Sink* s, uint32_t code, uint32_t line, uint32_t column);
// UTF-16 code units of a code point.
inline uint32_t units(uint32_t c) {
  return c > 0xFFFF ? 2 : 1;
}

// True for the start-tag names after which the tree builder may switch the
// tokenizer's state: script style textarea title xmp iframe noembed noframes
// plaintext noscript.
bool pause_name(const CpBuf* name);

// ---- Token records (tree mode) ----
void tb_u32(Sink* s, uint32_t v);
void tb_chain(Sink* s, const CpBuf* b);
void tb_header(Sink* s, uint32_t kind, uint32_t flags, uint32_t count);
void tb_emit(Sink* s);

// ---- JSON text (JSON and XML modes) ----
void out_json_cp(Sink* s, uint32_t c);
void out_u16_escape(Sink* s, uint32_t v);
void out_json_cpbuf(Sink* s, const CpBuf* b);
void out_json_cpbuf_text(Sink* s, const CpBuf* b);
void out_json_comment(Sink* s, const CpBuf* b);
uint32_t xml_cp(uint32_t c);
void out_word(Sink* s, uint8_t l1, uint8_t l2 = 0, uint8_t l3 = 0, uint8_t l4 = 0, uint8_t l5 = 0,
              uint8_t l6 = 0, uint8_t l7 = 0, uint8_t l8 = 0, uint8_t l9 = 0);
void out_null(Sink* s);
void out_bool(Sink* s, uint8_t f);
void out_error_name(Sink* s, uint32_t code);
void out_error_list(Sink* s);
void comma_if_needed(Sink* s);
void out_ascii(Sink* s, uint32_t c);
uint8_t hex_digit(uint32_t v);

}  // namespace tokens
