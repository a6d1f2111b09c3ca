// Fuzz target: declaration blocks and the declaration builder.
// Byte 0 chooses the mode:
//   even: the rest is a declaration block (UTF-8), split and expanded; every
//         pending var() record then goes through the builder again with its
//         value, as the cascade's second pass does;
//   odd:  byte 1 picks a property or shorthand name and the rest is its value,
//         handed straight to the builder (important when bit 1 of byte 0).
// Every record must carry a real property id (0-142, 197, 198) and only the
// important bit; a rejected declaration must append nothing. The value
// readers of cursor, pointer-events and images run over every record too.
#include <cstdint>
#include <cstring>

#include "css/declarations/builder.h"
#include "css/declarations/builder_internal.h"
#include "css/style/decl.h"
#include "css/style/props.h"
#include "css/style/style.h"
#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "css/values/cursor.h"
#include "css/values/image.h"
#include "fuzz_support.h"
#include "lib/gc/heap.h"

namespace {

using fuzz::trap_unless;

mem::CpBuf g_input = {nullptr, 0, 0};
tok::Tokens g_tokens;

const char* const kNames[] = {
    "all",
    "background",
    "border",
    "border-top",
    "border-right",
    "border-bottom",
    "border-left",
    "border-width",
    "border-style",
    "border-color",
    "border-radius",
    "inset",
    "margin",
    "padding",
    "flex",
    "flex-flow",
    "overflow",
    "place-content",
    "place-items",
    "place-self",
    "gap",
    "grid-gap",
    "grid",
    "grid-template",
    "grid-area",
    "grid-row",
    "grid-column",
    "font",
    "outline",
    "container",
    "border-spacing",
    "margin-block",
    "margin-inline",
    "padding-block",
    "padding-inline",
    "inset-block",
    "inset-inline",
    "color",
    "display",
    "cursor",
    "pointer-events",
    "content",
    "background-image",
    "margin-inline-start",
    "--x",
    "--",
    "x",
    "text-decoration",
    "animation",
    "-webkit-mask",
    "border-start-end-radius",
    "transition",
};
constexpr size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);

cv::Cv* parse_values() {
  tok::tokenize_ptr(&g_tokens, g_input.data, g_input.len);
  cv::Cursor c;
  cv::parser_new(&c, &g_tokens);
  cv::Result<cv::Cv> r = cv::parse_component_value_list(&c);
  return r.status == 0 ? r.value : nullptr;
}

// Checks every record and runs the value readers over it.
void check_records(const rt::GcVec* out, uint64_t from) {
  for (uint64_t i = from; i < rt::gcvec_length(out); ++i) {
    const cascade::Decl* d = rt::gcvec_read<cascade::Decl>(out, i);
    trap_unless(d != nullptr);
    trap_unless(d->prop < cascade::property_count || d->prop == cascade::property_pending ||
                d->prop == cascade::property_custom);
    trap_unless((d->flags & ~1u) == 0);
    if (d->prop < cascade::property_count) trap_unless(d->name.get() == nullptr);
    const cv::Cv* v = d->value;
    uint64_t n = cascade::non_ws_count(v);
    for (uint64_t k = 0; k < n; ++k) trap_unless(cascade::non_ws_at(v, k) != nullptr);
    trap_unless(cascade::non_ws_at(v, n) == nullptr);
    cascade::cursor_value_valid(v);
    cascade::pevents_value_valid(v);
    for (uint64_t k = 0; k < n && k < 8; ++k) {
      cv::Cv* item = cascade::non_ws_at(v, k);
      cascade::image_set_pick(item);
      cascade::cursor_keyword(item);
    }
  }
}

void run_builder(node::Chain* name, cv::Cv* value, bool important, rt::GcVec* out) {
  uint64_t before = rt::gcvec_length(out);
  node::OkResult r = cascade::append_declaration(name, value, important, out);
  if (r.status != 0) return;
  if (!r.ok) trap_unless(rt::gcvec_length(out) == before);
  check_records(out, before);
  for (uint64_t i = before; i < rt::gcvec_length(out); ++i)
    trap_unless((rt::gcvec_read<cascade::Decl>(out, i)->flags & 1) == (important ? 1u : 0u));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  tok::tokens_new(&g_tokens);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 64 * 1024) return 0;
  uint8_t mode = data[0];
  if ((mode & 1) == 0) {
    fuzz::decode_permissive(data + 1, size - 1, &g_input);
    cv::Cv* block = parse_values();
    if (block == nullptr) return 0;
    cascade::Result<rt::GcVec> r = cascade::parse_block_declarations(block);
    if (r.status != 0) return 0;
    check_records(r.value, 0);
    // The cascade's second pass, with the value as it stands.
    rt::GcVec* again = rt::gcvec_new().vec;
    if (again == nullptr) return 0;
    for (uint64_t i = 0; i < rt::gcvec_length(r.value); ++i) {
      const cascade::Decl* d = rt::gcvec_read<cascade::Decl>(r.value, i);
      if (d->prop == cascade::property_pending)
        run_builder(d->name, d->value, (d->flags & 1) != 0, again);
    }
    cascade::rule_generates(r.value);
    return 0;
  }
  const char* name = kNames[data[1] % kNameCount];
  node::Chain* chain = cv::chain_from_ascii(name, std::strlen(name)).value;
  if (chain == nullptr) return 0;
  fuzz::decode_permissive(data + 2, size - 2, &g_input);
  cv::Cv* value = parse_values();
  if (value == nullptr) return 0;
  rt::GcVec* out = rt::gcvec_new().vec;
  if (out == nullptr) return 0;
  run_builder(chain, value, (mode & 2) != 0, out);
  // The expansions that the builder reaches by name, called directly.
  rt::GcVec* direct = rt::gcvec_new().vec;
  if (direct == nullptr) return 0;
  uint64_t before = 0;
  node::OkResult f = cascade::font_shorthand(value, false, direct);
  if (f.status == 0 && !f.ok) trap_unless(rt::gcvec_length(direct) == before);
  before = rt::gcvec_length(direct);
  node::OkResult o = cascade::outline_shorthand(value, false, direct);
  if (o.status == 0 && !o.ok) trap_unless(rt::gcvec_length(direct) == before);
  before = rt::gcvec_length(direct);
  node::OkResult b = cascade::radius_shorthand(value, false, direct);
  if (b.status == 0 && !b.ok) trap_unless(rt::gcvec_length(direct) == before);
  check_records(direct, 0);
  return 0;
}
