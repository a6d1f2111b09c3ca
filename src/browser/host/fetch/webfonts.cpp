// The web-font fetch (see webfonts.h).
#include "browser/host/fetch/webfonts.h"

#include <cstring>

#include "browser/app/app_state.h"
#include "browser/host/base/helpers.h"
#include "browser/host/standin/net_standin.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/pipeline/page.h"
#include "browser/pipeline/standin_images.h"
#include "browser/vorrang/vorrang.h"
#include "font/select/webfont.h"
#include "net/http/client.h"
#include "net/http/fetch.h"
#include "net/http/resp.h"
#include "net/url/url.h"

namespace tavrel_app {

namespace {

// The face's address resolved against the page and written into *w (the
// caller frees it), with its hash; false when it does not resolve.
bool font_address(const url::Url* base, const mem::MemBuf* src, rt::RtBuf* w, uint32_t* hash) {
  url::Url u;
  url::url_new(&u);
  if (!url::url_parse_rel(base, src->data, src->len, &u)) return false;
  url::url_write(&u, w);
  *hash = font_hash(w->data, w->len);
  return true;
}

// True when the hash is in the page font cache.
bool cached(uint32_t hash) {
  const uint8_t* kb = nullptr;
  uint64_t kl = 0;
  return page::page_font_cache_find(hash, &kb, &kl);
}

bool is_data(const mem::MemBuf* a) {
  return a->len > 5 && (a->data[0] == 'd' || a->data[0] == 'D') && a->data[4] == ':';
}

}  // namespace

uint32_t font_hash(const uint8_t* bytes, uint64_t n) {
  uint32_t h = 2166136261u;
  for (uint64_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 16777619u;
  return h == 0 ? 1 : h;
}

void font_origin(const uint8_t* address, uint64_t n, mem::MemBuf* out) {
  out->len = 0;
  uint64_t slashes = 0, end = n;
  for (uint64_t i = 0; i < n; ++i) {
    if (address[i] == '/' && ++slashes == 3) {
      end = i;
      break;
    }
  }
  buf_append_bulk(out, address, end);
}

uint64_t fonts_nachladen(metrics::FontSet* fonts, bool fetch_allowed) {
  uint64_t faces = page::page_face_count();
  if (fonts == nullptr || faces == 0) return 0;
  const mem::MemBuf* page_addr = app.late_font_address;
  http::HttpClient* c = app.late_font_client;
  url::Url base;
  url::url_new(&base);
  bool parsed =
      page_addr != nullptr && url::url_parse_rel(nullptr, page_addr->data, page_addr->len, &base);
  mem::MemBuf origin;
  mem::buf_new(&origin);
  mem::MemBuf header;
  mem::buf_new(&header);
  if (parsed) {
    font_origin(page_addr->data, page_addr->len, &origin);
    lit(&header, "Origin: ");
    // The origin comes from the page's own address; control bytes are left
    // out so that the value cannot end its header line.
    for (uint64_t i = 0; i < origin.len; ++i) {
      if (origin.data[i] >= 0x20 && origin.data[i] != 0x7F) mem::buf_push(&header, origin.data[i]);
    }
    lit(&header, "\r\n");
  }
  mem::MemBuf src;
  mem::buf_new(&src);
  // Prefetch pass.
  if (fetch_allowed && c != nullptr && prefetch::pf_running() && parsed) {
    uint64_t wanted = 0;
    for (uint64_t i = 0; i < faces && wanted < kFontFetchMax; ++i) {
      if (!page::page_face_wanted(i)) continue;
      ++wanted;
      if (!page::page_face_url(i, &src) || is_data(&src)) continue;
      rt::RtBuf w{};
      uint32_t h = 0;
      if (!font_address(&base, &src, &w, &h)) continue;
      if (!cached(h) && !page::page_font_bad_find(h)) {
        bool cors = webfont::wf_cors_needed(page_addr->data, page_addr->len, w.data, w.len);
        prefetch::pf_enqueue(c, w.data, w.len, nullptr, 0, cors ? header.data : nullptr,
                             cors ? header.len : 0);
      }
      rt::buf_free(&w);
    }
  }
  // Main pass.
  uint64_t installed_n = 0, fetches = 0;
  mem::MemBuf data;
  mem::buf_new(&data);
  http::HttpResp r;
  http::resp_new(&r);
  for (uint64_t i = 0; parsed && i < faces && fetches < kFontFetchMax; ++i) {
    if (!page::page_face_wanted(i)) continue;
    if (!page::page_face_url(i, &src)) continue;
    bool tried = false, installed = false;
    if (images::data_url_bytes(src.data, src.len, &data)) {
      uint32_t h = font_hash(src.data, src.len);
      installed = page::page_face_install(i, data.data, data.len, h, fonts);
      tried = true;
      mem::buf_free(&data);  // the face table keeps its own converted copy
    } else {
      mem::buf_free(&data);
      rt::RtBuf w{};
      uint32_t h = 0;
      if (!font_address(&base, &src, &w, &h)) continue;
      if (cached(h)) {
        installed = page::page_face_install(i, nullptr, 0, h, fonts);
        tried = true;
      } else if (page::page_font_bad_find(h)) {
        tried = true;
      } else if (fetch_allowed && c != nullptr) {
        tried = true;
        ++fetches;
        bool cors = webfont::wf_cors_needed(page_addr->data, page_addr->len, w.data, w.len);
        if (cors) http::client_add_headers(c, header.data, header.len);
        http::resp_reset(&r);
        vorrang::vorrang_atem();
        uint64_t t0 = micros();
        bool answered = http::ok(http::http_get(c, w.data, w.len, &r));
        if (cors) http::client_clear_headers(c);
        devcon::net_note_str(answered ? r.status : 0, "GET", t0, answered ? r.body.len : 0, "font",
                             w.data, w.len);
        if (answered && r.status == 200) {
          bool allowed = true;
          if (cors) {
            const uint8_t* v = nullptr;
            uint64_t vn = http::resp_header(
                &r, reinterpret_cast<const uint8_t*>("access-control-allow-origin"), 27, &v);
            allowed =
                webfont::wf_cors_ok(page_addr->data, page_addr->len, v, v == nullptr ? 0 : vn);
          }
          if (allowed && !page::page_face_optional(i))
            installed = page::page_face_install(i, r.body.data, r.body.len, h, fonts);
        } else if (answered && r.status >= 400 && r.status <= 499) {
          page::page_font_bad_put(h);
        }
        vorrang::vorrang_atem();
      }
      rt::buf_free(&w);
    }
    if (installed) {
      if (i < page::kFaceMax) page::page_face_mark(i, 1);
      ++installed_n;
    } else if (tried && i < page::kFaceMax) {
      page::page_face_mark(i, 2);
    }
  }
  http::resp_free(&r);
  mem::buf_free(&data);
  mem::buf_free(&src);
  mem::buf_free(&origin);
  mem::buf_free(&header);
  return installed_n;
}

}  // namespace tavrel_app
