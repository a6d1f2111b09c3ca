// The TLS record layers on arbitrary bytes from the server: the first byte
// picks TLS 1.3 or 1.2 and plain or protected records (fixed keys), the
// rest is what the socket delivers before it ends. Handshake messages are
// reassembled until the layer reports a status, then application data is
// read the same way. Checks the buffer invariants after every step.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "lib/gc/heap.h"
#include "std/crypto/random.h"
#include "tls/tls12/tls12.h"
#include "tls/tls13/tls.h"

namespace {

void trap_unless(bool ok) {
  if (!ok) __builtin_trap();
}

// A socket whose peer has gone: every read finds the end of the stream.
net::NetConn g_dead;

template <typename Conn>
void feed(Conn* c, const uint8_t* data, uint64_t n) {
  rt::buf_grow(&c->rx, n);
  rt::buf_push_bytes(&c->rx, data, n);
  c->sock = &g_dead;
}

template <typename Conn>
void check(const Conn& c) {
  trap_unless(c.rx_pos <= c.rx.len && c.hs_pos <= c.hs.len && c.app_pos <= c.app.len);
}

void run13(const uint8_t* data, uint64_t n, uint8_t mode) {
  tls::TlsConn c;
  tls::tls_new(&c);
  feed(&c, data, n);
  if (mode & 2) {
    c.protected_ = true;
    c.suite = (mode & 4) ? tls::kSuiteChacha : tls::kSuiteAes128Gcm;
    c.key_len = (mode & 4) ? 32 : 16;
  }
  uint32_t type = 0;
  uint64_t off = 0;
  uint64_t len = 0;
  for (int i = 0; i < 64; i++) {
    if (tls::next_handshake(&c, &type, &off, &len) != 0) break;
    trap_unless(off + len <= c.hs.len);
    check(c);
  }
  c.established = true;
  uint8_t buf[512];
  for (int i = 0; i < 64; i++) {
    tls::TlsIo r = tls::tls_read(&c, buf, sizeof buf);
    trap_unless(r.count <= sizeof buf);
    check(c);
    if (r.status != 0 || r.count == 0) break;
  }
  tls::tls_free(&c);
}

void run12(const uint8_t* data, uint64_t n, uint8_t mode) {
  tls12::Tls12Conn c;
  tls12::tls12_new(&c);
  feed(&c, data, n);
  if (mode & 2) {
    c.read_protected = 1;
    c.chacha = (mode & 4) ? 1 : 0;
    c.key_len = (mode & 4) ? 32 : 16;
  }
  uint32_t type = 0;
  uint64_t off = 0;
  uint64_t len = 0;
  for (int i = 0; i < 64; i++) {
    if (tls12::next_handshake(&c, &type, &off, &len) != 0) break;
    trap_unless(off + len <= c.hs.len);
    check(c);
  }
  uint8_t buf[512];
  for (int i = 0; i < 64; i++) {
    tls::TlsIo r = tls12::tls12_read(&c, buf, sizeof buf);
    trap_unless(r.count <= sizeof buf);
    check(c);
    if (r.status != 0 || r.count == 0) break;
  }
  tls12::tls12_free(&c);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) abort();
  ::close(fds[1]);
  g_dead = net::conn_from_fd(fds[0]);
  tls::quickack_set(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t mode = data[0];
  if (mode & 1) {
    run12(data + 1, size - 1, mode);
  } else {
    run13(data + 1, size - 1, mode);
  }
  return 0;
}
