// HttpResp: making, emptying and freeing a response, the header lookup,
// and the byte helpers the client's modules share.
#include "net/http/resp.h"

#include <cstring>

namespace http {

bool ci_eq(const uint8_t* a, uint64_t an, const uint8_t* b, uint64_t bn) {
  if (an != bn) return false;
  for (uint64_t i = 0; i < an; i++)
    if (low(a[i]) != low(b[i])) return false;
  return true;
}

bool ci_lit(const uint8_t* a, uint64_t an, const char* lit) {
  return ci_eq(a, an, reinterpret_cast<const uint8_t*>(lit), std::strlen(lit));
}

uint32_t u32_at(const uint8_t* base, uint64_t index) {
  const uint8_t* p = base + 4 * index;
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void u32_put(rt::RtBuf* b, uint32_t v) {
  for (int i = 0; i < 4; i++) rt::buf_push(b, uint8_t(v >> (8 * i)));
}

void push_bytes(rt::RtBuf* b, const void* data, uint64_t n) {
  if (n) rt::buf_push_bytes(b, data, n);
}

void push_cstr(rt::RtBuf* b, const char* text) {
  push_bytes(b, text, std::strlen(text));
}

void buf_release(rt::RtBuf* b) {
  rt::buf_free(b);
}

HttpResp* resp_new(HttpResp* r) {
  std::memset(r, 0, sizeof *r);
  return r;
}

void resp_init(HttpResp* r) {
  resp_reset(r);
}

void resp_reset(HttpResp* r) {
  r->status = 0;
  r->head.len = 0;
  r->index.len = 0;
  r->body.len = 0;
  r->header_count = 0;
  r->media_len = 0;
  r->charset_len = 0;
  r->hops = 0;
  r->chunks = 0;
  r->wire_len = 0;
  r->from_cache = 0;
  r->keep_conn = 0;
}

void resp_free(HttpResp* r) {
  buf_release(&r->head);
  buf_release(&r->index);
  buf_release(&r->body);
}

bool resp_header_at(const HttpResp* r, uint64_t i, const uint8_t** name, uint64_t* name_len,
                    const uint8_t** value, uint64_t* value_len) {
  if (i >= r->header_count || (i + 1) * 16 > r->index.len) {
    *name = nullptr;
    *name_len = 0;
    *value = nullptr;
    *value_len = 0;
    return false;
  }
  const uint8_t* e = r->index.data + 16 * i;
  *name = r->head.data + u32_at(e, 0);
  *name_len = u32_at(e, 1);
  *value = r->head.data + u32_at(e, 2);
  *value_len = u32_at(e, 3);
  return true;
}

uint64_t resp_header_name_at(const HttpResp* r, uint64_t i, const uint8_t** out) {
  const uint8_t* v;
  uint64_t nl, vl;
  if (!resp_header_at(r, i, out, &nl, &v, &vl)) return 0;
  return nl;
}

uint64_t resp_header_value_at(const HttpResp* r, uint64_t i, const uint8_t** out) {
  const uint8_t* nm;
  uint64_t nl, vl;
  if (!resp_header_at(r, i, &nm, &nl, out, &vl)) return 0;
  return vl;
}

uint64_t resp_header(const HttpResp* r, const uint8_t* name, uint64_t n, const uint8_t** out) {
  *out = nullptr;
  uint64_t result = 0;
  for (uint64_t i = 0; i < r->header_count; i++) {
    const uint8_t *nm, *v;
    uint64_t nl, vl;
    if (!resp_header_at(r, i, &nm, &nl, &v, &vl)) break;
    if (ci_eq(nm, nl, name, n)) {
      *out = v;
      result = vl;
    }
  }
  return result;
}

}  // namespace http
