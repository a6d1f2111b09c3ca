// STAND-IN page resources and favicon decoders (see res_standin.h).
#include "browser/host/standin/res_standin.h"

#include <cstring>

#include "html/encoding/charset.h"
#include "html/encoding/encoding.h"

namespace {

uint8_t low(uint8_t c) {
  return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c;
}

bool at(const uint8_t* b, uint64_t n, uint64_t i, const char* w) {
  for (uint64_t k = 0; w[k] != 0; ++k) {
    if (i + k >= n || low(b[i + k]) != static_cast<uint8_t>(w[k])) return false;
  }
  return true;
}

// True when the bytes are well-formed UTF-8 (RFC 3629: no overlong forms,
// no surrogates, nothing past U+10FFFF).
bool valid_utf8(const uint8_t* b, uint64_t n) {
  uint64_t i = 0;
  while (i < n) {
    uint8_t c = b[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    uint64_t k = 0;
    uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      k = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      k = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      k = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (n - i <= k) return false;
    if (b[i + 1] < lo || b[i + 1] > hi) return false;
    for (uint64_t j = 2; j <= k; ++j) {
      if ((b[i + j] & 0xC0) != 0x80) return false;
    }
    i += k + 1;
  }
  return true;
}

}  // namespace

namespace transcode {

uint32_t transcode_k(mem::MemBuf* body, const mem::MemBuf* content_type) {
  const uint8_t* d = body->data;
  uint64_t n = body->len;
  uint32_t id = encoding::bom_encoding(d, n);  // 1-3 agree with html/charset
  bool bom = id != 0;
  if (id == 0 && content_type != nullptr && content_type->len != 0) {
    uint64_t s = 0, e = 0;
    if (encoding::header_label_range(content_type->data, content_type->len, &s, &e)) {
      uint32_t c = charset::encoding_from_label(content_type->data, s, e);
      if (c != charset::kNone && c != 0) id = c;
    }
  }
  if (id == 0) {
    uint64_t s = 0, e = 0;
    if (encoding::prescan_meta_label_range(d, n, &s, &e)) {
      uint32_t c = charset::encoding_from_label(d, s, e);
      if (c != charset::kNone && c != 0) id = (c == 2 || c == 3) ? 1 : c;
    }
  }
  if (id == 0) id = valid_utf8(d, n) ? 1 : 22;  // windows-1252
  if (id == 1) {
    if (bom && n >= 3) {
      std::memmove(body->data, body->data + 3, n - 3);
      body->len = n - 3;
    }
    return 1;
  }
  mem::CpBuf cps;
  mem::cp_new(&cps);
  charset::encoding_decode(id, d, n, bom, &cps);
  mem::MemBuf out;
  mem::buf_new(&out);
  mem::buf_grow(&out, cps.len + cps.len / 2 + 16);
  uint8_t u[4];
  for (uint64_t i = 0; i < cps.len; ++i) {
    uint32_t k = charset::utf8_put(cps.data[i] > 0x10FFFF ? 0xFFFD : cps.data[i], u);
    for (uint32_t j = 0; j < k; ++j) mem::buf_push(&out, u[j]);
  }
  mem::cp_free(&cps);
  mem::buf_free(body);
  *body = out;
  return id;
}

}  // namespace transcode

namespace prescan {
uint64_t prescan_run(http::HttpClient*, const mem::MemBuf*, const mem::MemBuf*) {
  return 0;
}
}  // namespace prescan

namespace ico {
bool ico_sniff(const uint8_t* b, uint64_t n) {
  return n >= 6 && b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0;
}
bool decode_ico(const uint8_t*, uint64_t, image::DecodedImage*) {
  return false;
}
bool bmp_sniff(const uint8_t* b, uint64_t n) {
  return n >= 14 && b[0] == 'B' && b[1] == 'M';
}
bool bmp_core(const uint8_t*, uint64_t, image::DecodedImage*) {
  return false;
}
}  // namespace ico

namespace webp {
bool decode_webp(const uint8_t*, uint64_t, image::DecodedImage*) {
  return false;
}
}  // namespace webp

namespace avif {
bool avif_sniff(const uint8_t* b, uint64_t n) {
  return n >= 12 && std::memcmp(b + 4, "ftypavif", 8) == 0;
}
}  // namespace avif

namespace avifdec {
bool decode_avif(const uint8_t*, uint64_t, image::DecodedImage*) {
  return false;
}
}  // namespace avifdec

namespace image {
bool ist_svg(const uint8_t* b, uint64_t n) {
  uint64_t lim = n < 1024 ? n : 1024;
  for (uint64_t i = 0; i + 4 <= lim; ++i) {
    if (at(b, lim, i, "<svg")) return true;
  }
  return false;
}
bool svg_to_image_big(const uint8_t*, uint64_t, DecodedImage*, uint32_t, uint64_t, uint64_t) {
  return false;
}
}  // namespace image
