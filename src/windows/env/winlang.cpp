// The UI language from the registry's "LocaleName" (see winlang.h).
#include "windows/env/winlang.h"

#include "lib/w32/w32.h"
#include "lib/windows/standin/lang_standin.h"

namespace winlang {

bool win_lang_set() {
  char16_t buf[86] = {0};
  DWORD size = 170;
  if (RegGetValueW(HKEY_CURRENT_USER, u"Control Panel\\International", u"LocaleName", RRF_RT_REG_SZ,
                   nullptr, buf, &size) != 0) {
    return false;
  }
  uint8_t ascii[85];
  uint64_t n = 0;
  while (n < 85 && buf[n] != 0 && buf[n] <= 0x7F) {
    ascii[n] = static_cast<uint8_t>(buf[n]);
    ++n;
  }
  if (n == 0) return false;
  lang::lang_set_system(ascii, n);
  return lang::lang_system_len() > 0;
}

}  // namespace winlang
