// DEFLATE throughput at levels 1, 6 and 9 over 10 MB of mixed text (the HTML and CSS
// files of the shared corpus, repeated to size; generated text without it),
// beside zlib and libdeflate on the same bytes, and the two checksums.
//
// Each runs in two shapes: into an output buffer that is already large
// enough and reused ("reused"), and into a fresh one each time ("fresh";
// ours grows it from empty, the peers are handed one of the final size,
// taken from the same page allocator). Every decoder reads the same stream, the one our
// compressor writes at level 6. bench/std/deflate_vs_zlib.py runs the pairs
// alternately on one core and under callgrind (which counts the
// instructions of one benchmark function: they are kept out of line).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "std/compress/deflate.h"

#ifdef TAVREL_PEER_ZLIB
// zlib's deflate() would clash with our namespace of the same name: its
// declarations go into a namespace of their own (the functions keep their C
// names), after the system headers it includes.
#include <limits.h>
#include <stdarg.h>
#include <stddef.h>
#include <sys/types.h>
#include <unistd.h>
namespace zlib {
#include <zlib.h>
}  // namespace zlib
#endif
#ifdef TAVREL_PEER_LIBDEFLATE
#include <libdeflate.h>
#endif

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

// The input and its level-6 raw DEFLATE stream, made before main so that an
// instruction count of one benchmark holds nothing but its own work.
struct Inputs {
  std::vector<uint8_t> text = make_text();
  std::vector<uint8_t> packed;
  Inputs() {
    rt::RtBuf b{};
    deflate::deflate(text.data(), text.size(), 6, &b);
    packed.assign(b.data, b.data + b.len);
    rt::buf_free(&b);
  }
};

const Inputs& inputs() {
  static const Inputs in;
  return in;
}

[[maybe_unused]] const Inputs& made_before_main = inputs();

void report(benchmark::State& state, uint64_t packed_size) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inputs().text.size()));
  if (packed_size != 0) {
    state.counters["ratio"] =
        static_cast<double>(packed_size) / static_cast<double>(inputs().text.size());
  }
}

// A peer's output buffer: taken once, or anew from the page allocator on
// every iteration.
struct PeerBuffer {
  bool fresh;
  uint64_t size;
  uint8_t* kept;
  PeerBuffer(bool f, uint64_t n) : fresh(f), size(n), kept(f ? nullptr : take(n)) {}
  ~PeerBuffer() { rt::heap_free(kept, size); }
  static uint8_t* take(uint64_t n) { return static_cast<uint8_t*>(rt::heap_alloc(n)); }
  uint8_t* get() { return fresh ? take(size) : kept; }
  void done(uint8_t* p) {
    if (fresh) rt::heap_free(p, size);
  }
};

// ---------------------------------------------------------------------------
// Compression at levels 1, 6 and 9
// ---------------------------------------------------------------------------
// One function per implementation and level (a template), kept out of line
// so that callgrind can count it; the script finds it as
// BM_Deflate_<impl><level>.

template <int Level>
[[gnu::noinline]] void BM_Deflate_ours(benchmark::State& state, bool fresh) {
  const auto& in = inputs().text;
  rt::RtBuf out{};
  if (!fresh) rt::buf_grow(&out, in.size());
  uint64_t packed = 0;
  for (auto _ : state) {
    out.len = 0;
    deflate::FlateResult r = deflate::deflate(in.data(), in.size(), Level, &out);
    if (r.status != deflate::FLATE_OK) state.SkipWithError("deflate failed");
    packed = out.len;
    if (fresh) rt::buf_free(&out);
  }
  rt::buf_free(&out);
  report(state, packed);
}

#ifdef TAVREL_PEER_ZLIB
template <int Level>
[[gnu::noinline]] void BM_Deflate_zlib(benchmark::State& state, bool fresh) {
  using namespace zlib;  // for zlib's macros
  const auto& in = inputs().text;
  PeerBuffer buf(fresh, zlib::compressBound(in.size()));
  uint64_t packed = 0;
  for (auto _ : state) {
    uint8_t* out = buf.get();
    zlib::z_stream z{};
    deflateInit2(&z, Level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    z.next_in = const_cast<uint8_t*>(in.data());
    z.avail_in = static_cast<zlib::uInt>(in.size());
    z.next_out = out;
    z.avail_out = static_cast<zlib::uInt>(buf.size);
    if (zlib::deflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("zlib deflate failed");
    packed = z.total_out;
    zlib::deflateEnd(&z);
    buf.done(out);
  }
  report(state, packed);
}
#endif

#ifdef TAVREL_PEER_LIBDEFLATE
template <int Level>
[[gnu::noinline]] void BM_Deflate_libdeflate(benchmark::State& state, bool fresh) {
  const auto& in = inputs().text;
  PeerBuffer buf(fresh, in.size() + in.size() / 8 + 4096);
  uint64_t packed = 0;
  for (auto _ : state) {
    uint8_t* out = buf.get();
    libdeflate_compressor* c = libdeflate_alloc_compressor(Level);
    packed = libdeflate_deflate_compress(c, in.data(), in.size(), out, buf.size);
    if (packed == 0) state.SkipWithError("libdeflate compress failed");
    libdeflate_free_compressor(c);
    buf.done(out);
  }
  report(state, packed);
}
#endif

// Registers BM_Deflate<level>_<impl>/reused and /fresh.
template <int Level>
bool register_deflate() {
  using Fn = void (*)(benchmark::State&, bool);
  struct Impl {
    const char* name;
    Fn fn;
  };
  const Impl impls[] = {
      {"ours", BM_Deflate_ours<Level>},
#ifdef TAVREL_PEER_ZLIB
      {"zlib", BM_Deflate_zlib<Level>},
#endif
#ifdef TAVREL_PEER_LIBDEFLATE
      {"libdeflate", BM_Deflate_libdeflate<Level>},
#endif
  };
  for (const Impl& impl : impls) {
    for (bool fresh : {false, true}) {
      std::string name =
          "BM_Deflate" + std::to_string(Level) + "_" + impl.name + (fresh ? "/fresh" : "/reused");
      benchmark::RegisterBenchmark(name.c_str(), impl.fn, fresh)->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}
[[maybe_unused]] const bool registered =
    register_deflate<1>() && register_deflate<6>() && register_deflate<9>();

// ---------------------------------------------------------------------------
// Decompression of the level-6 stream
// ---------------------------------------------------------------------------

[[gnu::noinline]] void BM_Inflate6_ours(benchmark::State& state, bool fresh) {
  const auto& packed = inputs().packed;
  uint64_t want = inputs().text.size();
  rt::RtBuf out{};
  if (!fresh) rt::buf_grow(&out, want);
  for (auto _ : state) {
    out.len = 0;
    deflate::FlateResult r = deflate::inflate_into(packed.data(), packed.size(), &out);
    if (r.status != deflate::FLATE_OK || out.len != want) state.SkipWithError("inflate failed");
    if (fresh) rt::buf_free(&out);
  }
  rt::buf_free(&out);
  report(state, 0);
}
BENCHMARK_CAPTURE(BM_Inflate6_ours, reused, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Inflate6_ours, fresh, true)->Unit(benchmark::kMillisecond);

#ifdef TAVREL_PEER_ZLIB
[[gnu::noinline]] void BM_Inflate6_zlib(benchmark::State& state, bool fresh) {
  using namespace zlib;  // for zlib's macros
  const auto& packed = inputs().packed;
  PeerBuffer buf(fresh, inputs().text.size());
  for (auto _ : state) {
    uint8_t* out = buf.get();
    zlib::z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<uint8_t*>(packed.data());
    z.avail_in = static_cast<zlib::uInt>(packed.size());
    z.next_out = out;
    z.avail_out = static_cast<zlib::uInt>(buf.size);
    if (zlib::inflate(&z, Z_FINISH) != Z_STREAM_END || z.total_out != buf.size) {
      state.SkipWithError("zlib inflate failed");
    }
    zlib::inflateEnd(&z);
    buf.done(out);
  }
  report(state, 0);
}
BENCHMARK_CAPTURE(BM_Inflate6_zlib, reused, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Inflate6_zlib, fresh, true)->Unit(benchmark::kMillisecond);
#endif

#ifdef TAVREL_PEER_LIBDEFLATE
[[gnu::noinline]] void BM_Inflate6_libdeflate(benchmark::State& state, bool fresh) {
  const auto& packed = inputs().packed;
  PeerBuffer buf(fresh, inputs().text.size());
  for (auto _ : state) {
    uint8_t* out = buf.get();
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    size_t got = 0;
    if (libdeflate_deflate_decompress(d, packed.data(), packed.size(), out, buf.size, &got) !=
            LIBDEFLATE_SUCCESS ||
        got != buf.size) {
      state.SkipWithError("libdeflate decompress failed");
    }
    libdeflate_free_decompressor(d);
    buf.done(out);
  }
  report(state, 0);
}
BENCHMARK_CAPTURE(BM_Inflate6_libdeflate, reused, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Inflate6_libdeflate, fresh, true)->Unit(benchmark::kMillisecond);
#endif

// ---------------------------------------------------------------------------
// Checksums
// ---------------------------------------------------------------------------

void BM_Crc32(benchmark::State& state) {
  const auto& in = inputs().text;
  for (auto _ : state) benchmark::DoNotOptimize(deflate::crc32(in.data(), in.size()));
  report(state, 0);
}
BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond);

void BM_Adler32(benchmark::State& state) {
  const auto& in = inputs().text;
  for (auto _ : state) benchmark::DoNotOptimize(deflate::adler32(in.data(), in.size()));
  report(state, 0);
}
BENCHMARK(BM_Adler32)->Unit(benchmark::kMillisecond);

}  // namespace
