// HTML serialisation of a large document tree, built directly: sections of
// paragraphs with attributes, text needing escapes, inline elements,
// comments, void elements and script text.
#include <benchmark/benchmark.h>

#include <string>

#include "dom/api/api.h"
#include "dom/node/names.h"
#include "dom/node/node.h"
#include "dom/node/write.h"

using namespace node;

namespace {

Chain* chain_of(const std::string& s) {
  Chain* c = chain_new().value;
  for (unsigned char ch : s) chain_push(c, ch);
  return c;
}

Elem* add(Node* parent, uint32_t name) {
  Elem* e = elem_new(name, kNsHtml).value;
  append_child(parent, e);
  return e;
}

void add_text(Node* parent, const std::string& s) {
  append_child(parent, text_new(chain_of(s)).value);
}

// About 20 nodes per paragraph; `paragraphs` of them.
Document* build(names::Names* t, int paragraphs) {
  uint32_t span = names::names_of_bytes(t, "span", 4);
  Document* d = document_new().value;
  append_child(d, doctype_new(chain_of("html"), nullptr, nullptr, false, false).value);
  Elem* html = add(d, names::kAtomHtml);
  Elem* head = add(html, names::kAtomHead);
  add_text(add(head, names::kAtomTitle), "A long page & its title");
  add_text(add(head, names::kAtomScript), "if (a < b && c > d) { run(\"x\"); }");
  Elem* body = add(html, names::kAtomBody);
  Elem* section = nullptr;
  for (int i = 0; i < paragraphs; ++i) {
    if (i % 50 == 0) {
      section = add(body, names::kAtomSection);
      attr_set(section, names::kAtomId, kNsNone, chain_of("section-" + std::to_string(i / 50)));
      add_text(add(section, names::kAtomH2), "Heading number " + std::to_string(i / 50));
    }
    Elem* p = add(section, names::kAtomP);
    attr_set(p, names::kAtomClass, kNsNone, chain_of("para lead text-" + std::to_string(i % 7)));
    add_text(p,
             "Some ordinary running text of a paragraph, with <angle> brackets & an ampersand, ");
    Elem* a = add(p, names::kAtomA);
    attr_set(a, names::kAtomHref, kNsNone,
             chain_of("/path/to/page?id=" + std::to_string(i) + "&q=\"x\""));
    add_text(a, "a link");
    add_text(p, " and more words after it\u00a0then ");
    add_text(add(add(p, names::kAtomEm), names::kAtomB), "nested emphasis");
    add(p, names::kAtomBr);
    Elem* s = add(p, span);
    attr_set(s, names::kAtomTitle, kNsNone, chain_of("tip"));
    add_text(s, "caf\xc3\xa9 \xe2\x82\xac 100");
    append_child(p, comment_new(chain_of(" note " + std::to_string(i) + " ")).value);
    Elem* img = add(p, names::kAtomImg);
    attr_set(img, names::kAtomSrc, kNsNone, chain_of("img/" + std::to_string(i) + ".png"));
  }
  return d;
}

struct Page {
  names::Names t;
  Page() { names::names_init(names::names_new(&t)); }
  ~Page() { names::names_free(&t); }
};

void BM_SerializeDocument(benchmark::State& state) {
  Page page;
  Document* d = build(&page.t, static_cast<int>(state.range(0)));
  mem::MemBuf out{};
  uint64_t bytes = 0;
  for (auto _ : state) {
    out.len = 0;
    api::node_out(&out, &page.t, d);
    bytes += out.len;
    benchmark::DoNotOptimize(out.data);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["output_bytes"] = static_cast<double>(out.len);
  state.counters["nodes"] = static_cast<double>(api::dom_elem_count(d));
  mem::buf_free(&out);
}
BENCHMARK(BM_SerializeDocument)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_TreeDump(benchmark::State& state) {
  Page page;
  Document* d = build(&page.t, static_cast<int>(state.range(0)));
  mem::MemBuf out{};
  uint64_t bytes = 0;
  for (auto _ : state) {
    out.len = 0;
    writer::tree_write(&page.t, d, &out);
    bytes += out.len;
    benchmark::DoNotOptimize(out.data);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  mem::buf_free(&out);
}
BENCHMARK(BM_TreeDump)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
