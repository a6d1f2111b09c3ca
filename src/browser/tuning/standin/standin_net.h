// Stand-in for the HTTP prefetch worker's start-up and for the frame child's
// prelude, which are not built yet. The worker never starts (so the shell's
// client keeps fetching on its own); the frame-child prelude adds nothing.
// The real modules replace this file under the same names.
#pragma once

#include <cstdint>

#include "net/http/client.h"
#include "std/text/mem.h"

namespace prefetch {
inline constexpr uint64_t kResolverBytes = 44576;
inline constexpr uint64_t kDnsConfigBytes = 1096;
void pf_set_dns(http::HttpClient* c);
bool pf_start(uint64_t count, uint64_t resolver_bytes, uint64_t dns_bytes, const uint8_t* ua,
              uint64_t ua_len, uint32_t ua_mode, const uint8_t* trust_path, uint64_t trust_len,
              const uint8_t* roots, uint64_t roots_len);
// The client's prefetch hook: takes a prefetched response when there is one.
bool pf_take_hook(http::HttpClient* c, const uint8_t* url, uint64_t n, http::HttpResp* r,
                  http::PrefetchHook* self);
void pf_debug_set(uint32_t on);
uint32_t pf_debug();
uint64_t pf_start_calls();
}  // namespace prefetch

namespace framechild {
// Appends the child-frame prelude with its initial call.
void fc_child_prelude(mem::MemBuf* prelude);
}  // namespace framechild
