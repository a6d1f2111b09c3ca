// The resolver configuration record, the resolv.conf reader and the
// host-file lookup, over files written into a scratch folder.
#include "net/dns/dnsconf.h"

#include <cstring>
#include <fstream>

#include "dns_test_support.h"
#include "support/std_support.h"

namespace {

using dns_support::ip;
using dns_support::ip_text;
using dns_support::U;
using dnsconf::DnsConf;
using std_support::Scratch;

std::string write(const Scratch& s, const std::string& name, const std::string& text) {
  std::string path = s.at(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string search(const DnsConf& c, uint64_t i) {
  const uint8_t* p = dnsconf::conf_search_ptr(c, i);
  return p == nullptr ? "<null>" : std::string(reinterpret_cast<const char*>(p));
}

std::vector<std::string> servers(const DnsConf& c) {
  std::vector<std::string> v;
  for (uint64_t i = 0; i < dnsconf::conf_ns_count(c); ++i)
    v.push_back(ip_text(dnsconf::conf_ns(c, i)));
  return v;
}

TEST(DnsConf, FreshRecord) {
  DnsConf c;
  dnsconf::conf_new(c);
  EXPECT_EQ(dnsconf::conf_ns_count(c), 0u);
  EXPECT_EQ(dnsconf::conf_search_count(c), 0u);
  EXPECT_EQ(dnsconf::conf_ndots(c), 1u);
  EXPECT_EQ(dnsconf::conf_timeout_ms(c), 2000u);
  EXPECT_EQ(dnsconf::conf_attempts(c), 2u);
  EXPECT_EQ(dnsconf::conf_source(c), 0u);
  EXPECT_TRUE(udp::ip_eq(dnsconf::conf_ns(c, 0), udp::IpAddr{}));
  EXPECT_EQ(dnsconf::conf_search_ptr(c, 0), nullptr);
  EXPECT_EQ(dnsconf::conf_search_len(c, 0), 0u);
  dnsconf::conf_set_source(c, 6);
  EXPECT_EQ(dnsconf::conf_source(c), 6u);
}

TEST(DnsConf, NameServerRefusals) {
  DnsConf c;
  dnsconf::conf_new(c);
  EXPECT_FALSE(dnsconf::conf_add_ns(c, udp::IpAddr{}));
  EXPECT_FALSE(dnsconf::conf_add_ns(c, udp::ip6_zero()));
  EXPECT_TRUE(dnsconf::conf_add_ns(c, ip("192.0.2.1")));
  EXPECT_FALSE(dnsconf::conf_add_ns(c, ip("192.0.2.1")));
  EXPECT_TRUE(dnsconf::conf_add_ns(c, ip("2001:db8::1")));
  EXPECT_TRUE(dnsconf::conf_add_ns(c, ip("192.0.2.2")));
  EXPECT_TRUE(dnsconf::conf_add_ns(c, ip("192.0.2.3")));
  EXPECT_FALSE(dnsconf::conf_add_ns(c, ip("192.0.2.4")));
  EXPECT_EQ(servers(c),
            (std::vector<std::string>{"192.0.2.1", "2001:db8::1", "192.0.2.2", "192.0.2.3"}));
}

TEST(DnsConf, SearchDomainLimits) {
  DnsConf c;
  dnsconf::conf_new(c);
  EXPECT_FALSE(dnsconf::add_search(c, U(""), 0));
  std::string l256(256, 'd');
  EXPECT_FALSE(dnsconf::add_search(c, U(l256), 256));
  std::string l255(255, 'e');
  EXPECT_TRUE(dnsconf::add_search(c, U(l255), 255));  // 256 bytes used
  EXPECT_TRUE(dnsconf::add_search(c, U(l255), 255));  // 512 bytes used: full
  EXPECT_FALSE(dnsconf::add_search(c, U("a"), 1));
  EXPECT_EQ(dnsconf::conf_search_count(c), 2u);
  EXPECT_EQ(dnsconf::conf_search_len(c, 1), 255u);
  EXPECT_EQ(search(c, 1), l255);
}

TEST(DnsConf, ReadsResolvConf) {
  Scratch s;
  std::string path = write(s, "resolv.conf",
                           "# comment\n"
                           "NameServer 192.0.2.53 192.0.2.99\n"
                           "nameserver 2001:db8::53#after\n"
                           "nameserver 192.0.2.54;after\r\n"
                           "nameserver 192.0.2.53\n"
                           "nameservers 192.0.2.77\n"
                           "nameserver 0.0.0.0\n"
                           "nameserver ::\n"
                           "nameserver 300.1.1.1\n"
                           "nameserver fe80::1%eth0\n"
                           "nameserver 192.0.2.55\n"
                           "nameserver 192.0.2.56\n"
                           "search one.example two.example\n"
                           "search three.example\n"
                           "domain four.example five.example\r\n"
                           "options ndots:20 bogus:1 timeout:45 attempts:9\n"
                           "unknown line\n"
                           "\n"
                           "   \t  \n");
  DnsConf c;
  dnsconf::conf_new(c);
  EXPECT_EQ(dnsconf::conf_read_resolv_from(c, path.c_str()), 4u);
  EXPECT_EQ(servers(c),
            (std::vector<std::string>{"192.0.2.53", "2001:db8::53", "192.0.2.54", "192.0.2.55"}));
  EXPECT_EQ(dnsconf::conf_search_count(c), 2u);
  EXPECT_EQ(search(c, 0), "four.example");
  EXPECT_EQ(search(c, 1), "five.example");
  EXPECT_EQ(dnsconf::conf_ndots(c), 15u);
  EXPECT_EQ(dnsconf::conf_timeout_ms(c), 30000u);
  EXPECT_EQ(dnsconf::conf_attempts(c), 5u);
  EXPECT_EQ(dnsconf::conf_source(c), 1u);
}

TEST(DnsConf, OptionValues) {
  struct Case {
    const char* line;
    uint64_t ndots;
    uint64_t timeout;
    uint64_t attempts;
  } cases[] = {
      {"options ndots:0", 0, 2000, 2},
      {"options NDOTS:3", 3, 2000, 2},
      {"options ndots:", 1, 2000, 2},
      {"options ndots:+1", 1, 2000, 2},
      {"options ndots: 4", 1, 2000, 2},
      {"options ndots:1000001", 1, 2000, 2},
      {"options ndots:1000000", 15, 2000, 2},
      {"options timeout:0", 1, 2000, 2},
      {"options timeout:7", 1, 7000, 2},
      {"options attempts:0", 1, 2000, 2},
      {"options attempts:3 rotate ndots:2", 2, 2000, 3},
      {"options ndots:0x1", 1, 2000, 2},
  };
  Scratch s;
  for (const Case& k : cases) {
    std::string path = write(s, "r", std::string(k.line) + "\n");
    DnsConf c;
    dnsconf::conf_new(c);
    EXPECT_EQ(dnsconf::conf_read_resolv_from(c, path.c_str()), 0u);
    EXPECT_EQ(c.ndots, k.ndots) << k.line;
    EXPECT_EQ(c.timeout_ms, k.timeout) << k.line;
    EXPECT_EQ(c.attempts, k.attempts) << k.line;
    EXPECT_EQ(c.source, 0u) << "no servers, no source: " << k.line;
  }
}

TEST(DnsConf, SearchListFromFile) {
  Scratch s;
  std::string words;
  for (int i = 1; i <= 7; ++i) words += " d" + std::to_string(i) + ".example";
  std::string path = write(s, "r", "search" + words + "\n");
  DnsConf c;
  dnsconf::conf_new(c);
  dnsconf::conf_read_resolv_from(c, path.c_str());
  EXPECT_EQ(dnsconf::conf_search_count(c), 6u);
  EXPECT_EQ(search(c, 5), "d6.example");

  // A 256-byte word is skipped, later words still tried; words that do not
  // fit the 512 bytes stop fitting, a shorter later one still fits.
  std::string w200(200, 'a');
  std::string w150(150, 'b');
  path = write(s, "r",
               "search " + std::string(256, 'x') + " " + w200 + " " + w200 + " " + w150 + " ok\n");
  dnsconf::conf_new(c);
  dnsconf::conf_read_resolv_from(c, path.c_str());
  ASSERT_EQ(dnsconf::conf_search_count(c), 3u);
  EXPECT_EQ(search(c, 0), w200);
  EXPECT_EQ(search(c, 1), w200);
  EXPECT_EQ(search(c, 2), "ok");
  EXPECT_EQ(c.search_off[2], 402u);

  path = write(s, "r", "search a.example\nsearch\n");
  dnsconf::conf_new(c);
  dnsconf::conf_read_resolv_from(c, path.c_str());
  EXPECT_EQ(dnsconf::conf_search_count(c), 0u);
}

TEST(DnsConf, ReadingAddsToWhatIsThere) {
  Scratch s;
  std::string path = write(s, "r", "nameserver 192.0.2.9\n");
  DnsConf c;
  dnsconf::conf_new(c);
  dnsconf::conf_add_ns(c, ip("192.0.2.1"));
  EXPECT_EQ(dnsconf::conf_read_resolv_from(c, path.c_str()), 2u);
  EXPECT_EQ(servers(c), (std::vector<std::string>{"192.0.2.1", "192.0.2.9"}));
  EXPECT_EQ(c.source, 1u);

  DnsConf before = c;
  EXPECT_EQ(dnsconf::conf_read_resolv_from(c, s.at("missing").c_str()), 0u);
  EXPECT_EQ(std::memcmp(&before, &c, sizeof(c)), 0);

  path = write(s, "empty", "");
  dnsconf::conf_new(c);
  dnsconf::conf_add_ns(c, ip("192.0.2.1"));
  EXPECT_EQ(dnsconf::conf_read_resolv_from(c, path.c_str()), 1u);
  EXPECT_EQ(c.source, 1u);  // the record ends with a server
}

TEST(DnsConf, HostFileLookup) {
  Scratch s;
  std::string path = write(s, "hosts",
                           "# 203.0.113.1 commented.example\n"
                           "2001:db8::5  both.example\n"
                           "203.0.113.2  Both.Example alias.example   # trailing\n"
                           "203.0.113.3  both.example\n"
                           "bogus        bogus.example\n"
                           "203.0.113.4  dotted.example.\n"
                           "203.0.113.5\tsemi;colon.example\r\n");
  auto look = [&](const std::string& name, uint8_t family) {
    udp::IpAddr out = udp::ip4(9, 9, 9, 9);
    bool ok = dnsconf::hosts_lookup_in(path.c_str(), U(name), name.size(), family, out);
    return ok ? ip_text(out) : std::string("-");
  };
  EXPECT_EQ(look("both.example", 0), "203.0.113.2");  // first line of the family wins
  EXPECT_EQ(look("BOTH.example..", 0), "203.0.113.2");
  EXPECT_EQ(look("both.example", 1), "2001:db8::5");
  EXPECT_EQ(look("alias.example", 0), "203.0.113.2");
  EXPECT_EQ(look("alias.example", 1), "-");
  EXPECT_EQ(look("commented.example", 0), "-");
  EXPECT_EQ(look("bogus.example", 0), "-");
  EXPECT_EQ(look("dotted.example", 0), "-");  // the file's trailing dot is kept
  EXPECT_EQ(look("semi;colon.example", 0), "203.0.113.5");
  EXPECT_EQ(look("example", 0), "-");
  udp::IpAddr out{};
  EXPECT_FALSE(dnsconf::hosts_lookup_in(s.at("missing").c_str(), U("a"), 1, 0, out));
}

TEST(DnsConf, TextHelpers) {
  const std::string line = "  key\tVALUE  ";
  uint64_t we = 0;
  uint64_t ws = dnsconf::next_word(U(line), line.size(), 0, we);
  EXPECT_EQ(ws, 2u);
  EXPECT_EQ(we, 5u);
  EXPECT_TRUE(dnsconf::word_is(U(line), ws, we, "key", 3));
  ws = dnsconf::next_word(U(line), line.size(), we, we);
  EXPECT_TRUE(dnsconf::word_is(U(line), ws, we, "value", 5));
  EXPECT_FALSE(dnsconf::word_is(U(line), ws, we, "valu", 4));
  EXPECT_EQ(dnsconf::next_word(U(line), line.size(), we, we), line.size());
  EXPECT_TRUE(dnsconf::is_space('\r'));
  EXPECT_FALSE(dnsconf::is_space('\n'));
  const std::string num = "123x";
  EXPECT_EQ(dnsconf::dec_of(U(num), 0, 3), 123);
  EXPECT_EQ(dnsconf::dec_of(U(num), 0, 4), -1);
  EXPECT_EQ(dnsconf::dec_of(U(num), 2, 2), -1);
  const std::string opt = "Timeout:12";
  EXPECT_EQ(dnsconf::opt_val(U(opt), 0, opt.size(), "timeout", 7), 12);
  EXPECT_EQ(dnsconf::opt_val(U(opt), 0, opt.size(), "ndots", 5), -1);
  const std::string w = "Host.Example";
  EXPECT_TRUE(dnsconf::name_same(U(w), 0, w.size(), U("host.EXAMPLE..."), 15));
  EXPECT_FALSE(dnsconf::name_same(U(w), 0, w.size(), U("host.exampl"), 11));
  EXPECT_EQ(dnsconf::lower('Z'), 'z');
}

}  // namespace
