// Environment variables from the Windows environment block (see winenv.h).
#include "windows/env/winenv.h"

#include "lib/w32/w32.h"

namespace winenv {

uint32_t small(uint32_t c) {
  return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

bool win_env(const uint8_t* name, uint64_t n, rt::RtBuf* out) {
  out->len = 0;
  if (n == 0) return false;
  char16_t* block = GetEnvironmentStringsW();
  if (!block) return false;
  bool found = false;
  const char16_t* e = block;
  while (*e && !found) {
    uint64_t len = 0;
    while (e[len]) ++len;
    uint64_t i = 0;
    while (i < n && i < len && small(e[i]) == small(name[i])) ++i;
    if (i == n && n < len && e[n] == u'=') {
      found = true;
      for (uint64_t k = n + 1; k < len; ++k) {
        uint32_t u = e[k];
        if (u < 0x80) {
          rt::buf_push(out, static_cast<uint8_t>(u));
        } else if (u < 0x800) {
          rt::buf_push(out, static_cast<uint8_t>(0xC0 | (u >> 6)));
          rt::buf_push(out, static_cast<uint8_t>(0x80 | (u & 0x3F)));
        } else {
          rt::buf_push(out, static_cast<uint8_t>(0xE0 | (u >> 12)));
          rt::buf_push(out, static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F)));
          rt::buf_push(out, static_cast<uint8_t>(0x80 | (u & 0x3F)));
        }
      }
    }
    e += len + 1;
  }
  FreeEnvironmentStringsW(block);
  return found;
}

bool win_env_ist(const uint8_t* name, uint64_t n, const uint8_t* expected, uint64_t en) {
  rt::RtBuf b;
  rt::buf_new(&b);
  bool ok = win_env(name, n, &b) && b.len == en;
  for (uint64_t i = 0; ok && i < en; ++i) ok = small(b.data[i]) == small(expected[i]);
  rt::buf_free(&b);
  return ok;
}

}  // namespace winenv
