// HPACK header compression for the HTTP/2 client (RFC 7541). The decoder
// turns a whole header block into header text, one "name: value\r\n" line
// per field in block order, with every representation of the RFC, the
// static table and a dynamic table of fixed capacity inside the record. The
// encoder side writes only what requests need: prefix-coded integers, a
// static-table name search and literals without indexing in raw strings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/gc/rt.h"

namespace h2 {

inline constexpr uint64_t kDecSlots = 130;
inline constexpr uint64_t kDecStorage = 4200;
inline constexpr uint64_t kDecMaxSize = 4096;  // largest dynamic table ever accepted

// One connection's decoder state. Slot 0 is the oldest entry; `storage`
// holds each entry's name then value, oldest first, packed from offset 0.
// table_size counts 32 + name + value per entry, as RFC 7541 section 4.1
// does, and stays at most max_size.
struct HpackDec {
  uint64_t entry_count;
  uint64_t table_size;
  uint64_t max_size;    // set by dynamic table size updates; 4096 at start
  uint64_t size_limit;  // largest size an update may ask for, at most 4096
  uint32_t entry_off[kDecSlots];
  uint32_t entry_name_len[kDecSlots];
  uint32_t entry_value_len[kDecSlots];
  uint64_t storage_used;
  uint8_t storage[kDecStorage];
};

// The constant tables (static table, Huffman decoding tables) exist from
// the start of the program; kept as the call that makes sure of them.
void h2_tables_init();

HpackDec* h2_dec_new(HpackDec* d);
// The largest size a size update may set from now on (at most 4096).
void h2_dec_set_max(HpackDec* d, uint64_t n);
// Decodes one complete header block and appends its header text. False on
// the first malformed representation; the lines before it stay in `out`.
bool h2_hpack_decode(HpackDec* d, const uint8_t* block, uint64_t n, rt::RtBuf* out);

// Prefix-coded integer (RFC 7541 section 5.1) of prefix width `prefix` at
// *pos; advances *pos past it. At most five continuation bytes.
bool hp_int(const uint8_t* block, uint64_t n, uint64_t* pos, uint32_t prefix, uint64_t* value);
// String literal (section 5.2) at *pos, raw or Huffman-coded; appends its
// bytes to `out` and advances *pos.
bool hp_str(const uint8_t* block, uint64_t n, uint64_t* pos, rt::RtBuf* out);
// A whole Huffman-coded string (Appendix B); false on EOS, a code longer
// than 30 bits, or padding that is 8 bits or longer or not all ones.
bool h2_huff_decode(const uint8_t* src, uint64_t n, rt::RtBuf* out);

// Appends the name (and the value when `with_value`) of table index i.
// False for index 0 or an index past the dynamic table.
bool dec_lookup(const HpackDec* d, uint64_t index, rt::RtBuf* name, rt::RtBuf* value,
                bool with_value);
// Adds an entry as the newest, evicting the oldest ones as section 4.4
// says; an entry larger than max_size empties the table and is not added.
void dec_insert(HpackDec* d, const uint8_t* name, uint64_t nn, const uint8_t* value, uint64_t vn);
void dec_evict_oldest(HpackDec* d);
// Byte-by-byte copy from the lowest address up: safe for a move down
// within one buffer.
void h2_move(uint8_t* dst, const uint8_t* src, uint64_t n);
// Appends name, ": ", value and "\r\n".
void h2_emit(rt::RtBuf* out, const rt::RtBuf* name, const rt::RtBuf* value);

// Appends `value` as a prefix-coded integer; `first` carries the
// representation's pattern above the prefix bits.
void hp_put_int(rt::RtBuf* out, uint8_t first, uint32_t prefix, uint64_t value);
// Lowest static index (1..61) whose name equals the bytes exactly, else 0.
uint64_t hp_static_name(const uint8_t* name, uint64_t n);
// Appends a literal header field without indexing (section 6.2.2) with raw
// strings, naming a static-table name by its index.
void h2_hpack_encode_lit(rt::RtBuf* out, const uint8_t* name, uint64_t nn, const uint8_t* value,
                         uint64_t vn);

}  // namespace h2
