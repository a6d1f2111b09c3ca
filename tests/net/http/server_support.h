// Loopback servers for the HTTP client tests: a Python script started as a
// child process that prints its port, and helpers to make a client and to
// fetch from it. A test skips when the server program is absent.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/http/client.h"
#include "net/http/fetch.h"

extern char** environ;

namespace httptest {

// A child process that printed its port on its first output line.
struct Child {
  pid_t pid = -1;
  int port = 0;

  bool start(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
      pid = -1;
      close(fds[0]);
      return false;
    }
    std::string line;
    char ch;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') line += ch;
    close(fds[0]);
    port = atoi(line.c_str());
    if (port <= 0) {
      stop();
      return false;
    }
    return true;
  }

  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      pid = -1;
    }
  }

  ~Child() { stop(); }
};

inline bool program_present(const char* path) {
  return access(path, X_OK) == 0;
}

// The HTTP/1.1 test server of this folder.
inline Child* http_server() {
  static Child child;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (program_present("/usr/bin/python3"))
      child.start(
          {"/usr/bin/python3", std::string(TAVREL_SOURCE_DIR) + "/tests/net/http/server.py"});
  }
  return child.port > 0 ? &child : nullptr;
}

inline std::string base(const Child* s) {
  return "http://127.0.0.1:" + std::to_string(s->port);
}

struct ClientFree {
  void operator()(http::HttpClient* c) const {
    http::client_free(c);
    delete c;
  }
};
using ClientPtr = std::unique_ptr<http::HttpClient, ClientFree>;

inline ClientPtr make_client() {
  ClientPtr c(new http::HttpClient);
  http::client_new(c.get());
  http::client_init(c.get());
  http::client_set_timeout(c.get(), 5000);
  return c;
}

inline const uint8_t* u8(const char* s) {
  return reinterpret_cast<const uint8_t*>(s);
}
inline const uint8_t* u8(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

inline http::HttpErr get(http::HttpClient* c, const std::string& url, http::HttpResp* r) {
  return http::http_fetch(c, u8("GET"), 3, u8(url), url.size(), nullptr, 0, nullptr, 0, r);
}

inline std::string body(const http::HttpResp* r) {
  return std::string(reinterpret_cast<const char*>(r->body.data), r->body.len);
}

inline std::string head_value(const http::HttpResp* r, const char* name) {
  const uint8_t* v;
  uint64_t n = http::resp_header(r, reinterpret_cast<const uint8_t*>(name), strlen(name), &v);
  return std::string(reinterpret_cast<const char*>(v ? v : u8("")), n);
}

struct Resp {
  http::HttpResp r;
  Resp() { http::resp_new(&r); }
  ~Resp() { http::resp_free(&r); }
  http::HttpResp* p() { return &r; }
};

}  // namespace httptest
