// End-of-run probes: text dump, script probe, picture, next tick and echo
// reasons (see probe.h).
#include "browser/actions/probe.h"

#include <cstring>

#include "browser/actions/standin_script.h"
#include "browser/host/standin/stats_standin.h"
#include "lib/gc/rt.h"
#include "std/text/mem.h"

namespace tavrel_app {

namespace {

const char* arg_at(const rt::ArgBlock* block, uint64_t i) {
  if (block == nullptr) return nullptr;
  const uint64_t* words = reinterpret_cast<const uint64_t*>(block);
  if (i >= words[0]) return nullptr;
  return reinterpret_cast<const char* const*>(words + 1)[i];
}

uint64_t arg_n(const rt::ArgBlock* block) {
  return block == nullptr ? 0 : reinterpret_cast<const uint64_t*>(block)[0];
}

// The option's non-empty value NUL-terminated into path; false when absent.
bool opt_path(const rt::ArgBlock* block, const char* prefix, rt::RtBuf* path) {
  uint64_t pn = std::strlen(prefix);
  for (uint64_t i = 1; i < arg_n(block); ++i) {
    const char* a = arg_at(block, i);
    if (a == nullptr || std::strncmp(a, prefix, pn) != 0 || a[pn] == 0) continue;
    path->len = 0;
    for (const char* p = a + pn; *p != 0; ++p) rt::buf_push(path, static_cast<uint8_t>(*p));
    rt::buf_push(path, 0);
    return true;
  }
  return false;
}

// The n-th (1-based) argument that is not a flag.
const char* positional(const rt::ArgBlock* block, uint64_t n) {
  uint64_t seen = 0;
  for (uint64_t i = 1; i < arg_n(block) && n > 0; ++i) {
    const char* a = arg_at(block, i);
    if (a == nullptr) continue;
    bool is_flag = a[0] == '-' && a[1] == '-';
    if (is_flag) continue;
    if (++seen == n) return a;
  }
  return nullptr;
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
  if (arg_n(args) <= 4 || page_canvas == nullptr) return false;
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
