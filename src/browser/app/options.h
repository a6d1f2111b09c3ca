// Option access: every --name=value option and positional argument of the
// command line is read through these routines, each lookup scanning the
// argument block again. Nothing here fails loudly: an absent or unusable
// option leaves the caller's default in place.
#pragma once

#include <cstdint>

#include "browser/app/arg_block.h"
#include "lib/gc/rt.h"

namespace tavrel_app {

// True for a text of at least two bytes that begins with "--".
bool is_flag(const char* text);

// The n-th (1-based) argument after argument 0 that is not a flag; null
// when there is none (always for n = 0).
const char* stellung(const rt::ArgBlock* block, uint64_t n);

// Looks for the first argument that begins with the prefix (which includes
// "--" and the closing "=") and has a non-empty value behind it; copies the
// value, without a closing zero, into the buffer. The buffer's length is
// set to 0 first in any case.
bool flag(const rt::ArgBlock* block, const char* prefix, uint64_t prefix_len, rt::RtBuf* value);

// The path of a file beside the executable: argument 0 up to and including
// its last '/' or '\', then the name, then one zero byte (counted in the
// buffer's length).
void neben_exe(const rt::ArgBlock* block, const char* name, uint64_t name_len, rt::RtBuf* path);

// Width and height from a text such as "1280x800": the digits before the
// first non-digit make the width, every digit after it the height. Each is
// stored only when greater than 0.
void zerlege_bxh(const char* text, int64_t* width, int64_t* height);

// Every decimal digit of the text, run together (no sign); 0 without any.
// Values past the signed 64-bit range stay at its largest value.
int64_t number_from(const char* text);

// Six hexadecimal digits (any '#' skipped) as 0xRRGGBB; -1 for any other
// number of digits or any other byte.
int64_t color_from(const char* text);

// The value of an option as a NUL-terminated text in the buffer (the
// closing zero counted in its length); false when the option is absent.
bool flag_text(const rt::ArgBlock* block, const char* prefix, rt::RtBuf* value);
// An option read as a number; the default when it is absent.
int64_t flag_number(const rt::ArgBlock* block, const char* prefix, int64_t dflt);

}  // namespace tavrel_app
