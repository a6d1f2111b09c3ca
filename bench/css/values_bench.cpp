// CSS value readers over already parsed component values (the parse itself
// is measured by the CSS parser benchmarks): colours, gradients, transform
// lists and grid track lists, in values read per second.
#include <benchmark/benchmark.h>

#include <string>

#include "css/style/style.h"
#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "css/values/color.h"
#include "css/values/gradient.h"
#include "css/values/grid.h"
#include "css/values/transform.h"
#include "css/values/values.h"

namespace {

cv::Cv* parse(const std::string& text) {
  std::u32string u(text.begin(), text.end());
  tok::Tokens t;
  tok::tokens_new(&t);
  tok::tokenize_ptr(&t, reinterpret_cast<const uint32_t*>(u.data()), u.size());
  cv::Cursor c;
  cv::parser_new(&c, &t);
  cv::Result<cv::Cv> r = cv::parse_component_value_list(&c);
  tok::tokens_free(&t);
  return r.value;
}

void BM_Colors(benchmark::State& state) {
  cv::Cv* list = parse(
      "#336699 rebeccapurple lightgoldenrodyellow rgb(10 20 30 / 50%) hsl(120deg 50% 25%) "
      "color-mix(in srgb, red 30%, blue) transparent #abcd");
  uint64_t n = cascade::vals_nws_count(list);
  for (auto _ : state) {
    for (uint64_t i = 0; i < n; ++i) {
      uint32_t c = 0;
      benchmark::DoNotOptimize(cascade::parse_color_value(cascade::vals_nws_at(list, i), &c));
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_Colors);

void BM_Gradient(benchmark::State& state) {
  cv::Cv* fn = cascade::vals_nws_at(parse("radial-gradient(circle 20px at left 10px top, red 10%, "
                                          "#00f 20% 30%, rgba(0,0,0,.5) 60px, white)"),
                                    0);
  cascade::Style* s = cascade::style_new().value;
  for (auto _ : state) {
    cascade::parse_gradient(fn, s, 16, 16);
    benchmark::DoNotOptimize(s->gradient_count);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Gradient);

void BM_Transform(benchmark::State& state) {
  cv::Cv* list =
      parse("translate(10px, 50%) rotate(45deg) scale(1.5) skewX(10deg) matrix(1, 0, 0, 1, 5, 5)");
  cascade::Style* s = cascade::style_new().value;
  for (auto _ : state) benchmark::DoNotOptimize(cascade::value_transform(list, s, 16, 16));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Transform);

void BM_TrackList(benchmark::State& state) {
  cv::Cv* list = parse(
      "[full-start] minmax(1em, 1fr) [main-start] repeat(12, [col] minmax(0, 60px)) "
      "[main-end] minmax(1em, 1fr) [full-end]");
  for (auto _ : state) benchmark::DoNotOptimize(cascade::parse_track_list(list, 16, 16).value);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_TrackList);

}  // namespace
