// Typed address-field text into an address (see address.h).
#include "browser/host/base/address.h"

#include <cstring>

#include "browser/host/base/helpers.h"
#include "browser/host/standin/profile_standin.h"

namespace tavrel_app {

const char kSearchHtml[] = "https://html.suchen.example/html/?q=%s";
static_assert(sizeof kSearchHtml - 1 == 38);

namespace {

constexpr uint64_t kWork = 900;

bool delim(uint8_t c) {
  return c == ':' || c == '/' || c == '?' || c == '#';
}

}  // namespace

bool adr_empty(uint8_t c) {
  return c == ' ' || c == 9 || c == 10 || c == 13;
}

bool address_is_search(const uint8_t* text, uint64_t n) {
  bool found_delim = false, dot = false;
  for (uint64_t i = 0; i < n; ++i) {
    uint8_t c = text[i];
    if (adr_empty(c)) return true;
    if (!found_delim) {
      if (delim(c)) {
        found_delim = true;
      } else if (c == '.') {
        dot = true;
      }
    }
  }
  if (found_delim || dot) return false;
  if (n == 9 && word_at(text, 0, n, "localhost", 9)) return false;
  return true;
}

void search_encoded(const uint8_t* text, uint64_t n, mem::MemBuf* out) {
  static const char kHex[] = "0123456789ABCDEF";
  for (uint64_t i = 0; i < n; ++i) {
    uint8_t c = text[i];
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      mem::buf_push(out, c);
    } else if (c == ' ') {
      mem::buf_push(out, '+');
    } else {
      mem::buf_push(out, '%');
      mem::buf_push(out, static_cast<uint8_t>(kHex[c >> 4]));
      mem::buf_push(out, static_cast<uint8_t>(kHex[c & 15]));
    }
  }
}

void search_address(const uint8_t* text, uint64_t n, mem::MemBuf* out) {
  const uint8_t* t = nullptr;
  uint64_t tn = 0;
  if (settings != nullptr) {
    t = settings->search;
    tn = settings->search_len < sizeof settings->search ? settings->search_len
                                                        : sizeof settings->search;
  }
  uint64_t dn = sizeof kDefaultSearch - 1;
  if (tn == dn && std::memcmp(t, kDefaultSearch, dn) == 0) tn = 0;
  if (tn == 0) {
    t = reinterpret_cast<const uint8_t*>(kSearchHtml);
    tn = sizeof kSearchHtml - 1;
  }
  for (uint64_t i = 0; i + 1 < tn; ++i) {
    if (t[i] == '%' && t[i + 1] == 's') {
      buf_append_bulk(out, t, i);
      search_encoded(text, n, out);
      buf_append_bulk(out, t + i + 2, tn - i - 2);
      return;
    }
  }
  buf_append_bulk(out, t, tn);
  search_encoded(text, n, out);
}

bool address_amend(mem::MemBuf* address) {
  uint64_t n = address->len;
  if (n == 0 || n >= 901) return false;
  const uint8_t* p = address->data;
  uint64_t a = 0, e = n;
  while (a < e && adr_empty(p[a])) ++a;
  while (e > a && adr_empty(p[e - 1])) --e;
  bool trimmed = a != 0 || e != n;
  uint8_t work[kWork];
  n = e - a;
  if (trimmed) {
    std::memmove(address->data, p + a, n);
    address->len = n;
    if (n == 0) return true;
  }
  p = address->data;
  for (uint64_t k = 0; k + 2 < n; ++k) {
    if (p[k] == '/') break;
    if (p[k] == ':' && p[k + 1] == '/' && p[k + 2] == '/') return false;
  }
  uint64_t first = 0;
  while (first < n && !delim(p[first])) ++first;
  if (first < n && p[first] == ':' && first + 1 < n &&
      !(p[first + 1] >= '0' && p[first + 1] <= '9'))
    return false;
  std::memcpy(work, p, n);
  address->len = 0;
  if (address_is_search(work, n)) {
    search_address(work, n, address);
    return true;
  }
  uint64_t host = first;  // bytes before the first delimiter
  bool plain = false;
  bool has_dot = false;
  for (uint64_t i = 0; i < host; ++i) has_dot = has_dot || work[i] == '.';
  if (!has_dot) plain = true;
  if (host > 0 && ((work[0] >= '0' && work[0] <= '9') || work[0] == '[')) plain = true;
  if (host >= 6 && word_at(work, host - 6, host, ".local", 6)) plain = true;
  lit(address, plain ? "http://" : "https://");
  buf_append_bulk(address, work, n);
  return true;
}

}  // namespace tavrel_app
