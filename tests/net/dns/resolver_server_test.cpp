// The resolver against real name servers on the loopback address: dnsmasq
// (Debian package dnsmasq-base) for ordinary answers, and a scripted Python
// responder (fixtures/responder.py) for failures and hostile answers. Each
// server gets its own configuration and the resolver a resolv.conf file
// that points at it; nothing here reads the machine's own configuration or
// leaves the loopback address. Tests skip with a message when a server
// program is missing. Time-outs are a few tens of milliseconds; nothing
// sleeps.
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstddef>
#include <fstream>
#include <memory>
#include <sstream>

#include "dns_test_support.h"
#include "net/dns/dns.h"
#include "net/dns/dnsconf.h"
#include "support/std_support.h"

extern char** environ;

namespace {

using dns::DnsAnswer;
using dns::DnsResult;
using dns::Resolver;
using dns_support::ip_text;
using dns_support::U;
using std_support::Scratch;

// ---------------------------------------------------------------------------
// Child processes
// ---------------------------------------------------------------------------

bool on_path(const std::string& prog) {
  const char* path = getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (access((dir + "/" + prog).c_str(), X_OK) == 0) return true;
  return access(("/usr/sbin/" + prog).c_str(), X_OK) == 0;
}

// A child with a pipe to its standard input (closed to stop it) and one
// from its standard output.
struct Child {
  pid_t pid = -1;
  int in_fd = -1;
  int out_fd = -1;
  std::string pending;

  bool start(const std::vector<std::string>& argv, bool capture) {
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    if (capture) {
      posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    } else {
      posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    in_fd = in[1];
    out_fd = out[0];
    return rc == 0;
  }

  // The next line of output, or "" when none arrives within the wait.
  std::string line(int wait_ms) {
    for (;;) {
      size_t nl = pending.find('\n');
      if (nl != std::string::npos) {
        std::string l = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        return l;
      }
      pollfd p{out_fd, POLLIN, 0};
      if (poll(&p, 1, wait_ms) <= 0) return "";
      char buf[4096];
      ssize_t n = read(out_fd, buf, sizeof(buf));
      if (n <= 0) return "";
      pending.append(buf, static_cast<size_t>(n));
    }
  }

  // Every line already written.
  std::vector<std::string> lines() {
    std::vector<std::string> v;
    for (std::string l = line(0); !l.empty(); l = line(0)) v.push_back(l);
    return v;
  }

  bool alive() { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

  ~Child() {
    if (in_fd >= 0) close(in_fd);
    if (out_fd >= 0) close(out_fd);
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

uint16_t free_port() {
  int u = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(u, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
  socklen_t len = sizeof(sa);
  getsockname(u, reinterpret_cast<sockaddr*>(&sa), &len);
  close(u);
  return ntohs(sa.sin_port);
}

// ---------------------------------------------------------------------------
// Resolvers for the tests
// ---------------------------------------------------------------------------

void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::unique_ptr<Resolver> resolver_for(const Scratch& s, const std::string& resolv_conf,
                                       uint16_t port) {
  auto r = std::make_unique<Resolver>();
  dns::resolver_new(*r);
  std::string path = s.at("resolv.conf");
  write_file(path, resolv_conf);
  EXPECT_GT(dnsconf::conf_read_resolv_from(dns::resolver_conf(*r), path.c_str()), 0u);
  dns::resolver_set_port(*r, port);
  dns::resolver_set_hosts(*r, false);
  r->v6_tested = true;  // family order independent of the machine
  r->v6_route = false;
  return r;
}

DnsResult resolve(Resolver& r, const std::string& name, uint64_t mask, DnsAnswer& a) {
  dns::answer_new(a);
  return dns::resolve(r, U(name), name.size(), mask, a);
}

std::vector<std::string> addrs(const DnsAnswer& a) {
  std::vector<std::string> v;
  for (uint64_t i = 0; i < dns::answer_count(a); ++i) v.push_back(ip_text(dns::answer_at(a, i)));
  return v;
}

// ---------------------------------------------------------------------------
// dnsmasq
// ---------------------------------------------------------------------------

class Dnsmasq : public ::testing::Test {
 protected:
  static Scratch* scratch;
  static Child* server;
  static uint16_t port;

  static void SetUpTestSuite() {
    if (!on_path("dnsmasq")) return;
    scratch = new Scratch();
    std::string hosts;
    for (int i = 0; i < 40; ++i)
      hosts += "203.0.113." + std::to_string(100 + i) + " big.example.test\n";
    write_file(scratch->at("big.hosts"), hosts);
    for (int attempt = 0; attempt < 5 && server == nullptr; ++attempt) {
      port = free_port();
      std::string conf = "port=" + std::to_string(port) +
                         "\nlisten-address=127.0.0.1\nbind-interfaces\nno-resolv\nno-hosts\n"
                         "no-poll\npid-file=\nlog-facility=-\nuser=root\nlocal-ttl=600\n"
                         "local=/example.test/\n"
                         "host-record=www.example.test,203.0.113.1,2001:db8::1\n"
                         "host-record=v4only.example.test,203.0.113.2\n"
                         "cname=alias.example.test,www.example.test\n"
                         "cname=alias2.example.test,alias.example.test\n"
                         "addn-hosts=" +
                         scratch->at("big.hosts") + "\n";
      write_file(scratch->at("dnsmasq.conf"), conf);
      auto c = new Child();
      if (c->start(
              {"dnsmasq", "--keep-in-foreground", "--conf-file=" + scratch->at("dnsmasq.conf")},
              false) &&
          ready(port, *c)) {
        server = c;
      } else {
        delete c;
      }
    }
  }

  // Asks until the server answers (at most about 3 s).
  static bool ready(uint16_t p, Child& c) {
    dns_support::Peer peer;
    dns_support::Msg q;
    q.header(1, 0x0100, 1, 0).question("www.example.test", 1);
    for (int i = 0; i < 60 && c.alive(); ++i) {
      peer.send_to(p, q.b);
      pollfd pf{peer.fd, POLLIN, 0};
      if (poll(&pf, 1, 50) > 0 && !peer.recv_now().empty()) return true;
    }
    return false;
  }

  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
    delete scratch;
    scratch = nullptr;
  }

  void SetUp() override {
    if (server == nullptr) GTEST_SKIP() << "dnsmasq not available (Debian package dnsmasq-base)";
    r = resolver_for(*scratch, "nameserver 127.0.0.1\noptions timeout:1 attempts:2\n", port);
  }

  std::unique_ptr<Resolver> r;
};

Scratch* Dnsmasq::scratch = nullptr;
Child* Dnsmasq::server = nullptr;
uint16_t Dnsmasq::port = 0;

TEST_F(Dnsmasq, ResolvesAAndAaaaRecords) {
  DnsAnswer a;
  DnsResult res = resolve(*r, "www.example.test", 3, a);
  ASSERT_TRUE(res.ok) << res.code;
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"203.0.113.1", "2001:db8::1"}));
  EXPECT_EQ(dns::answer_source(a), 4u);
  EXPECT_GT(dns::answer_ttl(a), 0u);
  EXPECT_LE(dns::answer_ttl(a), 600u);
  EXPECT_EQ(dns::dns_queries_sent(*r), 2u);  // A and AAAA on one socket

  r->v6_route = true;
  dns::resolver_clear_cache(*r);
  ASSERT_TRUE(resolve(*r, "WWW.Example.Test.", 3, a).ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"2001:db8::1", "203.0.113.1"}));

  ASSERT_TRUE(resolve(*r, "www.example.test", 2, a).ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"2001:db8::1"}));
}

TEST_F(Dnsmasq, FollowsCnameChains) {
  DnsAnswer a;
  ASSERT_TRUE(resolve(*r, "alias2.example.test", 1, a).ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"203.0.113.1"}));
}

TEST_F(Dnsmasq, NegativeAnswersAreCached) {
  DnsAnswer a;
  EXPECT_EQ(resolve(*r, "nx.example.test", 1, a).code, 2);
  EXPECT_EQ(dns::dns_last_error_detail(*r), 2u);
  uint64_t sent = dns::dns_queries_sent(*r);
  EXPECT_EQ(resolve(*r, "nx.example.test", 1, a).code, 2);
  EXPECT_EQ(dns::dns_queries_sent(*r), sent);
  EXPECT_EQ(dns::dns_neg_hits(*r), 1u);

  EXPECT_EQ(resolve(*r, "v4only.example.test", 2, a).code, 3);
  ASSERT_TRUE(resolve(*r, "v4only.example.test", 3, a).ok);  // IPv6 from the negative entry
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"203.0.113.2"}));
}

TEST_F(Dnsmasq, AnswersFromTheCache) {
  DnsAnswer a;
  ASSERT_TRUE(resolve(*r, "www.example.test", 3, a).ok);
  uint64_t sent = dns::dns_queries_sent(*r);
  ASSERT_TRUE(resolve(*r, "www.example.test", 3, a).ok);
  EXPECT_EQ(dns::dns_queries_sent(*r), sent);
  EXPECT_EQ(dns::answer_source(a), 3u);
  EXPECT_EQ(dns::dns_cache_hits(*r), 2u);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"203.0.113.1", "2001:db8::1"}));
}

TEST_F(Dnsmasq, TruncatedAnswersAreRepeatedOverTcp) {
  DnsAnswer a;
  ASSERT_TRUE(resolve(*r, "big.example.test", 1, a).ok);
  EXPECT_EQ(dns::answer_count(a), 8u);
  EXPECT_EQ(dns::dns_tcp_switches(*r), 1u);
  for (const std::string& s : addrs(a)) EXPECT_EQ(s.rfind("203.0.113.", 0), 0u) << s;
}

TEST_F(Dnsmasq, SearchListIsReadButNotApplied) {
  auto s = resolver_for(*scratch, "search example.test\nnameserver 127.0.0.1\n", port);
  EXPECT_EQ(dnsconf::conf_search_count(dns::resolver_conf(*s)), 1u);
  DnsAnswer a;
  DnsResult bare = resolve(*s, "www", 1, a);  // asked as the absolute name "www"
  EXPECT_FALSE(bare.ok);
  EXPECT_EQ(bare.code, 7);  // dnsmasq refuses names it has no server for
  EXPECT_TRUE(resolve(*s, "www.example.test", 1, a).ok);
}

// ---------------------------------------------------------------------------
// The scripted responder
// ---------------------------------------------------------------------------

class Responder : public ::testing::Test {
 protected:
  static Scratch* scratch;
  static Child* server;
  static uint16_t port;

  static void SetUpTestSuite() {
    if (!on_path("python3")) return;
    scratch = new Scratch();
    auto c = new Child();
    std::string script = std::string(TAVREL_SOURCE_DIR) + "/tests/net/dns/fixtures/responder.py";
    if (c->start({"python3", script}, true)) {
      std::string first = c->line(10000);
      if (first.rfind("PORT ", 0) == 0) {
        port = static_cast<uint16_t>(std::stoi(first.substr(5)));
        server = c;
        return;
      }
    }
    delete c;
  }

  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
    delete scratch;
    scratch = nullptr;
  }

  void SetUp() override {
    if (server == nullptr) GTEST_SKIP() << "python3 not available for the scripted responder";
    server->lines();  // forget queries of earlier tests
    r = resolver_for(*scratch, "nameserver 127.0.0.1\nnameserver 127.0.0.2\n", port);
  }

  // For servers that never answer: a short wait per exchange.
  void short_timeout() { dns::resolver_conf(*r).timeout_ms = 25; }

  // The queries the responder logged: "<server> <proto> <id> <name> <qtype>".
  std::vector<std::string> queries() {
    std::vector<std::string> v;
    for (const std::string& l : server->lines())
      if (l.rfind("Q ", 0) == 0) v.push_back(l.substr(2));
    return v;
  }

  std::unique_ptr<Resolver> r;
};

Scratch* Responder::scratch = nullptr;
Child* Responder::server = nullptr;
uint16_t Responder::port = 0;

TEST_F(Responder, ServerFailureMovesToTheNextServer) {
  DnsAnswer a;
  ASSERT_TRUE(resolve(*r, "servfail.test", 1, a).ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"203.0.113.30"}));
  std::vector<std::string> q = queries();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].substr(0, 5), "0 udp");
  EXPECT_EQ(q[1].substr(0, 5), "1 udp");
  EXPECT_EQ(dns::dns_retries(*r), 1u);

  EXPECT_EQ(resolve(*r, "refused.test", 1, a).code, 7);
  EXPECT_EQ(dns::dns_last_error_detail(*r), 7u);
}

TEST_F(Responder, NxDomainEndsAtTheFirstServer) {
  DnsAnswer a;
  EXPECT_EQ(resolve(*r, "nx.test", 1, a).code, 2);
  EXPECT_EQ(queries().size(), 1u);
  EXPECT_EQ(dns::dns_queries_sent(*r), 1u);
}

TEST_F(Responder, SilentServersTimeOutInTurn) {
  short_timeout();
  DnsAnswer a;
  DnsResult res = resolve(*r, "silent.test", 1, a);
  EXPECT_EQ(res.code, 4);
  EXPECT_EQ(dns::dns_last_error_detail(*r), 4u);
  EXPECT_EQ(dns::dns_queries_sent(*r), 4u);
  EXPECT_EQ(dns::dns_retries(*r), 3u);
  std::vector<std::string> q = queries();
  ASSERT_EQ(q.size(), 4u);
  const char* order[] = {"0", "1", "0", "1"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(q[i].substr(0, 1), order[i]) << q[i];
  EXPECT_EQ(dns::dns_cache_used(*r), 0u);
}

TEST_F(Responder, BothFamiliesFallBackToOneByOne) {
  // One combined exchange with the first server, then each family on its own.
  short_timeout();
  DnsAnswer a;
  EXPECT_EQ(resolve(*r, "silent.test", 3, a).code, 4);
  EXPECT_EQ(dns::dns_queries_sent(*r), 2u + 4u + 4u);
}

TEST_F(Responder, ResolvesBothFamiliesAndCnames) {
  DnsAnswer a;
  ASSERT_TRUE(resolve(*r, "a.test", 3, a).ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"203.0.113.10", "2001:db8::10"}));
  EXPECT_EQ(dns::answer_ttl(a), 300u);
  ASSERT_TRUE(resolve(*r, "multi.test", 1, a).ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"203.0.113.11", "203.0.113.12"}));
  EXPECT_EQ(dns::answer_ttl(a), 60u);
  ASSERT_TRUE(resolve(*r, "cname.test", 1, a).ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"203.0.113.40"}));
  EXPECT_EQ(dns::answer_ttl(a), 50u);
  ASSERT_TRUE(resolve(*r, "v6only.test", 3, a).ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"2001:db8::10"}));
  EXPECT_EQ(dns::dns_cache_used(*r), 6u);  // v6only has a negative IPv4 entry
}

TEST_F(Responder, RefusesPrivateAddresses) {
  DnsAnswer a;
  EXPECT_EQ(resolve(*r, "private.test", 1, a).code, 9);
  EXPECT_EQ(dns::dns_refused_rebind(*r), 1u);
  EXPECT_EQ(queries().size(), 1u);  // the guard ends the family at once
}

TEST_F(Responder, TruncatedAnswers) {
  DnsAnswer a;
  ASSERT_TRUE(resolve(*r, "trunc.test", 1, a).ok);
  EXPECT_EQ(dns::answer_count(a), 8u);
  EXPECT_EQ(dns::dns_tcp_switches(*r), 1u);
  std::vector<std::string> q = queries();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[1].substr(0, 5), "0 tcp");
  // The same id and letter case over TCP as over UDP.
  EXPECT_EQ(q[0].substr(6), q[1].substr(6));

  // A TCP length field of 5000 fails the repeat: every try counts as unanswered.
  EXPECT_EQ(resolve(*r, "hugetcp.test", 1, a).code, 4);
  EXPECT_EQ(dns::dns_tcp_switches(*r), 1u + 4u);

  // In the combined query a failed repeat leaves the truncated UDP answer.
  ASSERT_TRUE(resolve(*r, "trunconly.test", 3, a).ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"203.0.113.50"}));
}

TEST_F(Responder, MismatchedAnswersAreRefusedAndTheWaitGoesOn) {
  for (const char* name :
       {"badid.test", "case.test", "wrongq.test", "twoq.test", "port.test", "garbage.test"}) {
    dns::resolver_clear_cache(*r);
    uint64_t refused = dns::dns_refused_answer(*r);
    DnsAnswer a;
    DnsResult res = resolve(*r, name, 1, a);
    ASSERT_TRUE(res.ok) << name << " " << res.code;
    EXPECT_EQ(addrs(a), (std::vector<std::string>{"203.0.113.60"})) << name;
    EXPECT_EQ(dns::dns_refused_answer(*r), refused + 1) << name;
    EXPECT_EQ(dns::dns_retries(*r), 0u) << name;
  }
}

TEST_F(Responder, HostileAnswersFailCleanly) {
  const std::pair<const char*, int32_t> cases[] = {
      {"loop.test", 10}, {"past.test", 10}, {"count.test", 10}};
  for (const auto& [name, code] : cases) {
    DnsAnswer a;
    DnsResult res = resolve(*r, name, 1, a);
    EXPECT_EQ(res.code, code) << name;
    EXPECT_EQ(dns::answer_count(a), 0u) << name;
    EXPECT_EQ(dns::dns_cache_used(*r), 0u) << name;
  }
}

TEST_F(Responder, LetterCaseIsRandomisedOnTheWire) {
  dns::resolver_set_cache_on(*r, false);
  DnsAnswer a;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(resolve(*r, "multi.test", 1, a).ok);
  std::vector<std::string> q = queries();
  ASSERT_EQ(q.size(), 4u);
  int mixed = 0;
  for (const std::string& line : q) {
    std::string name = line.substr(line.find(' ', 6) + 1);
    name = name.substr(0, name.find(' '));
    std::string low = name;
    for (char& c : low) c = static_cast<char>(tolower(c));
    EXPECT_EQ(low, "multi.test");
    if (low != name) ++mixed;
  }
  EXPECT_GT(mixed, 0);

  // Switched off, the name goes out as its ASCII form, which is lower case.
  dns::resolver_set_0x20(*r, false);
  ASSERT_TRUE(resolve(*r, "MULTI.test", 1, a).ok);
  q = queries();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_NE(q[0].find(" multi.test 1"), std::string::npos) << q[0];
}

// Runs in a child: the system refuses random bytes (getrandom and every
// file open fail). Returns 0 when a socket still binds and a query works.
int without_random_bytes(Resolver& r) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 318 /*getrandom*/, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 2 /*open*/, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 257 /*openat*/, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog prog{static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0)
    return 3;
  udp::UdpOpenResult o = udp::udp_open(false);
  if (o.code != udp::UdpErr::Ok || o.sock.port == 0) return 4;
  udp::udp_close(o.sock);
  DnsAnswer a;
  return resolve(r, "Multi.Test", 1, a).ok ? 0 : 5;
}

TEST_F(Responder, QueriesStillWorkWithoutRandomBytes) {
  // Ids are 4919, names go out in lower case, and the socket binds a port
  // the system chooses.
  EXPECT_EXIT(exit(without_random_bytes(*r)), ::testing::ExitedWithCode(0), "");
  std::vector<std::string> q = queries();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0], "0 udp 4919 multi.test 1");
}

}  // namespace

namespace {

// A breathing hook that resolves another name while the outer lookup waits.
Resolver* g_inner = nullptr;
int g_inner_calls = 0;
bool g_inner_ok = false;
void resolve_inside(uint64_t) {
  if (g_inner == nullptr || g_inner_calls++ > 0) return;
  DnsAnswer a;
  g_inner_ok = resolve(*g_inner, "cname.test", 1, a).ok &&
               addrs(a) == std::vector<std::string>{"203.0.113.40"};
}

TEST_F(Responder, LookupsInsideABreathingTurnKeepTheirNames) {
  // The first server (127.0.0.3) never answers, so the outer lookup breathes.
  auto outer = resolver_for(*scratch, "nameserver 127.0.0.3\nnameserver 127.0.0.1\n", port);
  dns::resolver_conf(*outer).timeout_ms = 25;
  g_inner = r.get();
  g_inner_calls = 0;
  g_inner_ok = false;
  udp::udp_breath_set(resolve_inside);
  DnsAnswer a;
  DnsResult res = resolve(*outer, "multi.test", 1, a);
  udp::udp_breath_set(nullptr);
  g_inner = nullptr;
  ASSERT_TRUE(res.ok) << res.code;
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"203.0.113.11", "203.0.113.12"}));
  EXPECT_GE(g_inner_calls, 1);
  EXPECT_TRUE(g_inner_ok);
}

}  // namespace
