// html-tree: parses one document (UTF-8 on standard input) and writes its
// indented tree dump to standard output.
//
//   html-tree [--fragment=NAME] [--scripting] < page.html
//
// --fragment=NAME parses the input as a fragment with that context element
// ("svg NAME" and "math NAME" for SVG and MathML contexts); --scripting sets
// the scripting flag. Exit 0 after the dump, or 1 with the build's result
// code and its meaning on standard error, such as
// "html-tree: build failed: 2 (open-element stack full)".
#include <cstdint>
#include <cstring>

#include "dom/node/write.h"
#include "dom/parser/driver.h"
#include "dom/parser/tree.h"
#include "lib/gc/heap.h"
#include "lib/gc/rt.h"

namespace {

void put(int64_t fd, const char* text) {
  rt::win_syscall(rt::SYS_write, static_cast<uint64_t>(fd), reinterpret_cast<uint64_t>(text),
                  rt::c_length(text));
}

driver::ParseRun g_run;

// What a result code of the build means; for a broken tree, why it broke.
const char* meaning(uint32_t code, uint32_t broken) {
  switch (code) {
    case driver::kBuildTokenizerFailed:
      return "tokenizer failed";
    case driver::kBuildTreeFailed:
      switch (broken) {
        case tree::kBrokenOpenFull:
          return "open-element stack full";
        case tree::kBrokenActiveFull:
          return "active formatting list full";
        case tree::kBrokenStep:
          return "a tree-building step failed";
        case tree::kBrokenReprocess:
          return "a token was reprocessed too often";
        case tree::kBrokenTemplateFull:
          return "template mode stack full";
        default:
          return "tree building failed";
      }
    case driver::kBuildTooManyRuns:
      return "too many tokenizer runs";
    case driver::kBuildSetupFailed:
      return "set-up failed";
    default:
      return "unknown result";
  }
}

// "html-tree: build failed: CODE (MEANING)" on standard error.
void report(uint32_t code, uint32_t broken) {
  mem::MemBuf msg{nullptr, 0, 0};
  const char* head = "html-tree: build failed: ";
  const char* text = meaning(code, broken);
  mem::buf_push_bytes(&msg, head, rt::c_length(head));
  mem::buf_push_dec(&msg, code);
  mem::buf_push_bytes(&msg, " (", 2);
  mem::buf_push_bytes(&msg, text, rt::c_length(text));
  mem::buf_push_bytes(&msg, ")\n", 2);
  mem::buf_flush(&msg, 2);
  mem::buf_free(&msg);
}

}  // namespace

int main(int argc, char** argv) {
  rt::gc_init();
  const char* fragment = nullptr;
  bool scripting = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--fragment=", 11) == 0) {
      fragment = argv[i] + 11;
    } else if (std::strcmp(argv[i], "--scripting") == 0) {
      scripting = true;
    } else {
      put(2, "usage: html-tree [--fragment=NAME] [--scripting] < input\n");
      return 2;
    }
  }
  rt::RtBuf in{nullptr, 0, 0};
  if (!rt::read_fd(0, &in)) {
    put(2, "html-tree: cannot read standard input\n");
    return 2;
  }
  driver::ParseRun* run = driver::run_new(&g_run);
  if (!driver::run_init(run)) {
    report(driver::kBuildSetupFailed, 0);
    return 1;
  }
  driver::run_scripting_set(run, scripting);
  if (fragment != nullptr) {
    driver::run_context_out_bytes(run, reinterpret_cast<const uint8_t*>(fragment),
                                  std::strlen(fragment));
  }
  driver::run_text_out_bytes(run, in.data, in.len);
  rt::buf_free(&in);
  uint32_t code = driver::run_document_build(run);
  if (code != 0) {
    report(code, tree::tree_broken(driver::run_tree(run)));
    driver::run_free(run);
    return 1;
  }
  mem::MemBuf out{nullptr, 0, 0};
  writer::tree_write(driver::run_names(run), driver::run_root(run), &out);
  mem::buf_flush(&out, 1);
  mem::buf_free(&out);
  driver::run_free(run);
  return 0;
}
