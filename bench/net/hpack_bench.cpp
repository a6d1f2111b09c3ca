// HPACK decoding speed: every header block of every hpack-test-case story
// (all five encoders), one decoder per story as on a connection. Reported
// as header blocks per second; bench/net/hpack_peer.py decodes the same
// blocks with Python's hpack package.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "net/h2/h2_support.h"
#include "net/h2/hpack.h"
#include "support/json_reader.h"

namespace {

using Story = std::vector<h2test::Bytes>;

std::vector<Story> load() {
  std::vector<Story> out;
  const char* encoders[] = {"go-hpack", "nghttp2", "nghttp2-16384-4096",
                            "nghttp2-change-table-size", "python-hpack"};
  for (const char* enc : encoders) {
    for (int n = 0; n < 100; n++) {
      char name[32];
      std::snprintf(name, sizeof name, "/story_%02d.json", n);
      std::string text = bench_support::read_file(std::string(TAVREL_SHARED_DATA) +
                                                  "/hpack-test-case/" + enc + name);
      if (text.empty()) continue;
      json::Json root;
      if (!json::parse(text, &root) || !root.get("cases")) continue;
      Story s;
      for (const json::Json& c : root.get("cases")->items) {
        std::string hex(c.get("wire")->str.begin(), c.get("wire")->str.end());
        s.push_back(h2test::unhex(hex));
      }
      out.push_back(s);
    }
  }
  return out;
}

void BM_HpackDecodeStories(benchmark::State& state) {
  static const std::vector<Story> stories = load();
  if (stories.empty()) {
    state.SkipWithError("hpack-test-case absent");
    return;
  }
  size_t blocks = 0, bytes = 0;
  for (const Story& s : stories)
    for (const h2test::Bytes& b : s) blocks++, bytes += b.size();
  h2::HpackDec d;
  rt::RtBuf out{};
  for (auto _ : state) {
    for (const Story& s : stories) {
      h2::h2_dec_new(&d);
      for (const h2test::Bytes& b : s) {
        out.len = 0;
        h2::h2_hpack_decode(&d, b.data(), b.size(), &out);
      }
    }
    benchmark::DoNotOptimize(out.len);
  }
  rt::buf_free(&out);
  state.SetItemsProcessed(state.iterations() * blocks);
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BM_HpackDecodeStories)->Unit(benchmark::kMillisecond);

}  // namespace
