// Selector matching of a large rule set against a large document, the way
// the cascade collects rules: every selector is filed under its rule-index
// key, and each element tests only the rules of its own buckets (id, each
// class, its type, each attribute name, universal), the ancestor filter
// first. Reported: elements styled per second, rule tests attempted per
// element, tests the ancestor filter settled, and full matches per element.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "css/selectors/rule_key.h"
#include "css/selectors/selector.h"
#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "dom/node/names.h"
#include "dom/node/node.h"
#include "dom/parser/driver.h"
#include "lib/gc/vec.h"
#include "support/css_text.h"

namespace {

constexpr int kRules = 2400;
constexpr int kElements = 12000;

// Deterministic generator.
struct Rng {
  uint64_t s = 0x9E3779B97F4A7C15ull;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 11);
  }
  uint32_t below(uint32_t n) { return next() % n; }
  template <size_t N>
  const char* pick(const char* const (&a)[N]) {
    return a[below(N)];
  }
};

const char* const kWords[] = {
    "nav",    "item",    "link",   "btn",    "primary", "card",     "body",    "title",   "header",
    "footer", "sidebar", "widget", "post",   "meta",    "tag",      "active",  "row",     "col",
    "grid",   "list",    "media",  "icon",   "menu",    "dropdown", "toggle",  "form",    "group",
    "input",  "label",   "help",   "alert",  "badge",   "modal",    "content", "wrapper", "inner",
    "outer",  "lead",    "muted",  "small",  "large",   "hidden",   "visible", "left",    "right",
    "center", "thumb",   "avatar", "author", "date",    "comment",  "reply",   "share",   "social",
    "search", "result",  "page",   "pager",  "next",    "prev",
};
const char* const kTags[] = {"div", "div", "div", "section", "article", "header", "footer", "nav",
                             "ul",  "li",  "li",  "a",       "a",       "span",   "span",   "p",
                             "p",   "h2",  "img", "input",   "button",  "table",  "em"};
const char* const kPairs[] = {"ul li",     "nav a",     "p a",      "li a",     "table td",
                              "article p", "header h2", "footer a", "div span", "section p"};

std::string class_name(Rng* r) {
  std::string c = r->pick(kWords);
  uint32_t k = r->below(4);
  if (k == 1) c += std::string("-") + r->pick(kWords);
  if (k == 2) c += "-" + std::to_string(r->below(12));
  return c;
}

std::string cls(Rng* r) {
  return "." + class_name(r);
}

// A page of at least kElements elements: nested blocks with the same class
// vocabulary the rules use.
std::string page(int* count) {
  Rng r;
  std::string out = "<!DOCTYPE html><html><head><title>t</title></head><body class=\"page home\">";
  int n = 3;  // html, head, body
  std::vector<std::string> open;
  while (n < kElements) {
    uint32_t roll = r.below(10);
    if (!open.empty() && (roll < 3 || open.size() > 14)) {
      out += "</" + open.back() + ">";
      open.pop_back();
      continue;
    }
    std::string tag = r.pick(kTags);
    out += "<" + tag;
    uint32_t classes = r.below(4);
    if (classes > 0) {
      out += " class=\"";
      for (uint32_t i = 0; i < classes; ++i) out += (i ? " " : "") + class_name(&r);
      out += "\"";
    }
    if (r.below(20) == 0) out += " id=\"i" + std::to_string(r.below(400)) + "\"";
    if (tag == "a") out += r.below(3) == 0 ? " href=\"https://example.org/\"" : " href=\"/local\"";
    if (tag == "input") out += r.below(2) ? " type=text" : " type=checkbox";
    if (r.below(15) == 0) out += " data-role=\"" + std::string(r.pick(kWords)) + "\"";
    out += ">";
    ++n;
    if (tag == "img" || tag == "input") continue;
    if (r.below(4) == 0) out += "text ";
    open.push_back(tag);
  }
  while (!open.empty()) {
    out += "</" + open.back() + ">";
    open.pop_back();
  }
  *count = n;
  return out + "</body></html>";
}

std::string rule_text(Rng* r) {
  switch (r->below(26)) {
    case 0:
    case 1:
    case 2:
      return cls(r);
    case 3:
    case 4:
      return cls(r) + " " + cls(r);
    case 5:
      return cls(r) + " > " + cls(r);
    case 6:
      return std::string(r->pick(kTags)) + cls(r);
    case 7:
      return "#i" + std::to_string(r->below(400)) + " " + cls(r);
    case 8:
      return r->pick(kPairs);
    case 9:
      return cls(r) + " " + r->pick(kTags);
    case 10:
      return cls(r) + ":hover";
    case 11:
      return std::string(r->pick(kTags)) + ":first-child";
    case 12:
      return cls(r) + " " + cls(r) + " " + r->pick(kTags);
    case 13:
      return "input[type=text]" + cls(r);
    case 14:
      return "[data-role=" + std::string(r->pick(kWords)) + "]";
    case 15:
      return cls(r) + " + " + cls(r);
    case 16:
      return cls(r) + " ~ " + r->pick(kTags);
    case 17:
      return ":is(" + cls(r) + ", " + cls(r) + ") " + r->pick(kTags);
    case 18:
      return std::string(r->pick(kTags)) + ":not(" + cls(r) + ")";
    case 19:
      return cls(r) + "::before";
    case 20:
      return "li:nth-child(2n+1)" + cls(r);
    case 21:
      return cls(r) + ":has(> img)";
    case 22:
      return std::string(r->pick(kTags)) + cls(r) + cls(r);
    case 23:
      return "#i" + std::to_string(r->below(400));
    case 24:
      return cls(r) + " > " + r->pick(kTags) + " > " + cls(r);
    default:
      return "a[href^=\"https:\"]" + cls(r);
  }
}

// The fixture: the parse run (whose names table rules and document share),
// the document and the selectors, kept alive through registered roots.
struct Fixture {
  driver::ParseRun run;
  gc::Global<node::Document> doc;
  gc::Global<rt::GcVec> sels;  // every Sel of every rule
  std::unordered_map<uint64_t, std::vector<uint32_t>> buckets;
  int elements = 0;
};

uint64_t bucket_key(uint32_t kind, uint32_t atom) {
  return (static_cast<uint64_t>(kind) << 32) | atom;
}

sel::Sel* parse_selector(const std::string& text, names::Names* names) {
  cv::Cv* list = css_text::parse(text, cv::parse_component_value_list).value;
  mem::CpBuf scratch;
  mem::cp_init(&scratch);
  sel::Sel* s = sel::sel_parse(list, names, &scratch).value;
  mem::cp_free(&scratch);
  return s;
}

Fixture* fixture() {
  static Fixture* f = nullptr;
  if (f != nullptr) return f;
  f = new Fixture();
  driver::run_new(&f->run);
  driver::run_init(&f->run);
  std::string html = page(&f->elements);
  driver::run_text_out_bytes(&f->run, reinterpret_cast<const uint8_t*>(html.data()), html.size());
  driver::run_document_build(&f->run);
  f->doc = driver::run_document(&f->run);
  f->elements = 0;
  for (node::Node* n = f->doc; n != nullptr;) {
    if (node::node_is_elem(n)) ++f->elements;
    if (n->first_child.get() != nullptr) {
      n = n->first_child;
      continue;
    }
    while (n != nullptr && n->next_sibling.get() == nullptr) n = n->parent;
    n = n == nullptr ? nullptr : n->next_sibling.get();
  }
  names::Names* names = driver::run_names(&f->run);
  f->sels = rt::gcvec_new().vec;
  sel::MatchCtx c;
  sel::ctx_new(&c, names);
  sel::ctx_init(&c);
  Rng r{0x1234567ull};
  for (int i = 0; i < kRules; ++i) {
    sel::Sel* list = parse_selector(rule_text(&r), names);
    for (sel::Sel* s = list; s != nullptr; s = s->next) {
      uint32_t atom = 0;
      uint32_t kind = selkey::sel_key(s, &c, &atom);
      f->buckets[bucket_key(kind, atom)].push_back(
          static_cast<uint32_t>(rt::gcvec_length(f->sels)));
      rt::gcvec_append_raw(f->sels, reinterpret_cast<uint64_t>(s));
    }
  }
  sel::ctx_free(&c);
  return f;
}

struct Tally {
  uint64_t attempts = 0;
  uint64_t matched = 0;
};

void test_bucket(Fixture* f, uint64_t key, node::Node* e, sel::MatchCtx* c, Tally* t) {
  auto it = f->buckets.find(key);
  if (it == f->buckets.end()) return;
  for (uint32_t i : it->second) {
    ++t->attempts;
    if (sel::sel_matches_one(rt::gcvec_read<sel::Sel>(f->sels, i), e, c)) ++t->matched;
  }
}

// Styles every element once: its buckets, then each candidate selector.
void style_all(Fixture* f, sel::MatchCtx* c, Tally* t) {
  sel::cls_cache_clear();
  uint32_t keys[64];
  uint32_t attrs[64];
  node::Node* root = f->doc;
  node::Node* n = root;
  while (n != nullptr) {
    if (node::node_is_elem(n)) {
      int64_t k = selkey::elem_key(n, c, keys);
      for (int64_t i = 0; i < k; ++i) {
        bool seen = false;
        for (int64_t j = 0; j < i && !seen; ++j) seen = keys[j] == keys[i];
        if (seen) continue;
        bool is_id = i == 0 && c->key_has_id == 1;
        test_bucket(f, bucket_key(is_id ? selkey::kIdBucket : selkey::kClassBucket, keys[i]), n, c,
                    t);
      }
      test_bucket(f, bucket_key(selkey::kTypeBucket, node::elem_name(n)), n, c, t);
      int64_t a = selkey::elem_merkmale(n, attrs, 64);
      for (int64_t i = 0; i < a; ++i)
        test_bucket(f, bucket_key(selkey::kAttrBucket, attrs[i]), n, c, t);
      test_bucket(f, bucket_key(selkey::kUniversal, 0), n, c, t);
    }
    // Pre-order over child links.
    if (n->first_child.get() != nullptr) {
      n = n->first_child;
      continue;
    }
    while (n != nullptr && n != root && n->next_sibling.get() == nullptr) n = n->parent;
    n = (n == nullptr || n == root) ? nullptr : n->next_sibling.get();
  }
}

void run_styling(benchmark::State& state, bool filter) {
  Fixture* f = fixture();
  sel::anc_set_enabled(filter);
  sel::MatchCtx c;
  sel::ctx_new(&c, driver::run_names(&f->run));
  sel::ctx_init(&c);
  Tally t;
  uint64_t passes = 0;
  sel::measure_null();
  for (auto _ : state) {
    style_all(f, &c, &t);
    ++passes;
  }
  sel::ctx_free(&c);
  sel::anc_set_enabled(true);
  double elems = static_cast<double>(f->elements) * static_cast<double>(passes);
  state.counters["elements"] = f->elements;
  state.counters["rules"] = static_cast<double>(rt::gcvec_length(f->sels));
  state.counters["elems/s"] = benchmark::Counter(elems, benchmark::Counter::kIsRate);
  state.counters["tried/elem"] = static_cast<double>(t.attempts) / elems;
  state.counters["filtered/elem"] = static_cast<double>(sel::measure_counter(5)) / elems;
  state.counters["matched/elem"] = static_cast<double>(t.matched) / elems;
}

void BM_StyleWithAncestorFilter(benchmark::State& state) {
  run_styling(state, true);
}
void BM_StyleWithoutAncestorFilter(benchmark::State& state) {
  run_styling(state, false);
}

BENCHMARK(BM_StyleWithAncestorFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyleWithoutAncestorFilter)->Unit(benchmark::kMillisecond);

}  // namespace
