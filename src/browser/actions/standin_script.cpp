// STAND-IN script machine probes, PPM writer and echo reasons (see
// standin_script.h).
#include "browser/actions/standin_script.h"

#include <cstring>

#include "browser/host/standin/pump_standin.h"
#include "dom/api/api.h"
#include "dom/node/node.h"

namespace script {

MachineProbe machine_probe;

namespace {
void put_utf8(mem::MemBuf* b, uint32_t cp) {
  if (cp < 0x80) {
    mem::buf_push(b, static_cast<uint8_t>(cp));
  } else if (cp < 0x800) {
    mem::buf_push(b, static_cast<uint8_t>(0xC0 | (cp >> 6)));
    mem::buf_push(b, static_cast<uint8_t>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
    mem::buf_push(b, static_cast<uint8_t>(0xE0 | (cp >> 12)));
    mem::buf_push(b, static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
    mem::buf_push(b, static_cast<uint8_t>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x110000) {
    mem::buf_push(b, static_cast<uint8_t>(0xF0 | (cp >> 18)));
    mem::buf_push(b, static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
    mem::buf_push(b, static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
    mem::buf_push(b, static_cast<uint8_t>(0x80 | (cp & 0x3F)));
  } else {
    put_utf8(b, 0xFFFD);
  }
}
}  // namespace

void text_of(node::Document* doc, mem::MemBuf* out) {
  if (doc == nullptr) return;
  node::Result<node::Chain> r = api::dom_text_content(doc);
  if (r.status != 0 || r.value == nullptr) return;
  node::chain_runs(r.value, [&](const uint32_t* cps, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) put_utf8(out, cps[i]);
    return true;
  });
}

bool machine_running(ScriptMachine*) {
  return machine_probe.suspended_slices > 0;
}

void machine_continue(ScriptMachine*) {
  ++machine_probe.continues;
  if (machine_probe.suspended_slices > 0 && machine_probe.suspended_slices != UINT64_MAX) {
    --machine_probe.suspended_slices;
  }
}

// The stand-in runs no script: a source text's bytes after "log:" up to the
// line end are appended to the log, as a script's console output would be.
uint32_t machine_source(ScriptMachine* m, const uint8_t* text, uint64_t n) {
  ++machine_probe.sources_run;
  if (machine_probe.suspended_slices > 0) return machine_probe.last_result = 3;
  mem::MemBuf* log = machine_log(m);
  for (uint64_t i = 0; log != nullptr && i + 4 <= n; ++i) {
    if (std::memcmp(text + i, "log:", 4) != 0) continue;
    uint64_t j = i + 4;
    while (j < n && text[j] != '\n') mem::buf_push(log, text[j++]);
    mem::buf_push(log, '\n');
    i = j;
  }
  return machine_probe.last_result = 0;
}

mem::MemBuf* machine_log(ScriptMachine* m) {
  return m != nullptr ? &m->log : nullptr;
}

void machine_log_clear(ScriptMachine* m) {
  if (m != nullptr) m->log.len = 0;
}

bool machine_has_ticks(ScriptMachine*) {
  return machine_probe.has_ticks != 0;
}

uint64_t machine_next_tick(ScriptMachine*) {
  return machine_probe.next_tick;
}

void machine_probe_reset() {
  machine_probe = MachineProbe{};
}

}  // namespace script

namespace png {

void write_ppm(const canvas::Canvas* c, mem::MemBuf* out) {
  mem::buf_push_bytes(out, "P6\n", 3);
  mem::buf_push_dec(out, c->width);
  mem::buf_push(out, ' ');
  mem::buf_push_dec(out, c->height);
  mem::buf_push_bytes(out, "\n255\n", 5);
  uint64_t n = c->pixels != nullptr ? c->width * c->height : 0;
  mem::buf_grow(out, out->len + n * 3);
  for (uint64_t i = 0; i < n; ++i) {
    // Premultiplied bytes R, G, B, A: un-premultiplied for the file's RGB.
    uint32_t p = c->pixels[i];
    uint32_t a = p >> 24;
    uint32_t rgb[3] = {p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF};
    for (uint32_t& v : rgb) {
      if (a != 0 && a != 255) v = (v * 255 + a / 2) / a;
      if (v > 255) v = 255;
      mem::buf_push(out, static_cast<uint8_t>(v));
    }
  }
}

}  // namespace png

namespace echo {

namespace {
uint64_t g_why[kWhyReasons];
}

uint64_t echo_why_n(uint32_t reason) {
  return reason < kWhyReasons ? g_why[reason] : 0;
}
void echo_why_note(uint32_t reason) {
  if (reason < kWhyReasons) ++g_why[reason];
}
void echo_why_reset() {
  std::memset(g_why, 0, sizeof g_why);
}

}  // namespace echo
