// Style computation throughput: compute_style over the elements of a large
// page, parent before child, in elements per second.
//   Page: 20,000 elements in a tree eight wide, of twelve kinds of element,
//         each with the winning declarations a typical stylesheet and the
//         user-agent stylesheet give it (display, box lengths, colours,
//         fonts, borders, flex and grid, transforms, transitions).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "css/compute/compute.h"
#include "css/style/decl.h"
#include "css/style/style.h"
#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "lib/gc/heap.h"
#include "lib/gc/vec.h"
#include "support/css_text.h"

namespace {

using namespace cascade;

constexpr int kElements = 20000;
constexpr int kFanOut = 8;

cv::Cv* parse(const std::string& text) {
  return css_text::parse(text, cv::parse_component_value_list).value;
}

struct Decl0 {
  uint32_t id;
  const char* css;
  uint32_t level;  // 0 user agent, 2 author
};

// The declarations of each kind of element.
const std::vector<std::vector<Decl0>> kKinds = {
    // body
    {{0, "block", 0},
     {3, "8px", 0},
     {4, "8px", 0},
     {5, "8px", 0},
     {6, "8px", 0},
     {67, "Georgia, serif", 2},
     {2, "16px", 2},
     {25, "1.5", 2},
     {1, "#222", 2},
     {53, "#fafafa", 2}},
    // div.container
    {{0, "flex", 2},
     {43, "column", 2},
     {15, "calc(100% - 40px)", 2},
     {18, "1200px", 2},
     {4, "20px", 2},
     {6, "20px", 2},
     {50, "center", 2},
     {88, "1em", 2}},
    // p
    {{0, "block", 0}, {3, "1em", 0}, {5, "1em", 0}, {40, "justify", 2}, {117, "0.01em", 2}},
    // a
    {{1, "#0645ad", 2}, {70, "underline", 2}, {131, "pointer", 0}, {74, "color 0.2s ease-in", 2}},
    // span.badge
    {{0, "inline-block", 2},
     {7, "2px", 2},
     {8, "6px", 2},
     {9, "2px", 2},
     {10, "6px", 2},
     {54, "4px", 2},
     {55, "4px", 2},
     {56, "4px", 2},
     {57, "4px", 2},
     {53, "rgb(200, 220, 255)", 2},
     {2, "0.8em", 2},
     {68, "bold", 2}},
    // ul / li
    {{0, "list-item", 0}, {71, "square inside", 2}, {6, "1.5em", 0}},
    // h2
    {{0, "block", 0},
     {2, "1.5em", 0},
     {68, "bold", 0},
     {3, "0.83em", 0},
     {5, "0.83em", 0},
     {116, "uppercase", 2},
     {60, "1px 1px 2px rgba(0, 0, 0, 0.3)", 2}},
    // button
    {{0, "inline-block", 0},
     {11, "2px", 0},
     {12, "2px", 0},
     {13, "2px", 0},
     {14, "2px", 0},
     {27, "outset", 0},
     {28, "outset", 0},
     {29, "outset", 0},
     {30, "outset", 0},
     {54, "3px", 0},
     {53, "buttonface", 0},
     {53, "#4a4", 2},
     {120, "auto", 2},
     {58, "0.9", 2},
     {72, "translateY(-1px)", 2}},
    // table cell
    {{0, "table-cell", 0},
     {7, "1px", 0},
     {9, "1px", 0},
     {41, "middle", 0},
     {11, "1px", 2},
     {27, "solid", 2},
     {31, "#ccc", 2},
     {93, "collapse", 2}},
    // grid
    {{0, "grid", 2},
     {78, "repeat(3, 1fr)", 2},
     {88, "10px", 2},
     {89, "10px", 2},
     {84, "1", 2},
     {85, "span 2", 2}},
    // img
    {{0, "inline", 0},
     {15, "100%", 2},
     {16, "auto", 2},
     {127, "cover", 2},
     {65, "16 / 9", 2},
     {59, "0 2px 4px #0003", 2}},
    // plain inline element
    {},
};

// A table on the malloc heap whose declarations are kept alive by a rooted
// vector.
WinnerTable* table_of(const std::vector<Decl0>& decls, rt::GcVec* keep) {
  auto* t = static_cast<WinnerTable*>(std::calloc(1, sizeof(WinnerTable)));
  winner_new(t);
  uint32_t order = 1;
  for (const Decl0& d : decls) {
    Decl* decl = decl_new(d.id, parse(d.css), 0).value;
    rt::gcvec_append_raw(keep, reinterpret_cast<uint64_t>(decl));
    t->win_decl[d.id] = decl;
    t->win_level[d.id] = d.level << 8;
    t->win_order[d.id] = order;
    t->win_set[d.id] = 1;
    t->best_decl[d.id * 6 + d.level] = decl;
    t->best_set[d.id * 6 + d.level] = 1;
    ++order;
  }
  return t;
}

void BM_ComputeStylePage(benchmark::State& state) {
  rt::GcVec* keep = rt::gcvec_new().vec;
  rt::gc_root_register(&keep, sizeof(keep));
  std::vector<WinnerTable*> tables;
  for (const auto& kind : kKinds) tables.push_back(table_of(kind, keep));

  rt::GcVec* styles = rt::gcvec_new().vec;
  rt::gc_root_register(&styles, sizeof(styles));
  for (auto _ : state) {
    rt::gcvec_clear(styles);
    Style* ctx = style_root().value;
    computing_root = 1;
    Style* root = compute_style(tables[0], ctx).value;
    computing_root = 0;
    rt::gcvec_append_raw(styles, reinterpret_cast<uint64_t>(root));
    for (int i = 1; i < kElements; ++i) {
      const Style* parent = rt::gcvec_read<Style>(styles, static_cast<uint64_t>((i - 1) / kFanOut));
      const WinnerTable* t = tables[1 + static_cast<size_t>(i) % (tables.size() - 1)];
      Result<Style> r = compute_style(t, parent);
      if (r.status != 0) {
        state.SkipWithError("out of memory");
        break;
      }
      rt::gcvec_append_raw(styles, reinterpret_cast<uint64_t>(r.value));
    }
    benchmark::DoNotOptimize(rt::gcvec_length(styles));
  }
  state.SetItemsProcessed(state.iterations() * kElements);

  rt::gc_root_unregister(&styles);
  rt::gc_root_unregister(&keep);
  for (WinnerTable* t : tables) std::free(t);
}
BENCHMARK(BM_ComputeStylePage)->Unit(benchmark::kMillisecond);

}  // namespace
