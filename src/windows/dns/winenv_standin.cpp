// STAND-IN for winenv::win_env (see winenv_standin.h).
#include "windows/dns/winenv_standin.h"

extern char** environ;

namespace winenv {

namespace {

uint8_t fold(uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
}

}  // namespace

bool win_env(const uint8_t* name, uint64_t n, rt::RtBuf* out) {
  out->len = 0;
  if (n == 0 || environ == nullptr) return false;
  for (char** e = environ; *e != nullptr; ++e) {
    const auto* s = reinterpret_cast<const uint8_t*>(*e);
    uint64_t i = 0;
    while (i < n && s[i] != 0 && s[i] != '=' && fold(s[i]) == fold(name[i])) ++i;
    if (i != n || s[i] != '=') continue;
    const uint8_t* v = s + n + 1;
    rt::buf_push_bytes(out, v, rt::c_length(reinterpret_cast<const char*>(v)));
    return true;
  }
  return false;
}

}  // namespace winenv
