// Benchmarks of font selection: advance and kerning queries through the
// pick, advance and kerning caches, per code point of a text, in queries per
// second. The text is the largest document of the HTML corpus (its bytes as
// code points), else a generated Latin text; the font set holds DejaVu Sans
// (fonts-dejavu-core) as its UI face and the system faces found on this
// machine. The peer, FreeType (when present), answers the same queries
// from the same font file: FT_Get_Char_Index, then FT_Get_Advance unscaled
// and scaled to 16 px, or FT_Get_Kerning.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "font/select/fallback.h"
#include "font/select/metrics.h"

#ifdef TAVREL_PEER_FREETYPE2
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#endif

namespace {

std::string text() {
  std::string best = bench_support::largest_corpus_file("html", ".html");
  if (best.empty()) {
    for (int i = 0; i < 20000; ++i) best += "The quick brown fox jumps over the lazy dog. ";
  }
  return best.substr(0, 1 << 20);
}

struct Fonts {
  std::string ui;
  metrics::FontSet* set = new metrics::FontSet();
  bool ok = false;
  Fonts() : ui(bench_support::read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) {
    metrics::fontset_new(set);
    ok = !ui.empty() &&
         metrics::fontset_load(set, reinterpret_cast<const uint8_t*>(ui.data()), ui.size());
    fallback::sysfaces_init();
    if (ok) fallback::sysfaces_add_all(set);
  }
};

Fonts& fonts() {
  static Fonts* f = new Fonts();
  return *f;
}

metrics::FontReq request(const char* family) {
  metrics::FontReq r;
  metrics::req_new(&r);
  metrics::req_set_family(
      &r, 0, metrics::family_hash_ascii(family, std::char_traits<char>::length(family)));
  r.generic = metrics::kGenSansSerif;
  r.from_style = 1;
  r.size = 16;
  return r;
}

void BM_AdvanceQueries(benchmark::State& state) {
  if (!fonts().ok) return state.SkipWithError("DejaVu Sans is missing");
  std::string t = text();
  metrics::FontReq req = request("DejaVu Sans");
  uint64_t n = 0;
  for (auto _ : state) {
    double w = 0;
    for (unsigned char c : t) w += metrics::fm_advance(fonts().set, &req, c, 16);
    benchmark::DoNotOptimize(w);
    n += t.size();
  }
  state.counters["queries"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
  state.counters["cache_hit_pct"] =
      100.0 * metrics::fm_z_av_treff() / (metrics::fm_z_av_treff() + metrics::fm_z_av_fail() + 1);
}

void BM_KerningQueries(benchmark::State& state) {
  if (!fonts().ok) return state.SkipWithError("DejaVu Sans is missing");
  std::string t = text();
  metrics::FontReq req = request("DejaVu Sans");
  uint64_t n = 0;
  for (auto _ : state) {
    double k = 0;
    for (size_t i = 1; i < t.size(); ++i) {
      k += metrics::fm_kern(fonts().set, &req, static_cast<unsigned char>(t[i - 1]),
                            static_cast<unsigned char>(t[i]), 16);
    }
    benchmark::DoNotOptimize(k);
    n += t.size() - 1;
  }
  state.counters["queries"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}

// Two styles alternating character by character: every pick below 256
// misses the last-request cache and goes to the pick cache.
void BM_AdvanceAlternatingStyles(benchmark::State& state) {
  if (!fonts().ok) return state.SkipWithError("DejaVu Sans is missing");
  std::string t = text();
  metrics::FontReq a = request("DejaVu Sans");
  metrics::FontReq b = request("Arial");
  b.weight = 700;
  uint64_t n = 0;
  for (auto _ : state) {
    double w = 0;
    for (size_t i = 0; i < t.size(); ++i) {
      w +=
          metrics::fm_advance(fonts().set, (i & 1) ? &b : &a, static_cast<unsigned char>(t[i]), 16);
    }
    benchmark::DoNotOptimize(w);
    n += t.size();
  }
  state.counters["queries"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}

#ifdef TAVREL_PEER_FREETYPE2

struct FtFace {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  FtFace() {
    if (FT_Init_FreeType(&lib) != 0 ||
        FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face) != 0) {
      face = nullptr;
    }
  }
};

FtFace& ft() {
  static FtFace* f = new FtFace();
  return *f;
}

void BM_AdvanceQueriesFreeType(benchmark::State& state) {
  if (ft().face == nullptr) return state.SkipWithError("FreeType or DejaVu Sans absent");
  std::string t = text();
  double upem = ft().face->units_per_EM;
  uint64_t n = 0;
  for (auto _ : state) {
    double w = 0;
    for (unsigned char c : t) {
      FT_Fixed a = 0;
      FT_Get_Advance(ft().face, FT_Get_Char_Index(ft().face, c), FT_LOAD_NO_SCALE, &a);
      w += a * 16.0 / upem;
    }
    benchmark::DoNotOptimize(w);
    n += t.size();
  }
  state.counters["queries"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}

void BM_KerningQueriesFreeType(benchmark::State& state) {
  if (ft().face == nullptr) return state.SkipWithError("FreeType or DejaVu Sans absent");
  std::string t = text();
  double upem = ft().face->units_per_EM;
  uint64_t n = 0;
  for (auto _ : state) {
    double k = 0;
    for (size_t i = 1; i < t.size(); ++i) {
      FT_Vector v = {0, 0};
      FT_Get_Kerning(ft().face, FT_Get_Char_Index(ft().face, static_cast<unsigned char>(t[i - 1])),
                     FT_Get_Char_Index(ft().face, static_cast<unsigned char>(t[i])),
                     FT_KERNING_UNSCALED, &v);
      k += v.x * 16.0 / upem;
    }
    benchmark::DoNotOptimize(k);
    n += t.size() - 1;
  }
  state.counters["queries"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_AdvanceQueriesFreeType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KerningQueriesFreeType)->Unit(benchmark::kMillisecond);

#endif

BENCHMARK(BM_AdvanceQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KerningQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdvanceAlternatingStyles)->Unit(benchmark::kMillisecond);

}  // namespace
