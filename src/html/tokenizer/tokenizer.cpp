// The HTML tokenizer loop: the module variables and slicing, the predicates
// and small operations of the states, and the one switch that dispatches
// every iteration to the function of the current state. The states are in
// the family headers included below; their numbers are in
// tokenizer_internal.h.
#include "html/tokenizer/tokenizer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "html/tokenizer/entities.h"
#include "html/tokenizer/tokenizer_cdata_internal.h"
#include "html/tokenizer/tokenizer_comments_internal.h"
#include "html/tokenizer/tokenizer_doctype_internal.h"
#include "html/tokenizer/tokenizer_internal.h"
#include "html/tokenizer/tokenizer_tags_internal.h"
#include "html/tokenizer/tokenizer_text_internal.h"
#include "vclock/vclock.h"

namespace tokenizer {

uint64_t slice_budget = 0;
Hook between_hook = nullptr;
uint64_t slice_count = 0;
uint32_t iteration_counter = 0;
uint64_t slice_start = 0;

namespace {

using tokens::cp_put;
using tokens::Sink;
namespace ec = error_codes;

// Inputs longer than this are refused: positions, chain lengths and error
// columns (UTF-16 units) of the token output are 32-bit.
constexpr uint64_t kMaxInput = 0x7FFFFFFF;

// Seven (or six) code points from `index` compared with an ASCII word, the
// input lowercased first when `fold` is set.
bool keyword_at(const CpBuf* input, uint64_t index, const char* word, uint64_t n, bool fold) {
  for (uint64_t k = 0; k < n; k++) {
    uint32_t c = tokenizer::cp_at(input, index + k);
    if (fold) c = small(c);
    if (c != static_cast<uint8_t>(word[k])) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Slicing
// ---------------------------------------------------------------------------

void slice_turn() {
  uint64_t now = now_us_tk();
  if (now - slice_start >= slice_budget) {
    slice_count++;
    if (between_hook) between_hook();
    slice_start = now_us_tk();
  }
}

void tk_slice_budget(uint64_t microseconds) {
  slice_budget = microseconds;
}
void tk_between_fn(Hook hook) {
  between_hook = hook;
}
uint64_t tk_rufe() {
  return slice_count;
}
void tk_null() {
  slice_count = 0;
  iteration_counter = 0;
  slice_start = 0;
}
void ruf_tk(Hook hook) {
  if (hook) hook();
}

uint64_t now_us_tk() {
  return vclock::vclock_mono_us();
}

// ---------------------------------------------------------------------------
// Predicates
// ---------------------------------------------------------------------------

uint32_t null_replacement(uint32_t c, Sink* sink, const CpBuf* input, uint64_t position) {
  if (c != 0) return c;
  tokens::sink_error_at(sink, ec::kUnexpectedNullCharacter, input, position);
  return 0xFFFD;
}

void input_check(Sink* sink, const CpBuf* input, uint64_t position, uint32_t c) {
  uint32_t code = 0;
  if (c >= 0x20 && c <= 0x7E) return;
  if (c == 0 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D) return;
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
    code = ec::kControlCharacterInInputStream;
  else if (c >= 0xD800 && c <= 0xDFFF)
    code = ec::kSurrogateInInputStream;
  else if (entities::is_non_char(c))
    code = ec::kNoncharacterInInputStream;
  if (code) tokens::sink_error_at(sink, code, input, position);
}

void endtag_check(Sink* sink, const CpBuf* input, uint64_t position) {
  if (sink->kind != tokens::kEndTag) return;
  if (sink->attr_count > 0) tokens::sink_error_at(sink, ec::kEndTagWithAttributes, input, position);
  if (sink->self_closing)
    tokens::sink_error_at(sink, ec::kEndTagWithTrailingSolidus, input, position);
}

bool is_dd(const CpBuf* input, uint64_t index) {
  return tokenizer::cp_at(input, index) == '-' && tokenizer::cp_at(input, index + 1) == '-';
}
bool is_doctype(const CpBuf* input, uint64_t index) {
  return keyword_at(input, index, "doctype", 7, true);
}
bool is_cdata(const CpBuf* input, uint64_t index) {
  return keyword_at(input, index, "[CDATA[", 7, false);
}
bool is_public(const CpBuf* input, uint64_t index) {
  return keyword_at(input, index, "public", 6, true);
}
bool is_system(const CpBuf* input, uint64_t index) {
  return keyword_at(input, index, "system", 6, true);
}

bool tmp_is_script(const CpBuf* tmp) {
  return tokens::name_is(tmp, "script", 6);
}

void emit_tmp(Sink* sink, const CpBuf* tmp) {
  for (uint64_t i = 0; i < tmp->len; i++) cp_put(&sink->chars, tmp->data[i]);
}

uint64_t ref_process(const CpBuf* input, uint64_t position, uint8_t flag, Sink* sink) {
  uint64_t r = entities::reference(input, position, flag, sink, flag);
  if (r < position || r > input->len) return ~uint64_t{0};
  return r;
}

// ---------------------------------------------------------------------------
// Fast path of the text, attribute-value and comment states
// ---------------------------------------------------------------------------

namespace {

// How many code points from `from` a fast path may take: up to the end of
// the input, and short of the iteration at which the loop tests the slice
// clock.
inline uint64_t run_budget(const CpBuf* input, uint64_t from) {
  uint32_t r = (iteration_counter + 1) & 0xFFF;
  uint64_t k = r == 0 ? 0 : 0x1000 - r;
  return k < input->len - from ? k : input->len - from;
}

}  // namespace

uint64_t run_of(const CpBuf* input, uint64_t from, CpBuf* dst, uint32_t stop1, uint32_t stop2,
                Sink* sink, uint64_t* mark) {
  uint64_t k = run_budget(input, from);
  if (k == 0) return from;
  uint32_t* out = nullptr;
  if (dst) {
    if (dst->cap - dst->len < k) {
      mem::cp_grow(dst, dst->len + k);
      if (dst->cap - dst->len < k) return from;
    }
    out = dst->data + dst->len;
  }
  const uint32_t* d = input->data;
  uint64_t j = from, end = from + k;
  while (j < end) {
#if defined(__SSE2__)
    // Four code points at a time while all are printable ASCII (so they
    // need no input check and none is NUL) and none is a stop: the common
    // case of text, attribute values and comments.
    const __m128i bias = _mm_set1_epi32(static_cast<int>(0x80000000u));
    const __m128i s1 = _mm_set1_epi32(static_cast<int>(stop1));
    const __m128i s2 = _mm_set1_epi32(static_cast<int>(stop2));
    // c - 0x20 below 0x5F (unsigned), tested as a signed compare of the
    // values with the top bit flipped.
    const __m128i limit = _mm_xor_si128(_mm_set1_epi32(0x5F), bias);
    while (end - j >= 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
      const __m128i printable =
          _mm_cmplt_epi32(_mm_xor_si128(_mm_sub_epi32(v, _mm_set1_epi32(0x20)), bias), limit);
      const __m128i stop = _mm_or_si128(_mm_cmpeq_epi32(v, s1), _mm_cmpeq_epi32(v, s2));
      if (_mm_movemask_epi8(_mm_andnot_si128(stop, printable)) != 0xFFFF) break;
      if (out) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
        out += 4;
      }
      j += 4;
    }
    if (j >= end) break;
#endif
    uint32_t c = d[j];
    if (c == stop1 || c == stop2 || c == 0) break;
    if ((c < 0x20 || c >= 0x7F) && j >= *mark) input_check(sink, input, j, c);
    if (out) *out++ = c;
    j++;
  }
  if (j > *mark) *mark = j;
  if (dst) dst->len += j - from;
  iteration_counter += static_cast<uint32_t>(j - from);
  return j;
}

// ---------------------------------------------------------------------------
// The loop
// ---------------------------------------------------------------------------

uint64_t tokenize(const CpBuf* input, uint32_t mode, Sink* sink) {
  if (input->len > kMaxInput) return 0;
  CpBuf tmp = {nullptr, 0, 0};
  if (slice_start == 0) slice_start = now_us_tk();
  Machine m{};
  m.input = input;
  m.data = input->data;
  m.len = input->len;
  m.sink = sink;
  m.tmp = &tmp;
  m.result = 1;
  m.state = (mode >= 1 && mode <= 5) ? mode : kData;
  for (;;) {
    const Read r = read_cp(m);
    switch (m.state) {
      case kData:
        data_state(m, r);
        continue;
      case kPlaintext:
        plaintext_state(m, r);
        continue;
      case kRcdata:
        rcdata_state(m, r);
        continue;
      case kRawtext:
      case kScriptData:
        rawtext_script_data_state(m, r);
        continue;
      case kRcdataLessThan:
      case kRawtextLessThan:
        text_less_than_state(m, r);
        continue;
      case kRcdataEndTagOpen:
      case kRawtextEndTagOpen:
      case kScriptDataEndTagOpen:
      case kScriptDataEscapedEndTagOpen:
        text_end_tag_open_state(m, r);
        continue;
      case kRcdataEndTagName:
      case kRawtextEndTagName:
      case kScriptDataEndTagName:
      case kScriptDataEscapedEndTagName:
        text_end_tag_name_state(m, r);
        continue;
      case kScriptDataLessThan:
        script_data_less_than_state(m, r);
        continue;
      case kScriptDataEscapeStart:
      case kScriptDataEscapeStartDash:
        script_data_escape_start_state(m, r);
        continue;
      case kScriptDataEscaped:
      case kScriptDataEscapedDash:
      case kScriptDataEscapedDashDash:
        script_data_escaped_state(m, r);
        continue;
      case kScriptDataEscapedLessThan:
        script_data_escaped_less_than_state(m, r);
        continue;
      case kScriptDataDoubleEscapeStart:
      case kScriptDataDoubleEscapeEnd:
        script_data_double_escape_start_end_state(m, r);
        continue;
      case kScriptDataDoubleEscaped:
      case kScriptDataDoubleEscapedDash:
      case kScriptDataDoubleEscapedDashDash:
        script_data_double_escaped_state(m, r);
        continue;
      case kScriptDataDoubleEscapedLessThan:
        script_data_double_escaped_less_than_state(m, r);
        continue;
      case kCdataSection:
        cdata_section_state(m, r);
        continue;
      case kCdataSectionBracket:
        cdata_section_bracket_state(m, r);
        continue;
      case kCdataSectionEnd:
        cdata_section_end_state(m, r);
        continue;
      case kTagOpen:
        tag_open_state(m, r);
        continue;
      case kEndTagOpen:
        end_tag_open_state(m, r);
        continue;
      case kTagName:
        tag_name_state(m, r);
        continue;
      case kBeforeAttributeName:
        before_attribute_name_state(m, r);
        continue;
      case kAttributeName:
        attribute_name_state(m, r);
        continue;
      case kAfterAttributeName:
        after_attribute_name_state(m, r);
        continue;
      case kBeforeAttributeValue:
        before_attribute_value_state(m, r);
        continue;
      case kAttributeValueDouble:
      case kAttributeValueSingle:
        attribute_value_quoted_state(m, r);
        continue;
      case kAttributeValueUnquoted:
        attribute_value_unquoted_state(m, r);
        continue;
      case kAfterAttributeValueQuoted:
        after_attribute_value_quoted_state(m, r);
        continue;
      case kSelfClosingStartTag:
        self_closing_start_tag_state(m, r);
        continue;
      case kBogusComment:
        bogus_comment_state(m, r);
        continue;
      case kPiTargetStart:
        pi_target_start_state(m, r);
        continue;
      case kPiTarget:
        pi_target_state(m, r);
        continue;
      case kPiTargetQuestion:
        pi_target_question_state(m, r);
        continue;
      case kBeforePiData:
      case kPiData:
        pi_data_state(m, r);
        continue;
      case kPiDataQuestion:
        pi_data_question_state(m, r);
        continue;
      case kMarkupDeclarationOpen:
        markup_declaration_open_state(m, r);
        continue;
      case kCommentStart:
        comment_start_state(m, r);
        continue;
      case kCommentStartDash:
        comment_start_dash_state(m, r);
        continue;
      case kComment:
        comment_state(m, r);
        continue;
      case kCommentLessThan:
        comment_less_than_state(m, r);
        continue;
      case kCommentLessThanBang:
        comment_less_than_bang_state(m, r);
        continue;
      case kCommentLessThanBangDash:
        comment_less_than_bang_dash_state(m, r);
        continue;
      case kCommentLessThanBangDashDash:
        comment_less_than_bang_dash_dash_state(m, r);
        continue;
      case kCommentEndDash:
        comment_end_dash_state(m, r);
        continue;
      case kCommentEnd:
        comment_end_state(m, r);
        continue;
      case kCommentEndBang:
        comment_end_bang_state(m, r);
        continue;
      case kDoctype:
        doctype_state(m, r);
        continue;
      case kBeforeDoctypeName:
        before_doctype_name_state(m, r);
        continue;
      case kDoctypeName:
        doctype_name_state(m, r);
        continue;
      case kAfterDoctypeName:
        after_doctype_name_state(m, r);
        continue;
      case kAfterDoctypePublicKeyword:
      case kBeforeDoctypePublicId:
        doctype_public_keyword_state(m, r);
        continue;
      case kDoctypePublicIdDouble:
      case kDoctypePublicIdSingle:
      case kDoctypeSystemIdDouble:
      case kDoctypeSystemIdSingle:
        doctype_id_quoted_state(m, r);
        continue;
      case kAfterDoctypePublicId:
      case kBetweenDoctypeIds:
        after_doctype_public_id_state(m, r);
        continue;
      case kAfterDoctypeSystemKeyword:
      case kBeforeDoctypeSystemId:
        doctype_system_keyword_state(m, r);
        continue;
      case kAfterDoctypeSystemId:
        after_doctype_system_id_state(m, r);
        continue;
      case kBogusDoctype:
        bogus_doctype_state(m, r);
        continue;
      default:  // kEnd, kFailed
        break;
    }
    break;
  }
  mem::cp_free(&tmp);
  return m.result;
}

}  // namespace tokenizer
