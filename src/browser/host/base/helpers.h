// Small routines of the page host that the fetch steps, navigation and the
// application start share: the microsecond clock, byte appends to page-heap
// buffers, byte tests on raw text and the slow-step note.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace tavrel_app {

// Monotonic microseconds (the runtime's fast clock, else the system call).
uint64_t micros();
// Appends the bytes one at a time, growing the buffer by one byte at a time.
void lit(mem::MemBuf* b, const uint8_t* bytes, uint64_t n);
void lit(mem::MemBuf* b, const char* text);
// Appends the bytes in one step.
void buf_append_bulk(mem::MemBuf* b, const uint8_t* bytes, uint64_t n);
// The byte at i, or 0 past the end.
uint8_t byte_at(const uint8_t* bytes, uint64_t n, uint64_t i);
// Bytes before the first zero byte; 0 for null.
uint64_t arg_len(const char* text);
bool is_whitespace(uint8_t c);
uint8_t small_okt(uint8_t c);
// Prefix test of the lower-case word at pos, ASCII case-insensitive, within
// [pos, end).
bool word_at(const uint8_t* bytes, uint64_t pos, uint64_t end, const char* word, uint64_t n);
// A stall note of kind 2 with the tag and the elapsed milliseconds when the
// step since `start` took at least 150 ms.
void note_slow(uint64_t tag, uint64_t start);

// Appends the decimal digits of a signed number.
void buf_dec(mem::MemBuf* b, int64_t v);
// Replaces the buffer's contents by the bytes.
void buf_set(mem::MemBuf* b, const uint8_t* bytes, uint64_t n);
void buf_set(mem::MemBuf* b, const char* text);
// True when the buffer holds exactly the text.
bool buf_is(const mem::MemBuf* b, const char* text);

}  // namespace tavrel_app
