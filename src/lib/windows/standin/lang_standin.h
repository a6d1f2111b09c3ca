// Stand-in for the text library's system language, as the Windows locale
// adapter sets it. The real language-tag module replaces this file.
#pragma once

#include <cstdint>

namespace lang {

// Keeps letters and digits up to a full stop or an at sign, an underscore
// or a hyphen as the separator, the region upper-cased, at most 15 bytes.
void lang_set_system(const uint8_t* text, uint64_t n);
uint64_t lang_system_len();
const uint8_t* lang_system();

}  // namespace lang
