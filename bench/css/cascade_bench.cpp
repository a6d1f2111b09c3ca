// The cascade of a large page: 14,400 elements in sections of cards, 2,000
// rules in four cascade layers and unlayered, with custom properties and
// var() references. Measures rule collection with the index build, the
// cascade of every element through the rule index and over the plain rule
// chain (elements per second), and the restyle of one element whose class
// changed, with its subtree.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "css/cascade/element.h"
#include "css/cascade/layers.h"
#include "css/cascade/rule_index.h"
#include "css/cascade/rules.h"
#include "css/cascade/winner.h"
#include "css/queries/media.h"
#include "css/selectors/selector.h"
#include "css/style/decl.h"
#include "css/style/env.h"
#include "css/style/style.h"
#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "dom/node/names.h"
#include "dom/node/node.h"
#include "dom/parser/driver.h"
#include "support/css_text.h"

using namespace cascade;
using node::Node;

namespace {

constexpr int kSections = 200;
constexpr int kCards = 10;
constexpr int kRules = 2000;

std::string page_html() {
  std::string h = "<!doctype html><html><head><title>bench</title></head><body>";
  for (int s = 0; s < kSections; ++s) {
    std::string sn = std::to_string(s);
    h += "<section id=s" + sn + " class='sec t" + std::to_string(s % 10) + "'>";
    h += "<h2 class='title h" + sn + "'>Section</h2>";
    for (int k = 0; k < kCards; ++k) {
      int n = s * kCards + k;
      h += "<div class='card c" + std::to_string(n % 200) + " k" + std::to_string(k) +
           "' data-k=" + std::to_string(k) + ">";
      h += "<p class='text q" + std::to_string(n % 400) + "'>Text <a href=/x class='link l" +
           std::to_string(s % 40) + "'>l</a> <span class='m" + std::to_string(k % 7) + " u" +
           std::to_string(n % 500) + "'>s</span></p>";
      h += "<ul class=list><li class='item i" + std::to_string(k % 3) + " v" +
           std::to_string(n % 300) + "'>a</li><li class='item w" + std::to_string(n % 300) +
           "'>b</li></ul>";
      h += "</div>";
    }
    h += "</section>";
  }
  return h + "</body></html>";
}

// Rules of ten kinds, 200 of each, keyed over the classes and ids of the
// page so that an element reaches a few dozen rules.
std::string rule_text(int i) {
  int j = i / 10;
  auto n = [](int v) { return std::to_string(v); };
  switch (i % 10) {
    case 0:
      return ".c" + n(j % 200) + " { color: #12" + n(10 + j % 89) + "ab; --v" + n(j % 50) + ": " +
             n(j) + "px }";
    case 1:
      return ".c" + n(j % 200) + " .q" + n((j * 7) % 400) + " { margin-top: " + n(j % 20) + "px }";
    case 2:
      return "#s" + n(j % 200) + " > .k" + n(i % 10) + ".card { padding: var(--v" + n(j % 50) +
             ", 2px) }";
    case 3:
      return ".l" + n(j % 40) + " { text-decoration: underline }";
    case 4:
      return "[data-k=\"" + n(j % 10) + "\"] .u" + n((j * 3) % 500) + " { font-weight: bold }";
    case 5:
      return "ul .v" + n((j * 3) % 300) + ":first-child { width: calc(" + n(j % 30) + "px + 1em) }";
    case 6:
      return ":where(#s" + n(j % 200) + ", #s" + n((j + 1) % 200) + ") { line-height: 1." +
             n(j % 9) + " }";
    case 7:
      return "div:not(.k" + n(j % 10) + ") > .q" + n((j * 11) % 400) + " { color: red !important }";
    case 8:
      return ".sec .h" + n(j % 200) + " { font-size: " + n(12 + j % 10) + "px }";
    default:
      return "li + .w" + n((j * 3) % 300) + " { display: list-item; --w: " + n(j % 40) +
             "px; width: var(--w) }";
  }
}

std::string page_css() {
  static const char* const kLayers[] = {"reset", "base", "components", "utilities"};
  std::string css = "@layer reset, base, components, utilities; :root { --gap: 4px }";
  for (int l = 0; l < 5; ++l) {
    if (l < 4) css += std::string(" @layer ") + kLayers[l] + " {";
    for (int i = l; i < kRules - 1; i += 5) {
      css += ' ';
      css += rule_text(i);
    }
    if (l == 4) css += " * { box-sizing: border-box }";
    if (l < 4) css += " }";
  }
  return css;
}

driver::ParseRun* parse_run() {
  static driver::ParseRun r;
  static bool ready = false;
  if (!ready) {
    driver::run_new(&r);
    driver::run_init(&r);
    ready = true;
  }
  return &r;
}

cv::Cv* parse_sheet(const std::string& text) {
  return css_text::parse(text, cv::parse_stylesheet).value;
}

Rule* collect_sheet(cv::Cv* sheet) {
  layer_reset();
  mem::CpBuf scratch;
  mem::cp_init(&scratch);
  uint32_t next = 0;
  Media m;
  media_new(&m, 1280, 800);
  Rule* r =
      collect_rules_media(sheet, 2, 0, driver::run_names(parse_run()), &scratch, &next, &m).value;
  mem::cp_free(&scratch);
  return r;
}

struct Env {
  sel::MatchCtx ctx;
  std::unique_ptr<WinnerTable> table{new WinnerTable};
  Env() {
    sel::ctx_new(&ctx, driver::run_names(parse_run()));
    sel::ctx_init(&ctx);
    winner_new(table.get());
  }
  ~Env() { sel::ctx_free(&ctx); }
};

// Styles the subtree below n; counts the elements styled.
uint64_t style_below(Node* n, Style* parent, Rule* chain, RIndex* index, Env* env) {
  uint64_t count = 0;
  for (Node* c = n->first_child; c != nullptr; c = c->next_sibling) {
    if (!node::node_is_elem(c)) continue;
    Result<Style> s =
        index != nullptr
            ? cascade_elem_index(index, chain, c, parent, &env->ctx, env->table.get(), nullptr)
            : cascade_elem_inline(chain, c, parent, &env->ctx, env->table.get(), nullptr);
    if (s.status != 0) return count;
    count += 1 + style_below(c, s.value, chain, index, env);
  }
  return count;
}

node::Document* page() {
  static std::string html = page_html();
  driver::ParseRun* r = parse_run();
  driver::run_text_out_bytes(r, reinterpret_cast<const uint8_t*>(html.data()), html.size());
  driver::run_document_build(r);
  return driver::run_document(r);
}

void BM_CollectAndIndex(benchmark::State& state) {
  page();
  std::string css = page_css();
  cv::Cv* sheet = parse_sheet(css);
  Env env;
  uint32_t rules = 0;
  for (auto _ : state) {
    Rule* chain = collect_sheet(sheet);
    RIndex* index = rindex_build(chain, &env.ctx).value;
    benchmark::DoNotOptimize(index);
    rules = rules_count(chain);
  }
  state.counters["rules"] = rules;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * rules);
}

void cascade_page(benchmark::State& state, bool indexed) {
  node::Document* doc = page();
  cv::Cv* sheet = parse_sheet(page_css());
  Rule* chain = collect_sheet(sheet);
  Env env;
  RIndex* index = indexed ? rindex_build(chain, &env.ctx).value : nullptr;
  uint64_t elements = 0;
  for (auto _ : state) {
    cascade_counter_null();
    elements = style_below(doc, style_root().value, chain, index, &env);
  }
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["probes_per_element"] = static_cast<double>(cascade_counter(kCntProbes)) /
                                         static_cast<double>(elements == 0 ? 1 : elements);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * elements));
  benchmark::DoNotOptimize(sheet);
}

void BM_CascadeIndexed(benchmark::State& state) {
  cascade_page(state, true);
}
void BM_CascadeChain(benchmark::State& state) {
  cascade_page(state, false);
}

// One card's class changes; the card and its subtree are cascaded again
// through the index with the parent style kept from the page build.
void BM_RestyleOneClass(benchmark::State& state) {
  node::Document* doc = page();
  cv::Cv* sheet = parse_sheet(page_css());
  Rule* chain = collect_sheet(sheet);
  Env env;
  RIndex* index = rindex_build(chain, &env.ctx).value;
  names::Names* names = driver::run_names(parse_run());
  uint32_t class_atom = names::names_of_bytes(names, "class", 5);
  // The path to a card in the middle of the page: html > body > section > div.
  Node* html = doc->first_child;
  while (!node::node_is_elem(html)) html = html->next_sibling;
  Node* body = html->last_child;
  Node* section = node::child_at(body, kSections / 2);
  Node* card = node::child_at(section, 3);
  Style* s_html =
      cascade_elem_index(index, chain, html, style_root().value, &env.ctx, env.table.get(), nullptr)
          .value;
  Style* s_body =
      cascade_elem_index(index, chain, body, s_html, &env.ctx, env.table.get(), nullptr).value;
  Style* s_sec =
      cascade_elem_index(index, chain, section, s_body, &env.ctx, env.table.get(), nullptr).value;
  node::Chain* classes[2] = {cv::chain_from_ascii("card c5 k1", 10).value,
                             cv::chain_from_ascii("card c6 k2", 10).value};
  node::Attr* attr = node::attr_find(card, class_atom, 0);
  uint64_t flip = 0;
  uint64_t restyled = 0;
  for (auto _ : state) {
    attr->value = classes[flip++ & 1];
    node::dom_gen_bump();
    sel::cls_cache_clear();
    Result<Style> s =
        cascade_elem_index(index, chain, card, s_sec, &env.ctx, env.table.get(), nullptr);
    restyled = 1 + style_below(card, s.value, chain, index, &env);
  }
  state.counters["elements"] = static_cast<double>(restyled);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  benchmark::DoNotOptimize(classes);
}

BENCHMARK(BM_CollectAndIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CascadeIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CascadeChain)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RestyleOneClass)->Unit(benchmark::kMicrosecond);

}  // namespace
