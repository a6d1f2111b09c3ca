// STAND-IN for the IP Helper part of lib/w32 (GetAdaptersAddresses,
// GetNetworkParams), until lib/w32 provides it: the Win32 names and the
// Windows x64 layouts of the record fields that the name-server sources
// read. Built without Windows, both calls answer ERROR_NOT_SUPPORTED, so no
// adapter or network-parameter name servers are found (a readable
// resolv.conf takes precedence anyway). Tests may install fakes with
// iphlp_standin_fake_set.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI_IPHLP __attribute__((ms_abi))

inline constexpr uint32_t kErrorNotSupported = 50;
inline constexpr uint32_t kErrorBufferOverflow = 111;

struct SOCKET_ADDRESS {
  void* lpSockaddr;
  int32_t iSockaddrLength;
};

struct IP_ADAPTER_DNS_SERVER_ADDRESS {
  uint32_t Length;
  uint32_t Reserved;
  IP_ADAPTER_DNS_SERVER_ADDRESS* Next;
  SOCKET_ADDRESS Address;
};
static_assert(offsetof(IP_ADAPTER_DNS_SERVER_ADDRESS, Next) == 8);
static_assert(offsetof(IP_ADAPTER_DNS_SERVER_ADDRESS, Address) == 16);

// The leading fields of the adapter record, up to the operational status.
struct IP_ADAPTER_ADDRESSES {
  uint32_t Length;
  uint32_t IfIndex;
  IP_ADAPTER_ADDRESSES* Next;
  char* AdapterName;
  void* FirstUnicastAddress;
  void* FirstAnycastAddress;
  void* FirstMulticastAddress;
  IP_ADAPTER_DNS_SERVER_ADDRESS* FirstDnsServerAddress;
  wchar_t* DnsSuffix;
  wchar_t* Description;
  wchar_t* FriendlyName;
  uint8_t PhysicalAddress[8];
  uint32_t PhysicalAddressLength;
  uint32_t Flags;
  uint32_t Mtu;
  uint32_t IfType;
  uint32_t OperStatus;
};
static_assert(offsetof(IP_ADAPTER_ADDRESSES, Next) == 8);
static_assert(offsetof(IP_ADAPTER_ADDRESSES, FirstDnsServerAddress) == 48);
static_assert(offsetof(IP_ADAPTER_ADDRESSES, IfType) == 100);
static_assert(offsetof(IP_ADAPTER_ADDRESSES, OperStatus) == 104);

struct IP_ADDRESS_STRING {
  char String[16];
};

struct IP_ADDR_STRING {
  IP_ADDR_STRING* Next;
  IP_ADDRESS_STRING IpAddress;
  IP_ADDRESS_STRING IpMask;
  uint32_t Context;
};
static_assert(sizeof(IP_ADDR_STRING) == 48);

struct FIXED_INFO {
  char HostName[132];
  char DomainName[132];
  IP_ADDR_STRING* CurrentDnsServer;
  IP_ADDR_STRING DnsServerList;
  uint32_t NodeType;
  IP_ADDR_STRING ScopeId;
  uint32_t EnableRouting;
  uint32_t EnableProxy;
  uint32_t EnableDns;
};
static_assert(offsetof(FIXED_INFO, DnsServerList) == 272);

uint32_t WINAPI_IPHLP GetAdaptersAddresses(uint32_t family, uint32_t flags, void* reserved,
                                           IP_ADAPTER_ADDRESSES* out, uint32_t* size);
uint32_t WINAPI_IPHLP GetNetworkParams(FIXED_INFO* out, uint32_t* size);

// Test seam of the stand-in: replaces the two calls (null restores the
// ERROR_NOT_SUPPORTED answer).
using AdaptersFake = uint32_t (*)(IP_ADAPTER_ADDRESSES* out, uint32_t* size);
using NetParamsFake = uint32_t (*)(FIXED_INFO* out, uint32_t* size);
void iphlp_standin_fake_set(AdaptersFake adapters, NetParamsFake params);
