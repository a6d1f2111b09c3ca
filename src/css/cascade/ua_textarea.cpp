// The form-control rules of the user-agent stylesheet, generated per cols and
// rows value.
#include "css/cascade/ua_textarea.h"

namespace ua_textarea {

namespace {

void put(mem::MemBuf* b, const char* text) {
  for (const char* p = text; *p != 0; ++p) mem::buf_push(b, static_cast<uint8_t>(*p));
}

void put_int(mem::MemBuf* b, uint64_t v) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) mem::buf_push(b, static_cast<uint8_t>(digits[--n]));
}

// Writes units / 10^places exactly: no trailing zeros, no point for whole
// values, "0" before the point below 1.
void put_fixed(mem::MemBuf* b, uint64_t units, uint32_t places) {
  uint64_t scale = 1;
  for (uint32_t i = 0; i < places; ++i) scale *= 10;
  put_int(b, units / scale);
  uint64_t frac = units % scale;
  if (frac == 0) return;
  mem::buf_push(b, '.');
  for (uint64_t s = scale / 10; s > 0 && frac != 0; s /= 10) {
    mem::buf_push(b, static_cast<uint8_t>('0' + frac / s));
    frac %= s;
  }
}

}  // namespace

void ua_textarea_bytes(mem::MemBuf* buffer) {
  put(buffer, "input::placeholder,textarea::placeholder{color:#757575} ");
  put(buffer,
      "textarea{font-family:monospace;font-size:13.3333px;white-space:pre-wrap;width:calc(12em + "
      "15px);"
      "height:2.3em}");
  for (uint64_t n = 1; n <= 200; ++n) {
    put(buffer, " textarea[cols=\"");
    put_int(buffer, n);
    put(buffer, "\"]{width:calc(");
    put_fixed(buffer, 6 * n, 1);  // n x 0.6
    put(buffer, "em + 15px)}");
  }
  for (uint64_t n = 1; n <= 100; ++n) {
    put(buffer, " textarea[rows=\"");
    put_int(buffer, n);
    put(buffer, "\"]{height:");
    put_fixed(buffer, 115 * n, 2);  // n x 1.15
    put(buffer, "em}");
  }
}

}  // namespace ua_textarea
