// Reading one tuning option in each of its value forms: the option is looked
// up in the command line with tavrel_app::flag into a fresh byte buffer,
// handled, and the buffer is freed. An option given with an empty value
// counts as absent; the first argument that carries the option wins.
#pragma once

#include <cstdint>

#include "browser/tuning/apply.h"
#include "browser/tuning/tuning.h"
#include "lib/gc/rt.h"

namespace tavrel_app {

// The value bytes of an option, NUL-terminated (the zero not counted in
// len), in a buffer the caller frees with rt::buf_free; false when absent.
bool opt_value(const TuningCtx* ctx, const char* prefix, rt::RtBuf* v);

// Makes one call with a (and b, d, p, n as given).
int64_t opt_call(const TuningCtx* ctx, Target t, int64_t a, int64_t b = 0);

// first 'c': when the value's first byte is c, the call with val.
void opt_first(const TuningCtx* ctx, const char* prefix, char c, int64_t val, Target t);
// first of several characters: the call with the digit value of the one given.
void opt_first_of(const TuningCtx* ctx, const char* prefix, const char* chars, Target t);
// first '1' on, first '0' off.
void opt_on_off(const TuningCtx* ctx, const char* prefix, Target t);
// any first character but '0': the call with 1.
void opt_not_zero(const TuningCtx* ctx, const char* prefix, Target t);
// any value: the call with 1.
void opt_any(const TuningCtx* ctx, const char* prefix, Target t);

// number: every decimal digit of the value (tavrel_app::number_from).
bool opt_number(const TuningCtx* ctx, const char* prefix, uint64_t* n);
// ms: a number of milliseconds, answered in microseconds (all ones when the
// product does not fit).
bool opt_ms(const TuningCtx* ctx, const char* prefix, uint64_t* us);
// 32-bit number: a number held in 32 bits (larger numbers stay at the
// largest 32-bit value).
bool opt_num32(const TuningCtx* ctx, const char* prefix, uint32_t* n);
// decimal: the leading decimal digits as a floating-point number; false when
// the value does not begin with a digit.
bool opt_decimal(const TuningCtx* ctx, const char* prefix, double* d);

// Helpers on value texts (NUL-terminated).
uint64_t times_sat(uint64_t n, uint64_t k);  // n * k, all ones when it does not fit
double leading_decimal(const uint8_t* text, bool* any);
// digits: every decimal digit, unsigned 64-bit, staying at all ones past it.
uint64_t digits_of(const uint8_t* text);
// --sperre= digits: a digit is taken only while the value is below 100,000,000.
uint64_t digits_capped(const uint8_t* text);
// --cqdbg=: every byte counts as a digit (its distance from '0').
uint64_t digits_any(const uint8_t* text);

}  // namespace tavrel_app
