// DEFLATE throughput at level 6 over 10 MB of mixed text (the HTML and CSS
// files of the shared corpus, repeated to size; generated text without it),
// and the two checksums over the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "std/compress/deflate.h"

namespace {

constexpr size_t kSize = 10 * 1024 * 1024;

std::vector<uint8_t> make_text() {
  std::vector<uint8_t> text;
  std::vector<std::filesystem::path> files;
  std::filesystem::path root = std::filesystem::path(TAVREL_SHARED_DATA) / "corpus";
  std::error_code ec;
  for (const char* dir : {"html", "css"}) {
    for (auto it = std::filesystem::recursive_directory_iterator(root / dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      auto ext = it->path().extension();
      if (it->is_regular_file() && (ext == ".html" || ext == ".css")) files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  // Alternate between the files in 64 KiB pieces so the mix is even.
  std::vector<std::vector<uint8_t>> contents;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<size_t> at(contents.size(), 0);
  while (!contents.empty() && text.size() < kSize) {
    for (size_t i = 0; i < contents.size() && text.size() < kSize; ++i) {
      const auto& c = contents[i];
      if (c.empty()) continue;
      size_t n = std::min<size_t>({65536, c.size() - at[i], kSize - text.size()});
      text.insert(text.end(), c.begin() + at[i], c.begin() + at[i] + n);
      at[i] = (at[i] + n) % c.size();
    }
  }
  if (text.size() < kSize) {
    // No corpus: words in a fixed pseudo-random order.
    const char* words[] = {"the ",     "of ",       "<div class=\"", "\">",
                           "</div>\n", "stream ",   "color: ",       "margin: 0 auto;\n",
                           "window ",  "table ",    "<p>",           "</p>\n",
                           "and ",     "document ", "parser ",       "1.5em; ",
                           "{ ",       "}\n"};
    uint32_t x = 1;
    while (text.size() < kSize) {
      x = x * 1103515245 + 12345;
      const char* w = words[(x >> 16) % std::size(words)];
      text.insert(text.end(), w, w + std::char_traits<char>::length(w));
    }
    text.resize(kSize);
  }
  return text;
}

const std::vector<uint8_t>& text() {
  static const std::vector<uint8_t> t = make_text();
  return t;
}

void BM_Deflate6(benchmark::State& state) {
  const auto& in = text();
  uint64_t packed = 0;
  for (auto _ : state) {
    rt::RtBuf out{};
    deflate::FlateResult r = deflate::deflate(in.data(), in.size(), 6, &out);
    if (r.status != deflate::FLATE_OK) state.SkipWithError("deflate failed");
    packed = out.len;
    rt::buf_free(&out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(in.size());
}
BENCHMARK(BM_Deflate6)->Unit(benchmark::kMillisecond);

void BM_Inflate6(benchmark::State& state) {
  const auto& in = text();
  rt::RtBuf packed{};
  deflate::deflate(in.data(), in.size(), 6, &packed);
  for (auto _ : state) {
    rt::RtBuf out{};
    deflate::FlateResult r = deflate::inflate_into(packed.data, packed.len, &out);
    if (r.status != deflate::FLATE_OK || out.len != in.size())
      state.SkipWithError("inflate failed");
    rt::buf_free(&out);
  }
  // Throughput counted in decoded bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  rt::buf_free(&packed);
}
BENCHMARK(BM_Inflate6)->Unit(benchmark::kMillisecond);

void BM_Crc32(benchmark::State& state) {
  const auto& in = text();
  for (auto _ : state) benchmark::DoNotOptimize(deflate::crc32(in.data(), in.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond);

void BM_Adler32(benchmark::State& state) {
  const auto& in = text();
  for (auto _ : state) benchmark::DoNotOptimize(deflate::adler32(in.data(), in.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Adler32)->Unit(benchmark::kMillisecond);

}  // namespace
