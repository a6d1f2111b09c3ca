// Text painting beside FreeType: 54 lines of about 230 characters of
// English prose at 16 px in DejaVu Sans, black on white, into a 1920 x 1080
// canvas, in glyphs per second.
//  - Painter: the display list of the lines through the painter, with the
//    glyph cache warm (bitmaps reused) and cold (the cache cleared before
//    every frame, so every glyph bitmap is hinted and rasterised once per
//    frame and quarter-pixel phase).
//  - FreeType: the same lines laid out with FreeType's advances and kerning
//    on whole pixels, each glyph rendered by FreeType (light hinting) once
//    into a bitmap cache of the same kind (warm; or cleared before every
//    frame, cold) and blended into a same-sized buffer, source over.
// Without FreeType (pkg-config freetype2) the peer benchmarks report an
// error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "css/style/style.h"
#include "layout/box/box.h"
#include "paint/display/display.h"
#include "paint/painter/painter.h"
#include "support/font_set.h"

#ifdef TAVREL_PEER_FREETYPE2
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace {

constexpr uint64_t kWidth = 1920, kHeight = 1080;
constexpr double kSize = 16;
constexpr int kLines = 54;
constexpr double kLineHeight = 20;

const char kProse[] =
    "The quick brown fox jumps over the lazy dog while the five boxing wizards jump quickly; "
    "sphinx of black quartz, judge my vow. Pack my box with five dozen liquor jugs, and how "
    "vexingly quick daft zebras jump! Waltz, bad nymph, for quick jigs vex. ";

std::u32string line_text(int i) {
  std::string s;
  while (s.size() < 230) s += kProse;
  s = s.substr(static_cast<size_t>(i * 7) % 100, 230);
  return std::u32string(s.begin(), s.end());
}

uint64_t glyph_count() {
  uint64_t n = 0;
  for (int i = 0; i < kLines; ++i) n += line_text(i).size();
  return n;
}

testfont::Faces& faces() {
  static testfont::Faces f;
  static bool loaded = f.add_file(testfont::dejavu_sans_path(), testfont::hash("dejavu sans"));
  (void)loaded;
  return f;
}

// The text commands of the lines (collected records: the caller keeps the
// list in a local).
display::DisplayList* text_list() {
  display::DisplayList* l = display::dl_new().value;
  for (int i = 0; i < kLines; ++i) {
    std::u32string text = line_text(i);
    node::Chain* ch = node::chain_new().value;
    node::chain_push_raw(ch, reinterpret_cast<const uint32_t*>(text.data()), text.size());
    node::Text* t = node::text_new(ch).value;
    cascade::Style* s = cascade::style_new().value;
    s->font_size = kSize;
    s->families[0] = testfont::hash("dejavu sans");
    box::Box* b = box::box_new(box::kTextBox, s, t).value;
    box::TextRun* r = box::textrun_new(b, s).value;
    r->x = 8;
    r->y = 16 + i * kLineHeight;
    r->w = kWidth - 16;
    r->start = 0;
    r->end = static_cast<int32_t>(text.size());
    display::Cmd* c = display::cmd_new(display::kCmdText).value;
    c->color = 0xFF000000u;
    c->opacity = 1;
    c->clip_x0 = c->clip_y0 = -1e9;
    c->clip_x1 = c->clip_y1 = 1e9;
    c->style = s;
    c->payload = r;
    c->box = b;
    display::dl_append(l, c);
  }
  return l;
}

void painter_text(benchmark::State& state, bool cold) {
  if (!metrics::fm_present(faces().get())) {
    state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
    return;
  }
  display::DisplayList* list = text_list();
  std::unique_ptr<painter::Painter> p(new painter::Painter);
  painter::painter_new(p.get());
  if (!painter::painter_init(p.get(), kWidth, kHeight)) {
    state.SkipWithError("no painter");
    return;
  }
  painter::painter_set_font(p.get(), faces().get());
  painter::painter_run(p.get(), list);
  for (auto _ : state) {
    if (cold) gcache::gcache_clear(&p->gcache);
    canvas::canvas_clear(&p->canvas, 0xFFFFFFFFu);
    painter::painter_run(p.get(), list);
    benchmark::ClobberMemory();
  }
  state.counters["glyphs"] = benchmark::Counter(static_cast<double>(glyph_count()),
                                                benchmark::Counter::kIsIterationInvariantRate);
  painter::painter_free(p.get());
}

void BM_TextPainterWarm(benchmark::State& state) {
  painter_text(state, false);
}
void BM_TextPainterCold(benchmark::State& state) {
  painter_text(state, true);
}
BENCHMARK(BM_TextPainterWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextPainterCold)->Unit(benchmark::kMillisecond);

#ifdef TAVREL_PEER_FREETYPE2

// FreeType with a glyph bitmap cache of the same kind as the painter's: one
// light-hinted 8-bit bitmap per glyph id, made on the first use.
struct FtPeer {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  std::string bytes;
  bool ok = false;
  struct Bitmap {
    bool made = false;
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<uint8_t> bits;
  };
  std::vector<Bitmap> cache;

  FtPeer() {
    bytes = bench_support::read_file(testfont::dejavu_sans_path());
    if (bytes.empty() || FT_Init_FreeType(&lib) != 0) return;
    if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()),
                           static_cast<FT_Long>(bytes.size()), 0, &face) != 0) {
      return;
    }
    ok = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(kSize)) == 0;
    cache.resize(static_cast<size_t>(face->num_glyphs));
  }
  ~FtPeer() {
    if (face != nullptr) FT_Done_Face(face);
    if (lib != nullptr) FT_Done_FreeType(lib);
  }
  const Bitmap* glyph(FT_UInt g) {
    if (g >= cache.size()) return nullptr;
    Bitmap& b = cache[g];
    if (b.made) return &b;
    if (FT_Load_Glyph(face, g, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return nullptr;
    FT_GlyphSlot s = face->glyph;
    b.left = s->bitmap_left;
    b.top = s->bitmap_top;
    b.width = static_cast<int>(s->bitmap.width);
    b.rows = static_cast<int>(s->bitmap.rows);
    b.advance = static_cast<int>(s->advance.x);
    b.bits.resize(static_cast<size_t>(b.width * b.rows));
    for (int y = 0; y < b.rows; ++y) {
      const uint8_t* src = s->bitmap.buffer + y * s->bitmap.pitch;
      std::copy(src, src + b.width, b.bits.begin() + y * b.width);
    }
    b.made = true;
    return &b;
  }
  void clear() {
    for (Bitmap& b : cache) b.made = false;
  }
};

void freetype_text(benchmark::State& state, bool cold) {
  static FtPeer ft;
  if (!ft.ok) {
    state.SkipWithError("FreeType or DejaVu Sans missing");
    return;
  }
  std::vector<std::u32string> lines;
  for (int i = 0; i < kLines; ++i) lines.push_back(line_text(i));
  std::vector<uint32_t> pixels(kWidth * kHeight);
  bool kern = FT_HAS_KERNING(ft.face);
  const uint32_t colour = 0xFF000000u;
  for (auto _ : state) {
    if (cold) ft.clear();
    std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
    for (int i = 0; i < kLines; ++i) {
      int64_t pen = 8 << 6;
      int64_t base = 16 + static_cast<int64_t>(i * kLineHeight);
      FT_UInt prev = 0;
      for (char32_t cp : lines[static_cast<size_t>(i)]) {
        FT_UInt g = FT_Get_Char_Index(ft.face, cp);
        if (kern && prev != 0 && g != 0) {
          FT_Vector d;
          if (FT_Get_Kerning(ft.face, prev, g, FT_KERNING_UNFITTED, &d) == 0) pen += d.x;
        }
        const FtPeer::Bitmap* b = ft.glyph(g);
        if (b == nullptr) continue;
        int64_t gx = ((pen + 32) >> 6) + b->left, gy = base - b->top;
        for (int64_t y = 0; y < b->rows; ++y) {
          int64_t py = gy + y;
          if (py < 0 || py >= static_cast<int64_t>(kHeight)) continue;
          const uint8_t* src = b->bits.data() + y * b->width;
          uint32_t* dst = pixels.data() + py * kWidth;
          for (int64_t x = 0; x < b->width; ++x) {
            int64_t px = gx + x;
            uint32_t a = src[x];
            if (a == 0 || px < 0 || px >= static_cast<int64_t>(kWidth)) continue;
            uint32_t d = dst[px], out = 0;
            for (int s = 0; s < 32; s += 8) {
              uint32_t sc = (colour >> s) & 255, dc = (d >> s) & 255;
              out |= ((sc * a + dc * (255 - a) + 127) / 255) << s;
            }
            dst[px] = out;
          }
        }
        pen += b->advance;
        prev = g;
      }
    }
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.counters["glyphs"] = benchmark::Counter(static_cast<double>(glyph_count()),
                                                benchmark::Counter::kIsIterationInvariantRate);
}

#else

void freetype_text(benchmark::State& state, bool) {
  state.SkipWithError("FreeType is not installed (pkg-config freetype2)");
}

#endif

void BM_TextFreeTypeWarm(benchmark::State& state) {
  freetype_text(state, false);
}
void BM_TextFreeTypeCold(benchmark::State& state) {
  freetype_text(state, true);
}
BENCHMARK(BM_TextFreeTypeWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFreeTypeCold)->Unit(benchmark::kMillisecond);

}  // namespace
