// Decoding throughput of the WHATWG decoders (and the parser's own UTF-8
// decoder) over 4 MB of generated text each.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "html/encoding/charset.h"
#include "html/encoding/encoding.h"

namespace {

constexpr size_t kSize = 4 << 20;

// A small deterministic generator, so every run decodes the same bytes.
struct Rng {
  uint64_t s = 0x9E3779B97F4A7C15ull;
  uint32_t next(uint32_t n) {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    return uint32_t(s % n);
  }
};

// Markup-like ASCII words with a share of other characters that the
// encoding can hold, encoded with encoding_encode_char.
std::string make_text(uint32_t id, const uint32_t* extra, uint32_t extra_n,
                      uint32_t extra_percent) {
  static const char* words[] = {"<div class=\"item\">",
                                "the",
                                "quick",
                                "brown",
                                "fox",
                                "</div>\n",
                                "<a href=\"/x\">",
                                "jumps",
                                "over",
                                "lazy",
                                "dog",
                                "</a>",
                                "and",
                                "then",
                                "some",
                                "more",
                                "text"};
  Rng r;
  std::string out;
  uint8_t buf[8];
  while (out.size() < kSize) {
    if (r.next(100) < extra_percent) {
      uint32_t n = charset::encoding_encode_char(id, extra[r.next(extra_n)], buf);
      out.append(reinterpret_cast<char*>(buf), n);
    } else {
      out += words[r.next(sizeof words / sizeof *words)];
      out += ' ';
    }
  }
  return out;
}

const std::string& utf8_text() {
  static const uint32_t extra[] = {0xE9, 0xFC, 0x20AC, 0x4E2D, 0x6587, 0x3042, 0x1F600, 0x439};
  static const std::string s = make_text(1, extra, 8, 20);
  return s;
}

const std::string& windows1252_text() {
  static const uint32_t extra[] = {0xE9, 0xFC, 0x20AC, 0xE0, 0xF6, 0xDF, 0x2019, 0xE7};
  static const std::string s = make_text(22, extra, 8, 20);
  return s;
}

// Japanese text: mostly hiragana and kanji from index jis0208 with some
// half-width katakana and ASCII markup.
const std::string& sjis_text() {
  static const std::string s = [] {
    uint32_t extra[512];
    uint32_t n = 0;
    for (uint32_t k = 0; k < 83; k++) extra[n++] = 0x3041 + k;  // hiragana
    for (uint32_t k = 0; k < 20; k++) extra[n++] = 0xFF66 + k;  // half-width katakana
    Rng r;
    while (n < 512) {  // kanji: first-level rows 16-47 of jis0208
      uint32_t cp = charset::sjis_char(0x88 + r.next(0x98 - 0x88), 0x9F + r.next(0xFC - 0x9F));
      if (cp != 0xFFFD) extra[n++] = cp;
    }
    return make_text(34, extra, n, 70);
  }();
  return s;
}

void run(benchmark::State& state, uint32_t id, const std::string& text) {
  mem::CpBuf out;
  mem::cp_new(&out);
  for (auto _ : state) {
    bool ok = charset::encoding_decode(id, reinterpret_cast<const uint8_t*>(text.data()),
                                       text.size(), false, &out);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.data);
  }
  if (out.len == 0) state.SkipWithError("nothing decoded");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  mem::cp_free(&out);
}

void BM_DecodeUtf8(benchmark::State& state) {
  run(state, 1, utf8_text());
}
void BM_DecodeWindows1252(benchmark::State& state) {
  run(state, 22, windows1252_text());
}
void BM_DecodeShiftJis(benchmark::State& state) {
  run(state, 34, sjis_text());
}

// The parser's UTF-8 decoder with newline normalisation.
void BM_ParserDecodeUtf8(benchmark::State& state) {
  const std::string& text = utf8_text();
  mem::CpBuf out;
  mem::cp_new(&out);
  for (auto _ : state) {
    encoding::decode_into(1, reinterpret_cast<const uint8_t*>(text.data()), text.size(), &out);
    benchmark::DoNotOptimize(out.data);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  mem::cp_free(&out);
}

BENCHMARK(BM_DecodeUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeWindows1252)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeShiftJis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParserDecodeUtf8)->Unit(benchmark::kMillisecond);

}  // namespace
