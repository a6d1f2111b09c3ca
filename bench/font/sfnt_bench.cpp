// Benchmarks of the font files: advance and kerning lookups, shaping of a
// long Latin and a long Arabic paragraph with what the font code offers
// (character mapping, joining forms, ligatures, advances, kerning), and glyph
// outline extraction into a coverage raster for TrueType and CFF glyphs.
// Fonts: DejaVu Sans (fonts-dejavu-core) and the CFF test font of the shared
// text rendering tests; a benchmark whose font is absent reports an error.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "font/raster/raster.h"
#include "font/sfnt/ttf.h"

namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Loaded {
  std::string bytes;
  ttf::Font font;
  bool ok = false;
  explicit Loaded(const std::string& path) : bytes(bench_support::read_file(path)) {
    ttf::font_new(&font);
    ok = !bytes.empty() &&
         ttf::font_init(&font, (const uint8_t*)bytes.data(), (uint64_t)bytes.size());
  }
};

Loaded& dejavu() {
  static Loaded l(kDejaVu);
  return l;
}

Loaded& cff_font() {
  static Loaded l(std::string(TAVREL_SHARED_DATA) +
                  "/text-rendering-tests/fonts/FDArrayTest257.otf");
  return l;
}

std::vector<uint32_t> utf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    uint8_t b = (uint8_t)s[i];
    int n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    uint32_t cp = n == 1 ? b : (uint32_t)(b & (0x7F >> n));
    for (int k = 1; k < n && i + k < s.size(); k++) cp = cp << 6 | ((uint8_t)s[i + k] & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

const char* kLatin =
    "The quick brown fox jumps over the lazy dog. Typography, waffle, office affairs: AVA, "
    "Tomorrow, WAVE, Yes. ";
const char* kArabic =
    "\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064a\u0643\u0645 \u0648\u0631\u062d\u0645"
    "\u0629 \u0627\u0644\u0644\u0647 \u0648\u0628\u0631\u0643\u0627\u062a\u0647 \u0647\u0630\u0627 "
    "\u0646\u0635 \u0639\u0631\u0628\u064a \u0637\u0648\u064a\u0644 \u0644\u0642\u064a\u0627\u0633 "
    "\u0627\u0644\u0633\u0631\u0639\u0629. ";

std::string paragraph(const char* sentence, int times) {
  std::string s;
  for (int i = 0; i < times; i++) s += sentence;
  return s;
}

// The shaping the font code offers, as the test driver does it: forms with
// "ccmp", ligatures, advances with single adjustments, kerning.
int64_t shape(ttf::Font* f, const std::vector<uint32_t>& cps, std::vector<uint32_t>* glyphs) {
  glyphs->clear();
  for (size_t i = 0; i < cps.size(); i++) {
    uint32_t out[16];
    uint64_t n = ttf::font_shape_ctx(f, i > 0 ? cps[i - 1] : 0, cps[i],
                                     i + 1 < cps.size() ? cps[i + 1] : 0, out, 16);
    glyphs->insert(glyphs->end(), out, out + n);
  }
  for (size_t i = 0; i < glyphs->size(); i++) {
    uint32_t lig;
    uint64_t k = ttf::font_ligature(f, glyphs->data() + i, glyphs->size() - i, &lig);
    if (k >= 2) {
      (*glyphs)[i] = lig;
      glyphs->erase(glyphs->begin() + (long)i + 1, glyphs->begin() + (long)(i + k));
    }
  }
  int64_t pen = 0;
  for (size_t i = 0; i < glyphs->size(); i++) {
    pen += ttf::font_advance(f, (*glyphs)[i]);
    if (i + 1 < glyphs->size()) pen += ttf::font_kern(f, (*glyphs)[i], (*glyphs)[i + 1]);
  }
  return pen;
}

void BM_Advance(benchmark::State& state) {
  Loaded& l = dejavu();
  if (!l.ok) return state.SkipWithError("DejaVu Sans absent");
  uint32_t n = ttf::font_num_glyphs(&l.font);
  uint32_t g = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ttf::font_advance(&l.font, g));
    g = g + 7 < n ? g + 7 : 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Advance);

void BM_Kern(benchmark::State& state) {
  Loaded& l = dejavu();
  if (!l.ok) return state.SkipWithError("DejaVu Sans absent");
  std::vector<uint32_t> g;
  for (uint32_t cp : utf8("AVTaWeYoLTPAvy.,")) g.push_back(ttf::font_glyph_for(&l.font, cp));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ttf::font_kern(&l.font, g[i], g[(i + 1) % g.size()]));
    i = (i + 1) % g.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Kern);

void shape_bench(benchmark::State& state, const char* sentence) {
  Loaded& l = dejavu();
  if (!l.ok) return state.SkipWithError("DejaVu Sans absent");
  std::vector<uint32_t> cps = utf8(paragraph(sentence, 40)), glyphs;
  for (auto _ : state) benchmark::DoNotOptimize(shape(&l.font, cps, &glyphs));
  state.SetItemsProcessed(state.iterations() * (int64_t)cps.size());
  state.counters["chars"] = (double)cps.size();
}
void BM_ShapeLatin(benchmark::State& state) {
  shape_bench(state, kLatin);
}
void BM_ShapeArabic(benchmark::State& state) {
  shape_bench(state, kArabic);
}
BENCHMARK(BM_ShapeLatin);
BENCHMARK(BM_ShapeArabic);

void outline_bench(benchmark::State& state, Loaded& l) {
  if (!l.ok) return state.SkipWithError("font absent");
  static std::vector<double> cells(34 * 40);
  static std::vector<uint8_t> scratch(1 << 20);
  raster::Raster r;
  raster::raster_new(&r);
  raster::raster_attach(&r, cells.data(), cells.size() * 8);
  uint32_t n = ttf::font_num_glyphs(&l.font), g = 1;
  double s = 32.0 / ttf::font_upem(&l.font);
  for (auto _ : state) {
    raster::raster_begin(&r, 32, 40, 0, 0);
    ttf::font_outline(&l.font, g, &r, scratch.data(), scratch.size(), 0, 0, 32, s);
    g = g + 1 < n && g < 400 ? g + 1 : 1;
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_OutlineTrueType(benchmark::State& state) {
  outline_bench(state, dejavu());
}
void BM_OutlineCff(benchmark::State& state) {
  outline_bench(state, cff_font());
}
BENCHMARK(BM_OutlineTrueType);
BENCHMARK(BM_OutlineCff);

}  // namespace
