// A client connection record and a mirror "server" record of the same kind
// over a socket pair, for the record-layer tests of both TLS clients: the
// test writes what a server would send and reads what the client sent.
#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "tls/tls13/tls.h"

namespace tls_pair {

inline const uint8_t* U(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

template <typename Conn, Conn* (*kNew)(Conn*)>
struct PairBase {
  int fds[2] = {-1, -1};
  net::NetConn client_sock{};
  net::NetConn server_sock{};
  Conn client;
  Conn server;

  PairBase() {
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    client_sock = net::conn_from_fd(fds[0]);
    server_sock = net::conn_from_fd(fds[1]);
    // A test that waits for bytes nobody sends fails instead of hanging.
    net::set_timeout(&client_sock, 5000);
    net::set_timeout(&server_sock, 5000);
    kNew(&client);
    kNew(&server);
    client.sock = &client_sock;
    server.sock = &server_sock;
  }
  ~PairBase() {
    tls::conn_free(&client);
    tls::conn_free(&server);
    net::close(&client_sock);
    net::close(&server_sock);
  }
  PairBase(const PairBase&) = delete;
  PairBase& operator=(const PairBase&) = delete;

  // Raw bytes into the client's socket, or into the server's.
  bool send_raw(const std::string& b) { return tls::send_all(&server_sock, U(b), b.size()); }
  bool to_server(const std::string& b) { return tls::send_all(&client_sock, U(b), b.size()); }
  void end_server() { shutdown(fds[1], SHUT_WR); }
  // Everything the client has written and the server not yet read.
  std::string client_sent() {
    std::string out;
    char buf[65536];
    pollfd p{fds[1], POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
      ssize_t n = recv(fds[1], buf, sizeof buf, 0);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
};

// Keys of the client and the server that mirror each other: what one
// writes, the other reads.
template <typename Conn>
void mirror_keys(Conn* client, Conn* server) {
  for (int i = 0; i < 32; i++) {
    client->write_key[i] = server->read_key[i] = static_cast<uint8_t>(i + 1);
    client->read_key[i] = server->write_key[i] = static_cast<uint8_t>(0x80 + i);
  }
  for (int i = 0; i < 12; i++) {
    client->write_iv[i] = server->read_iv[i] = static_cast<uint8_t>(0x40 + i);
    client->read_iv[i] = server->write_iv[i] = static_cast<uint8_t>(0x20 + i);
  }
}

// A record header with the given type, length and minor version byte.
inline std::string header(uint8_t type, uint64_t len, char minor = 3) {
  return std::string{static_cast<char>(type), 3, minor, static_cast<char>(len >> 8),
                     static_cast<char>(len & 0xFF)};
}

// A handshake message of len filler bytes.
inline std::string handshake_msg(uint8_t type, uint64_t len, char fill = 'm') {
  std::string m = {static_cast<char>(type), static_cast<char>(len >> 16),
                   static_cast<char>((len >> 8) & 0xFF), static_cast<char>(len & 0xFF)};
  return m + std::string(len, fill);
}

// The record lengths of a byte stream of records.
inline std::vector<uint64_t> record_lengths(const std::string& s) {
  std::vector<uint64_t> out;
  for (uint64_t p = 0; p + 5 <= s.size();) {
    uint64_t n = (uint8_t(s[p + 3]) << 8) | uint8_t(s[p + 4]);
    out.push_back(n);
    p += 5 + n;
  }
  return out;
}

}  // namespace tls_pair
