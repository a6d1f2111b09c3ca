// Colour mixing and image sampling: straight and premultiplied two-colour
// interpolation, the alpha-weighted four-pixel mix, the two source taps of
// one destination pixel, and a supersampling bilinear sampler.
#include "paint/painter/painter.h"

namespace painter {

namespace {

uint32_t byte_at(uint32_t v, uint32_t shift) {
  return (v >> shift) & 255;
}

uint32_t clamp_byte(double v) {
  if (!(v > 0)) return 0;
  if (v > 255) return 255;
  return static_cast<uint32_t>(v);
}

int64_t floor_i(double v) {
  if (v != v) return 0;
  if (v > 9e15) return static_cast<int64_t>(9e15);
  if (v < -9e15) return static_cast<int64_t>(-9e15);
  auto t = static_cast<int64_t>(v);
  return v < static_cast<double>(t) ? t - 1 : t;
}

uint64_t clamp_index(int64_t i, uint64_t n) {
  if (i < 0 || n == 0) return 0;
  return static_cast<uint64_t>(i) >= n ? n - 1 : static_cast<uint64_t>(i);
}

}  // namespace

uint32_t chan(uint32_t c0, uint32_t shift, uint32_t c1, double t) {
  double b0 = byte_at(c0, shift), b1 = byte_at(c1, shift);
  return clamp_byte(b0 + (b1 - b0) * t);
}

uint32_t mix(uint32_t c0, uint32_t c1, double t) {
  return chan(c0, 24, c1, t) << 24 | chan(c0, 16, c1, t) << 16 | chan(c0, 8, c1, t) << 8 |
         chan(c0, 0, c1, t);
}

uint32_t mixp(uint32_t c0, uint32_t c1, double t) {
  uint32_t a0 = c0 >> 24, a1 = c1 >> 24;
  if (a0 == 255 && a1 == 255) return mix(c0, c1, t);
  double a = a0 + (static_cast<double>(a1) - a0) * t;
  if (!(a > 0)) return 0;
  uint32_t out = clamp_byte(a + 0.5) << 24;
  for (uint32_t shift = 0; shift <= 16; shift += 8) {
    double p0 = byte_at(c0, shift) * static_cast<double>(a0) / 255;
    double p1 = byte_at(c1, shift) * static_cast<double>(a1) / 255;
    double v = (p0 + (p1 - p0) * t) * 255 / a;
    double cv = !(v > 0) ? 0 : v > 255 ? 255 : v;
    out |= static_cast<uint32_t>(cv + 0.5) << shift;
  }
  return out;
}

double dkg(const Cmd* c) {
  return c->variant == 1 ? static_cast<double>(c->color >> 24) / 255.0 : 1.0;
}

uint32_t mix4(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t w0, uint32_t w1,
              uint32_t w2, uint32_t w3) {
  const uint32_t px[4] = {p0, p1, p2, p3};
  const uint32_t w[4] = {w0, w1, w2, w3};
  if ((p0 >> 24) == 255 && (p1 >> 24) == 255 && (p2 >> 24) == 255 && (p3 >> 24) == 255) {
    uint32_t out = 0xFF000000u;
    for (uint32_t shift = 0; shift <= 16; shift += 8) {
      uint32_t s = 0;
      for (int i = 0; i < 4; ++i) s += byte_at(px[i], shift) * w[i];
      out |= ((s + 32768) >> 16) << shift;
    }
    return out;
  }
  uint64_t k[4], K = 0;
  for (int i = 0; i < 4; ++i) {
    k[i] = static_cast<uint64_t>(px[i] >> 24) * w[i];
    K += k[i];
  }
  if (K == 0) return 0;
  uint64_t a = (K + 32768) >> 16;
  uint32_t out = static_cast<uint32_t>(a > 255 ? 255 : a) << 24;
  for (uint32_t shift = 0; shift <= 16; shift += 8) {
    uint64_t s = 0;
    for (int i = 0; i < 4; ++i) s += byte_at(px[i], shift) * k[i];
    uint64_t v = s / K;
    out |= static_cast<uint32_t>(v > 255 ? 255 : v) << shift;
  }
  return out;
}

void tap_pair(uint64_t n, uint64_t* i0, uint64_t* i1, uint32_t* w, double u, double s) {
  int64_t a, b;
  uint32_t weight;
  if (s <= 1) {
    double m = u - 0.5;
    a = floor_i(m);
    b = a + 1;
    double f = (m - static_cast<double>(a)) * 256 + 0.5;
    uint32_t fi = !(f > 0) ? 0 : f > 256 ? 256 : static_cast<uint32_t>(f);
    weight = 256 - fi;
  } else {
    double d = s * 0.25;
    a = floor_i(u - d);
    b = floor_i(u + d);
    weight = 128;
  }
  *i0 = clamp_index(a, n);
  *i1 = clamp_index(b, n);
  *w = weight;
}

uint32_t img_sample(const uint32_t* px, uint64_t w, uint64_t h, double x, double y, double sx,
                    double sy) {
  if (px == nullptr || w == 0 || h == 0) return 0;
  int nx = sx <= 1 ? 1 : 2, ny = sy <= 1 ? 1 : 2;
  double SA = 0, SR = 0, SG = 0, SB = 0, SW = 0;
  for (int j = 0; j < ny; ++j) {
    double yj = ny == 1 ? y : y - sy * 0.5 + sy * (j + 0.5) / ny;
    for (int i = 0; i < nx; ++i) {
      double xi = nx == 1 ? x : x - sx * 0.5 + sx * (i + 0.5) / nx;
      double xm = xi - 0.5, ym = yj - 0.5;
      int64_t x0 = floor_i(xm), y0 = floor_i(ym);
      double tx = xm - static_cast<double>(x0), ty = ym - static_cast<double>(y0);
      for (int q = 0; q < 4; ++q) {
        double wx = (q & 1) != 0 ? tx : 1 - tx;
        double wy = (q & 2) != 0 ? ty : 1 - ty;
        double wt = wx * wy;
        if (!(wt > 0)) continue;
        uint64_t cx = clamp_index(x0 + (q & 1), w);
        uint64_t cy = clamp_index(y0 + ((q >> 1) & 1), h);
        uint32_t v = px[cy * w + cx];
        double A = v >> 24;
        SA += A * wt;
        SR += byte_at(v, 0) * A * wt;
        SG += byte_at(v, 8) * A * wt;
        SB += byte_at(v, 16) * A * wt;
        SW += wt;
      }
    }
  }
  if (!(SA > 0) || !(SW > 0)) return 0;
  auto round_byte = [](double v) -> uint32_t {
    double t = v + 0.5;
    return t >= 255 ? 255 : static_cast<uint32_t>(t);
  };
  return round_byte(SA / SW) << 24 | round_byte(SB / SA) << 16 | round_byte(SG / SA) << 8 |
         round_byte(SR / SA);
}

}  // namespace painter
