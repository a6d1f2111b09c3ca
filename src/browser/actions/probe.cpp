// End-of-run probes: text dump, script probe, picture, next tick and echo
// reasons (see probe.h).
#include "browser/actions/probe.h"

#include <cstring>

#include "browser/actions/standin_script.h"
#include "browser/app/arg_block.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/setup/setup.h"
#include "lib/gc/rt.h"
#include "std/text/mem.h"

namespace tavrel_app {

namespace {

// The option's non-empty value NUL-terminated into path; false when absent.
bool opt_path(const rt::ArgBlock* block, const char* prefix, rt::RtBuf* path) {
  return opt_text(block, prefix, path);
}

}  // namespace

bool end_text_dump(const rt::ArgBlock* args, node::Document* doc) {
  rt::RtBuf path;
  rt::buf_new(&path);
  if (!opt_path(args, "--text=", &path)) {
    rt::buf_free(&path);
    return false;
  }
  mem::MemBuf text;
  mem::buf_new(&text);
  script::text_of(doc, &text);
  rt::write_file(reinterpret_cast<const char*>(path.data), text.data, text.len);
  mem::buf_free(&text);
  rt::buf_free(&path);
  return true;
}

bool end_script_probe(const rt::ArgBlock* args, script::ScriptMachine* m) {
  rt::RtBuf path, file;
  rt::buf_new(&path);
  rt::buf_new(&file);
  bool wrote = false;
  if (opt_path(args, "--jsprobe=", &path) &&
      rt::read_file(reinterpret_cast<const char*>(path.data), &file)) {
    mem::MemBuf mark;
    mem::buf_new(&mark);
    mem::buf_push_bytes(&mark, "PROBE ", 6);
    for (uint64_t count = 0; script::machine_running(m) && count < 100000; ++count) {
      script::machine_continue(m);
    }
    script::machine_source(m, file.data, file.len);
    mem::MemBuf* log = script::machine_log(m);
    if (log != nullptr && log->len != 0) {
      mem::buf_flush(log, 1);
      script::machine_log_clear(m);
    }
    mem::buf_flush(&mark, 1);
    mem::buf_free(&mark);
    wrote = true;
  }
  rt::buf_free(&file);
  rt::buf_free(&path);
  return wrote;
}

bool end_picture(const rt::ArgBlock* args, const canvas::Canvas* page_canvas) {
  if (rt::arg_count(args) <= 4 || page_canvas == nullptr) return false;
  const char* path = positional(args, 4);
  if (path == nullptr) return false;
  mem::MemBuf ppm;
  mem::buf_new(&ppm);
  png::write_ppm(page_canvas, &ppm);
  rt::write_file(path, ppm.data, ppm.len);
  mem::buf_free(&ppm);
  return true;
}

int64_t live_end_tick(script::ScriptMachine* m) {
  if (!script::machine_has_ticks(m)) return -1;
  return static_cast<int64_t>(script::machine_next_tick(m));
}

void echo_why_lines() {
  for (uint32_t i = 0; i < echo::kWhyReasons; ++i) {
    uint64_t n = echo::echo_why_n(i);
    if (n > 0) sag("ECHO-WHY", 8, i, static_cast<int64_t>(n));
  }
}

}  // namespace tavrel_app
