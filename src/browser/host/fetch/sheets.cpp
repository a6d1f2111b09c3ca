// The stylesheet fetch (see sheets.h).
#include "browser/host/fetch/sheets.h"

#include <cstring>

#include "browser/app/app_state.h"
#include "browser/host/base/helpers.h"
#include "browser/host/fetch/imports.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/pipeline/standin_images.h"
#include "browser/vorrang/vorrang.h"
#include "net/http/client.h"
#include "net/http/fetch.h"
#include "net/http/resp.h"
#include "net/url/url.h"
#include "prof/standin/prof_standin.h"

namespace tavrel_app {

namespace {

uint32_t u32_at(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void put_u32(rt::RtBuf* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) rt::buf_push(b, static_cast<uint8_t>(v >> (8 * i)));
}

// Decodes a link's href (counting its character references into *refs)
// and resolves it against the base into *u, with its address text in *out
// (caller frees). False when it does not resolve.
bool link_address(const uint8_t* page, uint64_t off, uint64_t len, const url::Url* base,
                  uint64_t* refs, url::Url* u, rt::RtBuf* out) {
  uint8_t href[kHrefBytes];
  uint64_t count = 0;
  uint64_t k = linkscan::ent_entschaerfen(page + off, len, href, kHrefBytes, &count);
  *refs += count;
  url::url_new(u);
  if (!url::url_parse_rel(base, href, k, u)) return false;
  url::url_write(u, out);
  return true;
}

}  // namespace

void remember(FetchedList* list, const uint8_t* address, uint64_t n) {
  if (n > 65535) return;
  mem::buf_push(list, static_cast<uint8_t>(n & 0xFF));
  mem::buf_push(list, static_cast<uint8_t>(n >> 8));
  buf_append_bulk(list, address, n);
}

bool already_fetched(const FetchedList* list, const uint8_t* address, uint64_t n) {
  uint64_t pos = 0;
  while (pos + 2 <= list->len) {
    uint64_t len =
        static_cast<uint64_t>(list->data[pos]) | static_cast<uint64_t>(list->data[pos + 1]) << 8;
    pos += 2;
    if (len > list->len - pos) return false;
    if (len == n && (n == 0 || std::memcmp(list->data + pos, address, n) == 0)) return true;
    pos += len;
  }
  return false;
}

bool foreign_mediatype(const uint8_t* t, uint64_t start, uint64_t end) {
  uint64_t p = start;
  while (p < end && is_whitespace(t[p])) ++p;
  if (p >= end) return false;
  if (word_at(t, p, end, "not", 3)) return false;
  if (word_at(t, p, end, "only", 4)) {
    p += 4;
    while (p < end && is_whitespace(t[p])) ++p;
  }
  static const char* const kForeign[] = {"print",    "speech", "aural",      "braille",
                                         "embossed", "tty",    "projection", "handheld"};
  for (const char* w : kForeign) {
    if (word_at(t, p, end, w, arg_len(w))) return true;
  }
  return false;
}

bool media_list_for_screen(const uint8_t* t, uint64_t start, uint64_t end) {
  if (start >= end) return true;
  uint64_t p = start;
  while (p <= end) {
    uint64_t q = p;
    while (q < end && t[q] != ',') ++q;
    if (!foreign_mediatype(t, p, q)) return true;
    p = q + 1;
  }
  return false;
}

bool link_medien(const uint8_t* page, uint64_t pn, uint64_t href_offset, uint64_t* out_start,
                 uint64_t* out_end) {
  *out_start = *out_end = 0;
  if (href_offset >= pn) return false;
  // Back to the nearest "<", at most 2048 bytes.
  uint64_t start = href_offset;
  uint64_t walked = 0;
  while (start > 0 && page[start] != '<' && walked < 2048) {
    --start;
    ++walked;
  }
  if (start == 0 && (pn == 0 || page[0] != '<')) return false;
  uint64_t end = href_offset;
  while (end < pn && page[end] != '>') ++end;
  for (uint64_t p = start; p + 6 < end; ++p) {
    if (!is_whitespace(page[p]) || !word_at(page, p + 1, end, "media", 5)) continue;
    uint64_t q = p + 6;
    while (q < end && is_whitespace(page[q])) ++q;
    if (q >= end || page[q] != '=') continue;
    ++q;
    while (q < end && is_whitespace(page[q])) ++q;
    uint64_t vs, ve;
    if (q < end && (page[q] == '"' || page[q] == '\'')) {
      uint8_t quote = page[q];
      vs = q + 1;
      ve = vs;
      while (ve < end && page[ve] != quote) ++ve;
    } else {
      vs = q;
      ve = q;
      while (ve < end && !is_whitespace(page[ve])) ++ve;
    }
    if (vs == ve) return false;
    *out_start = vs;
    *out_end = ve;
    return true;
  }
  return false;
}

bool sheet_for_screen(const uint8_t* page, uint64_t pn, uint64_t href_offset) {
  uint64_t s = 0, e = 0;
  if (!link_medien(page, pn, href_offset, &s, &e)) return true;
  return media_list_for_screen(page, s, e);
}

void sheets_prefetch(http::HttpClient* c, const uint8_t* page, uint64_t pn, const uint64_t* offsets,
                     const uint64_t* lengths, uint64_t count, const url::Url* base,
                     rt::RtBuf* strip) {
  rt::RtBuf list{};
  for (uint64_t i = 0; i < count; ++i) {
    if (!sheet_for_screen(page, pn, offsets[i])) continue;
    rt::RtBuf w{};
    uint64_t refs = 0;
    url::Url u;
    if (link_address(page, offsets[i], lengths[i], base, &refs, &u, &w) && w.len <= 0xFFFFFFFFu) {
      put_u32(&list, static_cast<uint32_t>(w.len));
      rt::buf_push_bytes(&list, w.data, w.len);
    }
    rt::buf_free(&w);
  }
  uint64_t pos = 0;
  for (uint32_t batch = 0; batch < 16 && pos < list.len; ++batch) {
    vorrang::vorrang_atem();
    prof::prof_phase_begin(1);
    uint64_t dealt = http::schwung_inner(c, list.data + pos, list.len - pos, false, strip);
    prof::prof_phase_end(1);
    if (dealt == 0) break;
    for (uint64_t k = 0; k < dealt && pos + 4 <= list.len; ++k) pos += 4 + u32_at(list.data + pos);
  }
  rt::buf_free(&list);
}

void get_stile(http::HttpClient* c, const uint8_t* page_address, uint64_t an, const uint8_t* page,
               uint64_t pn, mem::MemBuf* sheets) {
  sheets->len = 0;
  app.stile_links = app.stile_ok = app.stile_fail = app.stile_ent = app.stile_pipe = 0;
  if (pn == 0) return;
  uint64_t offsets[kSheetLinks] = {};
  uint64_t lengths[kSheetLinks] = {};
  uint64_t n = linkscan::link_scan(page, pn, offsets, lengths, kSheetLinks);
  if (n > kSheetLinks) n = kSheetLinks;
  app.stile_links = n;
  if (n == 0) return;
  url::Url base;
  url::url_new(&base);
  if (!url::url_parse_rel(nullptr, page_address, an, &base)) {
    app.stile_fail = n;
    return;
  }
  http::HttpResp r;
  http::resp_new(&r);
  http::resp_reset(&r);
  FetchedList list;
  mem::buf_new(&list);
  rt::RtBuf strip{};
  if (app.sheetpipe != 0) sheets_prefetch(c, page, pn, offsets, lengths, n, &base, &strip);
  for (uint64_t i = 0; i < n; ++i) {
    if (!sheet_for_screen(page, pn, offsets[i])) continue;
    rt::RtBuf w{};
    url::Url u;
    if (!link_address(page, offsets[i], lengths[i], &base, &app.stile_ent, &u, &w)) {
      rt::buf_free(&w);
      ++app.stile_fail;
      continue;
    }
    if (already_fetched(&list, w.data, w.len)) {
      rt::buf_free(&w);
      ++app.stile_ok;
      continue;
    }
    remember(&list, w.data, w.len);
    vorrang::vorrang_atem();
    bool appended = false;
    const uint8_t* body = nullptr;
    uint64_t bl = strip.len == 0 ? 0 : http::strip_find(&strip, w.data, w.len, &body);
    if (bl > 0 && body != nullptr) {
      append_sheet(c, sheets, body, bl, &u, &list, 0);
      ++app.stile_pipe;
      appended = true;
    } else {
      uint64_t t0 = micros();
      http::resp_reset(&r);
      bool success = http::ok(http::http_get(c, w.data, w.len, &r));
      devcon::net_note_str(success ? r.status : 0, "GET", t0, success ? r.body.len : 0,
                           "stylesheet", w.data, w.len);
      if (success && r.status == 200) {
        append_sheet(c, sheets, r.body.data, r.body.len, &u, &list, 0);
        appended = true;
      }
    }
    vorrang::vorrang_atem();
    rt::buf_free(&w);
    if (appended) {
      ++app.stile_ok;
    } else {
      ++app.stile_fail;
    }
  }
  mem::buf_free(&list);
  rt::buf_free(&strip);
  http::resp_free(&r);
}

}  // namespace tavrel_app
