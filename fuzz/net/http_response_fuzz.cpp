// Fuzz target: the HTTP/1.1 response reader. The input arrives on a
// connection whose peer has already closed; the first byte chooses between
// reading pipelined answers back to back and reading one answer whose body
// runs to the end of the connection.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "lib/gc/heap.h"
#include "net/http/fetch.h"
#include "net/http/wire.h"

namespace {
http::HttpClient* g_client;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  g_client = new http::HttpClient;
  http::client_new(g_client);
  http::client_init(g_client);
  http::client_set_now(g_client, 1700000000);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  http::HttpClient* c = g_client;
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 0;
  close(sv[1]);
  c->conn.fd = sv[0];
  c->conn_open = 1;
  c->inbuf.len = 0;
  c->inbuf_pos = 0;
  rt::buf_push_bytes(&c->inbuf, data + 1, size - 1);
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
