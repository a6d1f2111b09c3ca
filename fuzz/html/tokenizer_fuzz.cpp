// Fuzz target: the HTML tokenizer in every mode and output mode.
// Byte 0 chooses the output (tree with the parse driver's resumption after
// pauses, JSON, XML, count), the start mode and whether the rest is UTF-8 or
// raw 32-bit values; byte 1 chooses a last start tag. Tree output is read
// back record by record and must tile the buffer exactly.
#include <cstdint>
#include <cstring>

#include "html/tokenizer/tokenizer.h"
#include "html/tokenizer/tokens.h"
#include "fuzz_support.h"
#include "lib/gc/heap.h"

namespace {

using fuzz::trap_unless;

tokens::Sink g_sinks[4];
mem::CpBuf g_input = {nullptr, 0, 0};

uint32_t read_u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Steps over the token records; false when they do not tile the buffer.
bool records_ok(const uint8_t* p, uint64_t n, uint64_t input_len) {
  uint64_t at = 0;
  while (n - at >= 16) {
    uint32_t kind = read_u32(p + at), flags = read_u32(p + at + 4);
    uint32_t pos = read_u32(p + at + 8), count = read_u32(p + at + 12);
    if (kind < 1 || kind > 5 || pos > input_len) return false;
    if (kind != 1 && count != 0) return false;
    if ((kind == 2 || kind == 5) && flags != 0) return false;
    at += 16;
    uint64_t chains = kind == 1 ? 1 + 2 * uint64_t{count} : kind == 4 ? 3 : 1;
    for (uint64_t k = 0; k < chains; k++) {
      if (n - at < 4) return false;
      uint64_t len = read_u32(p + at);
      if (kind == 5 && len == 0) return false;
      if ((n - at - 4) / 4 < len) return false;
      at += 4 + 4 * len;
    }
  }
  return at == n;
}

void decode(const uint8_t* data, size_t size, bool raw) {
  g_input.len = 0;
  if (raw) {
    for (size_t i = 0; i + 4 <= size; i += 4) tokens::cp_put(&g_input, read_u32(data + i));
    return;
  }
  fuzz::decode_permissive(data, size, &g_input);
}

uint32_t mode_after(const mem::CpBuf* name) {
  if (tokens::name_is(name, "script", 6)) return tokenizer::kModeScriptData;
  if (tokens::name_is(name, "title", 5) || tokens::name_is(name, "textarea", 8))
    return tokenizer::kModeRcdata;
  if (tokens::name_is(name, "plaintext", 9)) return tokenizer::kModePlaintext;
  if (tokens::name_is(name, "noscript", 8)) return tokenizer::kModeData;
  return tokenizer::kModeRawtext;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  for (int i = 0; i < 4; i++) {
    tokens::sink_new(&g_sinks[i]);
    tokens::sink_init(&g_sinks[i]);
  }
  g_sinks[0].tree_mode = 1;
  g_sinks[2].xml_mode = 1;
  g_sinks[3].count_mode = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint8_t ctl = data[0];
  tokens::Sink* s = &g_sinks[ctl & 3];
  uint32_t mode = (ctl >> 2) & 7;  // 6 and 7 behave as 0
  bool raw = (ctl & 0x20) != 0;
  static const char* const kLast[] = {"", "script", "textarea", "style", "title", "xmp", "plaintext", "a"};
  const char* last = kLast[data[1] & 7];
  decode(data + 2, size - 2, raw);

  s->last_start_tag.len = 0;
  for (const char* p = last; *p; p++) tokens::cp_put(&s->last_start_tag, static_cast<uint8_t>(*p));

  uint64_t at = 0;
  for (int call = 0; call < 1000; call++) {
    mem::CpBuf in = {g_input.data + at, g_input.len - at, 0};
    if (g_input.len == 0) in.data = nullptr;
    tokens::sink_out_clear(s);
    tokens::sink_begin(s);
    uint64_t r = tokenizer::tokenize(&in, mode, s);
    if (r == 1)
      tokens::sink_end(s);
    else
      tokens::sink_abort(s);
    trap_unless(r == 1);  // the table can always be built here
    if (s->tree_mode) trap_unless(records_ok(s->out.data, s->out.len, in.len));
    if (!s->paused) break;
    trap_unless(s->pause_pos > 0 && s->pause_pos <= in.len);
    at += s->pause_pos;
    mode = mode_after(&s->last_start_tag);
  }
  return 0;
}
