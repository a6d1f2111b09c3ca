// GET and POST inside the profiler's net phase, their network accounting,
// and the optional network log with one "NL " line per GET.
#include <atomic>
#include <cstring>

#include "net/http/fetch.h"
#include "net/http/services_standin.h"
#include "net/http/wire.h"

namespace http {

namespace {

std::atomic<char*> g_path{nullptr};
std::atomic<uint64_t> g_origin{0};

const uint8_t kGet[] = {'G', 'E', 'T'};
const uint8_t kPost[] = {'P', 'O', 'S', 'T'};

}  // namespace

void http_netlog_set(const char* path) {
  if (!path) {
    g_path.store(nullptr, std::memory_order_release);
    return;
  }
  uint64_t n = rt::c_length(path);
  char* copy = static_cast<char*>(rt::heap_alloc(n + 1));
  if (!copy) return;  // the log stays as it was
  std::memcpy(copy, path, n);
  copy[n] = 0;
  g_path.store(copy, std::memory_order_release);
  c071_an(true);
}

void netlog_write(rt::RtBuf* line) {
  char* path = g_path.load(std::memory_order_acquire);
  if (!path) return;
  int64_t fd = rt::win_syscall(rt::SYS_open, reinterpret_cast<uint64_t>(path), 0x441, 0644);
  if (fd < 0) return;
  rt::win_syscall(rt::SYS_write, uint64_t(fd), reinterpret_cast<uint64_t>(line->data), line->len);
  rt::win_syscall(rt::SYS_close, uint64_t(fd));
}

void netlog_num(rt::RtBuf* b, uint64_t v) {
  rt::buf_push_dec_u64(b, v);
  rt::buf_push(b, ' ');
}

HttpErr http_get_logged(HttpClient* c, const uint8_t* url, uint64_t n, HttpResp* r) {
  uint64_t t0 = tap_now_us();
  uint64_t zero = 0;
  g_origin.compare_exchange_strong(zero, t0, std::memory_order_relaxed);
  uint64_t origin = g_origin.load(std::memory_order_relaxed);
  uint64_t verb = c071_verb_us(), wart = c071_wart_us(), uebe = c071_uebe_us();
  uint64_t turns = atem::atem_n(), turn_us = atem::atem_us(), waits = atem::breath_wait_n();
  HttpErr e = http_fetch(c, kGet, 3, url, n, nullptr, 0, nullptr, 0, r);
  uint32_t code = ok(e) ? 0 : http_err_num(e);
  uint64_t t1 = tap_now_us();
  rt::RtBuf line{};
  push_cstr(&line, "NL ");
  netlog_num(&line, (t0 - origin) / 1000);
  netlog_num(&line, (t1 - t0) / 1000);
  netlog_num(&line, (c071_verb_us() - verb) / 1000);
  netlog_num(&line, (c071_wart_us() - wart) / 1000);
  netlog_num(&line, (c071_uebe_us() - uebe) / 1000);
  netlog_num(&line, atem::atem_n() - turns);
  netlog_num(&line, (atem::atem_us() - turn_us) / 1000);
  netlog_num(&line, atem::breath_wait_n() - waits);
  if (code == 0) {
    netlog_num(&line, uint64_t(uint32_t(r->status)));
    netlog_num(&line, r->body.len);
  } else {
    push_cstr(&line, "FAIL ");
    netlog_num(&line, code);
  }
  push_bytes(&line, url, n < 160 ? n : 160);
  rt::buf_push(&line, '\n');
  netlog_write(&line);
  rt::buf_free(&line);
  return code == 0 ? kOk : err_from_code(code);
}

HttpErr http_get_inner(HttpClient* c, const uint8_t* url, uint64_t n, HttpResp* r) {
  if (g_path.load(std::memory_order_acquire)) return http_get_logged(c, url, n, r);
  return http_fetch(c, kGet, 3, url, n, nullptr, 0, nullptr, 0, r);
}

HttpErr http_get(HttpClient* c, const uint8_t* url, uint64_t n, HttpResp* r) {
  prof::prof_phase_begin(1);
  uint64_t t0 = tap_now_us();
  HttpErr e = http_get_inner(c, url, n, r);
  prof_net_done(r, t0);
  prof::prof_phase_end(1);
  return e;
}

HttpErr http_post(HttpClient* c, const uint8_t* url, uint64_t n, const uint8_t* body, uint64_t bn,
                  const uint8_t* ctype, uint64_t cn, HttpResp* r) {
  prof::prof_phase_begin(1);
  uint64_t t0 = tap_now_us();
  HttpErr e = http_fetch(c, kPost, 4, url, n, body, bn, ctype, cn, r);
  prof_net_done(r, t0);
  prof::prof_phase_end(1);
  return e;
}

void prof_net_done(const HttpResp* r, uint64_t start_us) {
  prof::ProfState& p = prof::prof_state;
  if (!p.on) return;
  if (p.thread_filter && p.thread_filter() != p.thread_id) return;
  p.net_requests.fetch_add(1, std::memory_order_relaxed);
  p.net_bytes.fetch_add(r->head.len + r->body.len, std::memory_order_relaxed);
  p.net_us.fetch_add(tap_now_us() - start_us, std::memory_order_relaxed);
}

}  // namespace http
