// URL parsing speed over real addresses: the href and src attribute values
// of the corpus pages (at most 10,000), each resolved against a page
// address and written back. bench/net/url_peer.py runs the same addresses
// through Python's urllib.parse for comparison.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "net/url/url.h"

namespace {

constexpr size_t kMaxAddresses = 10000;
const char kBase[] = "https://www.example.com/docs/guide/page.html?lang=en";

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The values of href= and src= attributes in document order: quoted values
// up to the closing quote, unquoted ones up to white space or ">". Character
// references are left as they stand.
std::vector<std::string> addresses() {
  std::vector<std::string> out;
  for (const std::string& path : bench_support::corpus_files("html", ".html")) {
    std::string page = bench_support::read_file(path);
    for (size_t i = 1; i + 5 < page.size() && out.size() < kMaxAddresses; i++) {
      size_t name_len = 0;
      if (strncasecmp(&page[i], "href=", 5) == 0)
        name_len = 5;
      else if (strncasecmp(&page[i], "src=", 4) == 0)
        name_len = 4;
      if (name_len == 0 || !is_space(page[i - 1])) continue;
      size_t v = i + name_len, end;
      if (v < page.size() && (page[v] == '"' || page[v] == '\'')) {
        end = page.find(page[v], v + 1);
        if (end == std::string::npos) break;
        v++;
      } else {
        end = v;
        while (end < page.size() && !is_space(page[end]) && page[end] != '>') end++;
      }
      out.push_back(page.substr(v, end - v));
      i = end;
    }
  }
  return out;
}

const std::vector<std::string>& corpus() {
  static const std::vector<std::string> list = addresses();
  return list;
}

// Resolves every address against the page address per iteration, and with
// `write` also writes each result back as text.
void resolve_all(benchmark::State& state, bool write) {
  const std::vector<std::string>& list = corpus();
  if (list.empty()) {
    state.SkipWithError("corpus absent");
    return;
  }
  url::Url base, u;
  url::url_new(&base);
  url::url_new(&u);
  url::url_parse(reinterpret_cast<const uint8_t*>(kBase), sizeof kBase - 1, &base);
  rt::RtBuf out{};
  size_t ok = 0;
  for (auto _ : state) {
    for (const std::string& s : list) {
      bool parsed =
          url::url_parse_rel(&base, reinterpret_cast<const uint8_t*>(s.data()), s.size(), &u);
      ok += parsed;
      if (write && parsed) {
        out.len = 0;
        url::url_write(&u, &out);
      }
    }
    benchmark::DoNotOptimize(u.path_len);
    benchmark::DoNotOptimize(out.len);
  }
  rt::buf_free(&out);
  state.SetItemsProcessed(state.iterations() * list.size());
  state.counters["addresses"] = static_cast<double>(list.size());
  state.counters["parsed"] = static_cast<double>(ok / state.iterations());
}

void BM_UrlResolve(benchmark::State& state) {
  resolve_all(state, false);
}
BENCHMARK(BM_UrlResolve);

void BM_UrlResolveAndWrite(benchmark::State& state) {
  resolve_all(state, true);
}
BENCHMARK(BM_UrlResolveAndWrite);

}  // namespace
