// The document fetch (see docfetch.h).
#include "browser/host/fetch/docfetch.h"

#include <cstring>

#include "browser/app/app_state.h"
#include "browser/host/base/helpers.h"
#include "browser/host/standin/chrome_standin.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/vorrang/vorrang.h"
#include "net/http/client.h"
#include "net/http/fetch.h"
#include "net/http/resp.h"

namespace tavrel_app {

namespace {

void header_into(const http::HttpResp* r, const char* name, mem::MemBuf* out) {
  const uint8_t* v = nullptr;
  uint64_t n = http::resp_header(r, reinterpret_cast<const uint8_t*>(name), std::strlen(name), &v);
  buf_set(out, v, v == nullptr ? 0 : n);
}

// Appends a header value without control bytes, so that a value never ends
// its header line early (no header injection through an address).
void header_value(mem::MemBuf* h, const uint8_t* p, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    if (p[i] >= 0x20 && p[i] != 0x7F) mem::buf_push(h, p[i]);
  }
}

}  // namespace

bool fetch_w6(http::HttpClient* c, mem::MemBuf* address, mem::MemBuf* body, mem::MemBuf* status,
              mem::MemBuf* content_type, mem::MemBuf* disposition, mem::MemBuf* final_address) {
  http::HttpResp r;
  http::resp_new(&r);
  http::resp_reset(&r);
  uint64_t t0 = micros();
  bool post = app.post_pending != 0;
  http::client_tls_clear(c);
  buf_set(final_address, address->data, address->len);
  http::HttpErr e;
  if (!post) {
    e = http::http_get(c, address->data, address->len, &r);
  } else {
    app.post_pending = 0;
    mem::MemBuf h;
    mem::buf_new(&h);
    lit(&h, "Origin: ");
    uint64_t slashes = 0, end = address->len;
    for (uint64_t i = 0; i < address->len; ++i) {
      if (address->data[i] == '/' && ++slashes == 3) {
        end = i;
        break;
      }
    }
    header_value(&h, address->data, end);
    lit(&h, "\r\n");
    if (app.post_referer.len != 0) {
      lit(&h, "Referer: ");
      header_value(&h, app.post_referer.data, app.post_referer.len);
      lit(&h, "\r\n");
    }
    http::client_set_headers(c, h.data, h.len);
    e = http::http_post(c, address->data, address->len, app.post_body.data, app.post_body.len,
                        app.post_content_type.data, app.post_content_type.len, &r);
    http::client_clear_headers(c);
    app.post_body.len = 0;
    mem::buf_free(&h);
  }
  bool failed = !http::ok(e);
  if (failed) app.last_net_error = http::http_err_num(e);
  bool ok = !failed;
  status->len = 0;
  const char* method = post ? "POST" : "GET";
  if (!ok) {
    sag3("NETZFEHL", 8, failed ? 1 : 0, app.last_net_error, r.status);
    devcon::net_note_str(0, method, t0, 0, "document", address->data, address->len);
    lit(status, "keine Verbindung");
    if (chrome_record != nullptr) chrome_record->load_error = 1;
    http::resp_free(&r);
    return false;
  }
  sag3("NETZOK", 6, r.status, static_cast<int64_t>(r.body.len), 0);
  devcon::net_note_str(r.status, method, t0, r.body.len, "document", address->data, address->len);
  if (r.final_url_len != 0) buf_set(final_address, r.final_url, r.final_url_len);
  buf_set(body, r.body.data, r.body.len);
  header_into(&r, "Content-Type", content_type);
  header_into(&r, "Content-Disposition", disposition);
  if (r.status < 200 || r.status >= 300) {
    lit(status, "Fehler ");
    buf_dec(status, r.status);
    if (chrome_record != nullptr) chrome_record->load_error = 1;
  } else if (chrome_record != nullptr) {
    chrome_record->load_error = 0;
  }
  http::resp_free(&r);
  return true;
}

bool fetch(http::HttpClient* c, mem::MemBuf* address, mem::MemBuf* body, mem::MemBuf* status,
           mem::MemBuf* content_type, mem::MemBuf* disposition, mem::MemBuf* final_address) {
  vorrang::vorrang_sub_set(34);
  bool ok = fetch_w6(c, address, body, status, content_type, disposition, final_address);
  vorrang::vorrang_sub_set(0);
  return ok;
}

uint64_t entblenden(mem::MemBuf* body) {
  static const char kWord[] = "opacity:0";
  uint8_t* p = body->data;
  uint64_t n = body->len;
  if (n < 9) return 0;
  uint64_t count = 0;
  uint64_t i = 0;
  while (i + 9 <= n) {
    if (std::memcmp(p + i, kWord, 9) == 0) {
      uint8_t next = i + 9 < n ? p[i + 9] : 0;
      bool ends = i + 9 == n;
      if (ends || (next != '.' && !(next >= '0' && next <= '9'))) {
        p[i + 8] = '1';
        ++count;
        i += 9;
        continue;
      }
    }
    ++i;
  }
  return count;
}

uint32_t http_note(uint8_t* flag) {
  *flag = 1;
  return 0;
}

}  // namespace tavrel_app
