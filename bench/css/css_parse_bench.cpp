// CSS tokenizer and stylesheet parser throughput over real-world style
// sheets (every sheet of the shared corpus, one after another), or over a
// generated sheet when the corpus is absent. Bytes per second count the
// UTF-8 input; the code points are decoded once, outside the timing.
//
// BM_CssCorpusFiles is the figure compared with the peer
// (css_vs_lightningcss.py): each sheet on its own, tokenized and parsed into
// component values, as the peer parses each file on its own. Its counters
// give the collected allocations per input byte (count and bytes), the part
// of the cost that the records of parsed CSS fix.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_support.h"
#include "css/syntax/parser.h"
#include "css/syntax/parser_internal.h"
#include "css/syntax/tokenizer.h"
#include "lib/gc/heap.h"
#include "lib/gc/vec.h"

namespace {

struct Sheet {
  std::string bytes;
  std::vector<uint32_t> cps;
};

std::string corpus_text() {
  std::string out;
  for (const std::string& f : bench_support::corpus_files("css", ".css")) {
    out += bench_support::read_file(f);
    out += '\n';
  }
  return out;
}

std::string generated_text() {
  std::string out;
  for (int k = 0; out.size() < (2 << 20); ++k) {
    out += ".c" + std::to_string(k) + " > a:hover, #id" + std::to_string(k % 97) +
           " [data-x^=\"v\"] {\n  color: rgba(10, 20, 30, .5);\n  margin: 0 auto 1.5em -2px;\n"
           "  background: url(img/a.png) no-repeat !important;\n}\n";
    if (k % 50 == 0)
      out += "@media (min-width: 768px) { .w" + std::to_string(k) + " { width: 50%; } }\n";
  }
  return out;
}

// UTF-8 to code points, leniently.
std::vector<uint32_t> decode(const std::string& s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    uint8_t b = static_cast<uint8_t>(s[i++]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    uint32_t v = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 0; k < extra && i < s.size(); ++k)
      v = (v << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
    out.push_back(v);
  }
  return out;
}

// Every corpus sheet on its own (empty when the corpus is absent).
const std::vector<Sheet>& corpus_sheets() {
  static std::vector<Sheet> v = [] {
    std::vector<Sheet> r;
    for (const std::string& f : bench_support::corpus_files("css", ".css")) {
      Sheet s;
      s.bytes = bench_support::read_file(f);
      s.cps = decode(s.bytes);
      r.push_back(std::move(s));
    }
    return r;
  }();
  return v;
}

const Sheet& sheet() {
  static Sheet s = [] {
    Sheet r;
    r.bytes = corpus_text();
    if (r.bytes.size() < 1000) r.bytes = generated_text();
    r.cps = decode(r.bytes);
    return r;
  }();
  return s;
}

void BM_CssTokenize(benchmark::State& state) {
  const Sheet& s = sheet();
  tok::Tokens t;
  tok::tokens_new(&t);
  for (auto _ : state) {
    tok::tokenize_ptr(&t, s.cps.data(), s.cps.size());
    benchmark::DoNotOptimize(tok::tok_count(&t));
  }
  state.counters["tokens"] = static_cast<double>(tok::tok_count(&t));
  tok::tokens_free(&t);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}
BENCHMARK(BM_CssTokenize)->Unit(benchmark::kMillisecond);

// Tokenizing and parsing the whole sheet at once.
void BM_CssParseStylesheet(benchmark::State& state) {
  const Sheet& s = sheet();
  tok::Tokens t;
  tok::tokens_new(&t);
  uint64_t rules = 0;
  for (auto _ : state) {
    tok::tokenize_ptr(&t, s.cps.data(), s.cps.size());
    cv::Cursor c;
    cv::parser_new(&c, &t);
    cv::Result<cv::Cv> r = cv::parse_stylesheet(&c);
    if (r.status != 0) state.SkipWithError("out of memory");
    rules = cv::cv_kids_count(r.value);
  }
  state.counters["rules"] = static_cast<double>(rules);
  tok::tokens_free(&t);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}
BENCHMARK(BM_CssParseStylesheet)->Unit(benchmark::kMillisecond);

// Each corpus sheet tokenized and parsed into a stylesheet of component
// values, one after another, into one reused token store.
void BM_CssCorpusFiles(benchmark::State& state) {
  const std::vector<Sheet>& sheets = corpus_sheets();
  if (sheets.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  uint64_t bytes = 0;
  for (const Sheet& s : sheets) bytes += s.bytes.size();
  tok::Tokens t;
  tok::tokens_new(&t);
  uint64_t allocs0 = rt::gc_state.alloc_count;
  uint64_t heap0 = rt::gc_state.total_bytes;
  for (auto _ : state) {
    for (const Sheet& s : sheets) {
      tok::tokenize_ptr(&t, s.cps.data(), s.cps.size());
      cv::Cursor c;
      cv::parser_new(&c, &t);
      cv::Result<cv::Cv> r = cv::parse_stylesheet(&c);
      if (r.status != 0) state.SkipWithError("out of memory");
      benchmark::DoNotOptimize(r.value);
    }
  }
  double total = static_cast<double>(state.iterations()) * static_cast<double>(bytes);
  state.counters["allocs/B"] = static_cast<double>(rt::gc_state.alloc_count - allocs0) / total;
  state.counters["heap_bytes/B"] = static_cast<double>(rt::gc_state.total_bytes - heap0) / total;
  tok::tokens_free(&t);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CssCorpusFiles)->Unit(benchmark::kMillisecond);

// BM_CssCorpusFiles with the collector's cycles kept out of the timing:
// the trigger is raised past what one pass allocates, and the cycle that
// frees the pass's trees runs between passes with the clock stopped. The
// difference to BM_CssCorpusFiles is what collection costs the parse (its
// marking and sweeping, and the pages it returns to the system and takes
// back); the allocations themselves are still timed.
void BM_CssCorpusFilesCollectorApart(benchmark::State& state) {
  const std::vector<Sheet>& sheets = corpus_sheets();
  if (sheets.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  uint64_t bytes = 0;
  for (const Sheet& s : sheets) bytes += s.bytes.size();
  tok::Tokens t;
  tok::tokens_new(&t);
  uint64_t cycles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rt::gc_collect();
    rt::gc_state.trigger = uint64_t{1} << 40;
    uint64_t before = rt::gc_state.collections;
    state.ResumeTiming();
    for (const Sheet& s : sheets) {
      tok::tokenize_ptr(&t, s.cps.data(), s.cps.size());
      cv::Cursor c;
      cv::parser_new(&c, &t);
      cv::Result<cv::Cv> r = cv::parse_stylesheet(&c);
      if (r.status != 0) state.SkipWithError("out of memory");
      benchmark::DoNotOptimize(r.value);
    }
    cycles += rt::gc_state.collections - before;
  }
  rt::gc_collect();
  state.counters["cycles_in_timing"] = static_cast<double>(cycles);
  tok::tokens_free(&t);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CssCorpusFilesCollectorApart)->Unit(benchmark::kMillisecond);

// The shape of a parsed tree, node by node in document order: what
// allocating its records takes, and nothing collected (so it may live in
// std containers, and the floor below runs without the parsed trees alive).
struct Shape {
  int32_t kind;
  int64_t text;  // code points of the text, -1 for none
  int64_t unit;  // code points of the unit, -1 for none
  uint64_t kids;
  uint64_t extra;
};

void shape_of(const cv::Cv* n, std::vector<Shape>* out) {
  auto len = [](const node::Chain* c) {
    return c == nullptr ? int64_t{-1} : static_cast<int64_t>(c->length);
  };
  out->push_back(
      {n->kind, len(n->text), len(n->unit), cv::cv_kids_count(n), cv::cv_extra_count(n)});
  for (uint64_t i = 0; i < cv::cv_kids_count(n); ++i) shape_of(cv::cv_kid(n, i), out);
  for (uint64_t i = 0; i < cv::cv_extra_count(n); ++i) shape_of(cv::cv_extra(n, i), out);
}

// A chain of n code points as the parser makes one (null for n < 0).
bool build_chain(int64_t n, gc::Field<node::Chain>* slot) {
  static const uint32_t kLetters[64] = {};
  if (n < 0) return true;
  node::Result<node::Chain> c = node::chain_new();
  if (c.status != 0) return false;
  *slot = c.value;
  for (int64_t left = n; left > 0; left -= 64)
    if (node::chain_push_raw(c.value, kLetters, left < 64 ? left : 64) != 0) return false;
  return true;
}

// Allocates the records of the tree whose shape starts at *at: a Cv per
// node, a chain per text, a vector of the exact length per child list, as
// the parser does. Null when memory runs out.
cv::Cv* build_shape(const std::vector<Shape>& shape, uint64_t* at) {
  const Shape& s = shape[(*at)++];
  cv::Result<cv::Cv> r = cv::cv_new(s.kind);
  if (r.status != 0 || !build_chain(s.text, &r.value->text) || !build_chain(s.unit, &r.value->unit))
    return nullptr;
  for (int which = 0; which < 2; ++which) {
    uint64_t count = which == 0 ? s.kids : s.extra;
    if (count == 0) continue;
    rt::VecResult v = rt::gcvec_new();
    if (v.status != 0) return nullptr;
    (which == 0 ? r.value->kids : r.value->extra) = v.vec;
    rt::SlotsResult slots = rt::gcslots_new(count, rt::kDescTraced);
    if (slots.status != 0) return nullptr;
    v.vec->slots = slots.slots;
    for (uint64_t i = 0; i < count; ++i) {
      cv::Cv* kid = build_shape(shape, at);
      if (kid == nullptr) return nullptr;
      rt::gc_barrier(&slots.slots->words[i], kid);
      slots.slots->length = i + 1;
    }
  }
  return r.value;
}

// The floor that the records of parsed CSS set: the records of every corpus
// sheet's parsed tree are allocated again each pass, with no tokenizing and
// no parsing. Bytes are those of the sheets, as in BM_CssCorpusFiles, so the
// two rates compare directly; so do the allocation counters.
void BM_CssRecordFloor(benchmark::State& state) {
  const std::vector<Sheet>& sheets = corpus_sheets();
  if (sheets.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  std::vector<std::vector<Shape>> shapes;
  uint64_t bytes = 0;
  tok::Tokens t;
  tok::tokens_new(&t);
  for (const Sheet& s : sheets) {
    bytes += s.bytes.size();
    tok::tokenize_ptr(&t, s.cps.data(), s.cps.size());
    cv::Cursor c;
    cv::parser_new(&c, &t);
    cv::Result<cv::Cv> r = cv::parse_stylesheet(&c);
    if (r.status != 0) {
      state.SkipWithError("out of memory");
      return;
    }
    shapes.emplace_back();
    shape_of(r.value, &shapes.back());
  }
  tok::tokens_free(&t);
  // Records per pass by type: a Cv per node, a Chain per text and unit, a
  // Strand per 28 code points past a chain's first six, a GcVec and its
  // GcSlots per child list.
  double nodes = 0, chains = 0, strands = 0, vectors = 0;
  for (const std::vector<Shape>& shape : shapes) {
    for (const Shape& n : shape) {
      nodes += 1;
      for (int64_t len : {n.text, n.unit}) {
        if (len < 0) continue;
        chains += 1;
        if (len > int64_t{node::kChainInline})
          strands += static_cast<double>((len - node::kChainInline + node::kStrandPoints - 1) /
                                         node::kStrandPoints);
      }
      vectors += (n.kids != 0) + (n.extra != 0);
    }
  }
  uint64_t allocs0 = rt::gc_state.alloc_count;
  uint64_t heap0 = rt::gc_state.total_bytes;
  for (auto _ : state) {
    for (const std::vector<Shape>& shape : shapes) {
      uint64_t at = 0;
      cv::Cv* tree = build_shape(shape, &at);
      if (tree == nullptr) state.SkipWithError("out of memory");
      benchmark::DoNotOptimize(tree);
    }
  }
  double total = static_cast<double>(state.iterations()) * static_cast<double>(bytes);
  state.counters["allocs/B"] = static_cast<double>(rt::gc_state.alloc_count - allocs0) / total;
  state.counters["heap_bytes/B"] = static_cast<double>(rt::gc_state.total_bytes - heap0) / total;
  double b = static_cast<double>(bytes);
  state.counters["Cv/B"] = nodes / b;
  state.counters["Chain/B"] = chains / b;
  state.counters["Strand/B"] = strands / b;
  state.counters["GcVec/B"] = vectors / b;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CssRecordFloor)->Unit(benchmark::kMillisecond);

// The parser alone, over tokens made once.
void BM_CssParseTokens(benchmark::State& state) {
  const Sheet& s = sheet();
  tok::Tokens t;
  tok::tokens_new(&t);
  tok::tokenize_ptr(&t, s.cps.data(), s.cps.size());
  for (auto _ : state) {
    cv::Cursor c;
    cv::parser_new(&c, &t);
    cv::Result<cv::Cv> r = cv::parse_stylesheet(&c);
    if (r.status != 0) state.SkipWithError("out of memory");
    benchmark::DoNotOptimize(r.value);
  }
  tok::tokens_free(&t);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}
BENCHMARK(BM_CssParseTokens)->Unit(benchmark::kMillisecond);

// The same with names and short texts interned (the --intern=1 switch).
// Interning stays on once used, so these run last.
void BM_CssParseTokensInterned(benchmark::State& state) {
  cv::intern_off(false);
  BM_CssParseTokens(state);
}
BENCHMARK(BM_CssParseTokensInterned)->Unit(benchmark::kMillisecond);

void BM_CssCorpusFilesInterned(benchmark::State& state) {
  cv::intern_off(false);
  BM_CssCorpusFiles(state);
}
BENCHMARK(BM_CssCorpusFilesInterned)->Unit(benchmark::kMillisecond);

}  // namespace
