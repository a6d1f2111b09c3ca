// Pins what the parser makes of the large corpus pages: for each page the
// build's result code, a hash of its indented tree dump, a hash of the token
// records that the tokenizer writes in tree mode (restarted after every
// pause, as the parse run does), and a hash of the parse errors (code, line,
// column) that it records on the way. The hashes were taken
// before the parser's fast paths were written; any change of a tree, a record
// or an error shows here as a changed hash.
//
// Each page is also parsed mangled, so that the error paths, references,
// comments and odd states are pinned too.
//
// CORPUS_PIN_PRINT=1 prints the figures of every page.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "dom/node/write.h"
#include "dom/parser/driver.h"
#include "html/tokenizer/tokenizer.h"
#include "support/shared_data.h"
#include "support/sink_support.h"

namespace {

struct Pin {
  const char* file;
  bool mangled;  // every 97th byte replaced by markup, NUL, CR or a stray byte
  uint32_t code;
  uint64_t dump_hash;
  uint64_t record_hash;
  uint64_t error_hash;
};

// FNV-1a, 64 bits.
uint64_t fnv(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}
constexpr uint64_t kFnvStart = 0xcbf29ce484222325ull;

std::string read_all(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Replaces every 97th byte by one of a set of bytes that upset markup.
std::string mangle(std::string page) {
  static const char kBytes[] = "<&\0\x80\r\"'=/>-!?\xc3]`\t;#x";
  const size_t n = sizeof(kBytes) - 1;
  for (size_t i = 50, k = 0; i < page.size(); i += 97, ++k) page[i] = kBytes[k % n];
  return page;
}

driver::ParseRun g_run;

struct Figures {
  uint32_t code;
  uint64_t dump_hash;
  uint64_t record_hash;
  uint64_t error_hash;
};

Figures measure(const std::string& page) {
  Figures f{};
  driver::ParseRun* run = driver::run_new(&g_run);
  EXPECT_TRUE(driver::run_init(run));
  driver::run_text_out_bytes(run, reinterpret_cast<const uint8_t*>(page.data()), page.size());
  f.code = driver::run_document_build(run);
  mem::MemBuf dump{nullptr, 0, 0};
  writer::tree_write(driver::run_names(run), driver::run_root(run), &dump);
  f.dump_hash = fnv(kFnvStart, dump.data, dump.len);
  mem::buf_free(&dump);

  // Tree-mode records: restart in the data state after every pause.
  {
    sink_support::SinkHolder sink(1);
    mem::CpBuf all = run->input;
    uint64_t base = 0;
    f.record_hash = kFnvStart;
    f.error_hash = kFnvStart;
    for (;;) {
      mem::CpBuf rest{all.data + base, all.len - base, 0};
      tokens::sink_out_clear(&sink.s);
      tokens::sink_begin(&sink.s);
      EXPECT_EQ(tokenizer::tokenize(&rest, tokenizer::kModeData, &sink.s), 1u);
      f.error_hash = fnv(f.error_hash, sink.s.errors.data, sink.s.errors.len * 4);
      tokens::sink_end(&sink.s);
      f.record_hash = fnv(f.record_hash, sink.s.out.data, sink.s.out.len);
      if (!sink.s.paused) break;
      base += sink.s.pause_pos;
    }
  }
  driver::run_free(run);
  return f;
}

// Figures taken from the parser as it was before its fast paths.
const Pin kPins[] = {
    {"bash-reference-manual.html", false, 0, 0x2f5a5686986801f6ull, 0x0f0319516195339cull,
     0xcbf29ce484222325ull},
    {"bash-reference-manual.html", true, 0, 0x6b13669c0841d37aull, 0x1487785d79de52f4ull,
     0x64983a8f9ed9b031ull},
    {"html-standard.html", false, 0, 0xa2e0415733c5a8b7ull, 0x8351dbcd8b1d41fcull,
     0xcbf29ce484222325ull},
    {"html-standard.html", true, 0, 0x3f0fef3f7232a6a6ull, 0x74d5b2c0aa30aabeull,
     0x821058ed653a5a42ull},
    {"nodejs-18-api-all.html", false, 0, 0x5e7b51a138dc9ce0ull, 0xdb480dbf68750e38ull,
     0xcbf29ce484222325ull},
    {"nodejs-18-api-all.html", true, 0, 0xbee19a04dbf4a488ull, 0x2eedb3a948d394bfull,
     0x814d18c5c262614aull},
    {"postgresql-15-bookindex.html", false, 0, 0x6cc39fdc741db4b5ull, 0x8b4907bc4e5cf45aull,
     0x0c9c33772cc3df58ull},
    {"postgresql-15-bookindex.html", true, 0, 0x5b953702107e1f9full, 0x1abc18afb86aa17bull,
     0x6ee0e92c47ba5573ull},
    {"python-3.11-stdtypes.html", false, 0, 0x995066c68e2a293full, 0x659bb40ac53d8527ull,
     0xcbf29ce484222325ull},
    {"python-3.11-stdtypes.html", true, 0, 0x84cebee2a9797e0full, 0x3b5d8ced5272bde3ull,
     0x4dbde7c2ea25d311ull},
};

class CorpusPinConformance : public ::testing::TestWithParam<Pin> {};

TEST_P(CorpusPinConformance, TreesRecordsAndErrorsUnchanged) {
  const Pin& pin = GetParam();
  std::string rel = std::string("corpus/html/") + pin.file;
  SKIP_WITHOUT_SHARED_DATA(rel);
  std::string page = read_all(testdata::path(rel));
  Figures f = measure(pin.mangled ? mangle(page) : page);
  if (std::getenv("CORPUS_PIN_PRINT") != nullptr) {
    std::printf("    {\"%s\", %s, %u, 0x%016llxull, 0x%016llxull, 0x%016llxull},\n", pin.file,
                pin.mangled ? "true" : "false", f.code,
                static_cast<unsigned long long>(f.dump_hash),
                static_cast<unsigned long long>(f.record_hash),
                static_cast<unsigned long long>(f.error_hash));
  }
  EXPECT_EQ(f.code, pin.code);
  EXPECT_EQ(f.dump_hash, pin.dump_hash);
  EXPECT_EQ(f.record_hash, pin.record_hash);
  EXPECT_EQ(f.error_hash, pin.error_hash);
}

INSTANTIATE_TEST_SUITE_P(Pages, CorpusPinConformance, ::testing::ValuesIn(kPins));

}  // namespace
