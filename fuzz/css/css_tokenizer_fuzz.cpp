// CSS tokenizer over arbitrary text: the bytes are read as UTF-8 (leniently,
// so any code point up to 0x1FFFFF can occur), tokenized twice into one
// store, and the store's invariants checked after each run. The
// preprocessed source is compared with a plain one-code-point-at-a-time
// preprocessing of the input.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "css/syntax/tokenizer.h"
#include "fuzz_support.h"
#include "lib/gc/heap.h"

namespace {

void check(const tok::Tokens* t) {
  uint64_t n = tok::tok_count(t);
  if (t->value_offs.len != n || t->value_lens.len != n || t->unit_offs.len != n ||
      t->unit_lens.len != n || t->flags.len != n)
    abort();
  if (t->pool.len > t->source.len) abort();
  uint64_t end = 0;
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t k = tok::tok_kind(t, i);
    if (k < 1 || k > 33) abort();
    uint64_t off = tok::tok_value_off(t, i), len = tok::tok_value_len(t, i);
    if (off + len > t->pool.len) abort();
    if (len != 0 && off < end) abort();  // values follow one another
    if (len != 0) end = off + len;
    uint32_t f = tok::tok_flags(t, i);
    if (f & ~3u) abort();
    if ((f & 1) && (k < tok::kNumber || k > tok::kDimension)) abort();
    if ((f & 2) && k != tok::kHash) abort();
    if (k == tok::kDimension) {
      uint64_t uo = tok::tok_unit_off(t, i), ul = tok::tok_unit_len(t, i);
      if (uo + ul > t->pool.len || ul == 0 || uo < off + len) abort();
      end = uo + ul;
    } else if (k != tok::kUnicodeRange &&
               (tok::tok_unit_off(t, i) | tok::tok_unit_len(t, i)) != 0) {
      abort();
    }
    if (k == tok::kDelim && len != 1) abort();
    if (k >= tok::kNumber && k <= tok::kDimension) {
      if (len == 0) abort();
      tok::tok_number_value(t, i);
      tok::tok_number_integer(t, i);
    }
    if ((k == tok::kEofInString && (i == 0 || tok::tok_kind(t, i - 1) != tok::kString)) ||
        (k == tok::kEofInUrl && (i == 0 || tok::tok_kind(t, i - 1) != tok::kUrl)))
      abort();
  }
}

// CR LF, CR and FF to LF, NUL to U+FFFD, one code point at a time.
std::vector<uint32_t> preprocessed(const std::vector<uint32_t>& in) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < in.size(); ++i) {
    uint32_t ch = in[i];
    if (ch == 0x0D && i + 1 < in.size() && in[i + 1] == 0x0A) ++i;
    out.push_back(ch == 0x0D || ch == 0x0C ? 0x0A : ch == 0 ? 0xFFFD : ch);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint32_t> cps = fuzz::decode_lenient(data, size);
  tok::Tokens t;
  tok::tokens_new(&t);
  tok::tokenize_ptr(&t, cps.data(), cps.size());
  check(&t);
  if (std::vector<uint32_t>(t.source.data, t.source.data + t.source.len) != preprocessed(cps))
    abort();
  std::vector<uint32_t> kinds(t.kinds.data, t.kinds.data + t.kinds.len);
  std::vector<uint32_t> pool(t.pool.data, t.pool.data + t.pool.len);
  // A second run into the used store gives the same tokens.
  tok::tokenize_ptr(&t, cps.data(), cps.size());
  check(&t);
  if (std::vector<uint32_t>(t.kinds.data, t.kinds.data + t.kinds.len) != kinds ||
      std::vector<uint32_t>(t.pool.data, t.pool.data + t.pool.len) != pool)
    abort();
  tok::tokens_free(&t);
  return 0;
}
