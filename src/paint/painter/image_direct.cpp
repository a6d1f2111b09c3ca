// The direct image route: for an untransformed image in normal blend mode
// under a clip without mask, every destination pixel word is computed here
// and written into the canvas (a plain store where it is opaque, one mix
// otherwise), from a mip-sampled copy at the exact sub-pixel position, a
// cached scaled copy, or per-column tap tables.
#include "breath/breath.h"
#include "paint/painter/painter.h"
#include "std/text/mem.h"

namespace painter {

namespace {

int64_t sat_i64(double v) {
  if (v != v) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(v);
}

uint64_t sat_u64(double v) {
  if (!(v > 0)) return 0;
  if (v >= 1.8e19) return UINT64_MAX;
  return static_cast<uint64_t>(v);
}

// The one store rule of the route; counts[0] copies, counts[1] blends.
inline void store(uint32_t* d, uint32_t v, uint32_t alpha8, uint64_t* counts) {
  uint32_t a = v >> 24;
  if (a == 0) return;
  if (a == 255 && alpha8 == 255) {
    *d = v;
    ++counts[0];
  } else if (alpha8 == 255) {
    *d = canvas::over_t(*d, swap_rb(v), a);
    ++counts[1];
  } else {
    *d = canvas::blend_alpha_word(*d, v, alpha8);
    ++counts[1];
  }
}

ColEntry column(const ImgPlan& pl, double sx, uint64_t c) {
  uint64_t src = sat_u64((static_cast<double>(c) + 0.5) * sx);
  if (src > pl.iw - 1) src = pl.iw - 1;
  return {sat_i64(pl.dx + static_cast<double>(c)), src};
}

// The value of local column c by the mode (see img_row_fast).
inline uint32_t value_at(uint32_t mode, uint64_t c, uint64_t col_lo, uint64_t src,
                         const uint32_t* scaled_row, const TapEntry* taps, const uint32_t* row_a,
                         const uint32_t* row_b, uint32_t wy, const uint32_t* nearest_row) {
  if (mode == 0) return scaled_row[c];
  if (mode == 1) {
    const TapEntry& t = taps[c - col_lo];
    auto wx = static_cast<uint32_t>(t.w);
    return mix4(row_a[t.a], row_a[t.b], row_b[t.a], row_b[t.b], wx * wy, (256 - wx) * wy,
                wx * (256 - wy), (256 - wx) * (256 - wy));
  }
  return nearest_row[src];
}

bool mip_route(Painter* p, const ImgPlan& pl, int64_t cx0, int64_t cy0, int64_t cx1, int64_t cy1,
               uint32_t alpha8) {
  double ix0 = ffloor(pl.dx), iy0 = ffloor(pl.dy);
  double ix1 = fceil2(pl.dx + pl.dw), iy1 = fceil2(pl.dy + pl.dh);
  if (!(ix1 > ix0) || !(iy1 > iy0)) return false;
  uint64_t tw = sat_u64(ix1 - ix0), th = sat_u64(iy1 - iy0);
  const uint32_t* copy =
      ic_get_skia(pl.img, pl.iw, pl.ih, tw, th, pl.dx - ix0, pl.dy - iy0, pl.dw, pl.dh);
  if (copy == nullptr) return false;
  Canvas* cv = &p->canvas;
  uint64_t counts[2] = {0, 0};
  auto x0 = static_cast<int64_t>(ix0), y0 = static_cast<int64_t>(iy0);
  for (uint64_t r = 0; r < th; ++r) {
    breath::breath_row_s(44);
    int64_t y = y0 + static_cast<int64_t>(r);
    double yc = static_cast<double>(y) + 0.5;
    if (y < cy0 || y >= cy1 || y < 0 || !(pl.dy <= yc && yc < pl.dy + pl.dh)) continue;
    uint32_t* row = cv->pixels + static_cast<uint64_t>(y) * cv->width;
    for (uint64_t c = 0; c < tw; ++c) {
      int64_t x = x0 + static_cast<int64_t>(c);
      double xc = static_cast<double>(x) + 0.5;
      if (x < cx0 || x >= cx1 || x < 0 || !(pl.dx <= xc && xc < pl.dx + pl.dw)) continue;
      store(row + x, copy[r * tw + c], alpha8, counts);
    }
  }
  canvas::px_add_store(counts[0]);
  canvas::px_add_blend(counts[1]);
  return true;
}

}  // namespace

void img_row_fast(const ColEntry* cols, uint64_t col_lo, uint64_t start, uint64_t end,
                  uint32_t mode, const uint32_t* scaled_row, const TapEntry* taps,
                  const uint32_t* row_a, const uint32_t* row_b, uint32_t wy,
                  const uint32_t* nearest_row, uint32_t* dst_row, uint32_t alpha8,
                  uint64_t* counts) {
  uint64_t local[2] = {0, 0};
  for (uint64_t c = start; c < end; ++c) {
    const ColEntry& e = cols[c - col_lo];
    uint32_t v = value_at(mode, c, col_lo, e.src, scaled_row, taps, row_a, row_b, wy, nearest_row);
    store(dst_row + e.x, v, alpha8, local);
  }
  counts[0] += local[0];
  counts[1] += local[1];
}

void img_direct(Painter* p, const Cmd* c, const ImgPlan& pl) {
  Canvas* cv = &p->canvas;
  int64_t cx0, cy0, cx1, cy1;
  canvas::clip_inner(cv, &cx0, &cy0, &cx1, &cy1);
  double op = c->opacity * 255 + 0.5;
  uint32_t alpha8 = !(op > 0) ? 0 : op >= 255 ? 255 : static_cast<uint32_t>(op);
  if (alpha8 == 0) return;
  double sx = static_cast<double>(pl.iw) / pl.dw, sy = static_cast<double>(pl.ih) / pl.dh;
  bool scaled = fabs2(sx - 1) > 0.01 || fabs2(sy - 1) > 0.01;
  if (scaled && painter_imgskia_on() != 0 && pl.dw >= 1 && pl.dh >= 1 &&
      mip_route(p, pl, cx0, cy0, cx1, cy1, alpha8)) {
    return;
  }
  const auto* px = reinterpret_cast<const uint32_t*>(pl.img->pixels);
  const uint32_t* cached = scaled ? ic_get(pl.img, pl.iw, pl.ih, pl.W, pl.H, sx, sy) : nullptr;
  uint64_t ncols = pl.col_hi > pl.col_lo ? pl.col_hi - pl.col_lo : 0;
  TapEntry* taps = nullptr;
  uint64_t tap_bytes = (ncols + 1) * sizeof(TapEntry);
  if (scaled && cached == nullptr && ncols > 0) {
    taps = static_cast<TapEntry*>(mem::heap_alloc(tap_bytes));
    if (taps != nullptr) {
      for (uint64_t col = pl.col_lo; col < pl.col_hi; ++col) {
        TapEntry& t = taps[col - pl.col_lo];
        uint32_t w;
        tap_pair(pl.iw, &t.a, &t.b, &w, (static_cast<double>(col) + 0.5) * sx, sx);
        t.w = w;
      }
    }
  }
  uint64_t col_bytes = (ncols + 1) * sizeof(ColEntry);
  auto* cols = static_cast<ColEntry*>(mem::heap_alloc(col_bytes));
  uint64_t run_start = pl.col_hi, run_end = pl.col_hi;
  bool run = false;
  if (cols != nullptr) {
    for (uint64_t col = pl.col_lo; col < pl.col_hi; ++col)
      cols[col - pl.col_lo] = column(pl, sx, col);
    uint64_t col = pl.col_lo;
    while (col < pl.col_hi && cols[col - pl.col_lo].x < cx0) ++col;
    if (col < pl.col_hi && cols[col - pl.col_lo].x < cx1) {
      run_start = col;
      while (col < pl.col_hi && cols[col - pl.col_lo].x < cx1) ++col;
      run_end = col;
      run = run_start < run_end;
    }
  }
  uint32_t mode = cached != nullptr ? 0 : (scaled && taps != nullptr) ? 1 : 2;
  uint64_t counts[2] = {0, 0};
  for (uint64_t r = pl.row_lo; r < pl.row_hi; ++r) {
    breath::breath_row_s(10);
    int64_t y = sat_i64(pl.dy + static_cast<double>(r));
    double fy = (static_cast<double>(r) + 0.5) * sy;
    uint64_t nearest = sat_u64(fy);
    if (nearest > pl.ih - 1) nearest = pl.ih - 1;
    uint64_t ya = 0, yb = 0;
    uint32_t wy = 256;
    if (scaled && cached == nullptr) tap_pair(pl.ih, &ya, &yb, &wy, fy, sy);
    const uint32_t* row_a = px + ya * pl.iw;
    const uint32_t* row_b = px + yb * pl.iw;
    const uint32_t* near_row = px + nearest * pl.iw;
    const uint32_t* scaled_row = cached != nullptr ? cached + r * pl.W : nullptr;
    bool inside = cy0 <= y && y < cy1;
    uint32_t* dst = inside ? cv->pixels + static_cast<uint64_t>(y) * cv->width : nullptr;
    for (uint64_t col = pl.col_lo; col < pl.col_hi; ++col) {
      if (inside && run && col == run_start) {
        img_row_fast(cols, pl.col_lo, run_start, run_end, mode, scaled_row, taps, row_a, row_b, wy,
                     near_row, dst, alpha8, counts);
        col = run_end - 1;
        continue;
      }
      ColEntry e = cols != nullptr ? cols[col - pl.col_lo] : column(pl, sx, col);
      if (!inside || e.x < cx0 || e.x >= cx1) {
        if (e.x < 0 || y < 0) continue;
        uint32_t colour = image::image_pixel(pl.img, e.src, nearest);
        double a = static_cast<double>(colour >> 24) / 255.0;
        if (a > 0) {
          canvas::canvas_blend(cv, static_cast<uint64_t>(e.x), static_cast<uint64_t>(y),
                               colour | 0xFF000000u, a * c->opacity);
        }
        continue;
      }
      uint32_t m = mode == 1 && taps == nullptr ? 2 : mode;
      store(dst + e.x,
            value_at(m, col, pl.col_lo, e.src, scaled_row, taps, row_a, row_b, wy, near_row),
            alpha8, counts);
    }
  }
  if (taps != nullptr) mem::heap_free(taps, tap_bytes);
  if (cols != nullptr) mem::heap_free(cols, col_bytes);
  canvas::px_add_store(counts[0]);
  canvas::px_add_blend(counts[1]);
}

}  // namespace painter
