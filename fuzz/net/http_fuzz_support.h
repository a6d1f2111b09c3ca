// Shared set-up of the HTTP client fuzz targets: one client for the run,
// and a current connection whose peer has already closed, with the input
// waiting in the receive buffer.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "lib/gc/heap.h"
#include "net/http/client.h"

namespace httpfuzz {

inline http::HttpClient* client_once() {
  static http::HttpClient* c = nullptr;
  if (!c) {
    rt::gc_init();
    c = new http::HttpClient;
    http::client_new(c);
    http::client_init(c);
    http::client_set_now(c, 1700000000);
  }
  return c;
}

// False when no socket pair can be had.
inline bool connect_input(http::HttpClient* c, const uint8_t* data, size_t size) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return false;
  close(sv[1]);
  c->conn.fd = sv[0];
  c->conn_open = 1;
  c->inbuf.len = 0;
  c->inbuf_pos = 0;
  rt::buf_push_bytes(&c->inbuf, data, size);
  return true;
}

}  // namespace httpfuzz
