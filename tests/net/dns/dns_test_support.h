// Helpers of the DNS tests: byte views of strings, addresses from text, a
// plain UDP socket on the loopback address for the peer side, and DNS
// messages built by hand for the response readers.
// Include it after the engine's headers and before system headers.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/gc/rt.h"
#include "net/dns/udp.h"

namespace dns_support {

inline const uint8_t* U(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

inline std::string str(const rt::RtBuf& b) {
  return std::string(reinterpret_cast<const char*>(b.data), b.len);
}

// The address of a literal the tests know to be valid.
inline udp::IpAddr ip(const std::string& text) {
  udp::IpAddr a{};
  EXPECT_TRUE(udp::ip_parse(U(text), text.size(), a)) << text;
  return a;
}

inline std::string ip_text(const udp::IpAddr& a) {
  rt::RtBuf b{nullptr, 0, 0};
  udp::ip_write(&b, a);
  std::string s = str(b);
  rt::buf_free(&b);
  return s;
}

// A UDP socket bound to 127.0.0.1 on a port the system chooses.
struct Peer {
  int fd = -1;
  uint16_t port = 0;
  Peer() {
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    socklen_t len = sizeof(sa);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    port = ntohs(sa.sin_port);
  }
  ~Peer() {
    if (fd >= 0) ::close(fd);
  }
  void send_to(uint16_t to_port, const std::vector<uint8_t>& data) const {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(to_port);
    ::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
  }
  // One datagram, or an empty vector when none is waiting.
  std::vector<uint8_t> recv_now(uint16_t* from_port = nullptr) const {
    std::vector<uint8_t> buf(70000);
    sockaddr_in sa{};
    socklen_t len = sizeof(sa);
    ssize_t n = ::recvfrom(fd, buf.data(), buf.size(), MSG_DONTWAIT,
                           reinterpret_cast<sockaddr*>(&sa), &len);
    if (n < 0) return {};
    if (from_port != nullptr) *from_port = ntohs(sa.sin_port);
    buf.resize(static_cast<size_t>(n));
    return buf;
  }
};

// DNS messages by hand.
struct Msg {
  std::vector<uint8_t> b;
  Msg& u8(uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Msg& u16(uint32_t v) { return u8(v >> 8).u8(v); }
  Msg& u32(uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
  Msg& bytes(const std::vector<uint8_t>& v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
  // An uncompressed name from dotted text ("" is the root).
  Msg& name(const std::string& dotted) {
    size_t start = 0;
    while (start < dotted.size()) {
      size_t dot = dotted.find('.', start);
      if (dot == std::string::npos) dot = dotted.size();
      u8(static_cast<uint32_t>(dot - start));
      for (size_t i = start; i < dot; ++i) u8(static_cast<uint8_t>(dotted[i]));
      start = dot + 1;
    }
    return u8(0);
  }
  Msg& ptr(uint32_t off) { return u16(0xC000 | off); }
  Msg& header(uint32_t id, uint32_t flags, uint32_t qd, uint32_t an, uint32_t ns = 0,
              uint32_t ar = 0) {
    return u16(id).u16(flags).u16(qd).u16(an).u16(ns).u16(ar);
  }
  Msg& question(const std::string& n, uint32_t type) { return name(n).u16(type).u16(1); }
  // Record fixed part after an owner name that the caller wrote.
  Msg& rr_tail(uint32_t type, uint32_t ttl, const std::vector<uint8_t>& rdata, uint32_t klass = 1) {
    return u16(type).u16(klass).u32(ttl).u16(static_cast<uint32_t>(rdata.size())).bytes(rdata);
  }
  Msg& a(const std::string& owner, uint32_t ttl, std::vector<uint8_t> v4) {
    return name(owner).rr_tail(1, ttl, v4);
  }
  Msg& aaaa(const std::string& owner, uint32_t ttl, const udp::IpAddr& v6) {
    return name(owner).rr_tail(28, ttl, std::vector<uint8_t>(v6.addr, v6.addr + 16));
  }
  Msg& cname(const std::string& owner, uint32_t ttl, const std::string& target) {
    Msg t;
    t.name(target);
    return name(owner).rr_tail(5, ttl, t.b);
  }
  const uint8_t* data() const { return b.data(); }
  uint64_t size() const { return b.size(); }
};

}  // namespace dns_support
