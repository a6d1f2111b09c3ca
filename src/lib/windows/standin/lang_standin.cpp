// Stand-in system language (see lang_standin.h).
#include "lib/windows/standin/lang_standin.h"

namespace lang {

static uint8_t g_lang[16];
static uint64_t g_len = 0;

void lang_set_system(const uint8_t* t, uint64_t n) {
  uint64_t out = 0;
  bool region = false;
  for (uint64_t i = 0; i < n && out < 15; ++i) {
    uint8_t c = t[i];
    if (c == '.' || c == '@') break;
    if (c == '_' || c == '-') {
      if (region) break;
      region = true;
      g_lang[out++] = c;
      continue;
    }
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool digit = c >= '0' && c <= '9';
    if (!letter && !digit) break;
    if (region && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
    g_lang[out++] = c;
  }
  g_len = out;
}

uint64_t lang_system_len() {
  return g_len;
}
const uint8_t* lang_system() {
  return g_lang;
}

}  // namespace lang
