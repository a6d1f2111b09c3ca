// The batch fetch (pipelined GETs or HTTP/2 streams for the leading URLs of
// one origin) and the process-wide stock of prefetched script bodies.
#include <cstring>

#include "net/http/fetch.h"
#include "net/http/services_standin.h"
#include "net/http/wire.h"

namespace http {

namespace {

constexpr uint64_t kWindow = 12;

// The stock: body records, frozen from the first successful lookup on.
rt::RtBuf g_stock{};
uint64_t g_added = 0;
uint64_t g_hits = 0;

bool same_origin(const url::Url* a, const url::Url* b) {
  return a->port == b->port &&
         ci_lit(a->scheme, a->scheme_len, "https") == ci_lit(b->scheme, b->scheme_len, "https") &&
         ci_eq(a->host, a->host_len, b->host, b->host_len);
}

// One body record, whole or not at all, so that the records stay walkable.
void record_append(rt::RtBuf* b, const uint8_t* key, uint64_t kn, const uint8_t* body,
                   uint64_t bn) {
  uint64_t need = b->len + 8 + kn + bn;
  rt::buf_grow(b, need);
  if (b->cap < need) return;
  c071_u32_put(b, uint32_t(kn));
  push_bytes(b, key, kn);
  c071_u32_put(b, uint32_t(bn));
  push_bytes(b, body, bn);
}

uint64_t records_find(const rt::RtBuf* b, const uint8_t* key, uint64_t kn, const uint8_t** out) {
  uint64_t p = 0;
  while (b->len >= p + 8) {
    uint64_t klen = c071_u32_at(b->data, p);
    if (p + 4 + klen + 4 > b->len) return 0;
    uint64_t blen = c071_u32_at(b->data, p + 4 + klen);
    if (p + 8 + klen + blen > b->len) return 0;
    if (klen == kn && std::memcmp(b->data + p + 4, key, kn) == 0) {
      *out = b->data + p + 8 + klen;
      return blen;
    }
    p += 8 + klen + blen;
  }
  return 0;
}

void keep(const HttpResp* r, bool js_only, const uint8_t* key, uint64_t kn, rt::RtBuf* strip) {
  if (r->status < 200 || r->status > 299 || r->body.len == 0) return;
  if (js_only) {
    const uint8_t* v;
    uint64_t vn = resp_header(r, reinterpret_cast<const uint8_t*>("Content-Type"), 12, &v);
    if (!c071_typ_ist_js(v, vn)) return;
  }
  if (strip)
    record_append(strip, key, kn, r->body.data, r->body.len);
  else
    c071_vorrat_add(key, kn, r->body.data, r->body.len);
}

}  // namespace

uint32_t c071_u32_at(const uint8_t* base, uint64_t off) {
  const uint8_t* p = base + off;
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void c071_u32_put(rt::RtBuf* b, uint32_t v) {
  u32_put(b, v);
}

uint32_t c071_note(uint8_t* flag) {
  *flag = 1;
  return 0;
}

int64_t c071_sp(const uint8_t* text, uint64_t n) {
  return rt::win_syscall(rt::SYS_write, 2, reinterpret_cast<uint64_t>(text), n);
}

bool c071_typ_ist_js(const uint8_t* v, uint64_t n) {
  static const char kTypes[] =
      "text/javascriptapplication/javascripttext/ecmascriptapplication/ecmascript";
  static const uint8_t kOff[4] = {0, 15, 37, 52};
  static const uint8_t kLen[4] = {15, 22, 15, 22};
  static_assert(sizeof kTypes - 1 == 74);
  uint64_t e = 0;
  while (e < n && v[e] != ';') e++;
  uint64_t b = 0;
  while (b < e && is_ws(v[b])) b++;
  while (e > b && is_ws(v[e - 1])) e--;
  for (int i = 0; i < 4; i++) {
    if (e - b != kLen[i]) continue;
    bool same = true;
    for (uint64_t j = 0; j < kLen[i] && same; j++)
      same = low(v[b + j]) == uint8_t(kTypes[kOff[i] + j]);
    if (same) return true;
  }
  return false;
}

void c071_vorrat_add(const uint8_t* key, uint64_t kn, const uint8_t* body, uint64_t bn) {
  if (g_hits > 0) return;
  record_append(&g_stock, key, kn, body, bn);
  g_added++;
}

uint64_t c071_stock_get(const uint8_t* key, uint64_t kn, const uint8_t** out) {
  const uint8_t* found = nullptr;
  uint64_t n = records_find(&g_stock, key, kn, &found);
  if (!found) return 0;
  *out = found;
  g_hits++;
  return n;
}

uint64_t strip_find(const rt::RtBuf* strip, const uint8_t* key, uint64_t kn, const uint8_t** out) {
  const uint8_t* found = nullptr;
  uint64_t n = records_find(strip, key, kn, &found);
  if (found) *out = found;
  return n;
}

uint64_t c071_vorrat_n() {
  return g_added;
}
uint64_t c071_hit() {
  return g_hits;
}

uint64_t schwung_inner(HttpClient* c, const uint8_t* list, uint64_t n, bool js_only,
                       rt::RtBuf* strip) {
  if (n == 0 || n < 4) return 0;
  url::Url first;
  url::url_new(&first);
  uint64_t l0 = c071_u32_at(list, 0);
  if (l0 > n - 4 || !url::url_parse_rel(nullptr, list + 4, l0, &first)) return 0;
  if (!ok(want_conn(c, &first))) {
    uint8_t failed = 0;
    c071_note(&failed);
    return 0;
  }
  rt::RtBuf out{};
  h2s::H2Batch batch;
  h2s::h2s_batch_new(&batch);
  bool h2 = c->h2_session != nullptr;
  uint64_t window = kWindow;
  if (h2) {
    h2s::H2Conn* s = h2_sess(c);
    if (s->goaway || s->broken) {
      drop_conn(c);
      h2s::h2s_batch_free(&batch);
      return 0;
    }
    if (!s->started) h2s::h2s_start(s, &out);
    window = s->peer_max_streams < kWindow ? s->peer_max_streams : kWindow;
    if (window < 1) window = 1;
  }
  uint64_t queued = 0;
  uint64_t pos = 0;
  url::Url u;
  while (queued < window && pos + 4 <= n) {
    uint64_t len = c071_u32_at(list, pos);
    if (len > n - pos - 4) break;
    url::url_new(&u);
    if (!url::url_parse_rel(nullptr, list + pos + 4, len, &u)) break;
    if (!same_origin(&first, &u)) break;
    if (h2) {
      uint64_t idx = h2_open_req(c, &batch, &u, reinterpret_cast<const uint8_t*>("GET"), 3, nullptr,
                                 0, nullptr, 0, nullptr, 0, nullptr, 0, &out);
      if (idx >= h2s::kBatchSlots) break;
    } else {
      pipe_request(c, &u, &out);
    }
    queued++;
    pos += 4 + len;
  }
  if (queued == 0) {
    rt::buf_free(&out);
    h2s::h2s_batch_free(&batch);
    return 0;
  }
  if (h2 && queued > c->h2_conc) c->h2_conc = queued;
  c071_add_req(queued);
  bool sent = send_all(c, out.data, out.len);
  rt::buf_free(&out);
  if (!sent) {
    drop_conn(c);
    h2s::h2s_batch_free(&batch);
    return 0;
  }
  c->requests += queued;
  if (h2 && h2_run(c, &batch) != 0) drop_conn(c);
  pos = 0;
  for (uint64_t i = 0; i < queued; i++) {
    uint64_t len = c071_u32_at(list, pos);
    const uint8_t* key = list + pos + 4;
    pos += 4 + len;
    HttpResp r;
    resp_new(&r);
    resp_reset(&r);
    if (!h2) {
      if (!ok(pipe_a_answer(c, &r))) {
        resp_free(&r);
        drop_conn(c);
        h2s::h2s_batch_free(&batch);
        return i;
      }
    } else if (!c->h2_session || !ok(h2_take(c, &batch, i, &r))) {
      resp_free(&r);
      if (!c->h2_session) {
        h2s::h2s_batch_free(&batch);
        return i + 1;
      }
      continue;
    }
    keep(&r, js_only, key, len, strip);
    resp_free(&r);
    if (!r.keep_conn) {
      drop_conn(c);
      h2s::h2s_batch_free(&batch);
      return i + 1;
    }
  }
  h2s::h2s_batch_free(&batch);
  return queued;
}

uint64_t c071_schwung(HttpClient* c, const uint8_t* list, uint64_t n, bool js_only) {
  prof::prof_phase_begin(1);
  uint64_t done = schwung_inner(c, list, n, js_only, nullptr);
  prof::prof_phase_end(1);
  return done;
}

uint64_t pipe_batch(HttpClient* c, const uint8_t* list, uint64_t n, rt::RtBuf* strip) {
  prof::prof_phase_begin(1);
  uint64_t done = schwung_inner(c, list, n, false, strip);
  prof::prof_phase_end(1);
  return done;
}

uint64_t schwung_into(HttpClient* c, const uint8_t* list, uint64_t n, bool js_only,
                      rt::RtBuf* strip) {
  prof::prof_phase_begin(1);
  uint64_t done = schwung_inner(c, list, n, js_only, strip);
  prof::prof_phase_end(1);
  return done;
}

}  // namespace http
