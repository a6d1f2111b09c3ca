// What a parsed response means: content codings undone, media type and
// charset, Cache-Control, cookies, schemes and redirect statuses.
#include <cstring>

#include "net/http/services_standin.h"
#include "net/http/wire.h"

namespace http {

namespace {

void trim(const uint8_t* s, uint64_t* b, uint64_t* e) {
  while (*b < *e && is_ws(s[*b])) (*b)++;
  while (*e > *b && is_ws(s[*e - 1])) (*e)--;
}

}  // namespace

HttpErr undo_encoding(HttpResp* r, const uint8_t* coding, uint64_t n) {
  if (n == 0 || ci_lit(coding, n, "identity")) return kOk;
  rt::RtBuf tmp{};
  HttpErr e = kOk;
  if (ci_lit(coding, n, "gzip") || ci_lit(coding, n, "x-gzip")) {
    if (infl::gzip_slice(r->body.data, r->body.len, &tmp) != 0) e = HttpErr::Encoding;
  } else if (ci_lit(coding, n, "deflate")) {
    if (infl::zlib_slice(r->body.data, r->body.len, &tmp) != 0) {
      tmp.len = 0;
      if (infl::inflate_into(r->body.data, r->body.len, &tmp) != 0) e = HttpErr::Encoding;
    }
  } else {
    e = HttpErr::Encoding;
  }
  if (ok(e)) {
    r->body.len = 0;
    push_bytes(&r->body, tmp.data, tmp.len);
  }
  rt::buf_free(&tmp);
  return e;
}

void split_content_type(HttpResp* r) {
  r->media_len = 0;
  r->charset_len = 0;
  const uint8_t* v;
  uint64_t n = resp_header(r, reinterpret_cast<const uint8_t*>("Content-Type"), 12, &v);
  if (n == 0) return;
  uint64_t semi = 0;
  while (semi < n && v[semi] != ';') semi++;
  uint64_t me = semi;
  while (me > 0 && is_ws(v[me - 1])) me--;
  uint64_t mcopy = me < kMediaCap ? me : kMediaCap;
  std::memcpy(r->media, v, mcopy);
  r->media_len = mcopy;
  uint64_t pos = semi;
  while (pos < n) {
    uint64_t b = pos + 1;
    uint64_t e = b;
    while (e < n && v[e] != ';') e++;
    pos = e;
    while (b < e && is_ws(v[b])) b++;
    uint64_t eq = b;
    while (eq < e && v[eq] != '=') eq++;
    if (eq == e || !ci_lit(v + b, eq - b, "charset")) continue;
    uint64_t cb = eq + 1, ce = e;
    trim(v, &cb, &ce);
    if (cb < ce && v[cb] == '"') {
      cb++;
      if (ce > cb && v[ce - 1] == '"') ce--;
    }
    uint64_t len = ce - cb;
    if (len > kCharsetCap) len = kCharsetCap;
    for (uint64_t i = 0; i < len; i++) r->charset[i] = low(v[cb + i]);
    r->charset_len = len;
  }
}

uint64_t cache_control(const uint8_t* v, uint64_t n, uint8_t* store, uint8_t* no_cache) {
  uint64_t result = ~uint64_t{0};
  uint64_t pos = 0;
  while (pos <= n) {
    uint64_t b = pos;
    uint64_t e = b;
    while (e < n && v[e] != ',') e++;
    pos = e + 1;
    trim(v, &b, &e);
    uint64_t eq = b;
    while (eq < e && v[eq] != '=') eq++;
    if (ci_lit(v + b, eq - b, "no-store")) {
      *store = 0;
    } else if (ci_lit(v + b, eq - b, "no-cache")) {
      *no_cache = 1;
    } else if (eq < e && ci_lit(v + b, eq - b, "max-age")) {
      uint64_t num = 0;
      bool valid = eq + 1 < e;
      for (uint64_t i = eq + 1; i < e && valid; i++) {
        if (v[i] < '0' || v[i] > '9') {
          valid = false;
        } else {
          uint64_t d = uint64_t(v[i] - '0');
          // Too many digits for 64 bits: the longest lifetime there is.
          num = num > (~uint64_t{0} - 1 - d) / 10 ? ~uint64_t{0} - 1 : num * 10 + d;
        }
      }
      if (valid) result = num;
    }
  }
  return result;
}

uint64_t harvest_cookies(HttpClient* c, const HttpResp* r, const url::Url* u) {
  uint64_t stored = 0;
  for (uint64_t i = 0; i < r->header_count; i++) {
    const uint8_t *nm, *v;
    uint64_t nl, vl;
    if (!resp_header_at(r, i, &nm, &nl, &v, &vl)) break;
    if (!ci_lit(nm, nl, "Set-Cookie")) continue;
    if (netstate::jar_set_cookie_ex(&c->jar, v, vl, u->host, u->host_len, u->path, u->path_len,
                                    client_now(c), false, false))
      stored++;
  }
  return stored;
}

HttpErr scheme_ok(const url::Url* u) {
  if (ci_lit(u->scheme, u->scheme_len, "https") || ci_lit(u->scheme, u->scheme_len, "http"))
    return kOk;
  return HttpErr::Scheme;
}

bool status_is_redirect(int32_t s) {
  return s == 301 || s == 302 || s == 303 || s == 307 || s == 308;
}

}  // namespace http
