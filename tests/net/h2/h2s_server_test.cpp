// The stream batch against a real HTTP/2 server: nghttpd (Debian package
// nghttp2-server) on 127.0.0.1 without TLS, spoken to with prior knowledge.
// Each test starts its own server on a free port and skips when nghttpd is
// not installed.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "net/h2/frames.h"
#include "net/h2/h2_support.h"
#include "net/h2/h2s.h"

namespace {

using h2test::u8;

std::string find_nghttpd() {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/usr/local/sbin";
  size_t start = 0;
  while (start <= path.size()) {
    size_t colon = path.find(':', start);
    if (colon == std::string::npos) colon = path.size();
    std::string cand = path.substr(start, colon - start) + "/nghttpd";
    if (colon > start && access(cand.c_str(), X_OK) == 0) return cand;
    start = colon + 1;
  }
  return "";
}

uint16_t free_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

// A document root with the files the tests fetch; removed at the end.
struct DocRoot {
  std::string dir;
  std::vector<std::string> names, contents;
  DocRoot() {
    char tmpl[] = "/tmp/tavrel-h2-XXXXXX";
    dir = mkdtemp(tmpl);
    uint32_t x = 12345;
    for (size_t i = 0; i < 16; i++) {
      // Mostly small files; two of several MiB, beyond the 1 MiB stream
      // receive window, so the client must keep the windows open.
      size_t size = i == 3 ? 3 << 20 : i == 11 ? (5 << 20) + 17 : 100 + i * 997;
      std::string c(size, '\0');
      for (char& ch : c) ch = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
      names.push_back("f" + std::to_string(i) + ".bin");
      contents.push_back(c);
      std::ofstream(dir + "/" + names.back(), std::ios::binary) << c;
    }
  }
  ~DocRoot() {
    for (const std::string& n : names) unlink((dir + "/" + n).c_str());
    rmdir(dir.c_str());
  }
};

// nghttpd running on a free port; its verbose output is read to learn
// that it listens, then drained until it exits.
struct Server {
  pid_t pid = -1;
  uint16_t port = 0;
  std::thread drain;

  bool start(const std::string& prog, const std::string& docroot, std::vector<std::string> extra) {
    for (int attempt = 0; attempt < 5 && pid < 0; attempt++) {
      port = free_port();
      int fds[2];
      if (pipe(fds) != 0) return false;
      std::vector<std::string> args = {prog, "--no-tls", "-v", "-a", "127.0.0.1", "-d", docroot};
      args.insert(args.end(), extra.begin(), extra.end());
      args.push_back(std::to_string(port));
      pid_t child = fork();
      if (child == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
      }
      close(fds[1]);
      // Read until the listening line, or until the output ends (the port
      // was taken, or the server could not start).
      std::string seen;
      char buf[4096];
      std::string want = "listen 127.0.0.1:" + std::to_string(port);
      bool up = false;
      while (!up) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, n);
        up = seen.find(want) != std::string::npos;
      }
      if (!up) {
        close(fds[0]);
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        continue;
      }
      pid = child;
      int rd = fds[0];
      drain = std::thread([rd] {
        char b[65536];
        while (read(rd, b, sizeof b) > 0) {
        }
        close(rd);
      });
    }
    return pid > 0;
  }
  ~Server() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (drain.joinable()) drain.join();
  }
};

int connect_to(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool send_all(int fd, rt::RtBuf* out) {
  uint64_t off = 0;
  while (off < out->len) {
    ssize_t n = send(fd, out->data + off, out->len - off, MSG_NOSIGNAL);
    if (n <= 0) return false;
    off += n;
  }
  out->len = 0;
  return true;
}

// The client's loop, as the HTTP client runs it: send, read, process,
// upload, until every stream of the batch has finished. A read that sees
// nothing for 20 s ends the loop (a guard against a hang, not a timing
// check). False when the connection failed.
bool run_batch(int fd, h2s::H2Conn* c, h2s::H2Batch* b, rt::RtBuf* out, rt::RtBuf* recv,
               uint64_t* pos) {
  h2s::h2s_upload(c, b, out);
  while (true) {
    if (!send_all(fd, out)) return false;
    if (h2s::h2s_all_finished(b)) return true;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) return false;
    rt::buf_grow(recv, recv->len + 65536);
    ssize_t n = ::recv(fd, recv->data + recv->len, 65536, 0);
    if (n <= 0) return false;
    recv->len += n;
    if (!h2s::h2s_process(c, recv, pos, b, out)) {
      send_all(fd, out);
      return false;
    }
    h2s::h2s_upload(c, b, out);
  }
}

std::string status_of(const h2s::H2Stream& s) {
  std::string h = h2test::text(s.resp_headers);
  return h.compare(0, 9, ":status: ") == 0 ? h.substr(9, 3) : "";
}

// Connection, batch and buffers of one client.
struct Client {
  int fd = -1;
  h2s::H2Conn* conn = h2s::h2s_alloc();
  h2s::H2Batch batch;
  rt::RtBuf out{}, recv{};
  uint64_t pos = 0;
  std::deque<std::string> keep;  // paths, lines and bodies until sent

  explicit Client(uint16_t port) {
    fd = connect_to(port);
    h2s::h2s_batch_new(&batch);
    h2s::h2s_start(conn, &out);
  }
  ~Client() {
    if (fd >= 0) close(fd);
    h2s::h2s_batch_free(&batch);
    rt::buf_free(&out);
    rt::buf_free(&recv);
    h2s::h2s_release(conn);
  }
  uint64_t open(const std::string& method, const std::string& path, const std::string& lines = "",
                const std::string& body = "") {
    const std::string& p = keep.emplace_back(path);
    const std::string& l = keep.emplace_back(lines);
    const std::string& bd = keep.emplace_back(body);
    return h2s::h2s_open(conn, &batch, u8(bd), bd.size(), &out, u8(method), method.size(),
                         u8("http"), 4, u8("127.0.0.1"), 9, u8(p), p.size(), u8(l), l.size());
  }
  bool run() { return run_batch(fd, conn, &batch, &out, &recv, &pos); }
};

#define START_SERVER(server, docroot, ...)                                                   \
  std::string prog = find_nghttpd();                                                         \
  if (prog.empty()) GTEST_SKIP() << "nghttpd not installed (Debian package nghttp2-server)"; \
  ASSERT_TRUE(server.start(prog, docroot, {__VA_ARGS__})) << "nghttpd did not start"

TEST(H2Server, SixteenConcurrentDownloads) {
  DocRoot root;
  Server server;
  START_SERVER(server, root.dir);
  Client c(server.port);
  ASSERT_GE(c.fd, 0);
  const uint8_t ping[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  h2::h2_ping(&c.out, ping, false);  // the server's answer is read and ignored
  for (size_t i = 0; i < 16; i++)
    ASSERT_EQ(c.open("GET", "/" + root.names[i], "Accept: */*\r\n"), i);
  ASSERT_TRUE(c.run());
  EXPECT_EQ(c.conn->peer_max_streams, 100u);
  for (size_t i = 0; i < 16; i++) {
    const h2s::H2Stream& s = c.batch.streams[i];
    EXPECT_EQ(s.done, 1) << i;
    EXPECT_EQ(s.reset, 0) << i;
    EXPECT_EQ(status_of(s), "200") << i;
    EXPECT_NE(h2test::text(s.resp_headers)
                  .find("content-length: " + std::to_string(root.contents[i].size())),
              std::string::npos)
        << i;
    EXPECT_TRUE(h2test::text(s.resp_body) == root.contents[i]) << i;
  }
  // A second batch on the same connection: the decoder's table carries over.
  h2s::h2s_batch_free(&c.batch);
  h2s::h2s_batch_new(&c.batch);
  ASSERT_EQ(c.open("GET", "/" + root.names[0]), 0u);
  ASSERT_EQ(c.open("GET", "/missing"), 1u);
  ASSERT_TRUE(c.run());
  EXPECT_EQ(c.batch.streams[0].stream_id, 33u);
  EXPECT_EQ(status_of(c.batch.streams[0]), "200");
  EXPECT_EQ(status_of(c.batch.streams[1]), "404");
  EXPECT_EQ(c.conn->goaway + c.conn->broken, 0);
}

TEST(H2Server, UploadsThroughSmallWindowsAndPadding) {
  DocRoot root;
  Server server;
  // Stream receive windows of 2^14-1 bytes and padding on every frame.
  START_SERVER(server, root.dir, "--echo-upload", "-w", "14", "-b", "255");
  Client c(server.port);
  ASSERT_GE(c.fd, 0);
  std::string big(300000, '\0'), small = "hello";
  uint32_t x = 7;
  for (char& ch : big) ch = static_cast<char>((x = x * 69069 + 1) >> 24);
  ASSERT_EQ(c.open("POST", "/" + root.names[0], "content-type: application/octet-stream", big), 0u);
  ASSERT_EQ(c.open("PUT", "/" + root.names[1], "", small), 1u);
  ASSERT_EQ(c.open("GET", "/" + root.names[3]), 2u);
  ASSERT_TRUE(c.run());
  EXPECT_EQ(c.conn->peer_init_window, 16383);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(c.batch.streams[i].done, 1) << i;
    EXPECT_EQ(status_of(c.batch.streams[i]), "200") << i;
  }
  EXPECT_EQ(c.batch.streams[0].body_sent, big.size());
  EXPECT_TRUE(h2test::text(c.batch.streams[0].resp_body) == big);
  EXPECT_EQ(h2test::text(c.batch.streams[1].resp_body), small);
  EXPECT_TRUE(h2test::text(c.batch.streams[2].resp_body) == root.contents[3]);
}

TEST(H2Server, TrailersAndLongHeaderBlocks) {
  DocRoot root;
  Server server;
  START_SERVER(server, root.dir, "--trailer", "x-trailer: done");
  Client c(server.port);
  ASSERT_GE(c.fd, 0);
  // A request header block of more than 16384 bytes goes out as HEADERS and
  // CONTINUATION frames.
  std::string lines = "x-long: " + std::string(40000, 'q') + "\r\nuser-agent: tavrel-test\r\n";
  ASSERT_EQ(c.open("GET", "/" + root.names[2], lines), 0u);
  ASSERT_TRUE(c.run());
  const h2s::H2Stream& s = c.batch.streams[0];
  EXPECT_EQ(status_of(s), "200");
  // The trailer block ended the stream; the stored header text stays that
  // of the response.
  EXPECT_EQ(h2test::text(s.resp_headers).find("x-trailer: done"), std::string::npos);
  EXPECT_EQ(h2test::text(c.batch.hdr_text), "x-trailer: done\r\n");
  EXPECT_TRUE(h2test::text(s.resp_body) == root.contents[2]);
  EXPECT_EQ(s.done, 1);
}

TEST(H2Server, StreamLimitRefusalsAndGoaway) {
  DocRoot root;
  Server server;
  START_SERVER(server, root.dir, "-m", "2");
  Client c(server.port);
  ASSERT_GE(c.fd, 0);
  for (size_t i = 0; i < 8; i++) ASSERT_EQ(c.open("GET", "/" + root.names[i]), i);
  ASSERT_TRUE(c.run());
  EXPECT_EQ(c.conn->peer_max_streams, 2u);
  int refused = 0;
  for (size_t i = 0; i < 8; i++) {
    const h2s::H2Stream& s = c.batch.streams[i];
    if (s.reset) {
      EXPECT_EQ(s.refused, 1) << i;
      refused++;
    } else {
      EXPECT_EQ(s.done, 1) << i;
      EXPECT_TRUE(h2test::text(s.resp_body) == root.contents[i]) << i;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_EQ(c.batch.streams[0].reset, 0);

  // A DATA frame on stream 0 is a connection error for the server: it
  // answers with GOAWAY, which marks the streams above its last one.
  h2s::h2s_batch_free(&c.batch);
  h2s::h2s_batch_new(&c.batch);
  h2::h2_frame_head(&c.out, 1, h2::kData, 0, 0);
  rt::buf_push(&c.out, 'x');
  ASSERT_EQ(c.open("GET", "/" + root.names[0]), 0u);
  c.run();
  EXPECT_EQ(c.conn->goaway, 1);
  EXPECT_EQ(c.batch.streams[0].reset, 1);
  EXPECT_EQ(c.batch.streams[0].refused, 1);
}

}  // namespace
