// HTTP/1.1 pipelining: GET requests appended to one outgoing buffer, and
// their answers read back in order from the same connection.
#include <cstring>

#include "net/http/fetch.h"
#include "net/http/wire.h"

namespace http {

void pipe_request(HttpClient* c, const url::Url* u, rt::RtBuf* out) {
  rt::RtBuf tmp{};
  build_request(c, u, reinterpret_cast<const uint8_t*>("GET"), 3, nullptr, 0, nullptr, 0, nullptr,
                0, nullptr, 0, &tmp);
  push_bytes(out, tmp.data, tmp.len);
  rt::buf_free(&tmp);
}

HttpErr pipe_a_answer(HttpClient* c, HttpResp* r) {
  if (c->inbuf_pos != 0) {
    uint64_t left = c->inbuf.len - c->inbuf_pos;
    if (left) std::memmove(c->inbuf.data, c->inbuf.data + c->inbuf_pos, left);
    c->inbuf.len = left;
    c->inbuf_pos = 0;
  }
  uint64_t t0 = tap_now_us();
  HeadResult h = read_head(c, r);
  c071_add_wart(tap_now_us() - t0);
  if (!ok(h.err)) {
    drop_conn(c);
    return h.err == HttpErr::Recv || h.err == HttpErr::Header ? h.err : HttpErr::Closed;
  }
  HttpErr e = parse_head(r);
  if (!ok(e)) return e;
  const uint8_t* v;
  uint64_t vn;
  bool chunked = false, has_length = false;
  uint64_t length = 0;
  if ((vn = resp_header(r, reinterpret_cast<const uint8_t*>("Transfer-Encoding"), 17, &v)) != 0 ||
      v != nullptr) {
    if (!ci_lit(v, vn, "chunked")) return HttpErr::Header;
    chunked = true;
  }
  if (!chunked &&
      ((vn = resp_header(r, reinterpret_cast<const uint8_t*>("Content-Length"), 14, &v)) != 0 ||
       v != nullptr)) {
    if (!parse_length(v, vn, &length)) return HttpErr::Header;
    has_length = true;
  }
  bool no_body = r->status < 200 || r->status == 204 || r->status == 304;
  r->keep_conn = 1;
  if ((vn = resp_header(r, reinterpret_cast<const uint8_t*>("Connection"), 10, &v)) != 0 &&
      ci_lit(v, vn, "close"))
    r->keep_conn = 0;
  uint64_t body_start = tap_now_us();
  if (no_body) {
    r->wire_len = 0;
  } else if (chunked) {
    e = read_chunked(c, r);
  } else if (has_length) {
    e = read_exact_body(c, length, &r->body);
    r->wire_len = length;
  } else {
    r->keep_conn = 0;
    return HttpErr::Body;
  }
  if (!ok(e)) return e;
  if ((vn = resp_header(r, reinterpret_cast<const uint8_t*>("Content-Encoding"), 16, &v)) != 0 &&
      r->body.len != 0) {
    e = undo_encoding(r, v, vn);
    if (!ok(e)) return e;
  }
  c071_add_uebe(tap_now_us() - body_start);
  split_content_type(r);
  return kOk;
}

}  // namespace http
