// URL parsing of arbitrary bytes, alone and against a base (the first byte
// picks which, and where the base text ends). Checks the record's
// invariants, and that writing a parsed record and parsing the text again
// gives the same record.
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "lib/gc/heap.h"
#include "net/url/url.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  return 0;
}

namespace {

void check_record(const url::Url& u) {
  fuzz::trap_unless(u.valid == 1);
  fuzz::trap_unless(u.scheme_len >= 1 && u.scheme_len <= url::kSchemeCap);
  for (uint64_t i = 0; i < u.scheme_len; i++)
    fuzz::trap_unless(!(u.scheme[i] >= 'A' && u.scheme[i] <= 'Z'));
  fuzz::trap_unless(u.path_len <= url::kPathCap);
  if (u.no_authority) {
    fuzz::trap_unless(u.host_len == 0 && u.port == 0);
    fuzz::trap_unless(u.path_len > 0 && u.path[0] == '/');
  } else {
    fuzz::trap_unless(u.host_len >= 1 && u.host_len <= url::kHostCap);
    fuzz::trap_unless(u.path_len > 0 && (u.path[0] == '/' || u.path[0] == '?'));
  }
  for (uint64_t i = 0; i < u.path_len; i++) fuzz::trap_unless(u.path[i] != '#');
}

bool same(const url::Url& a, const url::Url& b) {
  return a.scheme_len == b.scheme_len && a.host_len == b.host_len && a.path_len == b.path_len &&
         a.port == b.port && a.no_authority == b.no_authority &&
         std::memcmp(a.scheme, b.scheme, a.scheme_len) == 0 &&
         std::memcmp(a.host, b.host, a.host_len) == 0 &&
         std::memcmp(a.path, b.path, a.path_len) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t split = data[0] % 2 ? 1 + (data[0] >> 1) % (size) : 0;
  if (split > size) split = size;
  const uint8_t* text = data + 1;
  size_t n = size - 1;
  url::Url base, u, again;
  url::url_new(&u);
  bool have_base = false;
  if (split > 0) {
    url::url_new(&base);
    have_base = url::url_parse(text, split - 1, &base);
    if (have_base) check_record(base);
    text += split - 1;
    n -= split - 1;
  }
  if (!url::url_parse_rel(have_base ? &base : nullptr, text, n, &u)) {
    fuzz::trap_unless(u.valid == 0);
    return 0;
  }
  check_record(u);
  rt::RtBuf out{};
  url::url_write(&u, &out);
  // The written text reads back as the same record, unless it is longer
  // than the parser takes (host and path together may exceed 2048 bytes).
  url::url_new(&again);
  if (out.len <= url::kPathCap) {
    fuzz::trap_unless(url::url_parse(out.data, out.len, &again));
    fuzz::trap_unless(same(u, again));
  }
  rt::buf_free(&out);
  return 0;
}
