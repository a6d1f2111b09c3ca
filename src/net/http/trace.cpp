// The network trace: one "NT " line on standard error per completed
// request while TAVREL_NETTRACE is in the environment.
#include <atomic>

#include "net/http/fetch.h"
#include "std/sys/env.h"

namespace http {

namespace {

// 0 not yet known, 1 off, 2 on.
std::atomic<uint32_t> g_state{0};

void num(rt::RtBuf* b, uint64_t v) {
  rt::buf_push(b, ' ');
  rt::buf_push_dec_u64(b, v);
}

}  // namespace

bool nettrace_on() {
  uint32_t s = g_state.load(std::memory_order_acquire);
  if (s != 0) return s == 2;
  uint32_t decided = 1;
  rt::RtBuf blob{};
  if (env::environ_blob(&blob)) {
    static const char kName[] = "TAVREL_NETTRACE";
    const uint64_t n = sizeof kName - 1;
    for (uint64_t i = 0; i + n <= blob.len; i++) {
      if (rt::mem_eq(blob.data + i, kName, n)) {
        decided = 2;
        break;
      }
    }
  }
  rt::buf_free(&blob);
  uint32_t expected = 0;
  // The first decision wins; a racing second reader takes it.
  if (!g_state.compare_exchange_strong(expected, decided, std::memory_order_acq_rel))
    decided = expected;
  return decided == 2;
}

void nettrace_build(HttpClient* c, const url::Url* u, uint64_t start, uint64_t connected,
                    uint64_t head, uint64_t end, int32_t status, uint64_t body_len, bool new_socket,
                    bool new_handshake, rt::RtBuf* out) {
  push_cstr(out, "NT ");
  rt::buf_push_dec_u64(out, start);
  num(out, connected - start);
  num(out, head - start);
  num(out, end - start);
  num(out, uint64_t(uint32_t(status)));
  num(out, body_len);
  push_cstr(out, new_socket ? " 1" : " 0");
  push_cstr(out, new_handshake ? " 1" : " 0");
  if (c->h2_session) rt::buf_push(out, 'h');
  rt::buf_push(out, ' ');
  push_bytes(out, c->conn_host, c->conn_host_len);
  rt::buf_push(out, ':');
  rt::buf_push_dec_u64(out, c->conn_port);
  rt::buf_push(out, '@');
  rt::buf_push_dec_u64(out, uint64_t(rt::win_syscall(rt::SYS_gettid)));
  rt::buf_push(out, ' ');
  rt::RtBuf text{};
  url::url_write(u, &text);
  push_bytes(out, text.data, text.len < 300 ? text.len : 300);
  rt::buf_free(&text);
  rt::buf_push(out, '\n');
}

void nettrace_line(HttpClient* c, const url::Url* u, uint64_t start, uint64_t connected,
                   uint64_t head, uint64_t end, int32_t status, uint64_t body_len, bool new_socket,
                   bool new_handshake) {
  rt::RtBuf line{};
  nettrace_build(c, u, start, connected, head, end, status, body_len, new_socket, new_handshake,
                 &line);
  uint64_t done = 0;
  while (done < line.len) {
    int64_t w = rt::win_syscall(rt::SYS_write, 2, reinterpret_cast<uint64_t>(line.data + done),
                                line.len - done);
    if (w <= 0) break;
    done += uint64_t(w);
  }
  rt::buf_free(&line);
}

}  // namespace http
