// Scaled copies of images in one module-wide cache of 48 entries under a
// 48 MiB budget with least-recently-used replacement: plain copies (box
// filter for strong reductions, two-tap mixing otherwise) and mip-sampled
// copies for one exact sub-pixel placement. A copy is found by the image
// record, its pixel block, the source and destination keys and a content
// hash of sixteen sampled pixels.
#include "breath/breath.h"
#include "paint/display/cvreg.h"
#include "paint/display/frreg.h"
#include "paint/painter/painter.h"
#include "std/text/mem.h"

namespace painter {

namespace {

uint64_t ic_img[kIcEntries];
uint64_t ic_pix[kIcEntries];
uint64_t ic_src[kIcEntries];
uint64_t ic_dst[kIcEntries];
uint64_t ic_hash[kIcEntries];
uint32_t* ic_buf[kIcEntries];
uint64_t ic_len[kIcEntries];
uint64_t ic_used[kIcEntries];
uint64_t ic_clock = 0, ic_bytes = 0, ic_hits = 0, ic_misses = 0;

uint64_t byte_at(uint32_t v, uint32_t shift) {
  return (v >> shift) & 255;
}

int64_t floor_i(double v) {
  if (v != v) return 0;
  if (v > 9e15) return static_cast<int64_t>(9e15);
  if (v < -9e15) return static_cast<int64_t>(-9e15);
  auto t = static_cast<int64_t>(v);
  return v < static_cast<double>(t) ? t - 1 : t;
}

// The image's pixel words when its block holds iw x ih of them.
const uint32_t* words_of(const DecodedImage* img, uint64_t iw, uint64_t ih) {
  if (img == nullptr || img->pixels == nullptr || iw == 0 || ih == 0) return nullptr;
  if (iw > img->byte_size / 4 / ih) return nullptr;
  return reinterpret_cast<const uint32_t*>(img->pixels);
}

bool admitted(const DecodedImage* img, uint64_t w, uint64_t h) {
  if (painter_imgcache_on() == 0 || w == 0 || h == 0) return false;
  if (w > kIcMaxPixels / h) return false;
  if (cvreg::cvreg_is_canvas(img)) return false;
  if (frreg::frreg_count() != 0 && frreg::frreg_is_frame(img)) return false;
  return true;
}

// Looks the keys up; on a hit returns the copy. A stale entry (same keys,
// other content) is dropped.
const uint32_t* lookup(uint64_t im, uint64_t pix, uint64_t src, uint64_t dst, uint64_t hash) {
  ++ic_clock;
  for (uint64_t i = 0; i < kIcEntries; ++i) {
    if (ic_buf[i] == nullptr || ic_img[i] != im || ic_pix[i] != pix || ic_src[i] != src ||
        ic_dst[i] != dst) {
      continue;
    }
    if (ic_hash[i] == hash) {
      ic_used[i] = ic_clock;
      ++ic_hits;
      return ic_buf[i];
    }
    ic_drop(i);
  }
  return nullptr;
}

// The least recently used entry holding a copy, lowest index on ties; -1.
int64_t oldest() {
  int64_t best = -1;
  for (uint64_t i = 0; i < kIcEntries; ++i) {
    if (ic_buf[i] == nullptr) continue;
    if (best < 0 || ic_used[i] < ic_used[best]) best = static_cast<int64_t>(i);
  }
  return best;
}

// Makes room for a copy of `bytes` and returns the entry to fill, -1 when
// the budget cannot be met.
int64_t make_room(uint64_t bytes) {
  while (ic_bytes + bytes > kIcBudget) {
    int64_t o = oldest();
    if (o < 0) return -1;
    ic_drop(static_cast<uint64_t>(o));
  }
  for (uint64_t i = 0; i < kIcEntries; ++i) {
    if (ic_buf[i] == nullptr) return static_cast<int64_t>(i);
  }
  int64_t o = oldest();
  if (o >= 0) ic_drop(static_cast<uint64_t>(o));
  return o;
}

void fill(uint64_t i, uint64_t im, uint64_t pix, uint64_t src, uint64_t dst, uint64_t hash,
          uint32_t* buf, uint64_t bytes) {
  ic_img[i] = im;
  ic_pix[i] = pix;
  ic_src[i] = src;
  ic_dst[i] = dst;
  ic_hash[i] = hash;
  ic_buf[i] = buf;
  ic_len[i] = bytes;
  ic_used[i] = ic_clock;
  ic_bytes += bytes;
}

// Two-tap mixing of a copy whose factors are both at most 2; false when
// the tap table cannot be allocated.
bool two_tap(const uint32_t* px, uint64_t iw, uint64_t ih, uint32_t* out, uint64_t W, uint64_t H,
             double sx, double sy) {
  uint64_t tb = W * sizeof(TapEntry);
  auto* taps = static_cast<TapEntry*>(mem::heap_alloc(tb));
  if (taps == nullptr) return false;
  for (uint64_t c = 0; c < W; ++c) {
    uint32_t w;
    tap_pair(iw, &taps[c].a, &taps[c].b, &w, (static_cast<double>(c) + 0.5) * sx, sx);
    taps[c].w = w;
  }
  for (uint64_t r = 0; r < H; ++r) {
    breath::breath_row_s(10);
    uint64_t ya, yb;
    uint32_t wy;
    tap_pair(ih, &ya, &yb, &wy, (static_cast<double>(r) + 0.5) * sy, sy);
    const uint32_t* A = px + ya * iw;
    const uint32_t* B = px + yb * iw;
    for (uint64_t c = 0; c < W; ++c) {
      const TapEntry& t = taps[c];
      auto wx = static_cast<uint32_t>(t.w);
      out[r * W + c] = mix4(A[t.a], A[t.b], B[t.a], B[t.b], wx * wy, (256 - wx) * wy,
                            wx * (256 - wy), (256 - wx) * (256 - wy));
    }
  }
  mem::heap_free(taps, tb);
  return true;
}

}  // namespace

uint64_t ic_sum(const uint32_t* px, uint64_t iw, uint64_t ih) {
  uint32_t h = 2166136261u;
  uint64_t n = iw * ih;
  for (uint64_t k = 0; k < 16; ++k) {
    uint64_t i = (n * k) >> 4;
    h = (h ^ px[i]) * 16777619u;
  }
  return h;
}

void ic_drop(uint64_t i) {
  if (i >= kIcEntries) return;
  if (ic_buf[i] != nullptr) {
    mem::heap_free(ic_buf[i], ic_len[i]);
    ic_bytes -= ic_len[i];
  }
  ic_img[i] = 0;
  ic_buf[i] = nullptr;
  ic_len[i] = 0;
}

uint32_t box_cell(const uint32_t* px, uint64_t iw, uint64_t x0, uint64_t x1, uint64_t y0,
                  uint64_t y1) {
  uint64_t SR = 0, SG = 0, SB = 0, SA = 0;
  for (uint64_t y = y0; y < y1; ++y) {
    for (uint64_t x = x0; x < x1; ++x) {
      uint32_t v = px[y * iw + x];
      uint64_t a = v >> 24;
      SR += byte_at(v, 0) * a;
      SG += byte_at(v, 8) * a;
      SB += byte_at(v, 16) * a;
      SA += a;
    }
  }
  uint64_t n = (x1 - x0) * (y1 - y0);
  if (SA == 0 || n == 0) return 0;
  uint64_t A = (SA + n / 2) / n;
  return static_cast<uint32_t>((A > 255 ? 255 : A) << 24 | (SB / SA) << 16 | (SG / SA) << 8 |
                               SR / SA);
}

void box_scale(const uint32_t* px, uint64_t iw, uint64_t ih, uint32_t* out, uint64_t W, uint64_t H,
               double sx, double sy) {
  auto span = [](uint64_t i, double s, uint64_t n, uint64_t* a, uint64_t* b) {
    int64_t lo = floor_i(static_cast<double>(i) * s);
    int64_t hi = floor_i(static_cast<double>(i + 1) * s);
    if (lo < 0) lo = 0;
    if (hi <= lo) hi = lo + 1;
    auto ulo = static_cast<uint64_t>(lo), uhi = static_cast<uint64_t>(hi);
    if (ulo >= n) ulo = n - 1;
    if (uhi > n) uhi = n;
    if (uhi <= ulo) uhi = ulo + 1;
    *a = ulo;
    *b = uhi;
  };
  for (uint64_t r = 0; r < H; ++r) {
    breath::breath_row_s(10);
    uint64_t y0, y1;
    span(r, sy, ih, &y0, &y1);
    for (uint64_t c = 0; c < W; ++c) {
      uint64_t x0, x1;
      span(c, sx, iw, &x0, &x1);
      out[r * W + c] = box_cell(px, iw, x0, x1, y0, y1);
    }
  }
}

void mip_down(const uint32_t* px, uint64_t w, uint64_t h, uint32_t* out) {
  uint64_t ow = w / 2, oh = h / 2;
  for (uint64_t j = 0; j < oh; ++j) {
    const uint32_t* a = px + 2 * j * w;
    const uint32_t* b = a + w;
    for (uint64_t i = 0; i < ow; ++i) {
      uint32_t v = 0;
      for (uint32_t shift = 0; shift < 32; shift += 8) {
        uint64_t s = byte_at(a[2 * i], shift) + byte_at(a[2 * i + 1], shift) +
                     byte_at(b[2 * i], shift) + byte_at(b[2 * i + 1], shift);
        v |= static_cast<uint32_t>(s >> 2) << shift;
      }
      out[j * ow + i] = v;
    }
  }
}

uint32_t skia_tap(const uint32_t* px, uint64_t w, uint64_t h, int64_t x0, int64_t y0, uint32_t qx,
                  uint32_t qy) {
  auto cl = [](int64_t v, uint64_t n) -> uint64_t {
    if (v < 0) return 0;
    return static_cast<uint64_t>(v) >= n ? n - 1 : static_cast<uint64_t>(v);
  };
  uint64_t ax = cl(x0, w), bx = cl(x0 + 1, w), ay = cl(y0, h), by = cl(y0 + 1, h);
  uint32_t p00 = px[ay * w + ax], p01 = px[ay * w + bx];
  uint32_t p10 = px[by * w + ax], p11 = px[by * w + bx];
  uint32_t w00 = (16 - qx) * (16 - qy), w01 = qx * (16 - qy), w10 = (16 - qx) * qy, w11 = qx * qy;
  if ((p00 >> 24) == 255 && (p01 >> 24) == 255 && (p10 >> 24) == 255 && (p11 >> 24) == 255) {
    uint32_t v = 0xFF000000u;
    for (uint32_t shift = 0; shift <= 16; shift += 8) {
      uint64_t s = byte_at(p00, shift) * w00 + byte_at(p01, shift) * w01 +
                   byte_at(p10, shift) * w10 + byte_at(p11, shift) * w11;
      v |= static_cast<uint32_t>(s >> 8) << shift;
    }
    return v;
  }
  return mix4(p00, p01, p10, p11, w00 * 256, w01 * 256, w10 * 256, w11 * 256);
}

const uint32_t* ic_get(const DecodedImage* img, uint64_t iw, uint64_t ih, uint64_t W, uint64_t H,
                       double sx, double sy) {
  if (!admitted(img, W, H)) return nullptr;
  const uint32_t* px = words_of(img, iw, ih);
  if (px == nullptr || iw > 0xFFFFFFFFu || ih > 0xFFFFFFFFu) return nullptr;
  uint64_t im = image::image_handle(img), pix = reinterpret_cast<uint64_t>(px);
  uint64_t src = iw << 32 | ih, dst = W << 32 | H;
  uint64_t hash = ic_sum(px, iw, ih);
  const uint32_t* hit = lookup(im, pix, src, dst, hash);
  if (hit != nullptr) return hit;
  ++ic_misses;
  uint64_t bytes = W * H * 4;
  int64_t slot = make_room(bytes);
  if (slot < 0) return nullptr;
  auto* buf = static_cast<uint32_t*>(mem::heap_alloc(bytes));
  if (buf == nullptr) return nullptr;
  if (sx > 2 || sy > 2) {
    box_scale(px, iw, ih, buf, W, H, sx, sy);
  } else if (!two_tap(px, iw, ih, buf, W, H, sx, sy)) {
    mem::heap_free(buf, bytes);
    return nullptr;
  }
  fill(static_cast<uint64_t>(slot), im, pix, src, dst, hash, buf, bytes);
  return buf;
}

const uint32_t* ic_get_skia(const DecodedImage* img, uint64_t iw, uint64_t ih, uint64_t tw,
                            uint64_t th, double fx, double fy, double dw, double dh) {
  if (!admitted(img, tw, th)) return nullptr;
  const uint32_t* px = words_of(img, iw, ih);
  if (px == nullptr || iw > 0xFFFFFFFFu || ih > 0xFFFFFFFFu || !(dw > 0) || !(dh > 0)) {
    return nullptr;
  }
  uint64_t im = image::image_handle(img), pix = reinterpret_cast<uint64_t>(px);
  uint64_t phx = static_cast<uint64_t>(floor_i(fx * 64)) & 63;
  uint64_t phy = static_cast<uint64_t>(floor_i(fy * 64)) & 63;
  uint64_t src = (iw << 32 | ih) + (phx << 51) + (phy << 57) + (uint64_t(1) << 63);
  double qw = dw * 4;
  uint64_t qwi = qw < 65535 ? static_cast<uint64_t>(qw) : 65535;
  uint64_t dst = (tw << 32 | th) + (qwi << 48);
  uint64_t hash = ic_sum(px, iw, ih);
  const uint32_t* hit = lookup(im, pix, src, dst, hash);
  if (hit != nullptr) return hit;
  ++ic_misses;
  uint64_t bytes = tw * th * 4;
  int64_t slot = make_room(bytes);
  if (slot < 0) return nullptr;
  auto* out = static_cast<uint32_t*>(mem::heap_alloc(bytes));
  if (out == nullptr) return nullptr;
  double rx = static_cast<double>(iw) / dw, ry = static_cast<double>(ih) / dh;
  double s = rx < ry ? rx : ry;
  // The chain of halved levels; only the two newest are held.
  const uint32_t* level = px;
  uint64_t lw = iw, lh = ih;
  uint32_t* held[2] = {nullptr, nullptr};
  uint64_t held_bytes[2] = {0, 0};
  int L = 0;
  while (s >= 2 && L < 8 && lw >= 2 && lh >= 2) {
    uint64_t nw = lw >> 1, nh = lh >> 1;
    uint64_t nb = nw * nh * 4;
    auto* next = static_cast<uint32_t*>(mem::heap_alloc(nb));
    if (next == nullptr) {
      for (int i = 0; i < 2; ++i) {
        if (held[i] != nullptr) mem::heap_free(held[i], held_bytes[i]);
      }
      mem::heap_free(out, bytes);
      return nullptr;
    }
    mip_down(level, lw, lh, next);
    if (held[0] != nullptr) mem::heap_free(held[0], held_bytes[0]);
    held[0] = held[1];
    held_bytes[0] = held_bytes[1];
    held[1] = next;
    held_bytes[1] = nb;
    level = next;
    lw = nw;
    lh = nh;
    s /= 2;
    ++L;
  }
  double m = 1;
  for (int i = 0; i < L; ++i) m *= 0.5;
  for (uint64_t r = 0; r < th; ++r) {
    breath::breath_row_s(10);
    double py = ((static_cast<double>(r) + 0.5) - fy) * ry * m - 0.5;
    int64_t y0 = floor_i(py);
    auto qy = static_cast<uint32_t>(floor_i((py - static_cast<double>(y0)) * 16) & 15);
    for (uint64_t c = 0; c < tw; ++c) {
      double pxf = ((static_cast<double>(c) + 0.5) - fx) * rx * m - 0.5;
      int64_t x0 = floor_i(pxf);
      int64_t q = floor_i((pxf - static_cast<double>(x0)) * 16);
      auto qx = static_cast<uint32_t>(q < 0 ? 0 : q > 15 ? 15 : q);
      out[r * tw + c] = skia_tap(level, lw, lh, x0, y0, qx, qy);
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (held[i] != nullptr) mem::heap_free(held[i], held_bytes[i]);
  }
  fill(static_cast<uint64_t>(slot), im, pix, src, dst, hash, out, bytes);
  return out;
}

uint64_t painter_imgcache_stat(uint32_t which) {
  if (which == 0) return ic_hits;
  if (which == 1) return ic_misses;
  return ic_bytes;
}

uint64_t ic_entries_used() {
  uint64_t n = 0;
  for (uint64_t i = 0; i < kIcEntries; ++i) n += ic_buf[i] != nullptr ? 1 : 0;
  return n;
}

}  // namespace painter
