// One request: the hop loop of http_fetch (shield, loop check, response
// cache, tap, prefetch, retry, cache store, redirects) and the HTTP/1.1
// exchange on the client's current connection; the script-fetch
// measurement counters.
#include "net/http/fetch.h"

#include <atomic>
#include <cstring>

#include "net/http/wire.h"

namespace http {

namespace {

std::atomic<uint64_t> g_switch{0};
std::atomic<uint64_t> g_verb_us{0};
std::atomic<uint64_t> g_wart_us{0};
std::atomic<uint64_t> g_uebe_us{0};
std::atomic<uint64_t> g_req_n{0};

void add(std::atomic<uint64_t>& counter, uint64_t v) {
  if (g_switch.load(std::memory_order_relaxed)) counter.fetch_add(v, std::memory_order_relaxed);
}

const uint8_t* u8(const char* s) {
  return reinterpret_cast<const uint8_t*>(s);
}

uint64_t header_of(const HttpResp* r, const char* name, const uint8_t** v) {
  return resp_header(r, u8(name), std::strlen(name), v);
}

HttpErr head_fail(HttpErr e) {
  if (e == HttpErr::Recv || e == HttpErr::Header) return e;
  return HttpErr::Closed;
}

void hop_entry(rt::RtBuf* hops, const rt::RtBuf* text) {
  uint64_t n = text->len > 0xffff ? 0xffff : text->len;
  rt::buf_push(hops, uint8_t(n));
  rt::buf_push(hops, uint8_t(n >> 8));
  rt::buf_push(hops, 0);
  rt::buf_push(hops, 0);
  push_bytes(hops, text->data, n);
}

bool hop_seen(const rt::RtBuf* hops, const rt::RtBuf* text) {
  uint64_t p = 0;
  while (p + 4 <= hops->len) {
    uint64_t n = uint64_t(hops->data[p]) | uint64_t(hops->data[p + 1]) << 8;
    if (p + 4 + n > hops->len) break;
    if (n == text->len && std::memcmp(hops->data + p + 4, text->data, n) == 0) return true;
    p += 4 + n;
  }
  return false;
}

void body_from_cache(HttpClient* c, int64_t slot, HttpResp* r) {
  const uint8_t* b;
  uint64_t n = netstate::cache_slot_body(&c->cache, slot, &b);
  r->body.len = 0;
  push_bytes(&r->body, b, n);
  r->status = netstate::cache_slot_status(&c->cache, slot);
  r->from_cache = 1;
}

int64_t lifetime_of(const HttpResp* r, uint8_t* store, uint8_t* no_cache) {
  const uint8_t* v;
  uint64_t n = header_of(r, "Cache-Control", &v);
  if (n == 0) return -1;
  return int64_t(cache_control(v, n, store, no_cache));
}

}  // namespace

void c071_an(bool on) {
  g_switch.store(on ? 1 : 0, std::memory_order_relaxed);
}
bool c071_on() {
  return g_switch.load(std::memory_order_relaxed) != 0;
}
uint64_t c071_verb_us() {
  return g_verb_us.load(std::memory_order_relaxed);
}
uint64_t c071_wart_us() {
  return g_wart_us.load(std::memory_order_relaxed);
}
uint64_t c071_uebe_us() {
  return g_uebe_us.load(std::memory_order_relaxed);
}
uint64_t c071_req_n() {
  return g_req_n.load(std::memory_order_relaxed);
}
void c071_add_wart(uint64_t us) {
  add(g_wart_us, us);
}
void c071_add_uebe(uint64_t us) {
  add(g_uebe_us, us);
}
void c071_add_req(uint64_t n) {
  add(g_req_n, n);
}

HttpErr exchange(HttpClient* c, const url::Url* u, const uint8_t* method, uint64_t mn,
                 const uint8_t* body, uint64_t bn, const uint8_t* ctype, uint64_t cn,
                 const uint8_t* etag, uint64_t en, const uint8_t* lm, uint64_t ln, HttpResp* r) {
  if (!ok(scheme_ok(u))) return HttpErr::Scheme;
  uint64_t reused0 = c->reused, sockets0 = c->sockets, hs0 = c->tls_handshakes;
  uint64_t start = tap_now_us();
  HttpErr e = want_conn(c, u);
  if (!ok(e)) return e;
  uint64_t connected = tap_now_us();
  add(g_verb_us, connected - start);
  add(g_req_n, 1);
  bool reused = c->reused > reused0;
  if (c->h2_session)
    return h2_exchange(c, u, method, mn, body, bn, ctype, cn, etag, en, lm, ln, r, reused, start,
                       connected, sockets0, hs0);

  rt::RtBuf req{};
  build_request(c, u, method, mn, body, bn, ctype, cn, etag, en, lm, ln, &req);
  bool replaced = false;
  if (!send_all(c, req.data, req.len)) {
    if (reused) {
      drop_conn(c);
      e = want_conn(c, u);
      if (!ok(e)) {
        rt::buf_free(&req);
        return e;
      }
      replaced = true;
      if (!send_all(c, req.data, req.len)) {
        drop_conn(c);
        rt::buf_free(&req);
        return HttpErr::Send;
      }
    } else {
      drop_conn(c);
      rt::buf_free(&req);
      return HttpErr::Send;
    }
  }
  c->requests++;
  uint64_t sent = tap_now_us();
  HeadResult h = read_head(c, r);
  add(g_wart_us, tap_now_us() - sent);
  if (!ok(h.err) && reused && !replaced && r->head.len == 0) {
    // The kept-alive connection was dead: one more try on a new one.
    drop_conn(c);
    resp_reset(r);
    e = want_conn(c, u);
    if (!ok(e)) {
      rt::buf_free(&req);
      return e;
    }
    if (!send_all(c, req.data, req.len)) {
      drop_conn(c);
      rt::buf_free(&req);
      return HttpErr::Send;
    }
    c->requests++;
    h = read_head(c, r);
  }
  uint64_t head_t = tap_now_us();
  rt::buf_free(&req);
  if (!ok(h.err)) {
    drop_conn(c);
    return head_fail(h.err);
  }
  e = parse_head(r);
  if (!ok(e)) {
    drop_conn(c);
    return e;
  }

  // Framing.
  const uint8_t* v;
  uint64_t vn;
  bool chunked = false;
  bool has_length = false;
  uint64_t length = 0;
  if ((vn = header_of(r, "Transfer-Encoding", &v)) != 0 || v != nullptr) {
    if (vn < 7 || !ci_lit(v + vn - 7, 7, "chunked")) {
      drop_conn(c);
      return HttpErr::Body;
    }
    chunked = true;
  }
  if (!chunked && ((vn = header_of(r, "Content-Length", &v)) != 0 || v != nullptr)) {
    if (!parse_length(v, vn, &length)) {
      drop_conn(c);
      return HttpErr::Header;
    }
    has_length = true;
  }
  bool no_body =
      r->status < 200 || r->status == 204 || r->status == 304 || ci_lit(method, mn, "HEAD");
  r->keep_conn = 1;
  if ((vn = header_of(r, "Connection", &v)) != 0 && ci_lit(v, vn, "close")) r->keep_conn = 0;

  uint64_t body_start = tap_now_us();
  if (no_body) {
    r->wire_len = 0;
  } else {
    if (chunked) {
      e = read_chunked(c, r);
    } else if (has_length) {
      e = read_exact_body(c, length, &r->body);
      r->wire_len = length;
    } else {
      e = read_until_close(c, &r->body);
      r->wire_len = r->body.len;
      r->keep_conn = 0;
    }
    if (!ok(e)) {
      drop_conn(c);
      return e;
    }
  }
  if (!c->keepalive_on) r->keep_conn = 0;
  if ((vn = header_of(r, "Content-Encoding", &v)) != 0 && r->body.len != 0) {
    e = undo_encoding(r, v, vn);
    if (!ok(e)) {
      if (!r->keep_conn) drop_conn(c);
      return e;
    }
  }
  add(g_uebe_us, tap_now_us() - body_start);
  split_content_type(r);
  harvest_cookies(c, r, u);
  if (nettrace_on())
    nettrace_line(c, u, start, connected, head_t, tap_now_us(), r->status, r->body.len,
                  c->sockets > sockets0, c->tls_handshakes > hs0);
  if (!r->keep_conn) {
    drop_conn(c);
  } else if (c->inbuf_pos == c->inbuf.len) {
    c->inbuf.len = 0;
    c->inbuf_pos = 0;
  }
  return kOk;
}

HttpErr http_fetch(HttpClient* c, const uint8_t* method, uint64_t mn, const uint8_t* text,
                   uint64_t tn, const uint8_t* body, uint64_t bn, const uint8_t* ctype, uint64_t cn,
                   HttpResp* r) {
  resp_reset(r);
  url::Url cur;
  url::url_new(&cur);
  if (!url::url_parse_rel(nullptr, text, tn, &cur)) return HttpErr::Url;
  rt::RtBuf meth{};
  push_bytes(&meth, method, mn);
  rt::RtBuf url_text{};
  rt::RtBuf hops{};
  uint32_t hop_count = 0;
  HttpErr result = kOk;
  for (;;) {
    url_text.len = 0;
    url::url_write(&cur, &url_text);
    if (client_fragt_schild(c, url_text.data, url_text.len)) {
      result = HttpErr::Blocked;
      break;
    }
    if (hop_seen(&hops, &url_text)) {
      result = HttpErr::RedirectLoop;
      break;
    }
    hop_entry(&hops, &url_text);
    bool is_get = ci_lit(meth.data, meth.len, "GET");
    int64_t stale = -1;
    const uint8_t* validator = nullptr;
    uint64_t validator_len = 0;
    if (is_get && c->cache_on) {
      bool fresh = false;
      int64_t slot =
          netstate::cache_lookup(&c->cache, url_text.data, url_text.len, client_now(c), &fresh);
      if (slot >= 0 && fresh) {
        body_from_cache(c, slot, r);
        r->hops = int32_t(hop_count);
        break;
      }
      if (slot >= 0) {
        stale = slot;
        validator_len = netstate::cache_slot_etag(&c->cache, slot, &validator);
      }
    }
    resp_reset(r);
    c->tap_seen++;
    bool tapped = c->tap_ctx != 0;
    uint64_t tap_start = 0;
    if (tapped) {
      tap_start = tap_now_us();
      Verdict v;
      verdict_new(&v);
      c->tap_request->fn(c->tap_ctx, c->tap_seen, meth.data, meth.len, url_text.data, url_text.len,
                         body, bn, &v, c->tap_request);
      if (v.kind == 3) {
        c->tap_response->fn(c->tap_ctx, c->tap_seen, r, tap_now_us() - tap_start, false,
                            c->tap_response);
        result = HttpErr::Blocked;
        break;
      }
      if (v.kind == 2) {
        HttpErr fe = fulfil(r, &v);
        if (!ok(fe)) {
          rt::buf_free(&meth);
          rt::buf_free(&url_text);
          rt::buf_free(&hops);
          r->hops = int32_t(hop_count);
          return fe;
        }
        r->hops = int32_t(hop_count);
        c->tap_response->fn(c->tap_ctx, c->tap_seen, r, tap_now_us() - tap_start, true,
                            c->tap_response);
        break;
      }
      if (v.kind == 1) {
        if (v.method_len) {
          meth.len = 0;
          push_bytes(&meth, v.method, v.method_len);
          is_get = ci_lit(meth.data, meth.len, "GET");
        }
        if (v.body_len) {
          body = v.body;
          bn = v.body_len;
        }
        if (v.url_len) {
          url::Url nu;
          url::url_new(&nu);
          if (!url::url_parse_rel(nullptr, v.url, v.url_len, &nu)) {
            result = HttpErr::Url;
            break;
          }
          cur = nu;
        }
      }
    }
    HttpErr e = kOk;
    bool answered = false;
    if (c->prefetch_on && is_get && hop_count == 0 && bn == 0 && validator_len == 0 && !tapped) {
      if (c->prefetch_hook->fn(c, url_text.data, url_text.len, r, c->prefetch_hook)) {
        harvest_cookies(c, r, &cur);
        answered = true;
      }
    }
    if (!answered) {
      e = exchange(c, &cur, meth.data, meth.len, body, bn, ctype, cn, validator, validator_len,
                   nullptr, 0, r);
      if ((e == HttpErr::Send || e == HttpErr::Recv || e == HttpErr::Closed) && is_get) {
        drop_conn(c);
        resp_reset(r);
        e = exchange(c, &cur, meth.data, meth.len, body, bn, ctype, cn, validator, validator_len,
                     nullptr, 0, r);
      }
    }
    if (tapped)
      c->tap_response->fn(c->tap_ctx, c->tap_seen, r, tap_now_us() - tap_start, ok(e),
                          c->tap_response);
    if (!ok(e)) {
      result = e;
      break;
    }
    if (r->status == 304 && stale >= 0) {
      uint8_t store = 1, no_cache = 0;
      int64_t life = lifetime_of(r, &store, &no_cache);
      netstate::cache_touch_304(&c->cache, stale, life, client_now(c));
      body_from_cache(c, stale, r);
      break;
    }
    if (!status_is_redirect(r->status)) {
      if (is_get && c->cache_on && r->status == 200) {
        uint8_t store = 1, no_cache = 0;
        int64_t life = lifetime_of(r, &store, &no_cache);
        if (no_cache) life = 0;
        const uint8_t *etag, *lm;
        uint64_t en = header_of(r, "ETag", &etag);
        uint64_t ln = header_of(r, "Last-Modified", &lm);
        if (store && netstate::cache_store_mem(&c->cache, url_text.data, url_text.len, r->status,
                                               r->body.data, r->body.len, etag, en, r->media,
                                               r->media_len, lm, ln, life, client_now(c)))
          netstate::disk_save(&c->cache, url_text.data, url_text.len, r->status, r->body.data,
                              r->body.len, etag, en, r->media, r->media_len, lm, ln, life,
                              client_now(c));
      }
      break;
    }
    const uint8_t* loc;
    uint64_t locn = header_of(r, "Location", &loc);
    if (locn == 0 || !c->follow) break;
    if (hop_count >= uint32_t(c->max_redirects)) {
      result = HttpErr::TooManyRedirects;
      break;
    }
    url::Url next;
    url::url_new(&next);
    if (!url::url_parse_rel(&cur, loc, locn, &next)) {
      result = HttpErr::Url;
      break;
    }
    int32_t s = r->status;
    if ((s == 301 || s == 302 || s == 303) && ci_lit(meth.data, meth.len, "POST")) {
      meth.len = 0;
      push_cstr(&meth, "GET");
      body = nullptr;
      bn = 0;
    }
    cur = next;
    hop_count++;
    c->redirects++;
  }
  r->hops = int32_t(hop_count);
  if (ok(result)) {
    uint64_t n = url_text.len < kFinalUrlCap ? url_text.len : kFinalUrlCap;
    if (n) std::memcpy(r->final_url, url_text.data, n);
    r->final_url_len = n;
  }
  rt::buf_free(&meth);
  rt::buf_free(&url_text);
  rt::buf_free(&hops);
  return result;
}

}  // namespace http
