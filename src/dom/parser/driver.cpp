// The HTML parse run: input decoding, fragment contexts and the build loop
// that alternates tokenizer runs and tree building.
#include "dom/parser/driver.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "html/encoding/encoding.h"
#include "html/tokenizer/tokenizer.h"
#include "vclock/vclock.h"

namespace driver {

namespace {

uint64_t slice_budget = 0;
BetweenFn between_fn = nullptr;

}  // namespace

void drv_slice_budget(uint64_t microseconds) {
  slice_budget = microseconds;
}
void drv_between_fn(BetweenFn fn) {
  between_fn = fn;
}

namespace {

// Gives the application a turn when the slice budget since `start` is used
// up; returns the (possibly new) slice start.
uint64_t breathe(uint64_t start) {
  if (slice_budget == 0) return start;
  uint64_t now = vclock::vclock_mono_us();
  if (now - start < slice_budget) return start;
  if (between_fn != nullptr) between_fn();
  return vclock::vclock_mono_us();
}

// The tokenizer input becomes the input from `base` to the end.
void rest_set(ParseRun* run, uint64_t base) {
  if (base > run->input.len) base = run->input.len;
  run->tokenizer_input.data = run->input.data == nullptr ? nullptr : run->input.data + base;
  run->tokenizer_input.len = run->input.len - base;
  run->tokenizer_input.cap = 0;
}

}  // namespace

ParseRun* run_new(ParseRun* run) {
  std::memset(static_cast<void*>(run), 0, sizeof(*run));
  tree::tree_new(&run->tree);
  tokens::sink_new(&run->sink);
  token_stream::stream_new(&run->reader);
  names::names_new(&run->names);
  return run;
}

bool run_init(ParseRun* run) {
  if (!names::names_init(&run->names)) return false;
  tokens::sink_init(&run->sink);
  run->sink.tree_mode = 1;
  tree::tree_buffer_init(&run->tree);
  run->input.len = 0;
  run->tokenizer_input = mem::CpBuf{nullptr, 0, 0};
  run->saved_switch_tag.len = 0;
  run->context_bytes.len = 0;
  run->context_name = 0;
  run->context_ns = 0;
  return true;
}

void run_free(ParseRun* run) {
  tree::tree_free(&run->tree);
  tokens::sink_free(&run->sink);
  names::names_free(&run->names);
  mem::cp_free(&run->input);
  run->tokenizer_input = mem::CpBuf{nullptr, 0, 0};
  mem::cp_free(&run->saved_switch_tag);
  mem::buf_free(&run->context_bytes);
}

names::Names* run_names(ParseRun* run) {
  return run->shared_names != nullptr ? run->shared_names : &run->names;
}

void run_set_names(ParseRun* run, names::Names* table) {
  run->shared_names = table;
}

namespace {

// How many of the 16 bytes at p, from the first, are plain ASCII other than
// CR: those are their own code points. With SSE2 (the x86-64 baseline) the
// 16 are also written to out as code points, whatever the count; the caller
// keeps only that many.
inline uint32_t plain_prefix16(const uint8_t* p, uint32_t* out) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // High bit of a lane set for a byte >= 0x80 or a CR.
  const __m128i stop = _mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_set1_epi8(0x0D)));
  const uint32_t mask = static_cast<uint32_t>(_mm_movemask_epi8(stop));
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_unpacklo_epi8(v, zero);
  const __m128i hi = _mm_unpackhi_epi8(v, zero);
  auto* o = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(o + 0, _mm_unpacklo_epi16(lo, zero));
  _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(lo, zero));
  _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(hi, zero));
  _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(hi, zero));
  return mask == 0 ? 16 : static_cast<uint32_t>(__builtin_ctz(mask));
#else
  uint32_t k = 0;
  while (k < 16 && p[k] < 0x80 && p[k] != 0x0D) out[k] = p[k], ++k;
  return k;
#endif
}

}  // namespace

void run_text_out_bytes(ParseRun* run, const uint8_t* bytes, uint64_t n) {
  mem::CpBuf* in = &run->input;
  in->len = 0;
  run->tokenizer_input = mem::CpBuf{nullptr, 0, 0};
  if (n > in->cap) mem::cp_grow(in, n);
  // When the buffer could not grow to one code point per byte, only what
  // fits is kept.
  uint64_t room = in->cap;
  uint64_t start = vclock::vclock_mono_us();
  uint32_t count = 0;  // code points decoded; the slice clock is read at multiples of 16,384
  uint64_t i = 0;
  while (i < n && in->len < room) {
    // Most pages are mostly ASCII: 16 bytes at a time become code points
    // by widening, up to the first byte that needs the decoder below.
    if (n - i >= 16 && room - in->len >= 16) {
      uint32_t k = plain_prefix16(bytes + i, in->data + in->len);
      i += k;
      in->len += k;
      uint32_t before = count;
      count += k;
      if (((before ^ count) >> 14) != 0) start = breathe(start);
      if (k == 16 || in->len >= room) continue;
    }
    ++count;
    if ((count & 0x3FFF) == 0) start = breathe(start);
    uint32_t c;
    i += names::wtf8_read(bytes, n, i, &c);
    if (c == 0x0D) {
      c = 0x0A;
      if (i < n && bytes[i] == 0x0A) ++i;
    }
    in->data[in->len++] = c;
  }
}

uint32_t run_bytes_sniffed(ParseRun* run, const uint8_t* bytes, uint64_t n, const uint8_t* label,
                           uint64_t label_n) {
  uint32_t id = encoding::bom_encoding(bytes, n);
  if (id == 0 && label_n != 0) id = encoding::encoding_from_label(label, 0, label_n);
  if (id == 0) id = encoding::prescan_meta(bytes, n);
  if (id == 0) id = 4;
  run->tokenizer_input = mem::CpBuf{nullptr, 0, 0};
  encoding::decode_into(id, bytes, n, &run->input);
  return id;
}

void run_context_out_bytes(ParseRun* run, const uint8_t* bytes, uint64_t n) {
  run->context_bytes.len = 0;
  run->context_name = 0;
  run->context_ns = 0;
  if (n == 0 || bytes == nullptr) return;
  uint64_t space = n;
  for (uint64_t i = 0; i < n; ++i) {
    if (bytes[i] == 0x20) {
      space = i;
      break;
    }
  }
  uint32_t ns = node::kNsHtml;
  const uint8_t* name = bytes;
  uint64_t name_n = n;
  if (space < n) {
    if (space == 3 && bytes[0] == 's') ns = node::kNsSvg;
    if (space == 4 && bytes[0] == 'm') ns = node::kNsMathml;
    name = bytes + space + 1;
    name_n = n - space - 1;
  }
  if (!mem::buf_push_bytes(&run->context_bytes, name, name_n)) return;
  uint32_t id = names::names_of_bytes(run_names(run), name, name_n);
  if (id == 0) return;
  run->context_name = id;
  run->context_ns = ns;
}

uint32_t context_state(uint32_t name, uint32_t ns, bool scripting) {
  if (ns != node::kNsHtml) return tree::kStateData;
  switch (name) {
    case names::kAtomNoscript:
      return scripting ? tree::kStateRawtext : tree::kStateData;
    case names::kAtomStyle:
    case names::kAtomXmp:
    case names::kAtomIframe:
    case names::kAtomNoembed:
    case names::kAtomNoframes:
      return tree::kStateRawtext;
    case names::kAtomTitle:
    case names::kAtomTextarea:
      return tree::kStateRcdata;
    case names::kAtomScript:
      return tree::kStateScript;
    case names::kAtomPlaintext:
      return tree::kStatePlaintext;
    default:
      return tree::kStateData;
  }
}

node::Node* run_root(ParseRun* run) {
  return tree::tree_root(&run->tree);
}

uint32_t run_document_build(ParseRun* run) {
  tree::TreeBuilder* tb = &run->tree;
  names::Names* table = run_names(run);
  bool ok = run->context_name != 0 ? tree::tree_fragment_init(tb, table, &run->reader,
                                                              run->context_name, run->context_ns)
                                   : tree::tree_init(tb, table, &run->reader);
  if (!ok) return kBuildSetupFailed;
  tree::tree_scripting_set(tb, run->scripting != 0);
  run->saved_switch_tag.len = 0;
  uint32_t state = run->context_name != 0
                       ? context_state(run->context_name, run->context_ns, run->scripting != 0)
                       : tree::kStateData;
  uint64_t base = 0;
  rest_set(run, base);
  uint64_t start = vclock::vclock_mono_us();
  uint32_t tokens_seen = 0;
  uint32_t runs = 0;
  tokens::Sink* sink = &run->sink;
  for (;;) {
    if (runs == kMaxTokenizerRuns) return kBuildTooManyRuns;
    ++runs;
    tokens::sink_out_clear(sink);
    tokens::sink_set_last_start_tag_cp(sink, &run->saved_switch_tag);
    tokens::sink_begin(sink);
    tree::tree_input_set(tb, &run->tokenizer_input);
    if (tokenizer::tokenize(&run->tokenizer_input, state, sink) == 0) {
      tokens::sink_abort(sink);
      return kBuildTokenizerFailed;
    }
    tokens::sink_end(sink);
    token_stream::stream_set(&run->reader, sink->out.data, sink->out.len);
    tree::tree_sw_delete(tb);
    bool restarted = false;
    while (token_stream::stream_next(&run->reader)) {
      if (!tree::tree_token(tb)) return kBuildTreeFailed;
      if (tree::tree_switching(tb) != 0) {
        base += tree::tree_sw_pos(tb);
        mem::cp_copy_from(&run->saved_switch_tag, tree::tree_sw_tag(tb));
        state = tree::tree_switching(tb);
        tree::tree_sw_delete(tb);
        rest_set(run, base);
        restarted = true;
        break;
      }
      ++tokens_seen;
      if ((tokens_seen & 0x1FF) == 0) start = breathe(start);
    }
    if (restarted) continue;
    if (sink->paused != 0) {
      base += sink->pause_pos;
      tree::tree_sw_delete(tb);
      rest_set(run, base);
      state = tree::kStateData;
      continue;
    }
    break;
  }
  if (!tree::tree_eof(tb)) return kBuildTreeFailed;
  return tree::tree_broken(tb) == 0 ? kBuildOk : kBuildTreeFailed;
}

}  // namespace driver
