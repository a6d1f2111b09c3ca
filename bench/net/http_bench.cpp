// Download throughput of a 100 MB body over HTTP/1.1 on loopback (chunked:
// one known length may not pass 32 MiB), by the HTTP client and by curl on
// the same in-process server.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "net/http/fetch.h"

namespace {

constexpr size_t kTotal = 100u << 20;
constexpr size_t kChunk = 1u << 20;

// Answers every request on every connection with the same chunked body.
struct Server {
  int listener = -1;
  int port = 0;
  std::string wire;

  Server() {
    std::string chunk(kChunk, 'x');
    char size_line[32];
    snprintf(size_line, sizeof size_line, "%zx\r\n", kChunk);
    wire =
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: "
        "application/octet-stream\r\n\r\n";
    for (size_t sent = 0; sent < kTotal; sent += kChunk) wire += size_line + chunk + "\r\n";
    wire += "0\r\n\r\n";
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    listen(listener, 16);
    socklen_t len = sizeof sa;
    getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
    port = ntohs(sa.sin_port);
    std::thread([this] { accept_loop(); }).detach();
  }

  void accept_loop() {
    for (;;) {
      int fd = accept(listener, nullptr, nullptr);
      if (fd < 0) return;
      std::thread([this, fd] { serve(fd); }).detach();
    }
  }

  void serve(int fd) {
    std::string in;
    char buf[4096];
    for (;;) {
      size_t end;
      while ((end = in.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) {
          close(fd);
          return;
        }
        in.append(buf, size_t(n));
      }
      in.erase(0, end + 4);
      for (size_t off = 0; off < wire.size();) {
        ssize_t n = send(fd, wire.data() + off, wire.size() - off, MSG_NOSIGNAL);
        if (n <= 0) {
          close(fd);
          return;
        }
        off += size_t(n);
      }
    }
  }
};

Server& server() {
  static Server s;
  return s;
}

std::string url() {
  return "http://127.0.0.1:" + std::to_string(server().port) + "/big";
}

void BM_HttpClientDownload100MB(benchmark::State& state) {
  auto* c = new http::HttpClient;
  http::client_new(c);
  http::client_init(c);
  http::client_set_cache(c, false);
  std::string u = url();
  http::HttpResp r;
  http::resp_new(&r);
  for (auto _ : state) {
    http::HttpErr e = http::http_fetch(c, reinterpret_cast<const uint8_t*>("GET"), 3,
                                       reinterpret_cast<const uint8_t*>(u.data()), u.size(),
                                       nullptr, 0, nullptr, 0, &r);
    if (!http::ok(e) || r.body.len != kTotal) {
      state.SkipWithError("download failed");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal));
  http::resp_free(&r);
  http::client_free(c);
  delete c;
}
BENCHMARK(BM_HttpClientDownload100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlDownload100MB(benchmark::State& state) {
  if (access("/usr/bin/curl", X_OK) != 0) {
    state.SkipWithError("curl is absent");
    return;
  }
  std::string cmd = "/usr/bin/curl -s -o /dev/null " + url();
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("curl failed");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal));
}
BENCHMARK(BM_CurlDownload100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
