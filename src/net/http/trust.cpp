// Trust anchors (a PEM file or the built-in bundle) and the list of hosts
// whose overridable certificate failures the user accepted.
#include <cstring>

#include "net/http/client.h"

namespace http {

uint64_t client_load_trust(HttpClient* c, const char* path) {
  rt::RtBuf text{};
  if (!rt::read_file(path, &text)) {
    rt::buf_free(&text);
    return 0;
  }
  uint64_t added = x509::store_load_pem(&c->trust, text.data, text.len);
  rt::buf_free(&text);
  c->trust_loaded = added > 0;
  return added;
}

uint64_t client_load_trust_mem(HttpClient* c, const uint8_t* pem, uint64_t n) {
  uint64_t added = x509::store_load_pem(&c->trust, pem, n);
  c->trust_loaded = added > 0;
  return added;
}

uint64_t client_load_trust_default(HttpClient* c) {
  // "trust.pem" in the folder of the executable.
  char path[4096];
  int64_t n = rt::win_syscall(rt::SYS_readlinkat, uint64_t(int64_t(-100)),
                              reinterpret_cast<uint64_t>("/proc/self/exe"),
                              reinterpret_cast<uint64_t>(path), sizeof path - 16);
  if (n > 0) {
    int64_t slash = n - 1;
    while (slash >= 0 && path[slash] != '/') slash--;
    static const char kName[] = "trust.pem";
    std::memcpy(path + slash + 1, kName, sizeof kName);
    uint64_t added = client_load_trust(c, path);
    if (added) return added;
  }
  return client_load_trust_mem(c, trust_bundle_ptr(), trust_bundle_len());
}

uint64_t client_trust_count(const HttpClient* c) {
  return x509::store_count(&c->trust);
}
int32_t client_tls_err(const HttpClient* c) {
  return c->tls_err;
}
int32_t client_tls_reason(const HttpClient* c) {
  return c->tls_reason;
}
int32_t client_tls_minor(const HttpClient* c) {
  return c->tls_minor;
}
uint64_t client_tls_handshakes(const HttpClient* c) {
  return c->tls_handshakes;
}
int32_t client_last_suite(const HttpClient* c) {
  return c->last_suite;
}

void client_tls_clear(HttpClient* c) {
  c->tls_reason = 0;
  c->tls_err = 0;
}

uint8_t exc_low(uint8_t c) {
  return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c;
}

bool client_tls_allowed(const HttpClient* c, const uint8_t* host, uint64_t n) {
  if (n >= kExcEntry) return false;
  for (uint64_t e = 0; e < c->tls_exc_count; e++) {
    const uint8_t* entry = c->tls_exc[e];
    if (entry[n] != 0) continue;
    bool same = true;
    for (uint64_t i = 0; i < n && same; i++) same = entry[i] == exc_low(host[i]);
    if (same) return true;
  }
  return false;
}

bool client_tls_allow(HttpClient* c, const uint8_t* host, uint64_t n) {
  if (n == 0 || n > kExcEntry - 1) return false;
  if (client_tls_allowed(c, host, n)) return true;
  if (c->tls_exc_count >= kExcHosts) return false;
  uint8_t* entry = c->tls_exc[c->tls_exc_count];
  std::memset(entry, 0, kExcEntry);
  for (uint64_t i = 0; i < n; i++) entry[i] = exc_low(host[i]);
  c->tls_exc_count++;
  return true;
}

}  // namespace http
