// The CF_HTML document of the "HTML Format" clipboard format: a header of
// byte offsets and an HTML document whose comment markers enclose the
// fragment; and the true length of a PNG file inside a clipboard block.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"

namespace cfhtml {

void cf_html_build(const uint8_t* fragment, uint64_t n, rt::RtBuf* out);
bool cf_html_extract(const uint8_t* block, uint64_t size, rt::RtBuf* out);
int64_t cf_hdr(const uint8_t* block, uint64_t length, const char* key, uint64_t key_length);
int64_t cf_find(const uint8_t* block, uint64_t length, const char* needle, uint64_t needle_length,
                uint64_t start);
uint64_t cf_png_exact_len(const uint8_t* block, uint64_t size);
void cf_dec10(rt::RtBuf* out, uint64_t value);
void cf_put(rt::RtBuf* out, const void* bytes, uint64_t n);
void cf_crlf(rt::RtBuf* out);

}  // namespace cfhtml
