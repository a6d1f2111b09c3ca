// The web-font fetch: the fonts of the @font-face rules that the page
// wants, from data: addresses, the page font cache or over HTTP (a font of
// another origin with an Origin header, installed only when the answer's
// Access-Control-Allow-Origin permits the page), installed into the page's
// font set.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace metrics {
struct FontSet;
}

namespace tavrel_app {

inline constexpr uint64_t kFontFetchMax = 16;

// Installs the wanted faces; the number installed in this call. Without
// fetching allowed only data: and cached fonts are installed.
uint64_t fonts_nachladen(metrics::FontSet* fonts, bool fetch_allowed);
// The page origin text: the address up to its third "/" (all of it with
// fewer slashes), into out (emptied first).
void font_origin(const uint8_t* address, uint64_t n, mem::MemBuf* out);
// FNV-1a over the bytes (0 becomes 1).
uint32_t font_hash(const uint8_t* bytes, uint64_t n);

}  // namespace tavrel_app
