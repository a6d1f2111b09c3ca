// Fuzz target: the HTTP/1.1 response reader. The input arrives on a
// connection whose peer has already closed; the first byte chooses between
// reading pipelined answers back to back and reading one answer whose body
// runs to the end of the connection.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "net/http/fetch.h"
#include "net/http/wire.h"
#include "net/http_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  httpfuzz::client_once();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  http::HttpClient* c = httpfuzz::client_once();
  if (!httpfuzz::connect_input(c, data + 1, size - 1)) return 0;
  http::HttpResp r;
  http::resp_new(&r);
  if (data[0] & 1) {
    if (http::ok(http::read_head(c, &r).err) && http::ok(http::parse_head(&r))) {
      http::read_until_close(c, &r.body);
      const uint8_t* v;
      uint64_t n =
          http::resp_header(&r, reinterpret_cast<const uint8_t*>("Content-Encoding"), 16, &v);
      if (n) http::undo_encoding(&r, v, n);
      http::split_content_type(&r);
      url::Url u;
      url::url_new(&u);
      url::url_parse_rel(nullptr, reinterpret_cast<const uint8_t*>("http://fuzz.example/a/b"), 23,
                         &u);
      http::harvest_cookies(c, &r, &u);
    }
  } else {
    for (int i = 0; i < 8 && c->conn_open; i++) {
      http::resp_reset(&r);
      if (!http::ok(http::pipe_a_answer(c, &r))) break;
      fuzz::trap_unless(r.header_count <= http::kMaxIndexed);
      fuzz::trap_unless(r.media_len <= http::kMediaCap && r.charset_len <= http::kCharsetCap);
      for (uint64_t k = 0; k < r.header_count; k++) {
        const uint8_t *nm, *v;
        uint64_t nl, vl;
        http::resp_header_at(&r, k, &nm, &nl, &v, &vl);
        fuzz::trap_unless(nm >= r.head.data && nm + nl <= r.head.data + r.head.len);
        fuzz::trap_unless(v >= r.head.data && v + vl <= r.head.data + r.head.len);
      }
    }
  }
  http::resp_free(&r);
  http::drop_conn(c);
  return 0;
}
