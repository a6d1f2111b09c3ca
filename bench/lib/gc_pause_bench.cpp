// The collector's pauses and its share of a parse-like workload.
//
// BM_FullCollectionPause/N: one full collection of a heap holding about N MiB
// of live records (trees of small records with vector children, the shape
// parsed documents and stylesheets have). Counters: the pause in ms, the heap
// held and the process's resident set at the end.
//
// BM_SheetLikeCollectionShare: the allocation pattern of parsing a set of
// stylesheets one after another: per sheet a tree of records of mixed sizes
// is built, kept until the sheet ends, then dropped. The sheets have the
// sizes of the shared CSS corpus (fixed sizes when it is absent), so that
// the figure does not depend on the parser. Counters: the share of the wall
// time spent in collector pauses, the share of system time (mapping, page faults,
// unmapping), minor page faults per sheet set and the resident set.
//
// BM_CssCorpusCollectionShare: the same counters for the real thing, every
// corpus sheet tokenized and parsed into component values.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "lib/gc/heap.h"
#include "lib/gc/vec.h"

namespace {

// A record with two traced references and some payload: 48-byte blocks.
struct PauseNode {
  gc::Field<PauseNode> first;
  gc::Field<rt::GcVec> kids;
  uint64_t value;
};
constexpr uint32_t kPauseNode = gc::kTypeRangeTest + 8;
gc::TypeReg<PauseNode> reg_pause_node(kPauseNode, "PauseNode", 0,
                                      {offsetof(PauseNode, first), offsetof(PauseNode, kids)});

// A record with one traced reference and a text-sized payload: 112-byte blocks.
struct PauseText {
  gc::Field<PauseNode> owner;
  uint64_t words[11];
};
constexpr uint32_t kPauseText = gc::kTypeRangeTest + 9;
gc::TypeReg<PauseText> reg_pause_text(kPauseText, "PauseText", 0, {offsetof(PauseText, owner)});

__attribute__((noinline)) void wipe_stack() {
  volatile uint64_t junk[4096];
  for (auto& w : junk) w = 0;
}

// The resident set now, in KiB (0 when /proc cannot be read).
uint64_t rss_kib() {
  uint64_t pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%lu %lu", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4;
}

struct Usage {
  double sys_s;
  double user_s;
  uint64_t minflt;
};
Usage usage_now() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return Usage{static_cast<double>(u.ru_stime.tv_sec) + u.ru_stime.tv_usec / 1e6,
               static_cast<double>(u.ru_utime.tv_sec) + u.ru_utime.tv_usec / 1e6,
               static_cast<uint64_t>(u.ru_minflt)};
}

// A tree of about `bytes` of records: nodes with vectors of children, every
// fourth child a text record. Returns the root (null when the heap ran out).
__attribute__((noinline)) PauseNode* build_tree(uint64_t bytes) {
  PauseNode* root = rt::gc_new<PauseNode>(kPauseNode);
  if (root == nullptr) return nullptr;
  PauseNode* parent = root;
  uint64_t made = 0;
  uint64_t i = 0;
  while (made < bytes) {
    if (parent->kids.get() == nullptr) {
      rt::VecResult v = rt::gcvec_new();
      if (v.status != 0) return nullptr;
      parent->kids = v.vec;
      made += 64;
    }
    uint64_t child;
    if (i % 4 == 3) {
      auto* t = rt::gc_new<PauseText>(kPauseText);
      if (t == nullptr) return nullptr;
      t->owner = parent;
      child = reinterpret_cast<uint64_t>(t);
      made += 112;
    } else {
      auto* n = rt::gc_new<PauseNode>(kPauseNode);
      if (n == nullptr) return nullptr;
      n->value = i;
      n->first = parent;
      child = reinterpret_cast<uint64_t>(n);
      made += 48;
    }
    if (rt::gcvec_append_raw(parent->kids.get(), child).status != 0) return nullptr;
    // Every eighth record, a node, becomes the parent of the following ones,
    // so that the tree is about eight wide and deep.
    if (i % 8 == 0) parent = reinterpret_cast<PauseNode*>(child);
    ++i;
    if (i % 4096 == 0) parent = root;
  }
  return root;
}

// Sheet sizes: the corpus files' sizes in bytes, else a fixed spread.
const std::vector<uint64_t>& sheet_sizes() {
  static const std::vector<uint64_t> sizes = [] {
    std::vector<uint64_t> r;
    for (const std::string& f : bench_support::corpus_files("css", ".css"))
      r.push_back(bench_support::read_file(f).size());
    if (r.empty()) r = {80000, 8000, 280000, 230000, 700000, 250000, 7000, 60000, 200000};
    return r;
  }();
  return sizes;
}

// The records of a parsed sheet take about 27 bytes per input byte.
constexpr uint64_t kHeapPerSourceByte = 27;

void BM_FullCollectionPause(benchmark::State& state) {
  uint64_t mib = static_cast<uint64_t>(state.range(0));
  wipe_stack();
  rt::gc_collect();
  PauseNode* root = build_tree(mib << 20);
  if (root == nullptr) {
    state.SkipWithError("heap exhausted");
    return;
  }
  rt::gc_collect();
  uint64_t pause_ns = 0;
  for (auto _ : state) {
    uint64_t p0 = rt::gc_pause_ns_total();
    rt::gc_collect();
    pause_ns += rt::gc_pause_ns_total() - p0;
  }
  benchmark::DoNotOptimize(root);
  state.counters["pause_ms"] = static_cast<double>(pause_ns) / 1e6 / state.iterations();
  state.counters["live_MiB"] = static_cast<double>(rt::gc_live_bytes()) / (1 << 20);
  state.counters["heap_MiB"] = static_cast<double>(rt::gc_heap_bytes()) / (1 << 20);
  state.counters["rss_MiB"] = static_cast<double>(rss_kib()) / 1024;
  root = nullptr;
  wipe_stack();
  rt::gc_collect();
}
BENCHMARK(BM_FullCollectionPause)->Arg(4)->Arg(32)->Arg(256)->Unit(benchmark::kMillisecond);

// The figures of one kind of sheet-set run: pause, system time and faults
// against the wall and CPU time of the loop.
struct ShareMeter {
  std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
  uint64_t pause0 = rt::gc_pause_ns_total();
  uint64_t cycles0 = rt::gc_collections();
  Usage u0 = usage_now();

  void report(benchmark::State& state) {
    Usage u1 = usage_now();
    double n = static_cast<double>(state.iterations());
    double cpu = (u1.sys_s - u0.sys_s) + (u1.user_s - u0.user_s);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double pause = static_cast<double>(rt::gc_pause_ns_total() - pause0) / 1e9;
    state.counters["gc_share_%"] = wall > 0 ? 100 * pause / wall : 0;
    state.counters["sys_share_%"] = cpu > 0 ? 100 * (u1.sys_s - u0.sys_s) / cpu : 0;
    state.counters["minflt"] = static_cast<double>(u1.minflt - u0.minflt) / n;
    state.counters["cycles"] = static_cast<double>(rt::gc_collections() - cycles0) / n;
    state.counters["heap_MiB"] = static_cast<double>(rt::gc_heap_bytes()) / (1 << 20);
    state.counters["rss_MiB"] = static_cast<double>(rss_kib()) / 1024;
  }
};

void BM_SheetLikeCollectionShare(benchmark::State& state) {
  const std::vector<uint64_t>& sizes = sheet_sizes();
  wipe_stack();
  rt::gc_collect();
  ShareMeter m;
  for (auto _ : state) {
    for (uint64_t s : sizes) {
      PauseNode* root = build_tree(s * kHeapPerSourceByte);
      if (root == nullptr) state.SkipWithError("heap exhausted");
      benchmark::DoNotOptimize(root);
    }
  }
  m.report(state);
}
BENCHMARK(BM_SheetLikeCollectionShare)->Unit(benchmark::kMillisecond);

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

void BM_CssCorpusCollectionShare(benchmark::State& state) {
  static const std::vector<std::vector<uint32_t>> sheets = [] {
    std::vector<std::vector<uint32_t>> r;
    for (const std::string& f : bench_support::corpus_files("css", ".css"))
      r.push_back(decode(bench_support::read_file(f)));
    return r;
  }();
  if (sheets.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  tok::Tokens t;
  tok::tokens_new(&t);
  wipe_stack();
  rt::gc_collect();
  ShareMeter m;
  for (auto _ : state) {
    for (const std::vector<uint32_t>& s : sheets) {
      tok::tokenize_ptr(&t, s.data(), s.size());
      cv::Cursor c;
      cv::parser_new(&c, &t);
      cv::Result<cv::Cv> r = cv::parse_stylesheet(&c);
      if (r.status != 0) state.SkipWithError("out of memory");
      benchmark::DoNotOptimize(r.value);
    }
  }
  m.report(state);
  tok::tokens_free(&t);
}
BENCHMARK(BM_CssCorpusCollectionShare)->Unit(benchmark::kMillisecond);

}  // namespace
