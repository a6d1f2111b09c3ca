// Stand-in prefetch start-up and frame-child prelude (see standin_net.h).
#include "browser/tuning/standin/standin_net.h"

namespace prefetch {
namespace {
uint32_t debug = 0;
uint64_t starts = 0;
}  // namespace
void pf_set_dns(http::HttpClient* c) {
  (void)c;
}
bool pf_start(uint64_t count, uint64_t resolver_bytes, uint64_t dns_bytes, const uint8_t* ua,
              uint64_t ua_len, uint32_t ua_mode, const uint8_t* trust_path, uint64_t trust_len,
              const uint8_t* roots, uint64_t roots_len) {
  (void)count, (void)resolver_bytes, (void)dns_bytes, (void)ua, (void)ua_len, (void)ua_mode;
  (void)trust_path, (void)trust_len, (void)roots, (void)roots_len;
  starts++;
  return false;
}
bool pf_take_hook(http::HttpClient* c, const uint8_t* url, uint64_t n, http::HttpResp* r,
                  http::PrefetchHook* self) {
  (void)c, (void)url, (void)n, (void)r, (void)self;
  return false;
}
void pf_debug_set(uint32_t on) {
  debug = on;
}
uint32_t pf_debug() {
  return debug;
}
uint64_t pf_start_calls() {
  return starts;
}
}  // namespace prefetch

namespace framechild {
void fc_child_prelude(mem::MemBuf* prelude) {
  (void)prelude;
}
}  // namespace framechild
