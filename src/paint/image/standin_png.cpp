// Stand-in PNG decoding (see standin_png.h).
#include "paint/image/standin_png.h"

#include <cstring>

#include "lib/gc/rt.h"
#include "std/compress/deflate.h"
#include "std/text/mem.h"

namespace png {

static uint32_t be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

static uint8_t paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = p > a ? p - a : a - p;
  int pb = p > b ? p - b : b - p;
  int pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

bool decode_png(const uint8_t* d, uint64_t n, DecodedImage* img) {
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n < 8 || memcmp(d, kSig, 8) != 0) return false;
  uint64_t p = 8;
  uint32_t w = 0, h = 0;
  uint8_t depth = 0, type = 0, interlace = 0;
  uint8_t palette[256 * 4];
  uint32_t pal_n = 0;
  memset(palette, 0xFF, sizeof palette);
  rt::RtBuf z;
  rt::buf_new(&z);
  bool ended = false;
  while (p + 12 <= n) {
    uint32_t len = be32(d + p);
    if (len > n - p - 12) break;
    const uint8_t* t = d + p + 4;
    const uint8_t* body = d + p + 8;
    if (memcmp(t, "IHDR", 4) == 0 && len >= 13) {
      w = be32(body);
      h = be32(body + 4);
      depth = body[8];
      type = body[9];
      interlace = body[12];
    } else if (memcmp(t, "PLTE", 4) == 0) {
      pal_n = len / 3 > 256 ? 256 : len / 3;
      for (uint32_t i = 0; i < pal_n; ++i) {
        palette[i * 4] = body[i * 3];
        palette[i * 4 + 1] = body[i * 3 + 1];
        palette[i * 4 + 2] = body[i * 3 + 2];
      }
    } else if (memcmp(t, "tRNS", 4) == 0 && type == 3) {
      for (uint32_t i = 0; i < len && i < 256; ++i) palette[i * 4 + 3] = body[i];
    } else if (memcmp(t, "IDAT", 4) == 0) {
      rt::buf_push_bytes(&z, body, len);
    } else if (memcmp(t, "IEND", 4) == 0) {
      ended = true;
      break;
    }
    p += 12 + len;
  }
  uint32_t channels = type == 0   ? 1
                      : type == 2 ? 3
                      : type == 3 ? 1
                      : type == 4 ? 2
                      : type == 6 ? 4
                                  : 0;
  bool good = ended && w >= 1 && h >= 1 && w <= 16384 && h <= 16384 &&
              static_cast<uint64_t>(w) * h <= 100000000 && depth == 8 && channels && !interlace &&
              (type != 3 || pal_n > 0);
  rt::RtBuf raw;
  rt::buf_new(&raw);
  uint64_t row = static_cast<uint64_t>(w) * channels;
  if (good) {
    deflate::FlateResult r = deflate::zlib_decompress(z.data, z.len, &raw);
    good = r.status == deflate::FLATE_OK && raw.len >= (row + 1) * h;
  }
  rt::buf_free(&z);
  if (!good) {
    rt::buf_free(&raw);
    return false;
  }
  uint64_t bytes = static_cast<uint64_t>(w) * h * 4;
  auto* out = static_cast<uint8_t*>(mem::heap_alloc(bytes));
  if (!out) {
    rt::buf_free(&raw);
    return false;
  }
  uint8_t* prev = nullptr;
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* line = raw.data + y * (row + 1);
    uint8_t f = line[0];
    uint8_t* cur = line + 1;
    for (uint64_t i = 0; i < row; ++i) {
      int a = i >= channels ? cur[i - channels] : 0;
      int b = prev ? prev[i] : 0;
      int c = (prev && i >= channels) ? prev[i - channels] : 0;
      switch (f) {
        case 1:
          cur[i] = static_cast<uint8_t>(cur[i] + a);
          break;
        case 2:
          cur[i] = static_cast<uint8_t>(cur[i] + b);
          break;
        case 3:
          cur[i] = static_cast<uint8_t>(cur[i] + (a + b) / 2);
          break;
        case 4:
          cur[i] = static_cast<uint8_t>(cur[i] + paeth(a, b, c));
          break;
        default:
          break;
      }
    }
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* o = out + (static_cast<uint64_t>(y) * w + x) * 4;
      const uint8_t* s = cur + static_cast<uint64_t>(x) * channels;
      switch (type) {
        case 0:
          o[0] = o[1] = o[2] = s[0];
          o[3] = 255;
          break;
        case 2:
          o[0] = s[0];
          o[1] = s[1];
          o[2] = s[2];
          o[3] = 255;
          break;
        case 3:
          memcpy(o, palette + 4 * s[0], 4);
          break;
        case 4:
          o[0] = o[1] = o[2] = s[0];
          o[3] = s[1];
          break;
        default:
          memcpy(o, s, 4);
          break;
      }
    }
    prev = cur;
  }
  rt::buf_free(&raw);
  img->pixels = out;
  img->width = w;
  img->height = h;
  img->byte_size = bytes;
  img->ok = 1;
  img->lazy = nullptr;
  return true;
}

void decoded_free(DecodedImage* image) {
  if (image->pixels) mem::heap_free(image->pixels, image->byte_size);
  if (image->lazy) mem::heap_free(image->lazy, image->lazy[0]);
  *image = DecodedImage{};
}

}  // namespace png
