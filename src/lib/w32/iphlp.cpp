// iphlpapi half of the Win32 subset: the adapters' DNS servers and the
// network parameters are not reported on this platform (the resolver reads
// /etc/resolv.conf), so both calls answer ERROR_NOT_SUPPORTED. A file of its
// own, so that a program links it only when it calls them.
#include "lib/w32/w32.h"

ULONG WINAPI GetAdaptersAddresses(ULONG, ULONG, void*, IP_ADAPTER_ADDRESSES*, ULONG*) {
  return ERROR_NOT_SUPPORTED;
}

DWORD WINAPI GetNetworkParams(FIXED_INFO*, ULONG*) {
  return ERROR_NOT_SUPPORTED;
}
