// Appending one stylesheet to the page's author stylesheet buffer: the
// sheets of its leading @import rules first (fetched, recursively, up to
// four levels, each address once per load), then its own text with every
// relative url() reference made absolute against the sheet's address, then
// a line feed. Works on raw bytes with small scanners.
#pragma once

#include <cstdint>

#include "browser/host/fetch/sheets.h"
#include "std/text/mem.h"

namespace http {
struct HttpClient;
}
namespace url {
struct Url;
}

namespace tavrel_app {

inline constexpr uint32_t kImportDepth = 4;
inline constexpr uint64_t kLeadingRules = 12;
inline constexpr uint64_t kUrlRewriteMax = 1800;

void append_sheet(http::HttpClient* c, mem::MemBuf* sheets, const uint8_t* text, uint64_t n,
                  const url::Url* sheet_address, FetchedList* list, uint32_t depth);
void css_imports(http::HttpClient* c, mem::MemBuf* sheets, const uint8_t* text, uint64_t n,
                 const url::Url* sheet_address, FetchedList* list, uint32_t depth);
void css_absolutize_urls(mem::MemBuf* sheets, const uint8_t* text, uint64_t n,
                         const url::Url* base);
// The first position at or after pos that is neither white space nor
// inside a comment; n when none is left.
uint64_t css_skip_space(const uint8_t* text, uint64_t n, uint64_t pos);
bool css_is_url_scheme(const uint8_t* ref, uint64_t n);

}  // namespace tavrel_app
