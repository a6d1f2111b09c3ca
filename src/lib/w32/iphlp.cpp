// iphlpapi half of the Win32 subset: the adapters' DNS servers and the
// network parameters are not reported on this platform (the resolver reads
// /etc/resolv.conf), so both calls answer ERROR_NOT_SUPPORTED unless a test
// installs fakes. A file of its own, so that a program links it only when it
// calls them.
#include "lib/w32/testapi.h"
#include "lib/w32/w32.h"

namespace {

w32x::AdaptersFake g_adapters = nullptr;
w32x::NetParamsFake g_params = nullptr;

}  // namespace

ULONG WINAPI GetAdaptersAddresses(ULONG, ULONG, void*, IP_ADAPTER_ADDRESSES* out, ULONG* size) {
  if (g_adapters != nullptr) return g_adapters(out, size);
  return ERROR_NOT_SUPPORTED;
}

DWORD WINAPI GetNetworkParams(FIXED_INFO* out, ULONG* size) {
  if (g_params != nullptr) return g_params(out, size);
  return ERROR_NOT_SUPPORTED;
}

namespace w32x {

void iphlp_fake_set(AdaptersFake adapters, NetParamsFake params) {
  g_adapters = adapters;
  g_params = params;
}

}  // namespace w32x
