// Fuzz target: the chunked body decoder, reading from a connection whose
// peer has already closed.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "lib/gc/heap.h"
#include "net/http/wire.h"

namespace {
http::HttpClient* g_client;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  g_client = new http::HttpClient;
  http::client_new(g_client);
  http::client_init(g_client);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  http::HttpClient* c = g_client;
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 0;
  close(sv[1]);
  c->conn.fd = sv[0];
  c->conn_open = 1;
  c->inbuf.len = 0;
  c->inbuf_pos = 0;
  rt::buf_push_bytes(&c->inbuf, data, size);
  http::HttpResp r;
  http::resp_new(&r);
  http::HttpErr e = http::read_chunked(c, &r);
  fuzz::trap_unless(c->inbuf_pos <= c->inbuf.len);
  if (http::ok(e)) fuzz::trap_unless(r.wire_len == r.body.len);
  http::resp_free(&r);
  http::drop_conn(c);
  return 0;
}
