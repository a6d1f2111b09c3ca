// An nginx of the test's own, in the foreground on loopback ports, with a
// folder of files to serve: plain HTTP/1.1 on one port, HTTP/2 by prior
// knowledge on another, and (with a certificate made by openssl) HTTPS with
// HTTP/2 by ALPN on a third. Tests skip when nginx is absent.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "net/http/fetch.h"

extern char** environ;

namespace httptest {

inline int free_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  socklen_t len = sizeof sa;
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  close(fd);
  return ntohs(sa.sin_port);
}

// True once a TCP connect to the port succeeds (bounded: nginx listens
// within a few milliseconds of its start).
inline bool await_listen(int port) {
  for (int i = 0; i < 500; i++) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(uint16_t(port));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    close(fd);
    if (ok) return true;
    poll(nullptr, 0, 10);
  }
  return false;
}

inline bool run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Nginx {
  pid_t pid = -1;
  std::string dir;
  int plain = 0;    // HTTP/1.1
  int h2c = 0;      // HTTP/2 by prior knowledge
  int tls = 0;      // HTTPS, HTTP/2 by ALPN; 0 without openssl
  int tls12 = 0;    // HTTPS with TLS 1.2 only
  int tls_few = 0;  // HTTPS and HTTP/2 that ends each connection after two requests
  std::string cert_pem;

  void write(const std::string& rel, const std::string& data) {
    std::ofstream(dir + "/" + rel, std::ios::binary) << data;
  }

  bool start() {
    if (access("/usr/sbin/nginx", X_OK) != 0) return false;
    char tmpl[] = "/tmp/tavrel_nginx_XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    dir = tmpl;
    mkdir((dir + "/www").c_str(), 0755);
    mkdir((dir + "/tmp").c_str(), 0755);
    std::string text;
    for (int i = 0; i < 2000; i++) text += "line " + std::to_string(i) + " of the text file\n";
    write("www/small.txt", text);
    for (int i = 0; i < 16; i++)
      write("www/k" + std::to_string(i) + ".txt", std::string(1000 + i, 'k'));
    write("www/big.bin", std::string(40u << 20, 'b'));
    plain = free_port();
    h2c = free_port();
    std::string tls_server;
    if (access("/usr/bin/openssl", X_OK) == 0 &&
        run({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
             "ec_paramgen_curve:P-256", "-nodes", "-days", "2", "-subj", "/CN=localhost", "-addext",
             "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", dir + "/key.pem", "-out",
             dir + "/cert.pem"})) {
      tls = free_port();
      tls12 = free_port();
      tls_few = free_port();
      std::ifstream in(dir + "/cert.pem");
      cert_pem.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      tls_server = "  server { listen 127.0.0.1:" + std::to_string(tls) + " ssl http2; root " +
                   dir + "/www; ssl_certificate " + dir + "/cert.pem; ssl_certificate_key " + dir +
                   "/key.pem; ssl_protocols TLSv1.2 TLSv1.3; location = /moved { return 302 "
                   "/small.txt; } }\n"
                   "  server { listen 127.0.0.1:" +
                   std::to_string(tls12) + " ssl; root " + dir + "/www; ssl_certificate " + dir +
                   "/cert.pem; ssl_certificate_key " + dir +
                   "/key.pem; ssl_protocols TLSv1.2; }\n" +
                   "  server { listen 127.0.0.1:" + std::to_string(tls_few) + " ssl http2; root " +
                   dir + "/www; ssl_certificate " + dir + "/cert.pem; ssl_certificate_key " + dir +
                   "/key.pem; ssl_protocols TLSv1.2 TLSv1.3; keepalive_requests 2; }\n";
    }
    std::string t = dir + "/tmp";
    write("nginx.conf",
          "daemon off; master_process off; worker_processes 1;\n"
          "error_log " +
              dir + "/error.log; pid " + dir +
              "/nginx.pid;\n"
              "events { worker_connections 64; }\n"
              "http {\n  access_log off;\n"
              "  client_body_temp_path " +
              t + "; proxy_temp_path " + t + "; fastcgi_temp_path " + t + "; uwsgi_temp_path " + t +
              "; scgi_temp_path " + t +
              ";\n"
              "  types { text/plain txt; application/octet-stream bin; }\n"
              "  gzip on; gzip_types text/plain; gzip_min_length 100;\n"
              "  keepalive_requests 1000;\n"
              "  server { listen 127.0.0.1:" +
              std::to_string(plain) + "; root " + dir +
              "/www; location = /moved { return 302 /small.txt; } }\n"
              "  server { listen 127.0.0.1:" +
              std::to_string(h2c) + " http2; root " + dir + "/www; }\n" + tls_server + "}\n");
    std::vector<std::string> argv = {"/usr/sbin/nginx", "-p", dir, "-c", dir + "/nginx.conf"};
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
      pid = -1;
      return false;
    }
    return await_listen(plain) && await_listen(h2c) &&
           (tls == 0 || (await_listen(tls) && await_listen(tls12) && await_listen(tls_few)));
  }

  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      pid = -1;
    }
    if (!dir.empty()) {
      run({"/bin/rm", "-rf", dir});
      dir.clear();
    }
  }

  ~Nginx() { stop(); }
};

// Batches the files k0.txt .. k9.txt of the base URL as ten streams of one
// HTTP/2 connection and checks what came back.
inline void batch_ten_streams(http::HttpClient* c, const std::string& base) {
  rt::RtBuf list{}, strip{};
  for (int i = 0; i < 10; i++) {
    std::string s = base + "/k" + std::to_string(i) + ".txt";
    http::batch_add(&list, reinterpret_cast<const uint8_t*>(s.data()), s.size());
  }
  EXPECT_EQ(http::pipe_batch(c, list.data, list.len, &strip), 10u);
  EXPECT_EQ(http::client_h2_conc(c), 10u);
  const uint8_t* found = nullptr;
  std::string k9 = base + "/k9.txt";
  EXPECT_EQ(
      http::strip_find(&strip, reinterpret_cast<const uint8_t*>(k9.data()), k9.size(), &found),
      1009u);
  rt::buf_free(&list);
  rt::buf_free(&strip);
}

inline Nginx* nginx() {
  static Nginx n;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (!n.start()) n.stop();
  }
  return n.pid > 0 ? &n : nullptr;
}

}  // namespace httptest
