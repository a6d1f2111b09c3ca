// Reading one tuning option (see opt_read.h).
#include "browser/tuning/opt_read.h"

#include <cstring>

#include "browser/app/options.h"

namespace tavrel_app {

bool opt_value(const TuningCtx* ctx, const char* prefix, rt::RtBuf* v) {
  rt::buf_new(v);
  if (!flag(ctx->args, prefix, std::strlen(prefix), v) || v->len == 0) return false;
  uint64_t len = v->len;
  rt::buf_push(v, 0);
  // A value that cannot be terminated is handled as absent rather than read
  // past its end.
  if (v->len != len + 1) return false;
  v->len = len;
  return true;
}

int64_t opt_call(const TuningCtx* ctx, Target t, int64_t a, int64_t b) {
  Call c = {t, a, b, 0.0, nullptr, 0};
  return tuning_apply(ctx, c);
}

namespace {

// The first byte of the option's value, or -1 when the option is absent.
int first_byte(const TuningCtx* ctx, const char* prefix) {
  rt::RtBuf v;
  int c = opt_value(ctx, prefix, &v) ? v.data[0] : -1;
  rt::buf_free(&v);
  return c;
}

}  // namespace

void opt_first(const TuningCtx* ctx, const char* prefix, char c, int64_t val, Target t) {
  if (first_byte(ctx, prefix) == static_cast<uint8_t>(c)) opt_call(ctx, t, val);
}

void opt_first_of(const TuningCtx* ctx, const char* prefix, const char* chars, Target t) {
  int c = first_byte(ctx, prefix);
  if (c <= 0) return;
  if (std::strchr(chars, c) != nullptr) opt_call(ctx, t, c - '0');
}

void opt_on_off(const TuningCtx* ctx, const char* prefix, Target t) {
  int c = first_byte(ctx, prefix);
  if (c == '1') opt_call(ctx, t, 1);
  if (c == '0') opt_call(ctx, t, 0);
}

void opt_not_zero(const TuningCtx* ctx, const char* prefix, Target t) {
  int c = first_byte(ctx, prefix);
  if (c >= 0 && c != '0') opt_call(ctx, t, 1);
}

void opt_any(const TuningCtx* ctx, const char* prefix, Target t) {
  if (first_byte(ctx, prefix) >= 0) opt_call(ctx, t, 1);
}

bool opt_number(const TuningCtx* ctx, const char* prefix, uint64_t* n) {
  rt::RtBuf v;
  bool hit = opt_value(ctx, prefix, &v);
  if (hit) {
    int64_t r = number_from(reinterpret_cast<const char*>(v.data));
    *n = r < 0 ? 0 : static_cast<uint64_t>(r);
  }
  rt::buf_free(&v);
  return hit;
}

bool opt_ms(const TuningCtx* ctx, const char* prefix, uint64_t* us) {
  uint64_t n = 0;
  if (!opt_number(ctx, prefix, &n)) return false;
  *us = times_sat(n, 1000);
  return true;
}

bool opt_num32(const TuningCtx* ctx, const char* prefix, uint32_t* n) {
  uint64_t v = 0;
  if (!opt_number(ctx, prefix, &v)) return false;
  *n = v > 0xffffffffull ? 0xffffffffu : static_cast<uint32_t>(v);
  return true;
}

bool opt_decimal(const TuningCtx* ctx, const char* prefix, double* d) {
  rt::RtBuf v;
  bool any = false;
  if (opt_value(ctx, prefix, &v)) {
    double r = leading_decimal(v.data, &any);
    if (any) *d = r;
  }
  rt::buf_free(&v);
  return any;
}

uint64_t times_sat(uint64_t n, uint64_t k) {
  if (k != 0 && n > ~0ull / k) return ~0ull;
  return n * k;
}

double leading_decimal(const uint8_t* text, bool* any) {
  double r = 0.0;
  *any = false;
  for (const uint8_t* p = text; *p >= '0' && *p <= '9'; ++p) {
    r = r * 10.0 + static_cast<double>(*p - '0');
    *any = true;
  }
  return r;
}

uint64_t digits_of(const uint8_t* text) {
  uint64_t r = 0;
  for (const uint8_t* p = text; *p != 0; ++p) {
    if (*p < '0' || *p > '9') continue;
    uint64_t d = static_cast<uint64_t>(*p - '0');
    r = r > (~0ull - d) / 10 ? ~0ull : r * 10 + d;
  }
  return r;
}

uint64_t digits_capped(const uint8_t* text) {
  uint64_t r = 0;
  for (const uint8_t* p = text; *p != 0; ++p) {
    if (*p < '0' || *p > '9') continue;
    if (r >= 100000000) continue;
    r = r * 10 + static_cast<uint64_t>(*p - '0');
  }
  return r;
}

uint64_t digits_any(const uint8_t* text) {
  // Unsigned arithmetic: bytes below '0' and values past 64 bits wrap
  // instead of failing.
  uint64_t r = 0;
  for (const uint8_t* p = text; *p != 0; ++p) r = r * 10 + (static_cast<uint64_t>(*p) - '0');
  return r;
}

}  // namespace tavrel_app
