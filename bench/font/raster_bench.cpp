// Benchmarks of glyph rasterisation, in glyphs per second, at 16 and 48
// pixels per em, beside FreeType's gray rasteriser on the same outlines:
//  - TrueType (DejaVu Sans, the printable ASCII glyphs, unhinted): the
//    painter's order (analytic anti-aliasing, the cell sweep when it
//    declines), each rasteriser alone, and FreeType on the same point arrays;
//  - CFF (FDArrayTest257 of the shared text rendering tests, its first 100
//    glyphs): FreeType's outline replayed into the coverage raster and read
//    out as bytes, and FreeType rendering that outline.
// The outlines are prepared once; only the rasterisation is timed. Without
// FreeType (pkg-config freetype2) the peer benchmarks report an error.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "font/raster/aaa.h"
#include "font/raster/fgray.h"
#include "font/raster/freetype_peer.h"
#include "font/raster/glyph_support.h"
#include "font/raster/raster.h"

namespace {

// One TrueType glyph ready for each rasteriser: its outline at the origin
// (for the analytic rasteriser) and moved into its whole-pixel box (for the
// cell sweep and FreeType).
struct TtGlyph {
  outline_test::Outline at_origin, moved;
  int64_t w = 0, h = 0;
};

struct TtSet {
  std::vector<TtGlyph> glyphs;
  bool ok = false;
};

const TtSet& truetype(int px) {
  static TtSet sets[2];
  TtSet& s = sets[px == 16 ? 0 : 1];
  if (s.ok) return s;
  static glyph_test::LoadedFont font(glyph_test::kDejaVu);
  if (!font.ok) return s;
  for (uint32_t cp = 33; cp < 127; cp++) {
    TtGlyph g;
    uint32_t id = ttf::font_glyph_for(&font.font, cp);
    if (!glyph_test::scaled_outline(&font.font, id, px, 0, &g.at_origin) ||
        g.at_origin.points() == 0)
      continue;
    const outline_test::Outline& o = g.at_origin;
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    for (int64_t i = 0; i < o.points(); i++) {
      x0 = std::min(x0, o.xs[(size_t)i]), x1 = std::max(x1, o.xs[(size_t)i]);
      y0 = std::min(y0, o.ys[(size_t)i]), y1 = std::max(y1, o.ys[(size_t)i]);
    }
    x0 = aaa::floor_div64(x0) * 64, y0 = aaa::floor_div64(y0) * 64;
    g.w = aaa::ceil_div64(x1) - x0 / 64;
    g.h = aaa::ceil_div64(y1) - y0 / 64;
    g.moved = o;
    for (int64_t i = 0; i < o.points(); i++)
      g.moved.xs[(size_t)i] -= x0, g.moved.ys[(size_t)i] -= y0;
    s.glyphs.push_back(g);
  }
  s.ok = !s.glyphs.empty();
  return s;
}

uint8_t glyph_buf[1 << 20];

void report(benchmark::State& state, size_t glyphs) {
  state.counters["glyphs/s"] =
      benchmark::Counter((double)(state.iterations() * glyphs), benchmark::Counter::kIsRate);
}

// The painter's order: the analytic rasteriser, the cell sweep when it declines.
void BM_TrueTypePainter(benchmark::State& state) {
  const TtSet& s = truetype((int)state.range(0));
  if (!s.ok) return state.SkipWithError("DejaVu Sans absent");
  uint64_t analytic = 0;
  for (auto _ : state) {
    for (const TtGlyph& g : s.glyphs) {
      const outline_test::Outline& o = g.at_origin;
      int64_t box[4];
      if (aaa::aaa_render(o.xs.data(), o.ys.data(), o.tags.data(), o.ends.data(), o.points(),
                          o.contours(), box, glyph_buf, sizeof glyph_buf)) {
        analytic++;
        continue;
      }
      const outline_test::Outline& m = g.moved;
      fgray::fg_render(m.xs.data(), m.ys.data(), m.tags.data(), m.ends.data(), m.points(),
                       m.contours(), g.w, g.h, glyph_buf);
    }
    benchmark::DoNotOptimize(glyph_buf);
  }
  report(state, s.glyphs.size());
  state.counters["analytic share"] =
      (double)analytic / (double)(state.iterations() * s.glyphs.size());
}
BENCHMARK(BM_TrueTypePainter)->Arg(16)->Arg(48);

void BM_TrueTypeCellSweep(benchmark::State& state) {
  const TtSet& s = truetype((int)state.range(0));
  if (!s.ok) return state.SkipWithError("DejaVu Sans absent");
  for (auto _ : state) {
    for (const TtGlyph& g : s.glyphs) {
      const outline_test::Outline& m = g.moved;
      fgray::fg_render(m.xs.data(), m.ys.data(), m.tags.data(), m.ends.data(), m.points(),
                       m.contours(), g.w, g.h, glyph_buf);
    }
    benchmark::DoNotOptimize(glyph_buf);
  }
  report(state, s.glyphs.size());
}
BENCHMARK(BM_TrueTypeCellSweep)->Arg(16)->Arg(48);

// The analytic rasteriser alone, over the glyphs it takes (all at 16 px).
void BM_TrueTypeAnalytic(benchmark::State& state) {
  const TtSet& s = truetype((int)state.range(0));
  if (!s.ok) return state.SkipWithError("DejaVu Sans absent");
  for (auto _ : state) {
    for (const TtGlyph& g : s.glyphs) {
      const outline_test::Outline& o = g.at_origin;
      int64_t box[4];
      aaa::aaa_render(o.xs.data(), o.ys.data(), o.tags.data(), o.ends.data(), o.points(),
                      o.contours(), box, glyph_buf, sizeof glyph_buf);
    }
    benchmark::DoNotOptimize(glyph_buf);
  }
  report(state, s.glyphs.size());
}
BENCHMARK(BM_TrueTypeAnalytic)->Arg(16);

#ifdef TAVREL_PEER_FREETYPE2

ft_peer::Library& ft() {
  static ft_peer::Library lib;
  return lib;
}

void BM_TrueTypeFreeType(benchmark::State& state) {
  const TtSet& s = truetype((int)state.range(0));
  if (!s.ok || !ft().lib) return state.SkipWithError("DejaVu Sans or FreeType absent");
  std::vector<ft_peer::FtOutline> outlines;
  for (const TtGlyph& g : s.glyphs) outlines.emplace_back(g.moved, 0, 0);
  for (auto _ : state) {
    for (size_t i = 0; i < s.glyphs.size(); i++) {
      const TtGlyph& g = s.glyphs[i];
      std::memset(glyph_buf, 0, (size_t)(g.w * g.h));
      FT_Bitmap bm{};
      bm.rows = (unsigned)g.h;
      bm.width = (unsigned)g.w;
      bm.pitch = (int)g.w;
      bm.buffer = glyph_buf;
      bm.num_grays = 256;
      bm.pixel_mode = FT_PIXEL_MODE_GRAY;
      FT_Outline_Get_Bitmap(ft().lib, &outlines[i].outline, &bm);
    }
    benchmark::DoNotOptimize(glyph_buf);
  }
  report(state, s.glyphs.size());
}
BENCHMARK(BM_TrueTypeFreeType)->Arg(16)->Arg(48);

// CFF glyphs: FreeType's unhinted outlines, copied out of its glyph slot.
struct CffGlyph {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> contours;
  FT_Outline outline{};
  ft_peer::Box box;
};

const std::vector<CffGlyph>& cff(int px) {
  static std::vector<CffGlyph> sets[2];
  std::vector<CffGlyph>& s = sets[px == 16 ? 0 : 1];
  if (!s.empty() || !ft().lib) return s;
  static std::string bytes = bench_support::read_file(
      std::string(TAVREL_SHARED_DATA) + "/text-rendering-tests/fonts/FDArrayTest257.otf");
  if (bytes.empty()) return s;
  ft_peer::Face face(ft().lib, bytes);
  s.reserve(100);
  for (uint32_t g = 1; g <= 100 && face.face && g < (uint32_t)face.face->num_glyphs; g++) {
    FT_Outline* o = face.load(g, px);
    if (!o || o->n_points == 0) continue;
    CffGlyph& c = s.emplace_back();
    c.points.assign(o->points, o->points + o->n_points);
    c.tags.assign(o->tags, o->tags + o->n_points);
    c.contours.assign(o->contours, o->contours + o->n_contours);
    c.outline = *o;
    c.outline.points = c.points.data();
    c.outline.tags = c.tags.data();
    c.outline.contours = c.contours.data();
    c.box = ft_peer::box_of(&c.outline);
    FT_Outline_Translate(&c.outline, -c.box.x0, -c.box.y0);
    c.box.x0 = c.box.y0 = 0;
  }
  return s;
}

double cells[(1 << 20) / 8];

void BM_CffCoverageRaster(benchmark::State& state) {
  const std::vector<CffGlyph>& s = cff((int)state.range(0));
  if (s.empty()) return state.SkipWithError("CFF test font or FreeType absent");
  raster::Raster r;
  raster::raster_new(&r);
  raster::raster_attach(&r, cells, sizeof cells);
  for (auto _ : state) {
    for (const CffGlyph& c : s) {
      raster::raster_begin(&r, (uint64_t)c.box.w, (uint64_t)c.box.h, 0, 0);
      ft_peer::replay(const_cast<FT_Outline*>(&c.outline), c.box, &r);
      raster::raster_finish(&r);
      for (int64_t y = 0; y < c.box.h; y++) {
        const double* row = raster::raster_cov_row(&r, (uint64_t)y);
        uint8_t* out = glyph_buf + y * c.box.w;
        for (int64_t x = 0; x < c.box.w; x++) out[x] = (uint8_t)(row[x] * 255 + 0.5);
      }
    }
    benchmark::DoNotOptimize(glyph_buf);
  }
  report(state, s.size());
}
BENCHMARK(BM_CffCoverageRaster)->Arg(16)->Arg(48);

void BM_CffFreeType(benchmark::State& state) {
  const std::vector<CffGlyph>& s = cff((int)state.range(0));
  if (s.empty()) return state.SkipWithError("CFF test font or FreeType absent");
  for (auto _ : state) {
    for (const CffGlyph& c : s) {
      std::memset(glyph_buf, 0, (size_t)(c.box.w * c.box.h));
      FT_Bitmap bm{};
      bm.rows = (unsigned)c.box.h;
      bm.width = (unsigned)c.box.w;
      bm.pitch = (int)c.box.w;
      bm.buffer = glyph_buf;
      bm.num_grays = 256;
      bm.pixel_mode = FT_PIXEL_MODE_GRAY;
      FT_Outline_Get_Bitmap(ft().lib, const_cast<FT_Outline*>(&c.outline), &bm);
    }
    benchmark::DoNotOptimize(glyph_buf);
  }
  report(state, s.size());
}
BENCHMARK(BM_CffFreeType)->Arg(16)->Arg(48);

#endif

}  // namespace
