// STAND-IN for the HTTP client's prefetch workers, which do not exist yet:
// they are never started, so the image and font fetches queue nothing and
// fetch one by one. The HTTP client subsystem replaces this file under the
// same names.
#pragma once

#include <cstdint>

namespace http {
struct HttpClient;
}

namespace prefetch {
// True once the workers were started.
bool pf_running();
bool pf_enqueue(http::HttpClient* c, const uint8_t* address, uint64_t n, const uint8_t* accept,
                uint64_t an, const uint8_t* extra, uint64_t en);
}  // namespace prefetch
