// Rule index over real-world style rules: filing every selector of the
// style rules of the shared CSS corpus (thousands of rules), and
// looking up the candidate rules of every element of a generated page whose
// class names, ids and tag names come from those same sheets. A generated
// sheet of 4,000 rules stands in when the corpus is absent. The declaration
// blocks of the same rules are expanded by a third benchmark.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench_support.h"
#include "css/cascade/rule_index.h"
#include "css/cascade/rules.h"
#include "css/declarations/builder.h"
#include "css/selectors/rule_key.h"
#include "css/selectors/selector.h"
#include "css/style/decl.h"
#include "css/style/style.h"
#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "dom/node/names.h"
#include "dom/node/node.h"
#include "dom/parser/driver.h"

namespace {

std::string corpus_text() {
  // Minified copies left out.
  std::string out;
  for (const std::string& f : bench_support::corpus_files("css", ".css")) {
    if (f.find(".min.", f.rfind('/')) != std::string::npos) continue;
    out += bench_support::read_file(f);
    out += '\n';
  }
  return out;
}

std::string generated_text() {
  std::string out;
  for (int k = 0; k < 4000; ++k) {
    std::string n = std::to_string(k);
    switch (k % 5) {
      case 0:
        out += ".btn-" + n + ", .btn-" + n + ":hover";
        break;
      case 1:
        out += "#main .card-" + n + " > p";
        break;
      case 2:
        out += "div.nav-" + n + " a[href]";
        break;
      case 3:
        out += ":is(h1, h2, h3).t" + n;
        break;
      default:
        out += "[data-k" + n + "]";
        break;
    }
    out += " { color: red; margin: 0 auto; padding: 4px 8px; border: 1px solid #ccc; }\n";
  }
  return out;
}

// Everything the benchmarks share, made once: the names table of a parse
// run (so that selector atoms and document atoms agree), the rule chain and
// a page built from the sheets' own class names.
struct Fixture {
  driver::ParseRun run;
  sel::MatchCtx ctx;
  gc::Global<cascade::Rule>* rules = nullptr;
  gc::Global<node::Node>* root = nullptr;
  gc::Global<rt::GcVec>* blocks = nullptr;  // every rule's declaration block
  uint64_t rule_count = 0;
  uint64_t element_count = 0;
  uint64_t decl_items = 0;
};

Fixture* fixture() {
  static Fixture* f = nullptr;
  if (f != nullptr) return f;
  f = new Fixture;
  driver::run_new(&f->run);
  driver::run_init(&f->run);
  names::Names* nt = driver::run_names(&f->run);
  sel::ctx_new(&f->ctx, nt);
  sel::ctx_init(&f->ctx);
  f->rules = new gc::Global<cascade::Rule>;
  f->root = new gc::Global<node::Node>;
  f->blocks = new gc::Global<rt::GcVec>;
  *f->blocks = rt::gcvec_new().vec;

  std::string css = corpus_text();
  if (css.size() < 1000) css = generated_text();
  std::u32string u;
  for (size_t i = 0; i < css.size();) {
    unsigned char b = css[i];
    uint32_t cp = b, n = 1;
    if (b >= 0xF0)
      cp = b & 7, n = 4;
    else if (b >= 0xE0)
      cp = b & 15, n = 3;
    else if (b >= 0xC0)
      cp = b & 31, n = 2;
    for (uint32_t k = 1; k < n && i + k < css.size(); ++k) cp = (cp << 6) | (css[i + k] & 63);
    u += static_cast<char32_t>(cp);
    i += n;
  }
  tok::Tokens t;
  tok::tokens_new(&t);
  tok::tokenize_ptr(&t, reinterpret_cast<const uint32_t*>(u.data()), u.size());
  cv::Cursor c;
  cv::parser_new(&c, &t);
  cv::Cv* sheet = cv::parse_stylesheet(&c).value;
  tok::tokens_free(&t);

  // The sheet's rule chain, as the page build collects it (@media blocks
  // against a zero-sized viewport). One element per rule joins the page: a
  // div (or the rule's type) with the classes and id of the rule's subject.
  std::string page = "<!DOCTYPE html><html><body>";
  mem::CpBuf scratch;
  mem::cp_init(&scratch);
  uint32_t order = 0;
  *f->rules = cascade::collect_rules(sheet, 2, 0, nt, &scratch, &order).value;
  for (cascade::Rule* r = *f->rules; r != nullptr; r = r->next) {
    ++f->rule_count;
    const sel::Cpd* cpd = r->sels->subject;
    std::string tag = "div", cls, id;
    for (const sel::Sim* s = cpd == nullptr ? nullptr : cpd->first.get(); s != nullptr;
         s = s->next) {
      std::string text;
      for (uint64_t k = 0; k < node::chain_len(s->text); ++k) {
        uint32_t ch = node::chain_at(s->text, k);
        if (ch < 0x80 && ch != '"' && ch != '<' && ch != '>' && ch != '&')
          text += static_cast<char>(ch);
      }
      if (s->kind == sel::kType && !text.empty()) tag = text;
      if (s->kind == sel::kClass) cls += (cls.empty() ? "" : " ") + text;
      if (s->kind == sel::kId) id = text;
    }
    if (tag == "html" || tag == "body" || tag == "head" ||
        tag.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos)
      tag = "div";
    page += "<" + tag + " class=\"" + cls + "\"" + (id.empty() ? "" : " id=\"" + id + "\"") +
            ">x</" + tag + ">";
  }
  // The declaration blocks of the top-level style rules, for the block bench.
  uint64_t n = cv::cv_kids_count(sheet);
  for (uint64_t i = 0; i < n; ++i) {
    cv::Cv* rule = cv::cv_kid(sheet, i);
    if (rule == nullptr || rule->kind != cv::kQualifiedRule) continue;
    cv::Cv* block = cv::cv_extra_as_list(rule).value;
    f->decl_items += cv::cv_kids_count(block);
    rt::gcvec_append_raw(*f->blocks, reinterpret_cast<uint64_t>(block));
  }
  mem::cp_free(&scratch);
  page += "</body></html>";

  driver::run_context_out_bytes(&f->run, nullptr, 0);
  driver::run_text_out_bytes(&f->run, reinterpret_cast<const uint8_t*>(page.data()), page.size());
  driver::run_document_build(&f->run);
  *f->root = driver::run_document(&f->run);
  for (node::Node* e = *f->root; e != nullptr;) {
    if (e->kind == node::kElement) ++f->element_count;
    if (e->first_child.get() != nullptr) {
      e = e->first_child;
      continue;
    }
    while (e != nullptr && e->next_sibling.get() == nullptr) e = e->parent;
    if (e != nullptr) e = e->next_sibling;
  }
  return f;
}

void BM_RuleIndexFiling(benchmark::State& state) {
  Fixture* f = fixture();
  uint64_t sels = 0;
  for (auto _ : state) {
    cascade::Result<cascade::RIndex> r = cascade::rindex_build(*f->rules, &f->ctx);
    if (r.status != 0) {
      state.SkipWithError("out of memory");
      break;
    }
    benchmark::DoNotOptimize(r.value);
    sels = r.value->sel_count;
  }
  state.counters["rules"] = static_cast<double>(f->rule_count);
  state.counters["selectors"] = static_cast<double>(sels);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sels));
}
BENCHMARK(BM_RuleIndexFiling)->Unit(benchmark::kMillisecond);

// Candidates of every element of the page: its id, class, type and
// attribute buckets plus the universal list, as the cascade collects them.
void BM_RuleIndexLookup(benchmark::State& state) {
  Fixture* f = fixture();
  cascade::RIndex* ix = cascade::rindex_build(*f->rules, &f->ctx).value;
  uint32_t keys[64], attrs[64];
  uint64_t candidates = 0;
  for (auto _ : state) {
    candidates = 0;
    for (node::Node* e = *f->root; e != nullptr;) {
      if (e->kind == node::kElement) {
        int64_t k = selkey::elem_key(e, &f->ctx, keys);
        for (int64_t j = 0; j < k; ++j) {
          const rt::GcMap* map =
              (j == 0 && f->ctx.key_has_id) ? ix->by_id.get() : ix->by_class.get();
          for (const cascade::RB* b = cascade::eimer_von(map, keys[j]); b != nullptr; b = b->next)
            ++candidates;
        }
        for (const cascade::RB* b =
                 cascade::eimer_von(ix->by_type, static_cast<node::Elem*>(e)->name);
             b != nullptr; b = b->next)
          ++candidates;
        int64_t a = selkey::elem_merkmale(e, attrs, 64);
        for (int64_t j = 0; j < a; ++j)
          for (const cascade::RB* b = cascade::eimer_von(ix->by_attr, attrs[j]); b != nullptr;
               b = b->next)
            ++candidates;
        for (const cascade::RB* b = ix->universal; b != nullptr; b = b->next) ++candidates;
      }
      if (e->first_child.get() != nullptr) {
        e = e->first_child;
        continue;
      }
      while (e != nullptr && e->next_sibling.get() == nullptr) e = e->parent;
      if (e != nullptr) e = e->next_sibling;
    }
    benchmark::DoNotOptimize(candidates);
  }
  state.counters["elements"] = static_cast<double>(f->element_count);
  state.counters["candidates"] = static_cast<double>(candidates);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f->element_count));
}
BENCHMARK(BM_RuleIndexLookup)->Unit(benchmark::kMillisecond);

// The declaration blocks of the same rules through the block splitter and
// the builder, every shorthand expanded; items are component values read.
void BM_DeclarationBlocks(benchmark::State& state) {
  Fixture* f = fixture();
  uint64_t records = 0;
  for (auto _ : state) {
    records = 0;
    uint64_t n = rt::gcvec_length(*f->blocks);
    for (uint64_t i = 0; i < n; ++i) {
      rt::GcVec* out =
          cascade::parse_block_declarations(rt::gcvec_read<cv::Cv>(*f->blocks, i)).value;
      records += rt::gcvec_length(out);
    }
    benchmark::DoNotOptimize(records);
  }
  state.counters["records"] = static_cast<double>(records);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f->decl_items));
}
BENCHMARK(BM_DeclarationBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
