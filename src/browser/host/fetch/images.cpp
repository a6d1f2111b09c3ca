// The image fetch (see images.h).
#include "browser/host/fetch/images.h"

#include <cstring>

#include "browser/app/app_state.h"
#include "browser/host/base/helpers.h"
#include "browser/host/standin/net_standin.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/pipeline/standin_images.h"
#include "browser/vorrang/vorrang.h"
#include "net/http/client.h"
#include "net/http/fetch.h"
#include "net/http/resp.h"
#include "net/url/url.h"

namespace tavrel_app {

const char kAcceptImages[] = "image/webp,image/apng,image/svg+xml,image/*,*/*;q=0.8";
const char kAcceptImagesAvif[] = "image/avif,image/webp,image/apng,image/svg+xml,image/*,*/*;q=0.8";
static_assert(sizeof kAcceptImages - 1 == 53 && sizeof kAcceptImagesAvif - 1 == 64);

namespace {

bool http_scheme(const url::Url* u) {
  const uint8_t* s = url::url_scheme_ptr(u);
  uint64_t n = url::url_scheme_len(u);
  return url::ci_equal(s, n, reinterpret_cast<const uint8_t*>("http"), 4) ||
         url::ci_equal(s, n, reinterpret_cast<const uint8_t*>("https"), 5);
}

}  // namespace

uint64_t get_images(http::HttpClient* c, const uint8_t* page_address, uint64_t an,
                    images::ImageStore* store) {
  app.bilder_n = app.bilder_ok = app.bilder_fail = 0;
  uint64_t n = store == nullptr ? 0 : store->pending;
  app.bilder_n = n;
  if (n == 0) return 0;
  url::Url base;
  url::url_new(&base);
  if (!url::url_parse_rel(nullptr, page_address, an, &base)) {
    app.bilder_fail = n;
    return 0;
  }
  http::HttpResp r;
  http::resp_new(&r);
  http::resp_reset(&r);
  uint32_t saved_reason = vorrang::state.reason;
  vorrang::priority_reason_set(vorrang::kPlaceImages);
  const char* accept = app.avif != 0 ? kAcceptImagesAvif : kAcceptImages;
  uint64_t accept_n = arg_len(accept);
  if (prefetch::pf_running()) {
    for (uint64_t j = 0; j < n; ++j) {
      uint64_t len = 0;
      const uint8_t* a = images::pending_at(store, j, &len);
      if (a == nullptr || len == 0 || len > 1500) continue;
      url::Url u;
      url::url_new(&u);
      if (!url::url_parse_rel(&base, a, len, &u) || !http_scheme(&u)) continue;
      rt::RtBuf w{};
      url::url_write(&u, &w);
      prefetch::pf_enqueue(c, w.data, w.len, reinterpret_cast<const uint8_t*>(accept), accept_n,
                           nullptr, 0);
      rt::buf_free(&w);
    }
  }
  uint64_t count = 0;
  mem::MemBuf data;
  mem::buf_new(&data);
  // The store's pending list may change while images are added: the
  // addresses are copied out first.
  mem::MemBuf addrs;
  mem::buf_new(&addrs);
  uint64_t offs[images::kPendingMax], lens[images::kPendingMax];
  uint64_t m = n < images::kPendingMax ? n : images::kPendingMax;
  for (uint64_t i = 0; i < m; ++i) {
    uint64_t len = 0;
    const uint8_t* a = images::pending_at(store, i, &len);
    offs[i] = addrs.len;
    lens[i] = a == nullptr ? 0 : len;
    if (a != nullptr) buf_append_bulk(&addrs, a, len);
  }
  for (uint64_t i = 0; i < m; ++i) {
    const uint8_t* a = addrs.data + offs[i];
    uint64_t len = lens[i];
    if (len == 0 || images::img_overflowed(a, len)) continue;
    if (images::data_url_bytes(a, len, &data)) {
      int64_t idx = images::img_store_add(store, a, len, data.data, data.len);
      if (idx < 0) {
        ++app.bilder_fail;
      } else {
        ++count;
        ++app.bilder_ok;
      }
      mem::buf_free(&data);
      continue;
    }
    mem::buf_free(&data);
    url::Url u;
    url::url_new(&u);
    if (!url::url_parse_rel(&base, a, len, &u)) {
      ++app.bilder_fail;
      continue;
    }
    rt::RtBuf w{};
    url::url_write(&u, &w);
    vorrang::vorrang_atem();
    uint64_t t0 = micros();
    http::client_set_accept(c, reinterpret_cast<const uint8_t*>(accept), accept_n);
    http::resp_reset(&r);
    bool success = http::ok(http::http_get(c, w.data, w.len, &r));
    http::client_set_accept(c, nullptr, 0);
    uint64_t t1 = micros();
    devcon::net_note_str(success ? r.status : 0, "GET", t0, success ? r.body.len : 0, "image",
                         w.data, w.len);
    if (!success || r.status != 200) {
      images::img_store_add(store, a, len, nullptr, 0);
      ++app.bilder_fail;
      sag3("BILDFEHL", 8, static_cast<int64_t>(t1 - t0), static_cast<int64_t>(micros() - t1),
           static_cast<int64_t>(t0));
    } else {
      int64_t idx = images::img_store_add(store, a, len, r.body.data, r.body.len);
      sag3("BILDZEIT", 8, static_cast<int64_t>(t1 - t0), static_cast<int64_t>(micros() - t1),
           static_cast<int64_t>(t0));
      if (idx < 0) {
        ++app.bilder_fail;
      } else {
        ++count;
        ++app.bilder_ok;
        if (app.laut != 0 && r.body.len >= 9) {
          sag3("BILDINFO", 8, static_cast<int64_t>(r.body.len),
               static_cast<int64_t>(images::img_width(store, idx) * images::img_height(store, idx)),
               static_cast<int64_t>(r.body.data[0]) * 256 + r.body.data[8]);
        }
      }
    }
    vorrang::vorrang_atem();
    rt::buf_free(&w);
  }
  mem::buf_free(&addrs);
  vorrang::priority_reason_set(saved_reason);
  http::resp_free(&r);
  return count;
}

}  // namespace tavrel_app
