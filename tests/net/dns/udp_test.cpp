// IP address values, parsers and writer; UDP sockets, TCP connect and the
// self-test over loopback; breathing waits and their hooks. Waits that are
// tested run for a few tens of milliseconds at most; nothing sleeps.
#include "net/dns/udp.h"

#include <fcntl.h>

#include <thread>

#include "dns_test_support.h"
#include "net/dns/atem_standin.h"

namespace {

using dns_support::ip;
using dns_support::ip_text;
using dns_support::Peer;
using dns_support::U;
using udp::IpAddr;
using udp::UdpErr;

bool parse4(const std::string& s, IpAddr& out) {
  return udp::ip_parse4(U(s), s.size(), out);
}
bool parse6(const std::string& s, IpAddr& out) {
  return udp::ip_parse6(U(s), s.size(), out);
}

TEST(IpAddr, ConstructorsAccessorsAndEquality) {
  IpAddr a = udp::ip4(10, 1, 2, 3);
  EXPECT_EQ(udp::ip_is_v6(a), 0);
  EXPECT_EQ(udp::ip4_octets(a), 0x0A010203u);
  for (int i = 4; i < 16; ++i) EXPECT_EQ(a.addr[i], 0);
  EXPECT_EQ(udp::ip_byte(a, 3), 3);
  EXPECT_EQ(udp::ip_byte(a, 16), 0);
  udp::ip_set_byte(a, 16, 9);  // ignored
  udp::ip_set_byte(a, 0, 11);
  EXPECT_EQ(udp::ip4_octets(a), 0x0B010203u);

  IpAddr z6 = udp::ip6_zero();
  EXPECT_EQ(udp::ip_is_v6(z6), 1);
  EXPECT_TRUE(udp::ip_is_unspecified(z6));
  EXPECT_TRUE(udp::ip_is_unspecified(IpAddr{}));
  EXPECT_FALSE(udp::ip_eq(IpAddr{}, z6));  // families differ

  IpAddr b = udp::ip4(10, 1, 2, 3);
  b.addr[9] = 77;  // IPv4 values compare their first four bytes only
  EXPECT_TRUE(udp::ip_eq(udp::ip4(10, 1, 2, 3), b));
  EXPECT_FALSE(udp::ip_is_unspecified(b));

  EXPECT_EQ(udp::hexval('7'), 7);
  EXPECT_EQ(udp::hexval('a'), 10);
  EXPECT_EQ(udp::hexval('F'), 15);
  EXPECT_EQ(udp::hexval('g'), -1);
  EXPECT_EQ(udp::hexval(':'), -1);
}

TEST(IpAddr, ParsesIpv4Literals) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  } cases[] = {
      {"0.0.0.0", true, 0},           {"255.255.255.255", true, 0xFFFFFFFF},
      {"1.2.3.0", true, 0x01020300},  {"10.0.0.1", true, 0x0A000001},
      {"256.0.0.1", false, 0},        {"1.2.3", false, 0},
      {"1.2.3.4.5", false, 0},        {"01.2.3.4", false, 0},
      {"1.2.3.04", false, 0},         {"1..2.3", false, 0},
      {" 1.2.3.4", false, 0},         {"1.2.3.4 ", false, 0},
      {"1.2.3.4.", false, 0},         {"127.1", false, 0},
      {"0x1.2.3.4", false, 0},        {"1.2.3.-4", false, 0},
      {"1.2.3.0000", false, 0},       {"1111.2.3.4", false, 0},
      {"1.2.3.4444444444", false, 0},
  };
  for (const Case& c : cases) {
    IpAddr out = udp::ip4(9, 9, 9, 9);
    EXPECT_EQ(parse4(c.text, out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(udp::ip4_octets(out), c.value) << c.text;
      EXPECT_EQ(out.is_v6, 0);
    } else {
      EXPECT_EQ(udp::ip4_octets(out), 0x09090909u) << "out touched on failure: " << c.text;
    }
  }
}

TEST(IpAddr, ParsesIpv6Literals) {
  struct Case {
    const char* text;
    bool ok;
    const char* canonical;
  } cases[] = {
      {"::", true, "::"},
      {"::1", true, "::1"},
      {"1::", true, "1::"},
      {"fe80::1", true, "fe80::1"},
      {"FE80::ABCD", true, "fe80::abcd"},
      {"1:2:3:4:5:6:7:8", true, "1:2:3:4:5:6:7:8"},
      {"1:2:3:4:5:6:1.2.3.4", true, "1:2:3:4:5:6:102:304"},
      {"::ffff:1.2.3.4", true, "::ffff:102:304"},
      {"::1.2.3.4", true, "::102:304"},
      {"2001:0db8:0000:0000:0001:0000:0000:0001", true, "2001:db8::1:0:0:1"},
      {"1:2:3:4:5:6:7::", true, "1:2:3:4:5:6:7:0"},
      {"1:2:3:4:5:6:7::8", false, nullptr},
      {"1:2:3:4:5:6:7:8:9", false, nullptr},
      {"1::2::3", false, nullptr},
      {":1::2", false, nullptr},
      {":::1", false, nullptr},
      {"1:::2", false, nullptr},
      {"1:2:3:4:5:6:7:", false, nullptr},
      {"12345::1", false, nullptr},
      {"[::1]", false, nullptr},
      {"fe80::1%eth0", false, nullptr},
      {"::1.2.3", false, nullptr},
      {"::1.2.3.4:5", false, nullptr},
      {"1.2.3.4", false, nullptr},
      {":", false, nullptr},
      {"::g", false, nullptr},
      {"1:2:3:4:5:6:7:1.2.3.4", false, nullptr},
  };
  for (const Case& c : cases) {
    IpAddr out = udp::ip4(9, 9, 9, 9);
    EXPECT_EQ(parse6(c.text, out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out.is_v6, 1) << c.text;
      EXPECT_EQ(ip_text(out), c.canonical) << c.text;
    } else {
      EXPECT_EQ(out.is_v6, 0) << "out touched on failure: " << c.text;
    }
  }
  IpAddr mapped{};
  ASSERT_TRUE(parse6("::ffff:1.2.3.4", mapped));
  const uint8_t tail[6] = {0xff, 0xff, 1, 2, 3, 4};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(mapped.addr[i], 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mapped.addr[10 + i], tail[i]);
}

TEST(IpAddr, ParseDispatchesOnColon) {
  IpAddr out{};
  EXPECT_TRUE(udp::ip_parse(U("::1"), 3, out));
  EXPECT_EQ(out.is_v6, 1);
  EXPECT_TRUE(udp::ip_parse(U("1.2.3.4"), 7, out));
  EXPECT_EQ(out.is_v6, 0);
  std::string long_v6 = "0000:0000:0000:0000:0000:0000:255.255.255.255";  // 45 bytes
  EXPECT_TRUE(udp::ip_parse(U(long_v6), long_v6.size(), out));
  long_v6.insert(0, "0");  // 46 bytes
  EXPECT_FALSE(udp::ip_parse(U(long_v6), long_v6.size(), out));
}

TEST(IpAddr, WritesCanonicalText) {
  auto groups = [](std::initializer_list<uint32_t> g) {
    IpAddr a = udp::ip6_zero();
    int i = 0;
    for (uint32_t v : g) {
      a.addr[2 * i] = static_cast<uint8_t>(v >> 8);
      a.addr[2 * i + 1] = static_cast<uint8_t>(v);
      ++i;
    }
    return a;
  };
  EXPECT_EQ(ip_text(udp::ip4(10, 0, 0, 1)), "10.0.0.1");
  EXPECT_EQ(ip_text(udp::ip4(255, 0, 100, 7)), "255.0.100.7");
  EXPECT_EQ(ip_text(udp::ip6_zero()), "::");
  EXPECT_EQ(ip_text(groups({0, 0, 0, 0, 0, 0, 0, 1})), "::1");
  EXPECT_EQ(ip_text(groups({0x2001, 0xdb8, 0, 0, 1, 0, 0, 1})), "2001:db8::1:0:0:1");
  EXPECT_EQ(ip_text(groups({1, 0, 2, 3, 4, 5, 6, 7})), "1:0:2:3:4:5:6:7");
  EXPECT_EQ(ip_text(groups({0, 0, 2, 3, 0, 0, 6, 7})), "::2:3:0:0:6:7");
  EXPECT_EQ(ip_text(groups({1, 0, 0, 4, 0, 0, 0, 8})), "1:0:0:4::8");
  EXPECT_EQ(ip_text(groups({0xffff, 0xabcd, 0, 0, 0, 0, 0, 0})), "ffff:abcd::");

  rt::RtBuf b{nullptr, 0, 0};
  const std::pair<uint32_t, const char*> hex[] = {
      {0, "0"}, {0xdb8, "db8"}, {0x10, "10"}, {0xffff, "ffff"}};
  for (const auto& [v, want] : hex) {
    b.len = 0;
    udp::push_hex4(&b, v);
    EXPECT_EQ(dns_support::str(b), want);
  }
  rt::buf_free(&b);
}

// ---------------------------------------------------------------------------
// Socket addresses and UDP sockets
// ---------------------------------------------------------------------------

TEST(UdpSockets, SocketAddressesRoundTrip) {
  uint8_t sa[28];
  udp::fill_sa4(sa, udp::ip4(1, 2, 3, 4), 53);
  EXPECT_EQ(sa[0], 2);
  EXPECT_EQ(sa[2], 0x00);
  EXPECT_EQ(sa[3], 0x35);
  IpAddr out = udp::ip6_zero();
  uint16_t port = 0;
  ASSERT_TRUE(udp::read_sa(sa, out, port));
  EXPECT_EQ(port, 53);
  EXPECT_TRUE(udp::ip_eq(out, udp::ip4(1, 2, 3, 4)));

  IpAddr v6 = ip("2001:db8::7");
  udp::fill_sa6(sa, v6, 443);
  EXPECT_EQ(sa[0], 10);
  ASSERT_TRUE(udp::read_sa(sa, out, port));
  EXPECT_EQ(port, 443);
  EXPECT_TRUE(udp::ip_eq(out, v6));

  for (uint8_t family : {23, 0}) {
    sa[0] = family;
    sa[1] = 0;
    sa[2] = 0x12;
    sa[3] = 0x34;
    IpAddr keep = udp::ip4(9, 9, 9, 9);
    EXPECT_FALSE(udp::read_sa(sa, keep, port));
    EXPECT_EQ(port, 0x1234);  // the port is written all the same
    EXPECT_TRUE(udp::ip_eq(keep, udp::ip4(9, 9, 9, 9)));
  }
}

TEST(UdpSockets, OpenBindsARandomPortAndExchangesDatagrams) {
  udp::UdpOpenResult o = udp::udp_open(false);
  ASSERT_EQ(o.code, UdpErr::Ok);
  udp::UdpSock s = o.sock;
  EXPECT_TRUE(udp::udp_is_open(s));
  EXPECT_NE(udp::udp_port(s), 0);
  sockaddr_in sa{};
  socklen_t len = sizeof(sa);
  ASSERT_EQ(getsockname(udp::udp_fd(s), reinterpret_cast<sockaddr*>(&sa), &len), 0);
  EXPECT_EQ(ntohs(sa.sin_port), udp::udp_port(s));

  Peer peer;
  const std::vector<uint8_t> ping = {1, 2, 3};
  udp::UdpIoResult w = udp::udp_send(s, udp::ip4(127, 0, 0, 1), peer.port, ping.data(), 3);
  ASSERT_EQ(w.code, UdpErr::Ok);
  EXPECT_EQ(w.count, 3);
  uint16_t from = 0;
  EXPECT_EQ(peer.recv_now(&from), ping);
  EXPECT_EQ(from, udp::udp_port(s));

  peer.send_to(udp::udp_port(s), {9, 8});
  uint8_t buf[16];
  IpAddr sender{};
  uint16_t sender_port = 0;
  udp::UdpIoResult r = udp::udp_recv(s, buf, sizeof(buf), sender, sender_port);
  ASSERT_EQ(r.code, UdpErr::Ok);
  EXPECT_EQ(r.count, 2);
  EXPECT_TRUE(udp::ip_eq(sender, udp::ip4(127, 0, 0, 1)));
  EXPECT_EQ(sender_port, peer.port);

  udp::udp_close(s);
  EXPECT_FALSE(udp::udp_is_open(s));
  EXPECT_EQ(udp::udp_fd(s), -1);
  udp::udp_close(s);  // closing twice does nothing
}

TEST(UdpSockets, DatagramSizeLimits) {
  udp::UdpSock s = udp::udp_open(false).sock;
  ASSERT_TRUE(udp::udp_is_open(s));
  Peer peer;
  std::vector<uint8_t> big(4097, 0x5a);
  EXPECT_EQ(udp::udp_send(s, udp::ip4(127, 0, 0, 1), peer.port, big.data(), 4097).code,
            UdpErr::TooLong);
  EXPECT_TRUE(peer.recv_now().empty());
  udp::UdpIoResult w = udp::udp_send(s, udp::ip4(127, 0, 0, 1), peer.port, big.data(), 4096);
  EXPECT_EQ(w.code, UdpErr::Ok);
  EXPECT_EQ(peer.recv_now().size(), 4096u);

  // A longer datagram from the peer is cut to 4096 bytes, whatever the capacity.
  peer.send_to(udp::udp_port(s), std::vector<uint8_t>(5000, 1));
  std::vector<uint8_t> buf(65535);
  IpAddr from{};
  uint16_t from_port = 0;
  udp::UdpIoResult r = udp::udp_recv(s, buf.data(), 65535, from, from_port);
  EXPECT_EQ(r.code, UdpErr::Ok);
  EXPECT_EQ(r.count, 4096);
  udp::udp_close(s);
}

TEST(UdpSockets, TimeoutsAndFailures) {
  udp::UdpSock s = udp::udp_open(false).sock;
  ASSERT_TRUE(udp::udp_is_open(s));
  udp::UdpBoolResult t = udp::udp_set_timeout(s, 2500);
  EXPECT_EQ(t.code, UdpErr::Ok);
  EXPECT_TRUE(t.ok);
  EXPECT_EQ(udp::udp_recv_wait_ms(), 2500u);
  timeval tv{};
  socklen_t len = sizeof(tv);
  ASSERT_EQ(getsockopt(udp::udp_fd(s), SOL_SOCKET, SO_RCVTIMEO, &tv, &len), 0);
  EXPECT_EQ(tv.tv_sec, 2);
  EXPECT_EQ(tv.tv_usec, 500000);

  // No hook installed: the receive blocks in the system until its own time-out.
  udp::udp_set_timeout(s, 15);
  uint8_t buf[8];
  IpAddr from{};
  uint16_t port = 0;
  EXPECT_EQ(udp::udp_recv(s, buf, sizeof(buf), from, port).code, UdpErr::TimedOut);
  EXPECT_EQ(udp::udp_err(s), 0);

  udp::UdpSock closed = s;
  udp::udp_close(s);
  EXPECT_EQ(udp::udp_recv(closed, buf, sizeof(buf), from, port).code, UdpErr::RecvFailed);
  EXPECT_EQ(udp::udp_err(closed), -9);  // EBADF
  udp::UdpSock bad = closed;
  EXPECT_EQ(udp::udp_set_timeout(bad, 10).code, UdpErr::OptionFailed);
  EXPECT_EQ(udp::udp_err(bad), -9);
  EXPECT_EQ(udp::udp_send(bad, udp::ip4(127, 0, 0, 1), 9, buf, 1).code, UdpErr::SendFailed);
}

TEST(UdpSockets, Ipv6SocketsWhereTheSystemHasThem) {
  udp::UdpOpenResult o = udp::udp_open(true);
  if (o.code != UdpErr::Ok) GTEST_SKIP() << "no IPv6 sockets here";
  udp::UdpSock s = o.sock;
  EXPECT_EQ(s.is_v6, 1);
  EXPECT_NE(s.port, 0);
  int fd = ::socket(AF_INET6, SOCK_DGRAM, 0);
  sockaddr_in6 sa{};
  sa.sin6_family = AF_INET6;
  sa.sin6_addr = in6addr_loopback;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
    ::close(fd);
    udp::udp_close(s);
    GTEST_SKIP() << "no IPv6 loopback here";
  }
  socklen_t len = sizeof(sa);
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  uint8_t one = 1;
  udp::UdpIoResult w = udp::udp_send(s, ip("::1"), ntohs(sa.sin6_port), &one, 1);
  EXPECT_EQ(w.code, UdpErr::Ok);
  ::close(fd);
  udp::udp_close(s);
}

// ---------------------------------------------------------------------------
// TCP connect and the self-test
// ---------------------------------------------------------------------------

struct Listener {
  int fd = -1;
  uint16_t port = 0;
  explicit Listener(bool listening = true) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    if (listening) ::listen(fd, 4);
    socklen_t len = sizeof(sa);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    port = ntohs(sa.sin_port);
  }
  ~Listener() { ::close(fd); }
};

uint64_t g_breaths = 0;
uint64_t g_last_site = 0;
void count_breath(uint64_t site) {
  ++g_breaths;
  g_last_site = site;
}

uint64_t g_yields = 0;
void count_yield(uint64_t) {
  ++g_yields;
}

// Installs hooks for one test and clears them at the end.
struct Hooks {
  Hooks(udp::Hook breath, udp::Hook yield) {
    g_breaths = g_yields = g_last_site = 0;
    udp::udp_breath_set(breath);
    udp::udp_yield_set(yield);
  }
  ~Hooks() {
    udp::udp_breath_set(nullptr);
    udp::udp_yield_set(nullptr);
  }
};

TEST(TcpConnect, BlockingAndBreathingPaths) {
  for (bool hook : {false, true}) {
    Hooks h(hook ? count_breath : nullptr, nullptr);
    Listener l;
    int64_t fd = udp::tcp_connect(udp::ip4(127, 0, 0, 1), l.port, 500);
    ASSERT_GE(fd, 0) << "hook " << hook;
    EXPECT_EQ(fcntl(static_cast<int>(fd), F_GETFL) & O_NONBLOCK, 0) << "left non-blocking";
    timeval tv{};
    socklen_t len = sizeof(tv);
    getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_RCVTIMEO, &tv, &len);
    EXPECT_EQ(tv.tv_sec * 1000 + tv.tv_usec / 1000, 500);
    udp::tcp_close(fd);

    Listener closed(false);  // bound, not listening: connections are refused
    EXPECT_EQ(udp::tcp_connect(udp::ip4(127, 0, 0, 1), closed.port, 0), -111) << "hook " << hook;
  }
  udp::tcp_close(-1);  // nothing to close
}

TEST(TcpConnect, SelfTestPassesWithoutCallingHooks) {
  Hooks h(count_breath, nullptr);
  uint64_t turns = udp::udp_atem_n();
  EXPECT_EQ(udp::udp_nb_selftest(), 0u);
  EXPECT_EQ(g_breaths, 0u);
  EXPECT_EQ(udp::udp_atem_n(), turns);
}

// ---------------------------------------------------------------------------
// Breathing waits
// ---------------------------------------------------------------------------

TEST(Breathing, SliceModeWaitsInEightMillisecondSlices) {
  Hooks h(count_breath, nullptr);
  udp::UdpSock s = udp::udp_open(false).sock;
  uint64_t turns = udp::udp_atem_n();
  EXPECT_FALSE(udp::nb_wait(s.fd, 1, 40, 3));
  EXPECT_EQ(g_breaths, 5u);  // one turn after each of the 5 polls
  EXPECT_EQ(g_last_site, 3u);
  EXPECT_EQ(udp::udp_atem_n(), turns + 5);

  g_breaths = 0;
  EXPECT_FALSE(udp::nb_wait(s.fd, 1, 0, 3));  // no wait at all
  EXPECT_EQ(g_breaths, 0u);

  Peer peer;
  peer.send_to(s.port, {1});
  EXPECT_TRUE(udp::nb_wait(s.fd, 1, 40, 3));  // ready at once: no turn
  EXPECT_EQ(g_breaths, 0u);
  udp::udp_close(s);
}

udp::UdpSock* g_wake_sock = nullptr;
void yield_then_wake(uint64_t) {
  if (++g_yields == 3) {
    Peer p;
    p.send_to(g_wake_sock->port, {7});
  }
}

TEST(Breathing, ClockedModeYieldsBetweenZeroTimeoutPolls) {
  Hooks h(count_breath, yield_then_wake);
  udp::UdpSock s = udp::udp_open(false).sock;
  g_wake_sock = &s;
  EXPECT_TRUE(udp::nb_wait(s.fd, 1, 60000, 3));
  EXPECT_EQ(g_yields, 3u);
  EXPECT_EQ(g_breaths, 0u);  // the yield hook takes precedence
  udp::udp_close(s);
}

TEST(Breathing, ReceiveBreathesForTheTimeoutOfTheLastSetting) {
  Hooks h(count_breath, nullptr);
  udp::UdpSock s = udp::udp_open(false).sock;
  udp::UdpSock other = udp::udp_open(false).sock;
  udp::udp_set_timeout(s, 60000);
  udp::udp_set_timeout(other, 16);  // the breathing wait follows the last setting
  uint8_t buf[4];
  IpAddr from{};
  uint16_t port = 0;
  EXPECT_EQ(udp::udp_recv(s, buf, sizeof(buf), from, port).code, UdpErr::TimedOut);
  EXPECT_EQ(g_breaths, 2u);
  udp::udp_close(s);
  udp::udp_close(other);
}

TEST(Breathing, TurnsRunOnlyOnTheMainThread) {
  Hooks h(count_breath, count_yield);
  udp::nb_breath(4);
  EXPECT_EQ(g_yields, 1u);
  EXPECT_EQ(g_breaths, 0u);

  atem::helpers_set();  // this thread is the main thread from now on
  uint64_t turns = udp::udp_atem_n();
  std::thread worker([] { udp::nb_breath(3); });
  worker.join();
  EXPECT_EQ(g_yields, 1u);
  EXPECT_EQ(udp::udp_atem_n(), turns);

  udp::udp_selftest_running_set(true);
  udp::nb_breath(0);
  udp::udp_selftest_running_set(false);
  EXPECT_EQ(g_yields, 1u);
  EXPECT_EQ(udp::udp_atem_n(), turns);
}

TEST(Breathing, ForbiddingNonBlockingWaitsClearsTheYieldHook) {
  // The switch stays set for the process, so it is tried in a child.
  EXPECT_EXIT(
      {
        udp::udp_yield_set(count_yield);
        udp::udp_nb_forbid();
        bool cleared = udp::udp_yield_hook() == nullptr && udp::udp_nb_forbidden();
        udp::udp_yield_set(count_yield);
        exit(cleared && udp::udp_yield_hook() == nullptr ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Breathing, FailedRecognisesErrorNumbers) {
  EXPECT_TRUE(udp::failed(-1));
  EXPECT_TRUE(udp::failed(-4095));
  EXPECT_FALSE(udp::failed(0));
  EXPECT_FALSE(udp::failed(5));
  EXPECT_FALSE(udp::failed(-4096));
  uint64_t a = udp::yield_now_ms();
  EXPECT_GE(udp::yield_now_ms(), a);
}

}  // namespace
