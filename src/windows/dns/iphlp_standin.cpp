// STAND-IN for lib/w32's IP Helper calls (see iphlp_standin.h).
#include "windows/dns/iphlp_standin.h"

namespace {

AdaptersFake g_adapters = nullptr;
NetParamsFake g_params = nullptr;

}  // namespace

uint32_t WINAPI_IPHLP GetAdaptersAddresses(uint32_t, uint32_t, void*, IP_ADAPTER_ADDRESSES* out,
                                           uint32_t* size) {
  if (g_adapters != nullptr) return g_adapters(out, size);
  return kErrorNotSupported;
}

uint32_t WINAPI_IPHLP GetNetworkParams(FIXED_INFO* out, uint32_t* size) {
  if (g_params != nullptr) return g_params(out, size);
  return kErrorNotSupported;
}

void iphlp_standin_fake_set(AdaptersFake adapters, NetParamsFake params) {
  g_adapters = adapters;
  g_params = params;
}
