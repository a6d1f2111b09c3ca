// Fuzz target: the chunked body decoder, reading from a connection whose
// peer has already closed.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "net/http/wire.h"
#include "net/http_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  httpfuzz::client_once();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  http::HttpClient* c = httpfuzz::client_once();
  if (!httpfuzz::connect_input(c, data, size)) return 0;
  http::HttpResp r;
  http::resp_new(&r);
  http::HttpErr e = http::read_chunked(c, &r);
  fuzz::trap_unless(c->inbuf_pos <= c->inbuf.len);
  if (http::ok(e)) fuzz::trap_unless(r.wire_len == r.body.len);
  http::resp_free(&r);
  http::drop_conn(c);
  return 0;
}
