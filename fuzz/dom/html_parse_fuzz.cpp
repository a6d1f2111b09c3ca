// Fuzz target: the whole HTML parse, documents and fragments. The first byte
// picks document or fragment, the context element and the scripting flag;
// the rest is the page as UTF-8. Every build must end with one of the parse
// run's result codes and a tree whose links are consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dom/node/write.h"
#include "dom/parser/driver.h"
#include "lib/gc/heap.h"

namespace {

driver::ParseRun g_run;

const char* const kContexts[] = {
    "body",
    "div",
    "table",
    "tbody",
    "tr",
    "td",
    "select",
    "template",
    "textarea",
    "title",
    "script",
    "style",
    "noscript",
    "plaintext",
    "html",
    "head",
    "colgroup",
    "caption",
    "frameset",
    "svg svg",
    "svg path",
    "svg foreignObject",
    "math math",
    "math mi",
    "math annotation-xml",
    "svg title",
    "p",
    "ul",
    "option",
    "iframe",
    "xmp",
    "a",
};

void check(bool ok) {
  if (!ok) std::abort();
}

// Walks the tree without recursion and checks the links of every node.
void check_tree(node::Node* root) {
  node::Node* n = root;
  uint64_t seen = 0;
  while (n != nullptr) {
    ++seen;
    check(seen < (uint64_t{1} << 32));
    uint32_t children = 0;
    node::Node* prev = nullptr;
    for (node::Node* c = n->first_child.get(); c != nullptr; c = c->next_sibling.get()) {
      check(c->parent.get() == n);
      check(c->previous_sibling.get() == prev);
      prev = c;
      ++children;
    }
    check(prev == n->last_child.get());
    check(children == n->child_count);
    if (node::Elem* e = node::node_as_elem(n)) {
      uint32_t attrs = 0;
      for (node::Attr* a = e->first_attribute.get(); a != nullptr; a = a->next.get()) ++attrs;
      check(attrs == e->attribute_count);
    }
    // Next node in document order, staying below the root.
    if (n->first_child.get() != nullptr) {
      n = n->first_child.get();
      continue;
    }
    while (n != root && n->next_sibling.get() == nullptr) n = n->parent.get();
    n = n == root ? nullptr : n->next_sibling.get();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  driver::run_new(&g_run);
  if (!driver::run_init(&g_run)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t mode = data[0];
  driver::ParseRun* run = &g_run;
  driver::run_scripting_set(run, (mode & 0x40) != 0);
  if ((mode & 0x80) != 0) {
    const char* ctx = kContexts[(mode & 0x3F) % (sizeof(kContexts) / sizeof(kContexts[0]))];
    driver::run_context_out_bytes(run, reinterpret_cast<const uint8_t*>(ctx), std::strlen(ctx));
  } else {
    driver::run_context_out_bytes(run, nullptr, 0);
  }
  driver::run_text_out_bytes(run, data + 1, size - 1);
  uint32_t code = driver::run_document_build(run);
  check(code == 0 || code == 1 || code == 2 || code == 3);
  if (code == 0) check(tree::tree_broken(driver::run_tree(run)) == 0);
  check(tree::tree_open_number(driver::run_tree(run)) <= tree::kOpenMax);
  node::Node* root = driver::run_root(run);
  check(root != nullptr);
  check_tree(driver::run_document(run));
  mem::MemBuf out{nullptr, 0, 0};
  writer::tree_write(driver::run_names(run), root, &out);
  mem::buf_free(&out);
  return 0;
}
