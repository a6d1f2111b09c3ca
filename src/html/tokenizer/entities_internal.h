// Internals of the character-reference reader: the layout of the named
// reference table block, its lookup, the numeric path, and the hook of the
// generated table data (entities_data.cpp).
#pragma once

#include <cstdint>

#include "html/tokenizer/entities.h"
#include "html/tokenizer/tokens.h"
#include "std/text/mem.h"

namespace entities {

// Layout of the named reference table block.
constexpr uint64_t kBlockSize = 0xC000;
constexpr uint64_t kTag = 0x4B4F4C4D454E54;
constexpr uint32_t kCount = 2231;
constexpr uint64_t kNamesOff = 16;
constexpr uint64_t kLengthsOff = 16664;
constexpr uint64_t kValuesOff = 18896;
constexpr uint64_t kStartsOff = 36744;
constexpr uint64_t kBucketsOff = 45668;

uint64_t char_ref(const CpBuf* input, uint64_t position, uint8_t flag, tokens::Sink* sink);
uint64_t char_ref_out(const CpBuf* input, uint64_t position, uint8_t in_attribute,
                      tokens::Sink* sink, int32_t output_mode);
// The numeric path; `position` is that of the "#".
uint64_t numeric_reference(const CpBuf* input, uint64_t position, tokens::Sink* sink,
                           uint8_t to_attribute);

// The sink's table, built on first use; null when it cannot be built.
const uint8_t* table(tokens::Sink* sink);
// A new table block, or null.
uint8_t* table_build();
// Entry index + 1 of the name made of the first n code points, or 0.
uint32_t lookup(const uint8_t* table, const uint32_t* name, uint64_t n);
int32_t compare(const uint8_t* table, uint32_t entry, const uint32_t* name, uint64_t n);
uint8_t name_length(const uint8_t* table, uint32_t entry);
uint32_t name_pos(const uint8_t* table, uint32_t entry);
uint8_t name_byte(const uint8_t* table, uint32_t entry, uint32_t i);
uint64_t value(const uint8_t* table, uint32_t entry);

bool is_alnum(uint32_t c);
int32_t hex_value(uint32_t c);
bool is_control_char_ref(uint32_t c);
uint32_t numeric_map(uint32_t v);

uint32_t char_at(const CpBuf* input, uint64_t position);
void out(tokens::Sink* sink, uint32_t c, uint8_t to_attribute);

}  // namespace entities

// Generated (tools/gen_entities.py): writes the name bytes, the name lengths
// and the values of every entry into a table block.
namespace entities_data {
void fill(uint8_t* block);
}
