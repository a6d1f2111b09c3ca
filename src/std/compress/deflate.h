// DEFLATE (RFC 1951) decoding and encoding with the zlib (RFC 1950) and gzip
// (RFC 1952) framings, and the Adler-32 and CRC-32 checksums they use.
//
// Every stream operation is one call over a whole byte range in memory; the
// result is appended to a caller-owned RtBuf, which may already hold bytes.
// A failed call keeps the bytes it had already appended. Nothing is shared
// between calls, so any thread may use the codec.
#pragma once

#include <array>
#include <cstdint>

#include "lib/gc/rt.h"

namespace deflate {

// Status of every decoding and encoding operation.
enum FlateStatus : uint32_t {
  FLATE_OK = 0,
  FLATE_BAD_DATA = 1,     // invalid DEFLATE data
  FLATE_BAD_HEADER = 2,   // invalid zlib or gzip header
  FLATE_NO_MEMORY = 3,    // the output buffer or a work area cannot grow
  FLATE_BAD_TRAILER = 4,  // Adler-32, CRC-32 or gzip length mismatch
  FLATE_TRUNCATED = 5,    // the input ended early
};

// count is the number of bytes this call appended; it is written only when
// the status is FLATE_OK (0 otherwise).
struct FlateResult {
  FlateStatus status;
  uint64_t count;
};

// The RFC 1951 length and distance tables shared by both halves.
struct CodeTables {
  uint16_t length_base[29];  // lengths of symbols 257..285 (3..258)
  uint8_t length_extra[29];
  uint16_t dist_base[30];  // distances of symbols 0..29 (1..24577)
  uint8_t dist_extra[30];
  uint8_t length_code[259];  // match length 3..258 -> length symbol index 0..28
};

// ---------------------------------------------------------------------------
// Checksums
// ---------------------------------------------------------------------------

using CrcTable = std::array<uint32_t, 256>;

// Continues an Adler-32 value over more bytes.
uint32_t adler32_more(uint32_t adler, const uint8_t* data, uint64_t len);
// Adler-32 of one byte range (starting from 1).
uint32_t adler32(const uint8_t* data, uint64_t len);
// The CRC-32 byte table of the reflected polynomial 0xEDB88320, computed anew
// on every call.
CrcTable crc_table();
// Continues a CRC-32 value over more bytes with the byte loop (0 to start).
uint32_t crc32_more(const CrcTable& table, uint32_t crc, const uint8_t* data, uint64_t len);
// CRC-32 of one byte range: the byte loop below 2048 bytes, slice-by-8 from
// 2048 on.
uint32_t crc32(const uint8_t* data, uint64_t len);
// CRC-32 of one byte range, eight bytes a step; always starts afresh.
uint32_t crc32_slice8(const CrcTable& table, const uint8_t* data, uint64_t len);

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

CodeTables codes_new();
// Distance symbol (0..29) of a distance from 1 to 32768.
uint64_t dist_code(const CodeTables& codes, uint64_t dist);

// ---------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------

// The decoding state of one call.
struct Inflater {
  const uint8_t* input;
  uint64_t input_len;
  uint64_t position;   // next input byte not yet loaded into bits
  uint64_t bits;       // bit 0 is the next bit of the stream
  uint64_t bit_count;  // valid bits in `bits`, at most 63 after a refill
  rt::RtBuf* out;
  uint8_t overrun;  // a read needed more bits than the input holds
};

// A canonical Huffman decoding table.
struct HuffTable {
  uint16_t count[16];    // symbols of each code length 0..15
  uint16_t symbol[288];  // by code length, then by symbol value
  uint16_t fast[1024];   // next 10 bits -> symbol * 16 + length; 0 = longer code
};

// Bit reader.
void fill_bits(Inflater* in);
void drop_bits(Inflater* in, uint64_t n);
uint64_t get_bit(Inflater* in);
uint32_t get_bits(Inflater* in, uint64_t n);

// Builds a table from n code lengths (n <= 288, each below 16); false for an
// over-subscribed set. An incomplete set is accepted.
bool huff_build(HuffTable* table, const uint8_t* lengths, uint64_t n);
// The next symbol, or -1 when the bits match no code. Callers check the
// overrun flag before they look at the symbol.
int32_t huff_decode(Inflater* in, const HuffTable* table);
int32_t huff_decode_slow(Inflater* in, const HuffTable* table);

bool out_push(Inflater* in, uint8_t byte);
uint64_t out_len(const Inflater* in);
rt::RtBuf* out_buf(Inflater* in);

// Blocks; each returns a status, 0 when the block was decoded to its end.
FlateStatus inflate_stored(Inflater* in);
FlateStatus inflate_codes(Inflater* in, const HuffTable* lit, const HuffTable* dist,
                          const CodeTables& codes);
FlateStatus inflate_dynamic(Inflater* in, HuffTable* lit, HuffTable* dist, uint8_t* lengths);
// Writes the 288 fixed literal/length code lengths.
void fixed_lit_lengths(uint8_t* lengths);

// Raw DEFLATE stream; input after the final block is not looked at.
FlateResult inflate_into(const uint8_t* data, uint64_t len, rt::RtBuf* out);
FlateResult inflate(const uint8_t* data, uint64_t len, rt::RtBuf* out);
// zlib stream (no preset dictionary); the trailer is the last 4 input bytes.
FlateResult zlib_decompress(const uint8_t* data, uint64_t len, rt::RtBuf* out);
// One gzip member; the trailer is the last 8 input bytes.
FlateResult gzip_decompress(const uint8_t* data, uint64_t len, rt::RtBuf* out);

// ---------------------------------------------------------------------------
// Encoding
// ---------------------------------------------------------------------------

// The state of one deflate call. The six tables are page-allocated work
// areas given back before the call returns.
struct Deflater {
  const uint8_t* input;
  uint64_t input_len;
  uint32_t* head;          // 32768: newest position of each hash
  uint32_t* chain;         // 32768: previous position, by position mod 32768
  uint16_t* token_values;  // 16384: literal byte, or match length - 3
  uint16_t* token_dists;   // 16384: 0 for a literal, else the distance
  uint64_t token_count;
  uint32_t* lit_freq;   // 288 (286 used)
  uint32_t* dist_freq;  // 30
  rt::RtBuf* out;
  uint32_t bit_buf;
  uint64_t bit_count;  // below 8 between writes
  uint8_t oom;         // the output could not grow
  uint64_t chain_limit;
  uint8_t lazy;
  uint64_t block_start;
};

// A match found by find_match; length 0 means none.
struct Match {
  uint64_t length;
  uint64_t distance;
};

uint64_t deflate_level_default();
rt::RtBuf* d_out(Deflater* d);
// Appends one byte, dropping it when the buffer cannot grow.
void buf_push_u8(rt::RtBuf* b, uint8_t byte);

// Bit writer.
void put_bits(Deflater* d, uint32_t value, uint64_t n);
void flush_bits(Deflater* d);
uint32_t rev_bits(uint32_t code, uint64_t n);

// Tokens.
void tokens_clear(Deflater* d);
void push_literal(Deflater* d, uint8_t byte);
void push_match(Deflater* d, const CodeTables& codes, uint64_t length, uint64_t distance);

// Matching.
uint32_t hash3(const Deflater* d, uint64_t pos);
void insert_pos(Deflater* d, uint64_t pos);
uint64_t ldu64(const uint8_t* p, uint64_t offset);
uint64_t match_len(const Deflater* d, uint64_t a, uint64_t b, uint64_t limit);
Match find_match(const Deflater* d, uint64_t pos);

// Codes: a length-limited Huffman code for n symbols, and its canonical
// codes (bit-reversed for the LSB-first writer).
bool build_lengths(const uint32_t* freqs, uint64_t n, uint64_t limit, uint8_t* lengths);
void build_codes(const uint8_t* lengths, uint64_t n, uint32_t* codes);

// Blocks.
uint64_t block_bits(const Deflater* d, const CodeTables& codes, const uint8_t* lit_lengths,
                    const uint8_t* dist_lengths);
void write_tokens(Deflater* d, const CodeTables& codes, const uint8_t* lit_lengths,
                  const uint32_t* lit_codes, const uint8_t* dist_lengths,
                  const uint32_t* dist_codes);
void emit_stored(Deflater* d, uint64_t start, uint64_t end, bool final);
void emit_block(Deflater* d, const CodeTables& codes, uint64_t start, uint64_t end, bool final);
void deflater_free(Deflater* d);

// Streams at level 0..9 (above 9 acts as 9); count includes the framing.
FlateResult deflate(const uint8_t* data, uint64_t len, uint64_t level, rt::RtBuf* out);
FlateResult zlib_compress(const uint8_t* data, uint64_t len, uint64_t level, rt::RtBuf* out);
FlateResult gzip_compress(const uint8_t* data, uint64_t len, uint64_t level, rt::RtBuf* out);

}  // namespace deflate
