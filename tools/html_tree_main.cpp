// html-tree: parses one document (UTF-8 on standard input) and writes its
// indented tree dump to standard output.
//
//   html-tree [--fragment=NAME] [--scripting] < page.html
//
// --fragment=NAME parses the input as a fragment with that context element
// ("svg NAME" and "math NAME" for SVG and MathML contexts); --scripting sets
// the scripting flag. Exit 0 after the dump, or 1 with the build's result
// code on standard error.
#include <cstdint>
#include <cstring>

#include "dom/parser/driver.h"
#include "dom/node/write.h"
#include "lib/gc/heap.h"
#include "lib/gc/rt.h"

namespace {

void put(int64_t fd, const char* text) {
  rt::win_syscall(rt::SYS_write, static_cast<uint64_t>(fd), reinterpret_cast<uint64_t>(text),
                  rt::c_length(text));
}

driver::ParseRun g_run;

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
    put(2, "9\n");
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
    mem::MemBuf msg{nullptr, 0, 0};
    mem::buf_push_dec(&msg, code);
    mem::buf_push(&msg, '\n');
    mem::buf_flush(&msg, 2);
    mem::buf_free(&msg);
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
