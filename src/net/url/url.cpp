// URL parsing, resolution against a base, percent-encoding, dot-segment
// removal and serialisation, all inside the record's fixed buffers.
#include "net/url/url.h"

namespace url {

namespace {

constexpr uint8_t kHex[] = "0123456789ABCDEF";

bool is_alpha(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(uint8_t c) {
  return c >= '0' && c <= '9';
}

bool ci_equal_z(const uint8_t* a, uint64_t an, const char* lit) {
  return ci_equal(a, an, reinterpret_cast<const uint8_t*>(lit), rt::c_length(lit));
}

bool scheme_is(const Url* u, const char* lit) {
  return ci_equal_z(u->scheme, u->scheme_len, lit);
}

void zero(uint8_t* p, uint64_t n) {
  for (uint64_t i = 0; i < n; i++) p[i] = 0;
}

// Step 7: the authority from position a, then the path behind it.
bool parse_authority(const uint8_t* s, uint64_t n, uint64_t a, Url* out) {
  uint64_t e = a;
  while (e < n && s[e] != '/' && s[e] != '?' && s[e] != '#') e++;
  uint64_t h = a;
  for (uint64_t i = a; i < e; i++)
    if (s[i] == '@') h = i + 1;  // user info is skipped and kept nowhere
  if (h == e) return false;
  uint64_t host_end;
  uint64_t port_from = 0, port_to = 0;  // empty: no port text
  if (s[h] == '[') {
    uint64_t close = h + 1;
    while (close < e && s[close] != ']') close++;
    if (close == e) return false;
    host_end = close + 1;
    if (host_end != e) {
      if (s[host_end] != ':') return false;
      port_from = host_end + 1, port_to = e;
    }
  } else {
    host_end = h;
    while (host_end < e && s[host_end] != ':') host_end++;
    if (host_end < e) port_from = host_end + 1, port_to = e;
  }
  bool has_port = port_from < port_to;
  uint32_t port = 0;
  for (uint64_t i = port_from; i < port_to; i++) {
    if (!is_digit(s[i])) return false;
    port = port * 10 + (s[i] - '0');
    if (port > 65535) return false;
  }
  uint64_t host_len = host_end - h;
  if (host_len == 0 || host_len > kHostCap) return false;
  for (uint64_t i = 0; i < host_len; i++) out->host[i] = ascii_lower(s[h + i]);
  out->host_len = host_len;
  out->port = has_port ? static_cast<uint16_t>(port) : url_default_port(out);
  return merge_path(nullptr, s, n, e, out);
}

}  // namespace

Url* url_new(Url* u) {
  zero(u->scheme, kSchemeCap);
  zero(u->host, kHostCap);
  zero(u->path, kPathCap);
  url_clear(u);
  return u;
}

void url_clear(Url* u) {
  u->scheme_len = 0;
  u->host_len = 0;
  u->path_len = 0;
  u->port = 0;
  u->valid = 0;
  u->no_authority = 0;
}

bool url_parse_rel(const Url* base, const uint8_t* text, uint64_t n, Url* out) {
  // A record may be parsed against itself: keep the base intact while the
  // out record is rebuilt.
  Url base_copy;
  if (base == out) {
    base_copy = *base;
    base = &base_copy;
  }
  url_clear(out);

  // Trim C0 controls and spaces at both ends, then drop every tab and line
  // break, into a scratch copy of at most 2048 bytes.
  uint64_t from = 0, to = n;
  while (from < to && text[from] <= 0x20) from++;
  while (to > from && text[to - 1] <= 0x20) to--;
  uint8_t s[kPathCap];
  uint64_t len = 0;
  for (uint64_t i = from; i < to; i++) {
    uint8_t c = text[i];
    if (c == 0x09 || c == 0x0A || c == 0x0D) continue;
    if (len == kPathCap) return false;
    s[len++] = c;
  }

  // Scheme: a letter, then letters, digits, "+", "-" or ".", up to ":".
  uint64_t k = 0;
  bool has_scheme = false;
  if (len > 0 && is_alpha(s[0])) {
    for (uint64_t i = 1; i < len; i++) {
      uint8_t c = s[i];
      if (c == ':') {
        k = i, has_scheme = true;
        break;
      }
      if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') break;
    }
  }

  if (has_scheme) {
    if (k > kSchemeCap) return false;
    for (uint64_t i = 0; i < k; i++) out->scheme[i] = ascii_lower(s[i]);
    out->scheme_len = k;
    if (k + 3 <= len && s[k + 1] == '/' && s[k + 2] == '/')
      return parse_authority(s, len, k + 3, out);
    if (k + 1 < len && s[k + 1] == '/') {
      if (special_scheme(out)) return false;
      out->no_authority = 1;
      out->host_len = 0;
      out->port = 0;
      return merge_path(nullptr, s, len, k + 1, out);
    }
    return false;
  }

  if (base == nullptr) return false;
  rt::mem_copy(out->scheme, base->scheme, base->scheme_len);
  out->scheme_len = base->scheme_len;
  if (len >= 2 && s[0] == '/' && s[1] == '/') return parse_authority(s, len, 2, out);
  out->no_authority = base->no_authority;
  rt::mem_copy(out->host, base->host, base->host_len);
  out->host_len = base->host_len;
  out->port = base->port;
  return merge_path(base, s, len, 0, out);
}

bool url_parse(const uint8_t* text, uint64_t n, Url* out) {
  return url_parse_rel(nullptr, text, n, out);
}

void url_write(const Url* u, rt::RtBuf* out) {
  rt::buf_push_bytes(out, u->scheme, u->scheme_len);
  if (u->no_authority) {
    rt::buf_push_bytes(out, ":", 1);
    // A path that starts with "//" would read back as an authority: "/."
    // in front keeps it a path (as the WHATWG URL Standard writes it).
    if (u->path_len >= 2 && u->path[0] == '/' && u->path[1] == '/')
      rt::buf_push_bytes(out, "/.", 2);
    rt::buf_push_bytes(out, u->path, u->path_len);
    return;
  }
  rt::buf_push_bytes(out, "://", 3);
  rt::buf_push_bytes(out, u->host, u->host_len);
  if (u->port != url_default_port(u)) {
    rt::buf_push_bytes(out, ":", 1);
    rt::buf_push_dec_u64(out, u->port);
  }
  rt::buf_push_bytes(out, u->path, u->path_len);
}

bool url_set_path(Url* u, const uint8_t* text, uint64_t n) {
  if (n > kPathCap) return false;
  rt::mem_copy(u->path, text, n);
  u->path_len = n;
  return true;
}

bool url_host_is_ip6(const Url* u) {
  return u->host_len >= 2 && u->host[0] == '[' && u->host[u->host_len - 1] == ']';
}

const uint8_t* url_host_bare_ptr(const Url* u) {
  return url_host_is_ip6(u) ? u->host + 1 : u->host;
}

uint64_t url_host_bare_len(const Url* u) {
  return url_host_is_ip6(u) ? u->host_len - 2 : u->host_len;
}

bool url_is_http(const Url* u) {
  return scheme_is(u, "http");
}
bool url_is_https(const Url* u) {
  return scheme_is(u, "https");
}
uint16_t url_default_port(const Url* u) {
  return url_is_https(u) ? 443 : 80;
}

bool url_origin_same(const Url* a, const Url* b) {
  return ci_equal(a->scheme, a->scheme_len, b->scheme, b->scheme_len) &&
         ci_equal(a->host, a->host_len, b->host, b->host_len) && a->port == b->port;
}

bool host_is_ip4(const uint8_t* text, uint64_t n) {
  if (n == 0 || n > 15) return false;
  uint32_t part = 0, digits = 0, dots = 0;
  for (uint64_t i = 0; i < n; i++) {
    uint8_t c = text[i];
    if (is_digit(c)) {
      if (++digits > 3) return false;
      part = part * 10 + (c - '0');
    } else if (c == '.') {
      if (digits == 0 || part > 255) return false;
      dots++, part = 0, digits = 0;
    } else {
      return false;
    }
  }
  return digits > 0 && part <= 255 && dots == 3;
}

bool special_scheme(const Url* u) {
  static const char* const kSpecial[] = {"http", "https", "ws", "wss", "ftp", "file"};
  for (const char* name : kSpecial)
    if (scheme_is(u, name)) return true;
  return false;
}

bool ci_equal(const uint8_t* a, uint64_t an, const uint8_t* b, uint64_t bn) {
  if (an != bn) return false;
  for (uint64_t i = 0; i < an; i++)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

bool push(uint8_t* buf, uint64_t cap, uint64_t* len, uint8_t byte) {
  if (*len >= cap) return false;
  buf[(*len)++] = byte;
  return true;
}

bool push_span(uint8_t* buf, uint64_t cap, uint64_t* len, const uint8_t* src, uint64_t from,
               uint64_t to) {
  for (uint64_t i = from; i < to; i++)
    if (!push(buf, cap, len, src[i])) return false;
  return true;
}

bool push_span_enc(uint8_t* buf, uint64_t cap, uint64_t* len, const uint8_t* src, uint64_t from,
                   uint64_t to, bool special) {
  bool query = false;
  for (uint64_t i = from; i < to; i++) {
    uint8_t c = src[i];
    bool encode;
    if (!query && c == '?') {
      query = true;
      encode = false;
    } else if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>') {
      encode = true;
    } else if (c == '`' || c == '{' || c == '}' || c == '|' || c == '^') {
      encode = !query;
    } else if (c == '\'') {
      encode = query && special;
    } else if (c == '\\' && !query && special) {
      c = '/';
      encode = false;
    } else {
      encode = false;
    }
    if (!encode) {
      if (!push(buf, cap, len, c)) return false;
      continue;
    }
    if (!push(buf, cap, len, '%') || !push(buf, cap, len, kHex[c >> 4]) ||
        !push(buf, cap, len, kHex[c & 15]))
      return false;
  }
  return true;
}

bool merge_path(const Url* base, const uint8_t* s, uint64_t n, uint64_t start, Url* out) {
  uint64_t f = start;
  while (f < n && s[f] != '#') f++;
  bool special = special_scheme(out);
  uint8_t* p = out->path;
  uint64_t* len = &out->path_len;
  *len = 0;
  bool dots = true;
  if (base != nullptr) {
    uint64_t q = 0;  // end of the base's path part (its first "?")
    while (q < base->path_len && base->path[q] != '?') q++;
    if (start == f) {
      if (!push_span(p, kPathCap, len, base->path, 0, base->path_len)) return false;
      dots = false;
    } else if (s[start] == '?') {
      if (!push_span(p, kPathCap, len, base->path, 0, q)) return false;
      if (!push_span_enc(p, kPathCap, len, s, start, f, special)) return false;
      dots = false;
    } else if (s[start] == '/') {
      if (!push_span_enc(p, kPathCap, len, s, start, f, special)) return false;
    } else {
      uint64_t slash = q;  // one past the last "/" before the query
      while (slash > 0 && base->path[slash - 1] != '/') slash--;
      bool ok = slash > 0 ? push_span(p, kPathCap, len, base->path, 0, slash)
                          : push(p, kPathCap, len, '/');
      if (!ok || !push_span_enc(p, kPathCap, len, s, start, f, special)) return false;
    }
  } else if (start == f) {
    if (!push(p, kPathCap, len, '/')) return false;
  } else {
    if (s[start] != '/' && s[start] != '?' && !push(p, kPathCap, len, '/')) return false;
    if (!push_span_enc(p, kPathCap, len, s, start, f, special)) return false;
  }
  if (dots) remove_dot_segments(out);
  out->valid = 1;
  return true;
}

void remove_dot_segments(Url* u) {
  uint8_t* p = u->path;
  uint64_t n = u->path_len;
  uint64_t e = 0;
  while (e < n && p[e] != '?' && p[e] != '#') e++;
  // Start positions of the kept segments. A path holds at most 2048
  // segments, so every ".." resolves exactly however deep the path is.
  uint16_t stack[kPathCap];
  uint64_t depth = 0;
  uint64_t r = 0, w = 0;
  while (r < e) {
    if (p[r] != '/') {
      p[w++] = p[r++];
      continue;
    }
    uint64_t k = r + 1;
    while (k < e && p[k] != '/') k++;
    uint64_t name_len = k - r - 1;
    bool last = k == e;
    if (name_len == 1 && p[r + 1] == '.') {
      if (last) p[w++] = '/';
    } else if (name_len == 2 && p[r + 1] == '.' && p[r + 2] == '.') {
      if (depth > 0) w = stack[--depth];
      if (last) p[w++] = '/';
    } else {
      if (depth < kPathCap) stack[depth++] = static_cast<uint16_t>(w);
      for (uint64_t i = r; i < k; i++) p[w++] = p[i];
    }
    r = k;
  }
  for (uint64_t i = e; i < n; i++) p[w++] = p[i];
  u->path_len = w;
}

}  // namespace url
