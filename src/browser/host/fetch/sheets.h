// The stylesheet fetch and its helpers: the page's stylesheet links for the
// screen, fetched in document order (from a prefetch strip filled in
// batches when the sheet pipeline is on) and joined with their @import
// sheets and absolutised url() references into one author stylesheet; the
// media-list tests; and the per-load list of fetched sheet addresses.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"
#include "std/text/mem.h"

namespace http {
struct HttpClient;
}
namespace url {
struct Url;
}

namespace tavrel_app {

inline constexpr uint64_t kSheetLinks = 48;
inline constexpr uint64_t kHrefBytes = 2048;

// Records of a u16 little-endian length and an absolute address.
using FetchedList = mem::MemBuf;

// Fills the sheets buffer (emptied first) and the stile_* counters.
void get_stile(http::HttpClient* c, const uint8_t* page_address, uint64_t an, const uint8_t* page,
               uint64_t pn, mem::MemBuf* sheets);
// Fills the strip with the screen links' sheets in batches.
void sheets_prefetch(http::HttpClient* c, const uint8_t* page, uint64_t pn, const uint64_t* offsets,
                     const uint64_t* lengths, uint64_t count, const url::Url* base,
                     rt::RtBuf* strip);
bool sheet_for_screen(const uint8_t* page, uint64_t pn, uint64_t href_offset);
// The media attribute value of the link tag around the href offset.
bool link_medien(const uint8_t* page, uint64_t pn, uint64_t href_offset, uint64_t* out_start,
                 uint64_t* out_end);
// True when the media-list entry [start, end) addresses a non-screen medium.
bool foreign_mediatype(const uint8_t* text, uint64_t start, uint64_t end);
// True when at least one comma-separated entry of [start, end) is not
// foreign (an empty list counts as for the screen).
bool media_list_for_screen(const uint8_t* text, uint64_t start, uint64_t end);
void remember(FetchedList* list, const uint8_t* address, uint64_t n);
bool already_fetched(const FetchedList* list, const uint8_t* address, uint64_t n);

}  // namespace tavrel_app
