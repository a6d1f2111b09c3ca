// Servers on 127.0.0.1 for the TLS client tests: `openssl s_server` (Debian
// package openssl) as a child process on a port of the system's choosing; a
// relay that sits between the client and that server, recording what the
// client sends and cutting or altering what the server sends; and a
// scripted server that answers the ClientHello with fixed bytes. Nothing
// leaves the loopback address and nothing sleeps: waits are polls with
// time limits.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "lib/gc/rt.h"
#include "std/sys/net.h"

extern char** environ;

namespace tls_server {

inline const uint32_t kLoopback = (127u << 24) | 1u;

// `openssl s_server` with the given options after "-accept 127.0.0.1:0".
class SServer {
 public:
  SServer() = default;
  SServer(const SServer&) = delete;
  SServer& operator=(const SServer&) = delete;
  ~SServer() { stop(); }

  // Starts the server and waits (at most 10 s) for its ACCEPT line.
  bool start(const std::vector<std::string>& options) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    std::vector<std::string> argv = {"openssl", "s_server", "-accept", "127.0.0.1:0"};
    argv.insert(argv.end(), options.begin(), options.end());
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, out[1], 2);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    int rc = posix_spawnp(&pid_, "openssl", &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    out_fd_ = out[0];
    if (rc != 0) {
      pid_ = -1;
      return false;
    }
    std::string text;
    for (;;) {
      size_t at = text.find("ACCEPT ");
      size_t nl = at == std::string::npos ? std::string::npos : text.find('\n', at);
      if (nl != std::string::npos) {
        size_t colon = text.rfind(':', nl);
        port_ = static_cast<uint16_t>(std::stoi(text.substr(colon + 1, nl - colon - 1)));
        return true;
      }
      pollfd p{out_fd_, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) return false;
      char buf[512];
      ssize_t n = ::read(out_fd_, buf, sizeof buf);
      if (n <= 0) return false;
      text.append(buf, static_cast<size_t>(n));
    }
  }

  uint16_t port() const { return port_; }

  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    if (out_fd_ >= 0) {
      ::close(out_fd_);
      out_fd_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  uint16_t port_ = 0;
};

// A connected client socket as the HTTP client's pool makes it: with
// TCP_NODELAY, and with receive and send time-outs, so that a server that
// stops answering fails the test instead of hanging it.
inline net::NetConn dial(uint16_t port) {
  net::ConnResult r = net::connect_tcp(kLoopback, port);
  if (r.status != 0) return net::NetConn{-1, 0, 0, 0};
  net::set_timeout(&r.conn, 10000);
  net::set_no_delay(&r.conn, true);
  return r.conn;
}

// A listening socket on a port of the system's choosing.
struct Listener {
  net::NetListener l{-1, 0, 0};
  Listener() {
    net::ListenResult r = net::listen_tcp(kLoopback, 0);
    if (r.status == 0) l = r.listener;
  }
  ~Listener() { net::close_listener(&l); }
  uint16_t port() const { return l.port; }
};

// Reads what is there within ms milliseconds into out; false at the end of
// the stream or on an error.
inline bool read_some(int fd, std::string* out, int ms) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return false;
  char buf[65536];
  ssize_t n = ::recv(fd, buf, sizeof buf, 0);
  if (n <= 0) return false;
  out->append(buf, static_cast<size_t>(n));
  return true;
}

inline bool write_all(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Sits between one client and a server: everything the client sends is
// recorded and passed on; what the server sends passes through `alter`,
// which sees each chunk with the number of server bytes before it and may
// change it; returning false closes both sides after the (altered) chunk.
class Relay {
 public:
  using Alter = std::function<bool(std::string* chunk, uint64_t offset)>;

  Relay(uint16_t server_port, Alter alter) : alter_(std::move(alter)) {
    thread_ = std::thread([this, server_port] { run(server_port); });
  }
  ~Relay() { join(); }
  uint16_t port() const { return listener_.port(); }
  // Waits until both sides have ended, then returns what the client sent.
  const std::string& client_bytes() {
    join();
    return from_client_;
  }

 private:
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  void run(uint16_t server_port) {
    net::ConnResult a = net::accept(&listener_.l);
    if (a.status != 0) return;
    net::ConnResult s = net::connect_tcp(kLoopback, server_port);
    if (s.status != 0) {
      net::close(&a.conn);
      return;
    }
    int cfd = a.conn.fd;
    int sfd = s.conn.fd;
    uint64_t from_server = 0;
    bool open = true;
    while (open) {
      pollfd p[2] = {{cfd, POLLIN, 0}, {sfd, POLLIN, 0}};
      if (poll(p, 2, 15000) <= 0) break;
      std::string chunk;
      if (p[0].revents != 0) {
        if (!read_some(cfd, &chunk, 0)) break;
        from_client_ += chunk;
        if (!write_all(sfd, chunk)) break;
      }
      chunk.clear();
      if (p[1].revents != 0) {
        if (!read_some(sfd, &chunk, 0)) break;
        uint64_t at = from_server;
        from_server += chunk.size();
        open = alter_(&chunk, at);
        if (!write_all(cfd, chunk)) break;
      }
    }
    // The client sees the end of the stream; collect whatever it still
    // sends before it closes.
    ::shutdown(cfd, SHUT_WR);
    std::string rest;
    while (read_some(cfd, &rest, 2000)) {
    }
    from_client_ += rest;
    net::close(&a.conn);
    net::close(&s.conn);
  }

  Listener listener_;
  Alter alter_;
  std::string from_client_;
  std::thread thread_;
};

// A server for one connection that reads the client's first flight, sends
// `reply` and closes (when `close_after`), recording every byte the client
// sends until it closes.
class Scripted {
 public:
  Scripted(std::string reply, bool close_after)
      : reply_(std::move(reply)), close_after_(close_after) {
    thread_ = std::thread([this] { run(); });
  }
  ~Scripted() {
    if (thread_.joinable()) thread_.join();
  }
  uint16_t port() const { return listener_.port(); }
  const std::string& client_bytes() {
    if (thread_.joinable()) thread_.join();
    return from_client_;
  }

 private:
  void run() {
    net::ConnResult a = net::accept(&listener_.l);
    if (a.status != 0) return;
    int fd = a.conn.fd;
    // The ClientHello record: its 5-byte header and the length it gives.
    while (from_client_.size() < 5 ||
           from_client_.size() < 5u + ((uint8_t(from_client_[3]) << 8) | uint8_t(from_client_[4])))
      if (!read_some(fd, &from_client_, 10000)) break;
    write_all(fd, reply_);
    if (close_after_) ::shutdown(fd, SHUT_WR);
    while (read_some(fd, &from_client_, 2000)) {
    }
    net::close(&a.conn);
  }

  Listener listener_;
  std::string reply_;
  bool close_after_;
  std::string from_client_;
  std::thread thread_;
};

}  // namespace tls_server
