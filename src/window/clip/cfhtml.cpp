// CF_HTML documents (see cfhtml.h).
#include "window/clip/cfhtml.h"

#include <cstring>

namespace cfhtml {

void cf_put(rt::RtBuf* out, const void* bytes, uint64_t n) {
  rt::buf_push_bytes(out, bytes, n);
}
void cf_crlf(rt::RtBuf* out) {
  cf_put(out, "\r\n", 2);
}

void cf_dec10(rt::RtBuf* out, uint64_t value) {
  char d[10];
  for (int i = 9; i >= 0; --i) {
    d[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  cf_put(out, d, 10);
}

static void text(rt::RtBuf* out, const char* s) {
  cf_put(out, s, strlen(s));
}

void cf_html_build(const uint8_t* fragment, uint64_t n, rt::RtBuf* out) {
  text(out, "Version:0.9");
  cf_crlf(out);
  text(out, "StartHTML:");
  cf_dec10(out, 105);
  cf_crlf(out);
  text(out, "EndHTML:");
  cf_dec10(out, n + 173);
  cf_crlf(out);
  text(out, "StartFragment:");
  cf_dec10(out, 139);
  cf_crlf(out);
  text(out, "EndFragment:");
  cf_dec10(out, n + 139);
  cf_crlf(out);
  text(out, "<html><body>");
  cf_crlf(out);
  text(out, "<!--StartFragment-->");
  cf_put(out, fragment, n);
  text(out, "<!--EndFragment-->");
  cf_crlf(out);
  text(out, "</body></html>");
}

int64_t cf_hdr(const uint8_t* block, uint64_t length, const char* key, uint64_t key_length) {
  uint64_t limit = length < 400 ? length : 400;
  for (uint64_t i = 0;; ++i) {
    if (i + key_length >= limit) return -1;
    if (memcmp(block + i, key, key_length) != 0) continue;
    if (i != 0 && block[i - 1] != '\n') continue;
    uint64_t p = i + key_length;
    int64_t value = 0;
    bool any = false;
    while (p < limit && block[p] >= '0' && block[p] <= '9') {
      int64_t d = block[p] - '0';
      if (value > (INT64_MAX - d) / 10) return -1;
      value = value * 10 + d;
      any = true;
      ++p;
    }
    return any ? value : -1;
  }
}

int64_t cf_find(const uint8_t* block, uint64_t length, const char* needle, uint64_t needle_length,
                uint64_t start) {
  for (uint64_t i = start; i + needle_length <= length; ++i) {
    if (memcmp(block + i, needle, needle_length) == 0) return static_cast<int64_t>(i);
  }
  return -1;
}

bool cf_html_extract(const uint8_t* block, uint64_t size, rt::RtBuf* out) {
  uint64_t n = size;
  while (n > 0 && block[n - 1] == 0) --n;
  int64_t sf = cf_hdr(block, n, "StartFragment:", 14);
  int64_t ef = cf_hdr(block, n, "EndFragment:", 12);
  if (sf >= 0 && ef >= sf && static_cast<uint64_t>(ef) <= n) {
    cf_put(out, block + sf, static_cast<uint64_t>(ef - sf));
    return true;
  }
  int64_t sh = cf_hdr(block, n, "StartHTML:", 10);
  int64_t eh = cf_hdr(block, n, "EndHTML:", 8);
  if (sh >= 0 && eh > sh && static_cast<uint64_t>(eh) <= n) {
    cf_put(out, block + sh, static_cast<uint64_t>(eh - sh));
    return true;
  }
  int64_t a = cf_find(block, n, "<!--StartFragment-->", 20, 0);
  if (a < 0) return false;
  int64_t b = cf_find(block, n, "<!--EndFragment-->", 18, static_cast<uint64_t>(a) + 20);
  if (b < 0) return false;
  cf_put(out, block + a + 20, static_cast<uint64_t>(b - a - 20));
  return true;
}

uint64_t cf_png_exact_len(const uint8_t* block, uint64_t size) {
  if (size < 20 || block[0] != 0x89 || block[1] != 0x50 || block[2] != 0x4E || block[3] != 0x47) {
    return 0;
  }
  uint64_t p = 8;
  for (;;) {
    if (p + 12 > size) return 0;
    uint64_t len = (static_cast<uint64_t>(block[p]) << 24) |
                   (static_cast<uint64_t>(block[p + 1]) << 16) |
                   (static_cast<uint64_t>(block[p + 2]) << 8) | block[p + 3];
    if (len > size || p + 12 + len > size) return 0;
    if (memcmp(block + p + 4, "IEND", 4) == 0) return p + 12 + len;
    p += 12 + len;
  }
}

}  // namespace cfhtml
