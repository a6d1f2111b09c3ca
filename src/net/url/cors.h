// Cross-origin resource sharing decisions (Fetch Standard, CORS protocol)
// as pure predicates over header values and URL records: same origin,
// safelisted methods, content types and request headers, whether a request
// needs a preflight, and whether a response or a preflight answer lets the
// page read the result. Texts are pointer and length; an absent header is
// an empty text.
#pragma once

#include <cstdint>

#include "net/url/url.h"

namespace cors {

inline uint8_t lower(uint8_t c) {
  return url::ascii_lower(c);
}
// Same length and equal after folding A-Z to a-z.
bool eq_ci(const uint8_t* a, uint64_t an, const uint8_t* b, uint64_t bn);
// Same length and the same bytes.
bool eq_cs(const uint8_t* a, uint64_t an, const uint8_t* b, uint64_t bn);

// Schemes and hosts equal ASCII case-insensitively and ports equal, a port
// of 0 standing for the scheme's default (443 for https, else 80).
bool same_origin(const url::Url* a, const url::Url* b);
// Exactly "GET", "HEAD" or "POST" (case-sensitive).
bool is_simple_method(const uint8_t* m, uint64_t n);
// application/x-www-form-urlencoded, multipart/form-data or text/plain
// before the first ";", trailing spaces removed.
bool is_simple_content_type(const uint8_t* v, uint64_t n);
// Accept, Accept-Language, Content-Language and Range with any value;
// Content-Type with a safelisted content type.
bool is_simple_header(const uint8_t* name, uint64_t nn, const uint8_t* value, uint64_t vn);
bool needs_preflight(bool cross_origin, const uint8_t* method, uint64_t mn, bool headers_simple);
bool allow_origin_ok(const uint8_t* allow_origin, uint64_t an, const uint8_t* origin, uint64_t on,
                     bool credentials);
bool allow_credentials_ok(const uint8_t* allow_credentials, uint64_t n, bool credentials);
bool response_readable(bool cross_origin, const uint8_t* allow_origin, uint64_t an,
                       const uint8_t* allow_credentials, uint64_t cn, const uint8_t* origin,
                       uint64_t on, bool credentials);
// Whether the comma-separated list holds the token (ASCII
// case-insensitively); with `wildcard`, an item "*" matches any token.
bool in_list(const uint8_t* list, uint64_t ln, const uint8_t* token, uint64_t tn, bool wildcard);
bool method_allowed_by(const uint8_t* allow_methods, uint64_t ln, const uint8_t* method,
                       uint64_t mn, bool credentials);
bool header_allowed_by(const uint8_t* allow_headers, uint64_t ln, const uint8_t* name, uint64_t nn,
                       bool credentials);
bool preflight_ok(const uint8_t* allow_origin, uint64_t an, const uint8_t* allow_credentials,
                  uint64_t cn, const uint8_t* allow_methods, uint64_t mn, const uint8_t* origin,
                  uint64_t on, const uint8_t* method, uint64_t methn, bool credentials);

}  // namespace cors
