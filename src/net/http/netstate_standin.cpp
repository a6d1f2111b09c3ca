// STAND-IN cookie jar and response cache (see netstate_standin.h).
#include "net/http/netstate_standin.h"

#include <cstring>

namespace netstate {

namespace {

constexpr uint64_t kCookies = 256;
constexpr uint64_t kCacheSlots = 32;

struct Cookie {
  uint8_t used;
  uint8_t host_only;
  uint8_t secure;
  uint8_t httponly;
  uint8_t cross_ok;  // SameSite=None
  uint64_t expires;  // Unix seconds; 0 = end of session
  uint8_t domain[128];
  uint64_t domain_len;
  uint8_t path[128];
  uint64_t path_len;
  uint8_t name[128];
  uint64_t name_len;
  uint8_t value[1024];
  uint64_t value_len;
};

struct Entry {
  uint8_t used;
  int32_t status;
  uint8_t url[768];
  uint64_t url_len;
  rt::RtBuf body;
  uint8_t etag[128];
  uint64_t etag_len;
  uint8_t media[128];
  uint64_t media_len;
  uint8_t lm[64];
  uint64_t lm_len;
  int64_t lifetime;
  uint64_t stored;
  uint64_t stamp;
};

uint8_t lo(uint8_t c) {
  return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c;
}

bool ci(const uint8_t* a, uint64_t an, const char* b) {
  uint64_t bn = std::strlen(b);
  if (an != bn) return false;
  for (uint64_t i = 0; i < an; i++)
    if (lo(a[i]) != uint8_t(b[i])) return false;
  return true;
}

void trim(const uint8_t* s, uint64_t& b, uint64_t& e) {
  while (b < e && (s[b] == ' ' || s[b] == '\t')) b++;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) e--;
}

Cookie* cookies(CookieJar* jar) {
  return reinterpret_cast<Cookie*>(jar->slots);
}

bool domain_match(const uint8_t* host, uint64_t hn, const Cookie& c) {
  if (hn == c.domain_len) {
    for (uint64_t i = 0; i < hn; i++)
      if (lo(host[i]) != c.domain[i]) return false;
    return true;
  }
  if (c.host_only || hn <= c.domain_len) return false;
  if (host[hn - c.domain_len - 1] != '.') return false;
  for (uint64_t i = 0; i < c.domain_len; i++)
    if (lo(host[hn - c.domain_len + i]) != c.domain[i]) return false;
  return true;
}

bool path_match(const uint8_t* path, uint64_t pn, const Cookie& c) {
  uint64_t end = 0;
  while (end < pn && path[end] != '?') end++;
  if (end == 0) {
    path = reinterpret_cast<const uint8_t*>("/");
    end = 1;
  }
  if (end < c.path_len || std::memcmp(path, c.path, c.path_len) != 0) return false;
  return end == c.path_len || c.path[c.path_len - 1] == '/' || path[c.path_len] == '/';
}

Entry* entries(HttpCache* c) {
  return reinterpret_cast<Entry*>(c->slots);
}
const Entry* entries(const HttpCache* c) {
  return reinterpret_cast<const Entry*>(c->slots);
}

bool map_slots(uint8_t** slots, uint64_t* len, uint64_t* cap, uint64_t bytes) {
  void* p = rt::heap_alloc(bytes);
  if (!p) return false;
  *slots = static_cast<uint8_t*>(p);
  *len = bytes;
  *cap = rt::round_pages(bytes);
  return true;
}

}  // namespace

bool jar_init(CookieJar* jar) {
  return map_slots(&jar->slots, &jar->len, &jar->cap, kCookies * sizeof(Cookie));
}

uint64_t jar_count(const CookieJar* jar) {
  if (!jar->slots) return 0;
  uint64_t n = 0;
  const Cookie* cs = reinterpret_cast<const Cookie*>(jar->slots);
  for (uint64_t i = 0; i < kCookies; i++) n += cs[i].used;
  return n;
}

uint64_t jar_header_ex(CookieJar* jar, const uint8_t* host, uint64_t hn, const uint8_t* path,
                       uint64_t pn, bool secure, uint64_t now, rt::RtBuf* out, bool with_httponly,
                       bool cross_site_ok) {
  if (!jar->slots) return 0;
  uint64_t written = 0;
  Cookie* cs = cookies(jar);
  for (uint64_t i = 0; i < kCookies && written < 64; i++) {
    Cookie& c = cs[i];
    if (!c.used) continue;
    if (c.expires != 0 && c.expires <= now) {
      c.used = 0;
      continue;
    }
    if (c.secure && !secure) continue;
    if (c.httponly && !with_httponly) continue;
    if (!cross_site_ok && !c.cross_ok) continue;
    if (!domain_match(host, hn, c) || !path_match(path, pn, c)) continue;
    if (written) rt::buf_push_bytes(out, "; ", 2);
    rt::buf_push_bytes(out, c.name, c.name_len);
    rt::buf_push(out, '=');
    rt::buf_push_bytes(out, c.value, c.value_len);
    written++;
  }
  return written;
}

bool jar_set_cookie_ex(CookieJar* jar, const uint8_t* v, uint64_t vn, const uint8_t* host,
                       uint64_t hn, const uint8_t* path, uint64_t pn, uint64_t now, bool, bool) {
  if (!jar->slots || hn == 0 || hn > 128) return false;
  Cookie c{};
  c.used = 1;
  c.host_only = 1;
  uint64_t semi = 0;
  while (semi < vn && v[semi] != ';') semi++;
  uint64_t eq = 0;
  while (eq < semi && v[eq] != '=') eq++;
  if (eq == semi) return false;
  uint64_t nb = 0, ne = eq, vb = eq + 1, ve = semi;
  trim(v, nb, ne);
  trim(v, vb, ve);
  if (ne == nb || ne - nb > sizeof c.name || ve - vb > sizeof c.value) return false;
  std::memcpy(c.name, v + nb, ne - nb);
  c.name_len = ne - nb;
  std::memcpy(c.value, v + vb, ve - vb);
  c.value_len = ve - vb;
  for (uint64_t i = 0; i < hn; i++) c.domain[i] = lo(host[i]);
  c.domain_len = hn;
  // Default path: the request path up to its last "/".
  uint64_t pe = 0;
  while (pe < pn && path[pe] != '?') pe++;
  uint64_t last = 0;
  for (uint64_t i = 0; i < pe; i++)
    if (path[i] == '/') last = i;
  if (pe == 0 || path[0] != '/' || last == 0 || last > sizeof c.path) {
    c.path[0] = '/';
    c.path_len = 1;
  } else {
    std::memcpy(c.path, path, last);
    c.path_len = last;
  }
  bool max_age_zero = false;
  uint64_t pos = semi;
  while (pos < vn) {
    uint64_t b = pos + 1;
    uint64_t e = b;
    while (e < vn && v[e] != ';') e++;
    pos = e;
    uint64_t ab = b, ae = e;
    trim(v, ab, ae);
    uint64_t aeq = ab;
    while (aeq < ae && v[aeq] != '=') aeq++;
    uint64_t kb = ab, ke = aeq, xb = aeq < ae ? aeq + 1 : ae, xe = ae;
    trim(v, kb, ke);
    trim(v, xb, xe);
    if (ci(v + kb, ke - kb, "secure")) {
      c.secure = 1;
    } else if (ci(v + kb, ke - kb, "httponly")) {
      c.httponly = 1;
    } else if (ci(v + kb, ke - kb, "samesite")) {
      c.cross_ok = ci(v + xb, xe - xb, "none");
    } else if (ci(v + kb, ke - kb, "path")) {
      if (xe > xb && v[xb] == '/' && xe - xb <= sizeof c.path) {
        std::memcpy(c.path, v + xb, xe - xb);
        c.path_len = xe - xb;
      }
    } else if (ci(v + kb, ke - kb, "max-age")) {
      bool neg = xb < xe && v[xb] == '-';
      uint64_t n = 0;
      bool ok = xe > xb + (neg ? 1 : 0);
      for (uint64_t i = xb + (neg ? 1 : 0); i < xe && ok; i++) {
        if (v[i] < '0' || v[i] > '9')
          ok = false;
        else if (n < 1000000000000ull)
          n = n * 10 + (v[i] - '0');
      }
      if (ok) {
        if (neg || n == 0)
          max_age_zero = true;
        else
          c.expires = now + n;
      }
    } else if (ci(v + kb, ke - kb, "domain")) {
      if (xb < xe && v[xb] == '.') xb++;
      uint64_t dn = xe - xb;
      if (dn == 0 || dn > sizeof c.domain) continue;
      uint8_t d[128];
      bool dot = false;
      for (uint64_t i = 0; i < dn; i++) {
        d[i] = lo(v[xb + i]);
        dot |= d[i] == '.';
      }
      // A Domain of one label (a top-level domain) is refused.
      if (!dot) return false;
      Cookie probe{};
      std::memcpy(probe.domain, d, dn);
      probe.domain_len = dn;
      if (!domain_match(host, hn, probe)) return false;
      std::memcpy(c.domain, d, dn);
      c.domain_len = dn;
      c.host_only = 0;
    }
  }
  Cookie* cs = cookies(jar);
  int64_t slot = -1;
  for (uint64_t i = 0; i < kCookies; i++) {
    Cookie& o = cs[i];
    if (o.used && o.name_len == c.name_len && std::memcmp(o.name, c.name, c.name_len) == 0 &&
        o.domain_len == c.domain_len && std::memcmp(o.domain, c.domain, c.domain_len) == 0 &&
        o.path_len == c.path_len && std::memcmp(o.path, c.path, c.path_len) == 0) {
      slot = int64_t(i);
      break;
    }
  }
  if (max_age_zero) {
    if (slot >= 0) cs[slot].used = 0;
    return false;
  }
  if (slot < 0) {
    for (uint64_t i = 0; i < kCookies; i++)
      if (!cs[i].used) {
        slot = int64_t(i);
        break;
      }
  }
  if (slot < 0) slot = 0;
  cs[slot] = c;
  return true;
}

void cache_new(HttpCache* c) {
  std::memset(c, 0, sizeof *c);
}

bool cache_init(HttpCache* c) {
  return map_slots(&c->slots, &c->len, &c->cap, kCacheSlots * sizeof(Entry));
}

void cache_clear(HttpCache* c) {
  if (!c->slots) return;
  Entry* es = entries(c);
  for (uint64_t i = 0; i < kCacheSlots; i++) {
    rt::buf_free(&es[i].body);
    es[i] = Entry{};
  }
}

int64_t cache_lookup(HttpCache* c, const uint8_t* url, uint64_t n, uint64_t now, bool* fresh) {
  *fresh = false;
  if (!c->slots) return -1;
  Entry* es = entries(c);
  for (uint64_t i = 0; i < kCacheSlots; i++) {
    Entry& e = es[i];
    if (e.used && e.url_len == n && std::memcmp(e.url, url, n) == 0) {
      *fresh = e.lifetime > 0 && e.stored + uint64_t(e.lifetime) > now;
      return int64_t(i);
    }
  }
  return -1;
}

bool cache_store_mem(HttpCache* c, const uint8_t* url, uint64_t un, int32_t status,
                     const uint8_t* body, uint64_t bn, const uint8_t* etag, uint64_t en,
                     const uint8_t* media, uint64_t mn, const uint8_t* lm, uint64_t ln,
                     int64_t lifetime, uint64_t now) {
  if (!c->slots || un > 768 || en > 128 || mn > 128 || ln > 64) return false;
  Entry* es = entries(c);
  bool fresh;
  int64_t slot = cache_lookup(c, url, un, now, &fresh);
  if (slot < 0) {
    uint64_t oldest = ~uint64_t{0};
    for (uint64_t i = 0; i < kCacheSlots; i++) {
      if (!es[i].used) {
        slot = int64_t(i);
        break;
      }
      if (es[i].stamp < oldest) {
        oldest = es[i].stamp;
        slot = int64_t(i);
      }
    }
  }
  Entry& e = es[slot];
  e.used = 1;
  e.status = status;
  std::memcpy(e.url, url, un);
  e.url_len = un;
  e.body.len = 0;
  rt::buf_push_bytes(&e.body, body, bn);
  if (en) std::memcpy(e.etag, etag, en);
  e.etag_len = en;
  if (mn) std::memcpy(e.media, media, mn);
  e.media_len = mn;
  if (ln) std::memcpy(e.lm, lm, ln);
  e.lm_len = ln;
  e.lifetime = lifetime;
  e.stored = now;
  e.stamp = ++c->stamp_clock;
  return true;
}

void disk_save(HttpCache*, const uint8_t*, uint64_t, int32_t, const uint8_t*, uint64_t,
               const uint8_t*, uint64_t, const uint8_t*, uint64_t, const uint8_t*, uint64_t,
               int64_t, uint64_t) {}

void cache_touch_304(HttpCache* c, int64_t slot, int64_t lifetime, uint64_t now) {
  if (!c->slots || slot < 0 || uint64_t(slot) >= kCacheSlots) return;
  Entry& e = entries(c)[slot];
  e.stored = now;
  e.lifetime = lifetime;
  c->revalidations++;
}

int32_t cache_slot_status(const HttpCache* c, int64_t slot) {
  return entries(c)[slot].status;
}

uint64_t cache_slot_body(const HttpCache* c, int64_t slot, const uint8_t** out) {
  *out = entries(c)[slot].body.data;
  return entries(c)[slot].body.len;
}

uint64_t cache_slot_etag(const HttpCache* c, int64_t slot, const uint8_t** out) {
  *out = entries(c)[slot].etag;
  return entries(c)[slot].etag_len;
}

}  // namespace netstate
