// The HTTP/1.1 request: request line, headers in one fixed order, the
// empty line and the body.
#include "net/http/services_standin.h"
#include "net/http/wire.h"

namespace http {

namespace {

void lit(rt::RtBuf* b, const char* text) {
  push_cstr(b, text);
}

void header_lit(rt::RtBuf* b, const char* name, const uint8_t* value, uint64_t vn) {
  header(b, reinterpret_cast<const uint8_t*>(name), std::char_traits<char>::length(name), value,
         vn);
}

void header_lit2(rt::RtBuf* b, const char* name, const char* value) {
  header_lit(b, name, reinterpret_cast<const uint8_t*>(value),
             std::char_traits<char>::length(value));
}

}  // namespace

void push_lit(rt::RtBuf* b, const uint8_t* data, uint64_t n) {
  push_bytes(b, data, n);
}

void crlf(rt::RtBuf* b) {
  rt::buf_push(b, '\r');
  rt::buf_push(b, '\n');
}

void header(rt::RtBuf* b, const uint8_t* name, uint64_t nn, const uint8_t* value, uint64_t vn) {
  push_lit(b, name, nn);
  rt::buf_push(b, ':');
  rt::buf_push(b, ' ');
  push_lit(b, value, vn);
  crlf(b);
}

void build_request(HttpClient* c, const url::Url* u, const uint8_t* method, uint64_t mn,
                   const uint8_t* body, uint64_t bn, const uint8_t* ctype, uint64_t cn,
                   const uint8_t* inm, uint64_t inm_n, const uint8_t* ims, uint64_t ims_n,
                   rt::RtBuf* out) {
  out->len = 0;
  bool https = ci_lit(u->scheme, u->scheme_len, "https");
  // Request line, origin form.
  push_lit(out, method, mn);
  rt::buf_push(out, ' ');
  push_lit(out, u->path, u->path_len);
  lit(out, " HTTP/1.1");
  crlf(out);
  // Host, with the port unless it is the scheme's default.
  lit(out, "Host: ");
  push_lit(out, u->host, u->host_len);
  if (u->port != (https ? 443 : 80)) {
    rt::buf_push(out, ':');
    rt::buf_push_dec_u64(out, u->port);
  }
  crlf(out);
  if (c->ua_len)
    header_lit(out, "User-Agent", c->ua, c->ua_len);
  else
    header_lit2(out, "User-Agent", "Kolm/B4");
  if (c->accept_len)
    header_lit(out, "Accept", c->accept, c->accept_len);
  else
    header_lit2(out, "Accept", "*/*");
  uint64_t al = langslot::langslot_accept_len();
  if (al) header_lit(out, "Accept-Language", langslot::langslot_accept_ptr(), al);
  if (c->gzip_on) header_lit2(out, "Accept-Encoding", "gzip");
  if (inm_n) header_lit(out, "If-None-Match", inm, inm_n);
  if (ims_n) header_lit(out, "If-Modified-Since", ims, ims_n);
  if (c->cookies_on) {
    rt::RtBuf tmp{};
    uint64_t n = netstate::jar_header_ex(&c->jar, u->host, u->host_len, u->path, u->path_len, https,
                                         client_now(c), &tmp, true, true);
    if (n > 0) header_lit(out, "Cookie", tmp.data, tmp.len);
    rt::buf_free(&tmp);
  }
  bool has_body = bn != 0;
  bool announces_empty =
      mn >= 3 && method[0] == 'P' && (method[1] == 'O' || method[1] == 'U' || method[1] == 'A');
  if (has_body || announces_empty) {
    lit(out, "Content-Length: ");
    rt::buf_push_dec_u64(out, bn);
    crlf(out);
  }
  if (has_body && cn) header_lit(out, "Content-Type", ctype, cn);
  if (c->extra_headers.len) push_lit(out, c->extra_headers.data, c->extra_headers.len);
  header_lit2(out, "Connection", c->keepalive_on ? "keep-alive" : "close");
  crlf(out);
  if (has_body) push_lit(out, body, bn);
}

}  // namespace http
