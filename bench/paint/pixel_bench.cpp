// Pixel surface throughput on a 1920 x 1080 surface: rectangle fills and
// source-over blending in bytes of pixels per second beside memset on the
// same buffer (the physical limit of a write-only pass) and beside pixman
// (when libpixman-1.so.0 is installed; it is loaded at run time and never
// linked), and a 20 px Gaussian blur of a 1920 x 1080 layer.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "paint/canvas/canvas.h"
#include "paint/canvas/layer.h"

namespace {

constexpr uint64_t kW = 1920, kH = 1080, kBytes = kW * kH * 4;

struct Surface {
  canvas::Canvas c;
  Surface() {
    canvas::canvas_new(&c);
    canvas::canvas_init(&c, kW, kH);
  }
  ~Surface() { canvas::canvas_free(&c); }
};

// A layer of mixed content: opaque and translucent areas, and transparent
// gaps, as a layer of a page holds them.
std::vector<uint32_t> layer_content() {
  std::vector<uint32_t> v(kW * kH);
  uint64_t s = 12345;
  for (uint64_t y = 0; y < kH; y++)
    for (uint64_t x = 0; x < kW; x++) {
      s = s * 6364136223846793005ull + 1442695040888963407ull;
      uint32_t a = ((x / 64 + y / 64) % 3 == 0) ? 255 : ((x / 32) % 4 == 0 ? 0 : 40 + (s >> 58));
      uint32_t r = (a * ((s >> 40) & 255)) / 255, g = (a * ((s >> 48) & 255)) / 255;
      v[y * kW + x] = a << 24 | g << 8 | r;
    }
  return v;
}

// Runs op once per iteration and reports the bytes of one surface per run.
template <typename Op>
void timed(benchmark::State& state, Op op) {
  for (auto _ : state) {
    op();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

// An opaque backdrop of varied colours, the destination of the blending
// runs (a uniform one would let a blend that remembers its last result win
// by repetition alone).
struct BackdropSurface : Surface {
  BackdropSurface() {
    for (uint64_t i = 0; i < kW * kH; i++) {
      c.pixels[i] = 0xFF000000u | static_cast<uint32_t>((i * 2654435761u) >> 8);
    }
  }
};

void BM_Memset(benchmark::State& state) {
  Surface s;
  timed(state, [&] { std::memset(s.c.pixels, 0x7F, kBytes); });
}
BENCHMARK(BM_Memset);

void BM_Memcpy(benchmark::State& state) {
  Surface s;
  std::vector<uint32_t> src(kW * kH, 1);
  timed(state, [&] { std::memcpy(s.c.pixels, src.data(), kBytes); });
}
BENCHMARK(BM_Memcpy);

// The limit of a pass that reads and rewrites every pixel in place, as a
// blend onto the surface does: one vectorised XOR per word.
void BM_InPlaceXor(benchmark::State& state) {
  Surface s;
  timed(state, [&] {
    for (uint64_t i = 0; i < kW * kH; i++) s.c.pixels[i] ^= 0x01010101u;
  });
}
BENCHMARK(BM_InPlaceXor);

void BM_FillRectOpaque(benchmark::State& state) {
  Surface s;
  timed(state, [&] { canvas::canvas_fill_rect(&s.c, 0, 0, kW, kH, 0xFF336699); });
}
BENCHMARK(BM_FillRectOpaque);

void BM_FillRectOpaqueFractional(benchmark::State& state) {
  Surface s;
  timed(state, [&] { canvas::canvas_fill_rect(&s.c, 0.5, 0.25, kW - 0.5, kH - 0.75, 0xFF336699); });
}
BENCHMARK(BM_FillRectOpaqueFractional);

// A translucent colour over opaque pixels: the integer source-over of
// every interior pixel.
void BM_FillRectTranslucentOver(benchmark::State& state) {
  BackdropSurface s;
  timed(state, [&] { canvas::canvas_fill_rect(&s.c, 0, 0, kW, kH, 0x80336699); });
}
BENCHMARK(BM_FillRectTranslucentOver);

// A layer of premultiplied pixels composited source-over, at full opacity
// and at opacity 128.
void BM_CompositeOver(benchmark::State& state) {
  BackdropSurface s;
  std::vector<uint32_t> src = layer_content();
  timed(state, [&] { layer::lyr_composite(s.c.pixels, src.data(), kW, 0, 0, kW, kH, 0, 255); });
}
BENCHMARK(BM_CompositeOver);

void BM_CompositeOpacity(benchmark::State& state) {
  BackdropSurface s;
  std::vector<uint32_t> src = layer_content();
  timed(state, [&] { layer::lyr_composite(s.c.pixels, src.data(), kW, 0, 0, kW, kH, 0, 128); });
}
BENCHMARK(BM_CompositeOpacity);

// A 20 px blur (sigma 20) of a 1920 x 1080 layer: exact (three box passes
// per axis), and the fast path taken when the blur budget is spent.
void blur_run(benchmark::State& state, int64_t budget) {
  std::vector<uint32_t> src = layer_content();
  std::vector<uint32_t> buf = src;
  int64_t saved = layer::lyr_blur_budget_get();
  for (auto _ : state) {
    state.PauseTiming();
    buf = src;
    layer::lyr_blur_budget_set(budget);
    state.ResumeTiming();
    layer::lyr_blur(buf.data(), kW, kH, 0, 0, kW, kH, 20.0);
    benchmark::ClobberMemory();
  }
  layer::lyr_blur_budget_set(saved);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_Blur20Exact(benchmark::State& state) {
  blur_run(state, layer::kBlurBudgetFull);
}
BENCHMARK(BM_Blur20Exact)->Unit(benchmark::kMillisecond);

void BM_Blur20Fast(benchmark::State& state) {
  blur_run(state, 0);
}
BENCHMARK(BM_Blur20Fast)->Unit(benchmark::kMillisecond);

// pixman, loaded at run time so that nothing links against it; the few
// entry points used here, with the values of its public header.
struct pixman_image_t;
struct pixman_color_t {
  uint16_t red, green, blue, alpha;
};
constexpr int PIXMAN_OP_OVER = 3;
constexpr uint32_t PIXMAN_a8b8g8r8 = 32u << 24 | 3u << 16 | 8u << 12 | 8u << 8 | 8u << 4 | 8u;

struct Pixman {
  pixman_image_t* (*create_bits)(uint32_t, int, int, uint32_t*, int) = nullptr;
  pixman_image_t* (*solid)(const pixman_color_t*) = nullptr;
  void (*composite)(int, pixman_image_t*, pixman_image_t*, pixman_image_t*, int32_t, int32_t,
                    int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) = nullptr;
  int (*unref)(pixman_image_t*) = nullptr;
  int (*fill)(uint32_t*, int, int, int, int, int, int, uint32_t) = nullptr;
  bool ok = false;
  Pixman() {
    void* h = dlopen("libpixman-1.so.0", RTLD_NOW);
    if (h == nullptr) return;
    create_bits = reinterpret_cast<decltype(create_bits)>(dlsym(h, "pixman_image_create_bits"));
    solid = reinterpret_cast<decltype(solid)>(dlsym(h, "pixman_image_create_solid_fill"));
    composite = reinterpret_cast<decltype(composite)>(dlsym(h, "pixman_image_composite32"));
    unref = reinterpret_cast<decltype(unref)>(dlsym(h, "pixman_image_unref"));
    fill = reinterpret_cast<decltype(fill)>(dlsym(h, "pixman_fill"));
    ok = create_bits && solid && composite && unref && fill;
  }
};

Pixman& pixman() {
  static Pixman p;
  return p;
}

bool need_pixman(benchmark::State& state) {
  if (pixman().ok) return true;
  state.SkipWithError("libpixman-1.so.0 not found");
  return false;
}

pixman_image_t* wrap(uint32_t* px) {
  return pixman().create_bits(PIXMAN_a8b8g8r8, kW, kH, px, kW * 4);
}

// pixman's OVER of src (through mask, when given) onto the backdrop.
void pixman_over(benchmark::State& state, pixman_image_t* src, pixman_image_t* mask) {
  BackdropSurface s;
  pixman_image_t* dst = wrap(s.c.pixels);
  timed(state,
        [&] { pixman().composite(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH); });
  pixman().unref(dst);
}

void BM_PixmanFillOpaque(benchmark::State& state) {
  if (!need_pixman(state)) return;
  Surface s;
  timed(state, [&] { pixman().fill(s.c.pixels, kW, 32, 0, 0, kW, kH, 0xFF996633); });
}
BENCHMARK(BM_PixmanFillOpaque);

void BM_PixmanFillTranslucentOver(benchmark::State& state) {
  if (!need_pixman(state)) return;
  pixman_color_t colour = {0x1B1B, 0x3333, 0x4D4D, 0x8080};  // premultiplied 0x80336699
  pixman_image_t* src = pixman().solid(&colour);
  pixman_over(state, src, nullptr);
  pixman().unref(src);
}
BENCHMARK(BM_PixmanFillTranslucentOver);

void BM_PixmanCompositeOver(benchmark::State& state) {
  if (!need_pixman(state)) return;
  std::vector<uint32_t> content = layer_content();
  pixman_image_t* src = wrap(content.data());
  pixman_over(state, src, nullptr);
  pixman().unref(src);
}
BENCHMARK(BM_PixmanCompositeOver);

void BM_PixmanCompositeOpacity(benchmark::State& state) {
  if (!need_pixman(state)) return;
  std::vector<uint32_t> content = layer_content();
  pixman_image_t* src = wrap(content.data());
  pixman_color_t half = {0, 0, 0, 0x8080};
  pixman_image_t* mask = pixman().solid(&half);
  pixman_over(state, src, mask);
  pixman().unref(mask);
  pixman().unref(src);
}
BENCHMARK(BM_PixmanCompositeOpacity);

}  // namespace
