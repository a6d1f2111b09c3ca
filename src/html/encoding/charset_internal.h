// Internals of the WHATWG encodings: the label table search, the Big5
// pointer, the encoders' reverse lookups, the double-byte indexes and the
// generated tables (charset_data.cpp) they are unpacked from.
#pragma once

#include <cstdint>

#include "html/encoding/charset.h"

namespace charset {

// The five ASCII whitespace bytes 09, 0A, 0C, 0D and 20.
inline bool ist_ws(uint32_t c) {
  return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D;
}

// The range (A-Z lowered) against label i of the sorted label table: -1, 0, 1.
int label_compare(const uint8_t* data, uint64_t start, uint64_t end, uint32_t label_index);

// The Big5 pointer of a lead and trail byte, or kNone when they are no pair.
uint32_t big5_ptr(uint32_t lead, uint32_t trail);

// The pointer that encodes cp in Shift_JIS (34), EUC-JP (32), EUC-KR (33) or
// Big5 (31); kNone when absent or for any other id.
uint32_t back_ptr(uint32_t id, uint32_t cp);
// The byte that encodes cp in a single-byte encoding (the first table entry
// equal to it); kNone when none or when the id has no table.
uint32_t onebyte_back(uint32_t id, uint32_t cp);

// ---- Indexes ---------------------------------------------------------------

// Sizes of the double-byte indexes in pointers.
constexpr uint32_t kJis0208Size = 11280;
constexpr uint32_t kJis0212Size = 8836;
constexpr uint32_t kEuckrSize = 23940;
constexpr uint32_t kBig5Size = 19782;
constexpr uint32_t kGb18030Size = 23940;
constexpr uint32_t kGbRanges = 206;  // ranges below pointer 189000

// The double-byte indexes, indexed by pointer; 0 marks an empty pointer.
// Each is unpacked from the generated data on its first use (thread-safe).
const uint16_t* jis0208_index();
const uint16_t* jis0212_index();
const uint16_t* euckr_index();
const uint32_t* big5_index();
const uint16_t* gb18030_index();

// Generated tables (charset_data.cpp).
extern const char name_bytes[];
extern const uint16_t name_start[kEncodingCount];
extern const uint8_t name_len[kEncodingCount];
extern const char label_bytes[];
extern const uint16_t label_start[kLabelCount];
extern const uint8_t label_len[kLabelCount];
extern const uint8_t label_enc[kLabelCount];  // id - 1
// Single-byte table number of each id - 1, 0xFF for none.
extern const uint8_t onebyte_table_of[kEncodingCount];
// Code point of byte 0x80 + k; 0 for an empty entry.
extern const uint16_t onebyte_tables[27][128];
extern const uint8_t jis0208_packed[];
extern const uint32_t jis0208_packed_len;
extern const uint8_t jis0212_packed[];
extern const uint32_t jis0212_packed_len;
extern const uint8_t euckr_packed[];
extern const uint32_t euckr_packed_len;
extern const uint8_t big5_packed[];
extern const uint32_t big5_packed_len;
extern const uint8_t gb18030_packed[];
extern const uint32_t gb18030_packed_len;
extern const uint16_t gb_range_ptr[kGbRanges];
extern const uint16_t gb_range_cp[kGbRanges];

}  // namespace charset
