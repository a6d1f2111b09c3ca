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
#include "net/http/nginx_support.h"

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

// Fetches the URL once per iteration with a fresh client (trusting the PEM
// text, when given).
void client_download(benchmark::State& state, const std::string& u, const std::string& pem) {
  auto* c = new http::HttpClient;
  http::client_new(c);
  http::client_init(c);
  http::client_set_cache(c, false);
  if (!pem.empty())
    http::client_load_trust_mem(c, reinterpret_cast<const uint8_t*>(pem.data()), pem.size());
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

// Runs the curl command once per iteration.
void curl_download(benchmark::State& state, const std::string& cmd) {
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("curl failed");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal));
}

void BM_HttpClientDownload100MB(benchmark::State& state) {
  client_download(state, url(), "");
}
BENCHMARK(BM_HttpClientDownload100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlDownload100MB(benchmark::State& state) {
  if (access("/usr/bin/curl", X_OK) != 0) {
    state.SkipWithError("curl is absent");
    return;
  }
  curl_download(state, "/usr/bin/curl -s -o /dev/null " + url());
}
BENCHMARK(BM_CurlDownload100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same body over TLS 1.3: nginx terminates TLS in front of the server.
struct TlsFront {
  pid_t pid = -1;
  std::string dir;
  int port = 0;
  std::string cert_pem;

  TlsFront() {
    if (access("/usr/sbin/nginx", X_OK) != 0 || access("/usr/bin/openssl", X_OK) != 0) return;
    char tmpl[] = "/tmp/tavrel_bench_nginx_XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir = tmpl;
    if (!httptest::run({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                        "ec_paramgen_curve:P-256", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                        "-addext", "subjectAltName=DNS:localhost", "-keyout", dir + "/key.pem",
                        "-out", dir + "/cert.pem"}))
      return;
    std::ifstream in(dir + "/cert.pem");
    cert_pem.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    port = httptest::free_port();
    std::string t = dir;
    std::ofstream(dir + "/nginx.conf")
        << "daemon off; master_process off; worker_processes 1;\n"
        << "error_log " << dir << "/error.log; pid " << dir << "/nginx.pid;\n"
        << "events { worker_connections 64; }\n"
        << "http { access_log off; client_body_temp_path " << t << "; proxy_temp_path " << t
        << "; fastcgi_temp_path " << t << "; uwsgi_temp_path " << t << "; scgi_temp_path " << t
        << ";\n  upstream up { server 127.0.0.1:" << server().port << "; keepalive 4; }\n"
        << "  server { listen 127.0.0.1:" << port << " ssl; ssl_protocols TLSv1.3;\n"
        << "    ssl_certificate " << dir << "/cert.pem; ssl_certificate_key " << dir
        << "/key.pem;\n    location / { proxy_pass http://up; proxy_http_version 1.1;\n"
        << "      proxy_set_header Connection \"\"; proxy_buffering off; } } }\n";
    std::string conf = dir + "/nginx.conf";
    char* argv[] = {const_cast<char*>("/usr/sbin/nginx"),
                    const_cast<char*>("-p"),
                    dir.data(),
                    const_cast<char*>("-c"),
                    conf.data(),
                    nullptr};
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) pid = -1;
    if (pid > 0 && !httptest::await_listen(port)) port = 0;
  }

  ~TlsFront() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (!dir.empty()) httptest::run({"/bin/rm", "-rf", dir});
  }
};

TlsFront& tls_front() {
  static TlsFront f;
  return f;
}

void BM_HttpClientDownload100MBTls13(benchmark::State& state) {
  TlsFront& f = tls_front();
  if (f.port == 0) {
    state.SkipWithError("nginx or openssl is absent");
    return;
  }
  client_download(state, "https://localhost:" + std::to_string(f.port) + "/big", f.cert_pem);
}
BENCHMARK(BM_HttpClientDownload100MBTls13)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlDownload100MBTls13(benchmark::State& state) {
  TlsFront& f = tls_front();
  if (f.port == 0 || access("/usr/bin/curl", X_OK) != 0) {
    state.SkipWithError("nginx, openssl or curl is absent");
    return;
  }
  curl_download(state, "/usr/bin/curl -s --tlsv1.3 --cacert " + f.dir +
                           "/cert.pem -o /dev/null https://localhost:" + std::to_string(f.port) +
                           "/big");
}
BENCHMARK(BM_CurlDownload100MBTls13)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
