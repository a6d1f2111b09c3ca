// Clipboard bitmaps and the PNG writer (see cfdib.h).
#include "window/clip/cfdib.h"

#include "paint/image/standin_png.h"
#include "std/compress/deflate.h"
#include "std/text/mem.h"

namespace cfdib {

static bool size_ok(uint64_t w, uint64_t h) {
  return w >= 1 && h >= 1 && w <= 16384 && h <= 16384 && w * h <= 100000000;
}

uint32_t rd32(const uint8_t* p, uint64_t off) {
  return static_cast<uint32_t>(p[off]) | (static_cast<uint32_t>(p[off + 1]) << 8) |
         (static_cast<uint32_t>(p[off + 2]) << 16) | (static_cast<uint32_t>(p[off + 3]) << 24);
}
uint32_t rd16(const uint8_t* p, uint64_t off) {
  return static_cast<uint32_t>(p[off]) | (static_cast<uint32_t>(p[off + 1]) << 8);
}
void put_le32(rt::RtBuf* out, uint32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                  static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  rt::buf_push_bytes(out, b, 4);
}
void put_le16(rt::RtBuf* out, uint32_t v) {
  uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  rt::buf_push_bytes(out, b, 2);
}
void put_be32(rt::RtBuf* out, uint32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  rt::buf_push_bytes(out, b, 4);
}

uint32_t mask_shift(uint32_t m) {
  if (m == 0) return 0;
  uint32_t s = 0;
  while (!(m & (1u << s))) ++s;
  return s;
}

uint32_t mask_bits(uint32_t m) {
  if (m == 0) return 0;
  uint32_t s = mask_shift(m);
  uint32_t k = 0;
  while (s + k < 32 && (m & (1u << (s + k)))) ++k;
  return k;
}

uint32_t chan8(uint32_t p, uint32_t m, uint32_t s, uint32_t k) {
  if (k == 0) return 0;
  uint64_t v = (p & m) >> s;
  if (k == 8) return v > 255 ? 255 : static_cast<uint32_t>(v);
  if (k == 32) return static_cast<uint32_t>(v >> 24);
  uint64_t mx = (uint64_t{1} << k) - 1;
  uint64_t r = (v * 255 + (mx >> 1)) / mx;
  // A mask whose bits are not one run can hold more than its width: clamp.
  return r > 255 ? 255 : static_cast<uint32_t>(r);
}

bool cf_dibv5_build(const uint8_t* rgba, uint64_t w, uint64_t h, rt::RtBuf* out) {
  if (!size_ok(w, h)) return false;
  put_le32(out, 124);
  put_le32(out, static_cast<uint32_t>(w));
  put_le32(out, static_cast<uint32_t>(h));
  put_le16(out, 1);
  put_le16(out, 32);
  put_le32(out, 3);
  put_le32(out, static_cast<uint32_t>(w * h * 4));
  put_le32(out, 3780);
  put_le32(out, 3780);
  put_le32(out, 0);
  put_le32(out, 0);
  put_le32(out, 0x00FF0000);
  put_le32(out, 0x0000FF00);
  put_le32(out, 0x000000FF);
  put_le32(out, 0xFF000000);
  put_le32(out, 0x73524742);
  for (int i = 0; i < 12; ++i) put_le32(out, 0);  // end points 36 bytes, gamma 12 bytes
  put_le32(out, 4);
  put_le32(out, 0);
  put_le32(out, 0);
  put_le32(out, 0);
  for (uint64_t y = h; y-- > 0;) {
    const uint8_t* row = rgba + y * w * 4;
    for (uint64_t x = 0; x < w; ++x) {
      uint8_t px[4] = {row[x * 4 + 2], row[x * 4 + 1], row[x * 4], row[x * 4 + 3]};
      rt::buf_push_bytes(out, px, 4);
    }
  }
  return true;
}

bool cf_dib_parse(const uint8_t* b, uint64_t len, rt::RtBuf* out, uint64_t* rw, uint64_t* rh) {
  out->len = 0;
  if (len < 40) return false;
  uint32_t hs = rd32(b, 0);
  if (hs != 40 && hs != 52 && hs != 56 && hs != 108 && hs != 124) return false;
  if (len < hs) return false;
  uint64_t w = rd32(b, 4);
  int32_t hsigned = static_cast<int32_t>(rd32(b, 8));
  bool top_down = hsigned < 0;
  uint64_t rows = top_down ? static_cast<uint64_t>(-static_cast<int64_t>(hsigned))
                           : static_cast<uint64_t>(hsigned);
  if (!size_ok(w, rows)) return false;
  uint32_t planes = rd16(b, 12), bpp = rd16(b, 14), comp = rd32(b, 16);
  if (planes != 1 || (bpp != 8 && bpp != 24 && bpp != 32)) return false;
  if (comp != 0 && comp != 3 && comp != 6) return false;
  if ((comp == 3 || comp == 6) && bpp != 32) return false;
  uint32_t rm, gm, bm, am;
  uint64_t table;
  if (comp == 0) {
    rm = 0x00FF0000;
    gm = 0x0000FF00;
    bm = 0x000000FF;
    am = 0xFF000000;
    table = hs;
  } else if (hs == 40) {
    uint64_t need = comp == 3 ? 52 : 56;
    if (len < need) return false;
    rm = rd32(b, 40);
    gm = rd32(b, 44);
    bm = rd32(b, 48);
    am = comp == 6 ? rd32(b, 52) : 0;
    table = need;
  } else {
    rm = rd32(b, 40);
    gm = rd32(b, 44);
    bm = rd32(b, 48);
    am = hs >= 56 ? rd32(b, 52) : 0;
    table = hs;
  }
  uint64_t entries = 0;
  if (bpp == 8) {
    uint32_t used = rd32(b, 32);
    entries = (used >= 1 && used <= 256) ? used : 256;
  }
  uint64_t pix = table + 4 * entries;
  uint64_t stride = ((w * bpp + 31) / 32) * 4;
  if (len < pix || (len - pix) / stride < rows) return false;
  rt::buf_grow(out, w * rows * 4);
  if (out->cap < w * rows * 4) return false;
  uint32_t rs = mask_shift(rm), rk = mask_bits(rm);
  uint32_t gs = mask_shift(gm), gk = mask_bits(gm);
  uint32_t bs = mask_shift(bm), bk = mask_bits(bm);
  uint32_t as = mask_shift(am), ak = mask_bits(am);
  bool any_alpha = false;
  uint8_t* o = out->data;
  for (uint64_t y = 0; y < rows; ++y) {
    uint64_t stored = top_down ? y : rows - 1 - y;
    const uint8_t* row = b + pix + stored * stride;
    for (uint64_t x = 0; x < w; ++x) {
      uint8_t* px = o + (y * w + x) * 4;
      if (bpp == 32) {
        uint32_t p = rd32(row, x * 4);
        px[0] = static_cast<uint8_t>(chan8(p, rm, rs, rk));
        px[1] = static_cast<uint8_t>(chan8(p, gm, gs, gk));
        px[2] = static_cast<uint8_t>(chan8(p, bm, bs, bk));
        px[3] = am ? static_cast<uint8_t>(chan8(p, am, as, ak)) : 255;
        if (px[3]) any_alpha = true;
      } else if (bpp == 24) {
        px[0] = row[x * 3 + 2];
        px[1] = row[x * 3 + 1];
        px[2] = row[x * 3];
        px[3] = 255;
      } else {
        uint64_t idx = row[x];
        if (idx >= entries) idx = 0;
        const uint8_t* e = b + table + 4 * idx;
        px[0] = e[2];
        px[1] = e[1];
        px[2] = e[0];
        px[3] = 255;
      }
    }
  }
  out->len = w * rows * 4;
  if (am == 0 || !any_alpha) {
    for (uint64_t i = 0; i < w * rows; ++i) o[i * 4 + 3] = 255;
  }
  *rw = w;
  *rh = rows;
  return true;
}

bool cf_dibv5_from_png(const uint8_t* data, uint64_t n, rt::RtBuf* out) {
  png::DecodedImage img{};
  bool ok =
      png::decode_png(data, n, &img) && cf_dibv5_build(img.pixels, img.width, img.height, out);
  png::decoded_free(&img);
  return ok;
}

bool cf_png_from_dib(const uint8_t* block, uint64_t length, rt::RtBuf* out) {
  rt::RtBuf px;
  rt::buf_new(&px);
  uint64_t w = 0, h = 0;
  if (!cf_dib_parse(block, length, &px, &w, &h)) {
    rt::buf_free(&px);
    return false;
  }
  bool ok = cf_png_encode_rgba(px.data, w, h, out);
  rt::buf_free(&px);
  return ok;
}

void png_chunk(rt::RtBuf* out, const char* type, const uint8_t* data, uint64_t n) {
  put_be32(out, static_cast<uint32_t>(n));
  uint64_t start = out->len;
  rt::buf_grow(out, out->len + 4 + n + 4);
  rt::buf_push_bytes(out, type, 4);
  if (n) rt::buf_push_bytes(out, data, n);
  uint64_t covered = out->len >= start ? out->len - start : 0;
  put_be32(out, deflate::crc32(out->data + start, covered));
}

bool cf_png_encode_rgba(const uint8_t* rgba, uint64_t w, uint64_t h, rt::RtBuf* out) {
  if (!size_ok(w, h)) return false;
  uint64_t row = w * 4;
  rt::RtBuf f;
  rt::buf_new(&f);
  rt::buf_grow(&f, (row + 1) * h);
  if (f.cap < (row + 1) * h) {
    rt::buf_free(&f);
    return false;
  }
  for (uint64_t y = 0; y < h; ++y) {
    const uint8_t* src = rgba + y * row;
    uint8_t* dst = f.data + y * (row + 1);
    dst[0] = 1;
    for (uint64_t i = 0; i < row; ++i) {
      dst[1 + i] = static_cast<uint8_t>(src[i] - (i >= 4 ? src[i - 4] : 0));
    }
  }
  f.len = (row + 1) * h;
  rt::RtBuf z;
  rt::buf_new(&z);
  deflate::FlateResult r = deflate::zlib_compress(f.data, f.len, 6, &z);
  rt::buf_free(&f);
  if (r.status != deflate::FLATE_OK || z.len == 0) {
    rt::buf_free(&z);
    return false;
  }
  static const uint8_t kSig[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  rt::buf_push_bytes(out, kSig, 8);
  rt::RtBuf ihdr;
  rt::buf_new(&ihdr);
  put_be32(&ihdr, static_cast<uint32_t>(w));
  put_be32(&ihdr, static_cast<uint32_t>(h));
  uint8_t rest[5] = {8, 6, 0, 0, 0};
  rt::buf_push_bytes(&ihdr, rest, 5);
  png_chunk(out, "IHDR", ihdr.data, ihdr.len);
  png_chunk(out, "IDAT", z.data, z.len);
  png_chunk(out, "IEND", nullptr, 0);
  rt::buf_free(&ihdr);
  rt::buf_free(&z);
  return true;
}

}  // namespace cfdib
