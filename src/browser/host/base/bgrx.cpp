// Canvas pixels into BGRX rows (see bgrx.h).
#include "browser/host/base/bgrx.h"

#include <cstring>

#include "browser/app/app_state.h"

namespace tavrel_app {

namespace {

inline uint32_t one(uint32_t p) {
  return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

// The buffer holding exactly n bytes; false when it cannot grow.
bool sized(mem::MemBuf* b, uint64_t n) {
  if (b->cap < n) mem::buf_grow(b, n);
  if (b->cap < n) return false;
  b->len = n;
  return true;
}

void fill_words(uint32_t* dst, uint64_t n, uint32_t fill) {
  uint32_t w = fill & 0xFFFFFF;
  for (uint64_t i = 0; i < n; ++i) dst[i] = w;
}

// Pixel by pixel through canvas_get; outside the canvas the fill colour.
void slow_row(const canvas::Canvas* c, uint32_t* dst, uint64_t x0, uint64_t y, uint64_t n,
              uint32_t fill) {
  uint64_t w = canvas::canvas_width(c), h = canvas::canvas_height(c);
  for (uint64_t j = 0; j < n; ++j) {
    uint64_t x = x0 + j;
    dst[j] = (x < w && y < h) ? canvas::canvas_get(c, x, y) & 0xFFFFFF : fill & 0xFFFFFF;
  }
}

bool has_pixels(const canvas::Canvas* c) {
  return c != nullptr && c->pixels != nullptr && c->width != 0 && c->height != 0;
}

}  // namespace

void row_to_bgrx(const uint32_t* src, uint32_t* dst, uint64_t n) {
  uint64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t a = src[i], b = src[i + 1], c = src[i + 2], d = src[i + 3];
    dst[i] = ((a << 16) & 0x00FF0000u) | (a & 0x0000FF00u) | ((a >> 16) & 0x000000FFu);
    dst[i + 1] = ((b << 16) & 0x00FF0000u) | (b & 0x0000FF00u) | ((b >> 16) & 0x000000FFu);
    dst[i + 2] = ((c << 16) & 0x00FF0000u) | (c & 0x0000FF00u) | ((c >> 16) & 0x000000FFu);
    dst[i + 3] = ((d << 16) & 0x00FF0000u) | (d & 0x0000FF00u) | ((d >> 16) & 0x000000FFu);
  }
  for (; i < n; ++i) dst[i] = one(src[i]);
}

void to_bgrx_window(const canvas::Canvas* c, mem::MemBuf* buf, uint64_t x0, uint64_t y0,
                    uint64_t width, uint64_t height, uint32_t fill) {
  if (width != 0 && height > UINT64_MAX / 4 / width) return;
  if (!sized(buf, width * height * 4)) return;
  uint32_t* out = reinterpret_cast<uint32_t*>(buf->data);
  bool fast = app.fastbgrx != 0;
  uint64_t cw = c == nullptr ? 0 : c->width, ch = c == nullptr ? 0 : c->height;
  for (uint64_t i = 0; i < height; ++i) {
    uint32_t* dst = out + i * width;
    uint64_t y = y0 + i;
    if (!fast) {
      if (c == nullptr) {
        fill_words(dst, width, fill);
      } else {
        slow_row(c, dst, x0, y, width, fill);
      }
      continue;
    }
    if (y < ch && x0 < cw && has_pixels(c)) {
      uint64_t n = width < cw - x0 ? width : cw - x0;
      row_to_bgrx(c->pixels + y * cw + x0, dst, n);
      fill_words(dst + n, width - n, fill);
    } else {
      fill_words(dst, width, fill);
    }
  }
}

void to_bgrx_part(const canvas::Canvas* c, mem::MemBuf* buf, uint64_t width, uint64_t height,
                  uint32_t fill) {
  to_bgrx_window(c, buf, 0, 0, width, height, fill);
}

void to_bgrx(const canvas::Canvas* c, mem::MemBuf* buf, uint64_t y0, uint64_t rows, uint32_t fill) {
  uint64_t w = c == nullptr ? 0 : canvas::canvas_width(c);
  if (w != 0 && rows > UINT64_MAX / 4 / w) return;
  if (!sized(buf, w * rows * 4)) return;
  uint32_t* out = reinterpret_cast<uint32_t*>(buf->data);
  for (uint64_t i = 0; i < rows; ++i) slow_row(c, out + i * w, 0, y0 + i, w, fill);
}

void to_bgrx_stripes(const canvas::Canvas* c, mem::MemBuf* buf, uint64_t y0, uint64_t y1,
                     uint32_t fill) {
  if (c == nullptr) return;
  uint64_t w = canvas::canvas_width(c), h = canvas::canvas_height(c);
  if (w != 0 && y1 > UINT64_MAX / 4 / w) return;
  if (buf->len < y1 * w * 4) return;
  uint32_t* out = reinterpret_cast<uint32_t*>(buf->data);
  bool fast = app.fastbgrx != 0 && has_pixels(c);
  for (uint64_t r = y0; r < y1; ++r) {
    uint32_t* dst = out + r * w;
    if (r >= h) {
      fill_words(dst, w, fill);
    } else if (fast) {
      row_to_bgrx(c->pixels + r * w, dst, w);
    } else {
      slow_row(c, dst, 0, r, w, fill);
    }
  }
}

void bgrx_rollen(mem::MemBuf* buf, uint64_t width, uint64_t rows, int64_t dy) {
  uint64_t h =
      dy < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(dy) : static_cast<uint64_t>(dy);
  if (h == 0 || h >= rows) return;
  uint64_t row_bytes = width * 4;
  if (width != 0 && rows > UINT64_MAX / row_bytes) return;
  if (buf->len < rows * row_bytes) return;
  uint64_t n = (rows - h) * row_bytes;
  uint8_t* base = buf->data;
  if (dy > 0) {
    uint8_t* dst = base;
    const uint8_t* src = base + h * row_bytes;
    uint64_t i = 0;
    for (; i + 8 <= n; i += 8) std::memcpy(dst + i, src + i, 8);
    for (; i < n; ++i) dst[i] = src[i];
  } else {
    uint8_t* dst = base + h * row_bytes;
    const uint8_t* src = base;
    uint64_t i = n;
    for (; i >= 8; i -= 8) std::memcpy(dst + i - 8, src + i - 8, 8);
    for (; i > 0; --i) dst[i - 1] = src[i - 1];
  }
}

}  // namespace tavrel_app
