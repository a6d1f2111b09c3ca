// Stream sockets over loopback and Unix-domain sockets that the tests open
// themselves. Peers that must run at the same time as the code under test
// use a thread; nothing waits on a clock.
// The engine's headers come first: system headers that gtest pulls in define
// SYS_* macros that would clash with the runtime's call-number names.
#include "std/sys/net.h"
#include "support/std_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using std_support::open_fds;

const uint32_t kLoopback = net::ipv4(127, 0, 0, 1);

bool cloexec(int fd) { return (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

// A connected pair over loopback: client from connect, server from accept.
struct Pair {
  net::NetListener l{-1, 0, 0};
  net::NetConn client{-1, 0, 0, 0};
  net::NetConn server{-1, 0, 0, 0};
  bool ok = false;
  Pair() {
    net::ListenResult lr = net::listen_tcp(kLoopback, 0);
    if (lr.status != 0) return;
    l = lr.listener;
    net::ConnResult c = net::connect_tcp(kLoopback, l.port);
    if (c.status != 0) return;
    client = c.conn;
    net::ConnResult s = net::accept(&l);
    if (s.status != 0) return;
    server = s.conn;
    ok = true;
  }
  ~Pair() {
    net::close(&client);
    net::close(&server);
    net::close_listener(&l);
  }
};

TEST(NetBasics, ByteOrderAddressesAndResults) {
  EXPECT_EQ(net::host_to_net_16(0x1234), 0x3412);
  EXPECT_EQ(net::host_to_net_32(0x11223344u), 0x44332211u);
  EXPECT_EQ(kLoopback, 0x7F000001u);
  EXPECT_EQ(net::ipv4(192, 168, 1, 254), 0xC0A801FEu);
  struct Case {
    int64_t r;
    bool failed;
    int64_t err;
  } cases[] = {{0, false, 0},   {5, false, 0},     {-1, true, 1},
               {-4095, true, 4095}, {-4096, false, 0}, {-111, true, 111}};
  for (const auto& c : cases) {
    EXPECT_EQ(net::failed(c.r), c.failed) << c.r;
    EXPECT_EQ(net::errno_of(c.r), c.err) << c.r;
  }
  net::SockAddrIn sa;
  net::addr_init(&sa, kLoopback, 8080);
  const auto* b = reinterpret_cast<const uint8_t*>(&sa);
  const uint8_t want[16] = {2, 0, 0x1F, 0x90, 127, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(b[i], want[i]) << i;

  net::NetConn c = net::conn_from_fd(7);
  EXPECT_EQ(net::conn_fd(&c), 7);
  EXPECT_EQ(net::conn_error(&c), 0);
  EXPECT_EQ(net::peer_addr(&c), 0u);
  EXPECT_EQ(net::peer_port(&c), 0);
  EXPECT_TRUE(net::conn_is_open(&c));
  net::NetListener l = net::listener_from_fd(-1);
  EXPECT_FALSE(net::listener_is_open(&l));
  EXPECT_EQ(net::listener_port(&l), 0);
  EXPECT_EQ(net::listener_fd(&l), -1);
}

TEST(NetTcp, ListenConnectAcceptAndTalk) {
  uint64_t slot = 99;
  net::ListenResult lr = net::listen_tcp_err(kLoopback, 0, 16, &slot);
  ASSERT_EQ(lr.status, 0u);
  EXPECT_EQ(slot, 0u);
  net::NetListener l = lr.listener;
  EXPECT_NE(l.port, 0);  // the port the system chose
  EXPECT_TRUE(cloexec(l.fd));

  slot = 99;
  net::ConnResult c = net::connect_tcp_err(kLoopback, l.port, &slot);
  ASSERT_EQ(c.status, 0u);
  EXPECT_EQ(slot, 0u);
  EXPECT_EQ(c.conn.peer_addr, kLoopback);
  EXPECT_EQ(c.conn.peer_port, l.port);
  EXPECT_TRUE(cloexec(c.conn.fd));
  net::ConnResult s = net::accept_err(&l, &slot);
  ASSERT_EQ(s.status, 0u);
  EXPECT_EQ(s.conn.peer_addr, kLoopback);
  EXPECT_NE(s.conn.peer_port, 0);
  EXPECT_TRUE(cloexec(s.conn.fd));

  EXPECT_EQ(net::set_no_delay(&c.conn, true).status, 0u);
  EXPECT_EQ(net::set_no_delay(&c.conn, true).ok, 1);
  int v = 0;
  socklen_t vl = sizeof v;
  ASSERT_EQ(getsockopt(c.conn.fd, IPPROTO_TCP, TCP_NODELAY, &v, &vl), 0);
  EXPECT_NE(v, 0);

  std::string msg = "ping over loopback";
  net::NetResult w = net::write(&c.conn, reinterpret_cast<const uint8_t*>(msg.data()), msg.size());
  EXPECT_EQ(w.status, 0u);
  EXPECT_EQ(w.count, msg.size());
  std::vector<uint8_t> got(msg.size());
  net::NetResult r = net::read_full(&s.conn, got.data(), got.size());
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.count, msg.size());
  EXPECT_EQ(std::string(got.begin(), got.end()), msg);

  // A short read: asking for more than has arrived returns what is there.
  w = net::write_raw(&s.conn, reinterpret_cast<const uint8_t*>("abc"), 3);
  EXPECT_EQ(w.status, 0u);
  uint8_t buf[64];
  r = net::read(&c.conn, buf, sizeof buf);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.count, 3u);
  w = net::write(&s.conn, reinterpret_cast<const uint8_t*>("de"), 2);
  r = net::read_raw(&c.conn, buf, sizeof buf);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.count, 2u);

  // Zero lengths make no call.
  EXPECT_EQ(net::read(&c.conn, buf, 0).status, 0u);
  EXPECT_EQ(net::write(&c.conn, buf, 0).count, 0u);
  EXPECT_EQ(net::read_full(&c.conn, buf, 0).status, 0u);
  EXPECT_EQ(net::write_all(&c.conn, buf, 0).status, 0u);

  // The peer's orderly end reads as 0 bytes with status 0.
  net::shutdown_write(&s.conn);
  r = net::read(&c.conn, buf, sizeof buf);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(c.conn.error, 0);

  net::close(&c.conn);
  net::close(&s.conn);
  net::close_listener(&l);
  EXPECT_FALSE(net::conn_is_open(&c.conn));
  EXPECT_FALSE(net::listener_is_open(&l));
}

TEST(NetTcp, LargeTransfersWithAConcurrentPeer) {
  Pair p;
  ASSERT_TRUE(p.ok);
  const size_t n = 8 << 20;  // far beyond the socket buffers
  std::vector<uint8_t> data(n);
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  std::vector<uint8_t> got(n);
  net::NetResult rr{};
  std::thread reader([&] { rr = net::read_full(&p.server, got.data(), got.size()); });
  net::NetResult wr = net::write_all(&p.client, data.data(), data.size());
  reader.join();
  EXPECT_EQ(wr.status, 0u);
  EXPECT_EQ(wr.count, n);
  EXPECT_EQ(rr.status, 0u);
  EXPECT_EQ(rr.count, n);
  EXPECT_TRUE(got == data);
}

TEST(NetTcp, EarlyCloseAndReset) {
  {
    Pair p;
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(net::write_all(&p.server, reinterpret_cast<const uint8_t*>("12345"), 5).status, 0u);
    net::close(&p.server);
    uint8_t buf[10];
    EXPECT_EQ(net::read_full(&p.client, buf, sizeof buf).status, 9u);
  }
  {
    Pair p;
    ASSERT_TRUE(p.ok);
    // Closing with a zero linger time resets the connection.
    struct linger lg = {1, 0};
    ASSERT_EQ(setsockopt(p.server.fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg), 0);
    net::close(&p.server);
    std::vector<uint8_t> data(1 << 20, 'r');
    net::NetResult w = net::write_all(&p.client, data.data(), data.size());
    EXPECT_EQ(w.status, 8u);
    EXPECT_TRUE(p.client.error == -104 || p.client.error == -32) << p.client.error;
    uint8_t b;
    net::NetResult r = net::read(&p.client, &b, 1);
    EXPECT_TRUE(r.status == 8u || (r.status == 0u && r.count == 0u));
  }
}

TEST(NetTcp, TimeoutsBoundReads) {
  Pair p;
  ASSERT_TRUE(p.ok);
  net::OptResult o = net::set_timeout(&p.client, 1500);
  EXPECT_EQ(o.status, 0u);
  EXPECT_EQ(o.ok, 1);
  for (int opt : {SO_RCVTIMEO, SO_SNDTIMEO}) {
    struct timeval tv = {};
    socklen_t tl = sizeof tv;
    ASSERT_EQ(getsockopt(p.client.fd, SOL_SOCKET, opt, &tv, &tl), 0);
    EXPECT_EQ(tv.tv_sec, 1);
    EXPECT_EQ(tv.tv_usec, 500000);
  }
  // A short time-out on a silent peer ends the read with EAGAIN.
  ASSERT_EQ(net::set_timeout(&p.client, 20).status, 0u);
  uint8_t b;
  net::NetResult r = net::read(&p.client, &b, 1);
  EXPECT_EQ(r.status, 8u);
  EXPECT_EQ(p.client.error, -11);
  // A failed read does not close the connection.
  EXPECT_TRUE(net::conn_is_open(&p.client));
  ASSERT_EQ(net::set_timeout(&p.client, 0).status, 0u);
  ASSERT_EQ(net::write(&p.server, &b, 1).status, 0u);
  EXPECT_EQ(net::read(&p.client, &b, 1).count, 1u);
}

TEST(NetTcp, FailuresReportStatusAndCloseWhatTheyOpened) {
  // A port with no listener: take one the system chose, then close it.
  net::ListenResult lr = net::listen_tcp(kLoopback, 0);
  ASSERT_EQ(lr.status, 0u);
  uint16_t port = lr.listener.port;
  net::close_listener(&lr.listener);
  int before = open_fds();
  uint64_t slot = 0;
  net::ConnResult c = net::connect_tcp_err(kLoopback, port, &slot);
  EXPECT_EQ(c.status, 6u);
  EXPECT_EQ(slot, 111u);  // ECONNREFUSED
  EXPECT_EQ(c.conn.fd, -1);
  EXPECT_EQ(c.conn.error, 0);
  EXPECT_EQ(c.conn.peer_addr, 0u);
  EXPECT_EQ(net::connect_tcp(kLoopback, port).status, 6u);
  EXPECT_EQ(open_fds(), before);

  // A port already listened on cannot be bound again.
  net::ListenResult busy = net::listen_tcp(kLoopback, 0);
  ASSERT_EQ(busy.status, 0u);
  before = open_fds();
  net::ListenResult again = net::listen_tcp_err(kLoopback, busy.listener.port, 4, &slot);
  EXPECT_EQ(again.status, 3u);
  EXPECT_EQ(slot, 98u);  // EADDRINUSE
  EXPECT_EQ(open_fds(), before);
  net::close_listener(&busy.listener);

  // Operations on closed records fail with EBADF in the record.
  net::NetListener closed = net::listener_from_fd(-1);
  net::ConnResult a = net::accept_err(&closed, &slot);
  EXPECT_EQ(a.status, 5u);
  EXPECT_EQ(closed.error, -9);
  EXPECT_EQ(slot, 9u);
  net::NetConn dead = net::conn_from_fd(-1);
  uint8_t b = 0;
  EXPECT_EQ(net::read(&dead, &b, 1).status, 8u);
  EXPECT_EQ(dead.error, -9);
  EXPECT_EQ(net::write_all(&dead, &b, 1).status, 8u);
  EXPECT_EQ(net::set_no_delay(&dead, true).status, 2u);
  EXPECT_EQ(net::set_timeout(&dead, 5).status, 2u);
  EXPECT_EQ(net::set_timeout(&dead, 5).ok, 0);
  EXPECT_EQ(net::read_raw(&dead, &b, 0).status, 8u);  // no zero-length shortcut
  EXPECT_EQ(net::set_reuse_addr(-1, true).status, 2u);
  EXPECT_EQ(net::set_int_option(-1, 1, 2, 1), -9);
}

TEST(NetTcp, CloseTwiceLeavesAReusedDescriptorAlone) {
  Pair p;
  ASSERT_TRUE(p.ok);
  int old_fd = p.client.fd;
  net::close(&p.client);
  EXPECT_EQ(p.client.fd, -1);
  int reused = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(reused, old_fd);
  net::close(&p.client);
  net::shutdown_write(&p.client);
  EXPECT_NE(fcntl(reused, F_GETFD), -1);
  ::close(reused);
}

// A Unix-domain socket listening at `path`: its descriptor, or -1.
int listen_unix(const std::string& path) {
  int srv = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (srv < 0) return -1;
  struct sockaddr_un sa = {};
  sa.sun_family = AF_UNIX;
  memcpy(sa.sun_path, path.data(), path.size());
  if (bind(srv, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(srv, 4) != 0) {
    ::close(srv);
    return -1;
  }
  return srv;
}

TEST(NetUnix, PathLimitsAndConnect) {
  char tmpl[] = "/tmp/net_test_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  // A 107-byte path, the longest that fits with its terminating zero.
  std::string path = dir + "/" + std::string(107 - dir.size() - 1, 's');
  ASSERT_EQ(path.size(), 107u);
  int srv = listen_unix(path);
  ASSERT_GE(srv, 0);

  int before = open_fds();
  std::string too_long = path + "x";
  EXPECT_EQ(net::connect_unix(reinterpret_cast<const uint8_t*>(too_long.data()), 108).status, 7u);
  EXPECT_EQ(net::connect_unix(nullptr, 0).status, 7u);
  std::string missing = dir + "/missing";
  EXPECT_EQ(net::connect_unix(reinterpret_cast<const uint8_t*>(missing.data()), missing.size()).status,
            6u);
  EXPECT_EQ(open_fds(), before);

  net::ConnResult c = net::connect_unix(reinterpret_cast<const uint8_t*>(path.data()), path.size());
  ASSERT_EQ(c.status, 0u);
  EXPECT_EQ(c.conn.peer_addr, 0u);
  EXPECT_EQ(c.conn.peer_port, 0);
  EXPECT_TRUE(cloexec(c.conn.fd));
  net::NetListener l = net::listener_from_fd(srv);
  net::ConnResult s = net::accept(&l);
  ASSERT_EQ(s.status, 0u);
  EXPECT_EQ(s.conn.peer_addr, 0u);  // not an IPv4 peer
  EXPECT_EQ(s.conn.peer_port, 0);
  ASSERT_EQ(net::write_all(&c.conn, reinterpret_cast<const uint8_t*>("unix"), 4).status, 0u);
  uint8_t buf[4];
  ASSERT_EQ(net::read_full(&s.conn, buf, 4).status, 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "unix");
  net::close(&c.conn);
  net::close(&s.conn);
  net::close_listener(&l);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// A NUL inside the path is refused (as the file functions refuse it), not
// cut at: the part before it names a listening socket.
TEST(NetUnix, NulInThePathIsRefused) {
  char tmpl[] = "/tmp/net_test_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::string path = dir + "/sock";
  int srv = listen_unix(path);
  ASSERT_GE(srv, 0);
  int before = open_fds();
  const std::string nul(1, '\0');
  for (const std::string& p : {path + nul + "x", path + nul, nul + path}) {
    net::ConnResult c = net::connect_unix(reinterpret_cast<const uint8_t*>(p.data()), p.size());
    EXPECT_EQ(c.status, 7u) << p.size();
    if (c.status == 0) net::close(&c.conn);
  }
  EXPECT_EQ(open_fds(), before);
  ::close(srv);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
