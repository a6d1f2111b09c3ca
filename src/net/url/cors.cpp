// The CORS predicates: origin comparison, safelists, list membership and
// the checks of preflight answers and actual responses.
#include "net/url/cors.h"

namespace cors {

namespace {

bool eq_lit_ci(const uint8_t* a, uint64_t an, const char* lit) {
  return eq_ci(a, an, reinterpret_cast<const uint8_t*>(lit), rt::c_length(lit));
}

bool eq_lit_cs(const uint8_t* a, uint64_t an, const char* lit) {
  return eq_cs(a, an, reinterpret_cast<const uint8_t*>(lit), rt::c_length(lit));
}

uint16_t effective_port(const url::Url* u) {
  if (u->port != 0) return u->port;
  return eq_lit_ci(u->scheme, u->scheme_len, "https") ? 443 : 80;
}

bool is_star(const uint8_t* v, uint64_t n) {
  return n == 1 && v[0] == '*';
}

// The origin part shared by responses and preflight answers: false when the
// allow-origin value rules the request out, else true with `*wild` telling
// whether it was the wildcard.
bool origin_matches(const uint8_t* allow_origin, uint64_t an, const uint8_t* origin, uint64_t on,
                    bool credentials, bool* wild) {
  *wild = false;
  if (an == 0) return false;
  if (is_star(allow_origin, an)) {
    *wild = true;
    return !credentials;
  }
  return eq_ci(allow_origin, an, origin, on);
}

}  // namespace

bool eq_ci(const uint8_t* a, uint64_t an, const uint8_t* b, uint64_t bn) {
  return url::ci_equal(a, an, b, bn);
}

bool eq_cs(const uint8_t* a, uint64_t an, const uint8_t* b, uint64_t bn) {
  return an == bn && rt::mem_eq(a, b, an);
}

bool same_origin(const url::Url* a, const url::Url* b) {
  return eq_ci(a->scheme, a->scheme_len, b->scheme, b->scheme_len) &&
         eq_ci(a->host, a->host_len, b->host, b->host_len) &&
         effective_port(a) == effective_port(b);
}

bool is_simple_method(const uint8_t* m, uint64_t n) {
  return eq_lit_cs(m, n, "GET") || eq_lit_cs(m, n, "HEAD") || eq_lit_cs(m, n, "POST");
}

bool is_simple_content_type(const uint8_t* v, uint64_t n) {
  uint64_t end = 0;
  while (end < n && v[end] != ';') end++;
  while (end > 0 && v[end - 1] == ' ') end--;
  return eq_lit_ci(v, end, "application/x-www-form-urlencoded") ||
         eq_lit_ci(v, end, "multipart/form-data") || eq_lit_ci(v, end, "text/plain");
}

bool is_simple_header(const uint8_t* name, uint64_t nn, const uint8_t* value, uint64_t vn) {
  if (eq_lit_ci(name, nn, "Accept") || eq_lit_ci(name, nn, "Accept-Language") ||
      eq_lit_ci(name, nn, "Content-Language"))
    return true;
  if (eq_lit_ci(name, nn, "Content-Type")) return is_simple_content_type(value, vn);
  return eq_lit_ci(name, nn, "Range");
}

bool needs_preflight(bool cross_origin, const uint8_t* method, uint64_t mn, bool headers_simple) {
  if (!cross_origin) return false;
  if (!is_simple_method(method, mn)) return true;
  return !headers_simple;
}

bool allow_origin_ok(const uint8_t* allow_origin, uint64_t an, const uint8_t* origin, uint64_t on,
                     bool credentials) {
  bool wild;
  return origin_matches(allow_origin, an, origin, on, credentials, &wild);
}

bool allow_credentials_ok(const uint8_t* allow_credentials, uint64_t n, bool credentials) {
  return !credentials || eq_lit_ci(allow_credentials, n, "true");
}

bool response_readable(bool cross_origin, const uint8_t* allow_origin, uint64_t an,
                       const uint8_t* allow_credentials, uint64_t cn, const uint8_t* origin,
                       uint64_t on, bool credentials) {
  if (!cross_origin) return true;
  bool wild;
  if (!origin_matches(allow_origin, an, origin, on, credentials, &wild)) return false;
  return wild || allow_credentials_ok(allow_credentials, cn, credentials);
}

bool in_list(const uint8_t* list, uint64_t ln, const uint8_t* token, uint64_t tn, bool wildcard) {
  uint64_t i = 0;
  while (i < ln) {
    uint64_t end = i;
    while (end < ln && list[end] != ',') end++;
    uint64_t a = i, b = end;
    while (a < b && (list[a] == ' ' || list[a] == '\t')) a++;
    while (b > a && (list[b - 1] == ' ' || list[b - 1] == '\t')) b--;
    if (a < b) {
      if (wildcard && is_star(list + a, b - a)) return true;
      if (eq_ci(list + a, b - a, token, tn)) return true;
    }
    i = end + 1;
  }
  return false;
}

bool method_allowed_by(const uint8_t* allow_methods, uint64_t ln, const uint8_t* method,
                       uint64_t mn, bool credentials) {
  return is_simple_method(method, mn) || in_list(allow_methods, ln, method, mn, !credentials);
}

bool header_allowed_by(const uint8_t* allow_headers, uint64_t ln, const uint8_t* name, uint64_t nn,
                       bool credentials) {
  return in_list(allow_headers, ln, name, nn, !credentials);
}

bool preflight_ok(const uint8_t* allow_origin, uint64_t an, const uint8_t* allow_credentials,
                  uint64_t cn, const uint8_t* allow_methods, uint64_t mn, const uint8_t* origin,
                  uint64_t on, const uint8_t* method, uint64_t methn, bool credentials) {
  bool wild;
  if (!origin_matches(allow_origin, an, origin, on, credentials, &wild)) return false;
  if (!wild && !allow_credentials_ok(allow_credentials, cn, credentials)) return false;
  return method_allowed_by(allow_methods, mn, method, methn, credentials);
}

}  // namespace cors
