// Name servers from the Windows system for the resolver configuration: a
// list given by hand (the --dns= option or TAVREL_DNS), the DNS servers of
// the active network adapters, and the system's network parameters, the
// first source that yields a usable server winning.
#pragma once

#include <cstdint>

#include "net/dns/dnsconf.h"

struct IP_ADAPTER_ADDRESSES;

namespace dnswin {

using dnsconf::DnsConf;
using udp::IpAddr;

// Values of the source marker.
inline constexpr uint32_t kWegNone = 0;
inline constexpr uint32_t kWegAdapters = 1;
inline constexpr uint32_t kWegNetParams = 2;
inline constexpr uint32_t kWegHand = 3;

// TAVREL_DNS, else the adapters, else the network parameters; returns the
// number of servers added.
uint64_t win_dns_conf(DnsConf& c);
// Adds the servers of a list of IP literals separated by commas or spaces.
uint64_t over_hand(DnsConf& c, const uint8_t* text, uint64_t n);
// over_hand, then on success source 4 and marker 3 (the --dns= option).
uint64_t win_dns_hand(DnsConf& c, const uint8_t* text, uint64_t n);
uint64_t over_adapter(DnsConf& c);
// Walks an adapter list: adapters that are up and not loopback, their DNS
// server addresses.
uint64_t adapter_chain(DnsConf& c, const IP_ADAPTER_ADDRESSES* first);
uint64_t over_netparams(DnsConf& c);
// An IPv4 (family 2) or IPv6 (family 23) socket address; false for null or
// any other family.
bool addr_von_sockaddr(const void* sa, IpAddr& out);
// fec0::/10, the site-local placeholders of unconfigured adapters.
bool is_placeholder(const IpAddr& ip);
uint32_t win_dns_weg();

}  // namespace dnswin
