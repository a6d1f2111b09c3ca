// The HTML tokenizer loop and its states. State numbers follow the order of
// the tokenization states of the WHATWG HTML standard (without the
// character-reference states, which html/entities handles in one call),
// plus six processing-instruction states (44-49, tree mode only) and the two
// ending states 77 End and 78 Failed.
#include "html/tokenizer/tokenizer.h"

#include <initializer_list>

#include "html/tokenizer/entities.h"
#include "vclock/vclock.h"

namespace tokenizer {

uint64_t slice_budget = 0;
Hook between_hook = nullptr;
uint64_t slice_count = 0;
uint32_t iteration_counter = 0;
uint64_t slice_start = 0;

namespace {

using tokens::Sink;
using tokens::cp_put;
namespace ec = error_codes;

// Inputs longer than this are refused: positions, chain lengths and error
// columns (UTF-16 units) of the token output are 32-bit.
constexpr uint64_t kMaxInput = 0x7FFFFFFF;

enum State : uint32_t {
  kData = 0, kPlaintext = 1, kRcdata = 2, kRawtext = 3, kScriptData = 4,
  kCdataSection = 5, kCdataSectionBracket = 6, kCdataSectionEnd = 7,
  kTagOpen = 8, kEndTagOpen = 9, kTagName = 10,
  kRcdataLessThan = 11, kRcdataEndTagOpen = 12, kRcdataEndTagName = 13,
  kRawtextLessThan = 14, kRawtextEndTagOpen = 15, kRawtextEndTagName = 16,
  kScriptDataLessThan = 17, kScriptDataEndTagOpen = 18, kScriptDataEndTagName = 19,
  kScriptDataEscapeStart = 20, kScriptDataEscapeStartDash = 21, kScriptDataEscaped = 22,
  kScriptDataEscapedDash = 23, kScriptDataEscapedDashDash = 24,
  kScriptDataEscapedLessThan = 25, kScriptDataEscapedEndTagOpen = 26,
  kScriptDataEscapedEndTagName = 27, kScriptDataDoubleEscapeStart = 28,
  kScriptDataDoubleEscaped = 29, kScriptDataDoubleEscapedDash = 30,
  kScriptDataDoubleEscapedDashDash = 31, kScriptDataDoubleEscapedLessThan = 32,
  kScriptDataDoubleEscapeEnd = 33,
  kBeforeAttributeName = 34, kAttributeName = 35, kAfterAttributeName = 36,
  kBeforeAttributeValue = 37, kAttributeValueDouble = 38, kAttributeValueSingle = 39,
  kAttributeValueUnquoted = 40, kAfterAttributeValueQuoted = 41, kSelfClosingStartTag = 42,
  kBogusComment = 43, kPiTargetStart = 44, kPiTarget = 45, kPiTargetQuestion = 46,
  kBeforePiData = 47, kPiData = 48, kPiDataQuestion = 49,
  kMarkupDeclarationOpen = 50, kCommentStart = 51, kCommentStartDash = 52, kComment = 53,
  kCommentLessThan = 54, kCommentLessThanBang = 55, kCommentLessThanBangDash = 56,
  kCommentLessThanBangDashDash = 57, kCommentEndDash = 58, kCommentEnd = 59,
  kCommentEndBang = 60,
  kDoctype = 61, kBeforeDoctypeName = 62, kDoctypeName = 63, kAfterDoctypeName = 64,
  kAfterDoctypePublicKeyword = 65, kBeforeDoctypePublicId = 66, kDoctypePublicIdDouble = 67,
  kDoctypePublicIdSingle = 68, kAfterDoctypePublicId = 69, kBetweenDoctypeIds = 70,
  kAfterDoctypeSystemKeyword = 71, kBeforeDoctypeSystemId = 72, kDoctypeSystemIdDouble = 73,
  kDoctypeSystemIdSingle = 74, kAfterDoctypeSystemId = 75, kBogusDoctype = 76,
  kEnd = 77, kFailed = 78,
};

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

// Fast path of the states that append most code points one by one (text,
// quoted attribute values, comments): after the state has handled the code
// point before `from`, the following code points that it would simply append
// to `dst` (every one but NUL, `stop1` and `stop2`) are appended in one pass.
// Each counts as one loop iteration, and the pass ends before the iteration
// at which the loop would test the slice clock, so slicing behaves exactly as
// one code point per iteration; the input-stream checks are made as the loop
// makes them. A null `dst` drops the code points (a refused attribute).
// Returns the position of the first code point left to the loop.
uint64_t run_of(const CpBuf* input, uint64_t from, CpBuf* dst, uint32_t stop1, uint32_t stop2,
                Sink* sink, uint64_t* mark) {
  uint64_t n = input->len;
  uint32_t r = (iteration_counter + 1) & 0xFFF;
  uint64_t k = r == 0 ? 0 : 0x1000 - r;
  if (k > n - from) k = n - from;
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

}  // namespace

// ---------------------------------------------------------------------------
// Slicing
// ---------------------------------------------------------------------------

void tk_slice_budget(uint64_t microseconds) { slice_budget = microseconds; }
void tk_between_fn(Hook hook) { between_hook = hook; }
uint64_t tk_rufe() { return slice_count; }
void tk_null() {
  slice_count = 0;
  iteration_counter = 0;
  slice_start = 0;
}
void ruf_tk(Hook hook) {
  if (hook) hook();
}

uint64_t now_us_tk() { return vclock::vclock_mono_us(); }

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
bool is_doctype(const CpBuf* input, uint64_t index) { return keyword_at(input, index, "doctype", 7, true); }
bool is_cdata(const CpBuf* input, uint64_t index) { return keyword_at(input, index, "[CDATA[", 7, false); }
bool is_public(const CpBuf* input, uint64_t index) { return keyword_at(input, index, "public", 6, true); }
bool is_system(const CpBuf* input, uint64_t index) { return keyword_at(input, index, "system", 6, true); }

bool tmp_is_script(const CpBuf* tmp) { return tokens::name_is(tmp, "script", 6); }

void emit_tmp(Sink* sink, const CpBuf* tmp) {
  for (uint64_t i = 0; i < tmp->len; i++) cp_put(&sink->chars, tmp->data[i]);
}

uint64_t ref_process(const CpBuf* input, uint64_t position, uint8_t flag, Sink* sink) {
  uint64_t r = entities::reference(input, position, flag, sink, flag);
  if (r < position || r > input->len) return ~uint64_t{0};
  return r;
}

// ---------------------------------------------------------------------------
// The loop
// ---------------------------------------------------------------------------

uint64_t tokenize(const CpBuf* input, uint32_t mode, Sink* sink) {
  if (input->len > kMaxInput) return 0;
  const uint32_t* data = input->data;
  const uint64_t len = input->len;

  CpBuf tmp = {nullptr, 0, 0};
  if (slice_start == 0) slice_start = now_us_tk();
  bool running = true;
  uint64_t rp = 0;  // read position
  uint32_t state = (mode >= 1 && mode <= 5) ? mode : kData;
  uint64_t result = 1;
  uint64_t mark = 0;  // first position not yet passed to input_check
  // Processing-instruction target: length and first three code points.
  uint64_t pi_len = 0;
  uint32_t pi1 = 0, pi2 = 0, pi3 = 0;

  CpBuf* chars = &sink->chars;
  CpBuf* name = &sink->name;
  CpBuf* comment = &sink->comment;

  for (;;) {
    if (!running) break;

    if ((++iteration_counter & 0xFFF) == 0 && slice_budget != 0) {
      uint64_t now = now_us_tk();
      if (now - slice_start >= slice_budget) {
        slice_count++;
        if (between_hook) between_hook();
        slice_start = now_us_tk();
      }
    }

    uint32_t c;
    uint64_t next, cur;
    if (rp < len) {
      c = data[rp];
      next = rp + 1;
      cur = rp;
      if (rp >= mark) {
        if (c < 0x20 || c >= 0x7F) input_check(sink, input, rp, c);
        mark = rp + 1;
      }
    } else {
      c = kEof;
      next = rp;
      cur = len;
    }
    const uint64_t at = rp;  // reconsume: read the same code point again
    rp = next;               // consume unless a state says otherwise

// Small actions shared by the states.
#define ERR(code) tokens::sink_error_at(sink, (code), input, cur)
#define EMIT(x) cp_put(chars, (x))
#define RECONSUME(s) (rp = at, state = (s))
#define EMIT_TOKEN() (sink->pos = next, tokens::tok_emit(sink))
#define EMIT_TAG() (endtag_check(sink, input, cur), EMIT_TOKEN(), state = kData)
// A character reference after the "&" (flag 1 in attribute values); a
// reference that cannot be resolved fails the call.
#define CHAR_REF(flag)                                   \
  do {                                                   \
    uint64_t r = ref_process(input, next, (flag), sink); \
    if (r == ~uint64_t{0}) {                             \
      result = 0;                                        \
      state = kFailed;                                   \
    } else {                                             \
      rp = r;                                            \
    }                                                    \
  } while (0)

    switch (state) {
      // ---- Text states ----
      case kData:
        if (sink->paused) {
          rp = cur;
          state = kEnd;
        } else if (c == '<') {
          state = kTagOpen;
        } else if (c == '&') {
          CHAR_REF(0);
        } else if (c == kEof) {
          state = kEnd;
        } else if (c == 0) {
          ERR(ec::kUnexpectedNullCharacter);
          EMIT(c);
        } else {
          EMIT(c);
          rp = run_of(input, next, chars, '<', '&', sink, &mark);
        }
        break;
      case kPlaintext:
        if (c == kEof) {
          state = kEnd;
        } else if (c == 0) {
          ERR(ec::kUnexpectedNullCharacter);
          EMIT(0xFFFD);
        } else {
          EMIT(c);
          rp = run_of(input, next, chars, 0, 0, sink, &mark);
        }
        break;
      case kRcdata:
        if (c == '<') {
          state = kRcdataLessThan;
        } else if (c == '&') {
          CHAR_REF(0);
        } else if (c == kEof) {
          state = kEnd;
        } else if (c == 0) {
          ERR(ec::kUnexpectedNullCharacter);
          EMIT(0xFFFD);
        } else {
          EMIT(c);
          rp = run_of(input, next, chars, '<', '&', sink, &mark);
        }
        break;
      case kRawtext:
      case kScriptData:
        if (c == '<') {
          state = state == kRawtext ? kRawtextLessThan : kScriptDataLessThan;
        } else if (c == kEof) {
          state = kEnd;
        } else if (c == 0) {
          ERR(ec::kUnexpectedNullCharacter);
          EMIT(0xFFFD);
        } else {
          EMIT(c);
          rp = run_of(input, next, chars, '<', '<', sink, &mark);
        }
        break;

      // ---- CDATA section (entered through mode 5 only) ----
      case kCdataSection:
        if (c == ']') {
          state = kCdataSectionBracket;
        } else if (c == kEof) {
          ERR(ec::kEofInCdata);
          state = kEnd;
        } else {
          EMIT(c);
        }
        break;
      case kCdataSectionBracket:
        if (c == ']') {
          state = kCdataSectionEnd;
        } else {
          EMIT(']');
          RECONSUME(kCdataSection);
        }
        break;
      case kCdataSectionEnd:
        if (c == ']') {
          EMIT(']');
        } else if (c == '>') {
          state = kData;
        } else {
          EMIT(']');
          EMIT(']');
          RECONSUME(kCdataSection);
        }
        break;

      // ---- Tags ----
      case kTagOpen:
        if (c == '!') {
          state = kMarkupDeclarationOpen;
        } else if (c == '/') {
          state = kEndTagOpen;
        } else if (is_ascii_alpha(c)) {
          tokens::tok_start(sink, tokens::kStartTag);
          RECONSUME(kTagName);
        } else if (c == '?') {
          ERR(ec::kUnexpectedQuestionMarkInsteadOfTagName);
          tokens::tok_start(sink, tokens::kComment);
          if (sink->tree_mode) {
            cp_put(comment, '?');
            state = kPiTargetStart;
          } else {
            RECONSUME(kBogusComment);
          }
        } else if (c == kEof) {
          ERR(ec::kEofBeforeTagName);
          EMIT('<');
          state = kEnd;
        } else {
          ERR(ec::kInvalidFirstCharacterOfTagName);
          EMIT('<');
          RECONSUME(kData);
        }
        break;
      case kEndTagOpen:
        if (is_ascii_alpha(c)) {
          tokens::tok_start(sink, tokens::kEndTag);
          RECONSUME(kTagName);
        } else if (c == '>') {
          ERR(ec::kMissingEndTagName);
          state = kData;
        } else if (c == kEof) {
          ERR(ec::kEofBeforeTagName);
          EMIT('<');
          EMIT('/');
          state = kEnd;
        } else {
          ERR(ec::kInvalidFirstCharacterOfTagName);
          tokens::tok_start(sink, tokens::kComment);
          RECONSUME(kBogusComment);
        }
        break;
      case kTagName:
        if (is_space(c)) {
          state = kBeforeAttributeName;
        } else if (c == '/') {
          state = kSelfClosingStartTag;
        } else if (c == '>') {
          EMIT_TAG();
        } else if (c == 0) {
          ERR(ec::kUnexpectedNullCharacter);
          cp_put(name, 0xFFFD);
        } else if (c == kEof) {
          ERR(ec::kEofInTag);
          state = kEnd;
        } else {
          cp_put(name, small(c));
        }
        break;

      // ---- RCDATA and RAWTEXT end tags ----
      case kRcdataLessThan:
      case kRawtextLessThan:
        if (c == '/') {
          tmp.len = 0;
          state = state == kRcdataLessThan ? kRcdataEndTagOpen : kRawtextEndTagOpen;
        } else {
          EMIT('<');
          RECONSUME(state == kRcdataLessThan ? kRcdata : kRawtext);
        }
        break;
      case kRcdataEndTagOpen:
      case kRawtextEndTagOpen:
      case kScriptDataEndTagOpen:
      case kScriptDataEscapedEndTagOpen: {
        uint32_t text = state == kRcdataEndTagOpen    ? kRcdata
                        : state == kRawtextEndTagOpen ? kRawtext
                        : state == kScriptDataEndTagOpen ? kScriptData
                                                         : kScriptDataEscaped;
        if (is_ascii_alpha(c)) {
          tokens::tok_start(sink, tokens::kEndTag);
          RECONSUME(state + 1);
        } else {
          EMIT('<');
          EMIT('/');
          RECONSUME(text);
        }
        break;
      }
      case kRcdataEndTagName:
      case kRawtextEndTagName:
      case kScriptDataEndTagName:
      case kScriptDataEscapedEndTagName: {
        uint32_t text = state == kRcdataEndTagName    ? kRcdata
                        : state == kRawtextEndTagName ? kRawtext
                        : state == kScriptDataEndTagName ? kScriptData
                                                         : kScriptDataEscaped;
        if ((is_space(c) || c == '/' || c == '>') && tokens::tok_is_appropriate_end_tag(sink)) {
          if (c == '>')
            EMIT_TAG();
          else
            state = c == '/' ? kSelfClosingStartTag : kBeforeAttributeName;
        } else if (is_ascii_alpha(c)) {
          cp_put(name, small(c));
          cp_put(&tmp, c);
        } else {
          EMIT('<');
          EMIT('/');
          emit_tmp(sink, &tmp);
          RECONSUME(text);
        }
        break;
      }

      // ---- Script data ----
      case kScriptDataLessThan:
        if (c == '/') {
          tmp.len = 0;
          state = kScriptDataEndTagOpen;
        } else if (c == '!') {
          EMIT('<');
          EMIT('!');
          state = kScriptDataEscapeStart;
        } else {
          EMIT('<');
          RECONSUME(kScriptData);
        }
        break;
      case kScriptDataEscapeStart:
      case kScriptDataEscapeStartDash:
        if (c == '-') {
          EMIT('-');
          state = state == kScriptDataEscapeStart ? kScriptDataEscapeStartDash
                                                  : kScriptDataEscapedDashDash;
        } else {
          RECONSUME(kScriptData);
        }
        break;
      case kScriptDataEscaped:
      case kScriptDataEscapedDash:
      case kScriptDataEscapedDashDash:
        if (c == '-') {
          EMIT('-');
          if (state != kScriptDataEscapedDashDash)
            state = state == kScriptDataEscaped ? kScriptDataEscapedDash : kScriptDataEscapedDashDash;
        } else if (c == '<') {
          state = kScriptDataEscapedLessThan;
        } else if (c == '>' && state == kScriptDataEscapedDashDash) {
          EMIT('>');
          state = kScriptData;
        } else if (c == 0) {
          ERR(ec::kUnexpectedNullCharacter);
          EMIT(0xFFFD);
          state = kScriptDataEscaped;
        } else if (c == kEof) {
          ERR(ec::kEofInScriptHtmlCommentLikeText);
          state = kEnd;
        } else {
          EMIT(c);
          state = kScriptDataEscaped;
        }
        break;
      case kScriptDataEscapedLessThan:
        if (c == '/') {
          tmp.len = 0;
          state = kScriptDataEscapedEndTagOpen;
        } else if (is_ascii_alpha(c)) {
          tmp.len = 0;
          EMIT('<');
          RECONSUME(kScriptDataDoubleEscapeStart);
        } else {
          EMIT('<');
          RECONSUME(kScriptDataEscaped);
        }
        break;
      case kScriptDataDoubleEscapeStart:
      case kScriptDataDoubleEscapeEnd: {
        bool start = state == kScriptDataDoubleEscapeStart;
        if (is_space(c) || c == '/' || c == '>') {
          EMIT(c);
          if (tmp_is_script(&tmp))
            state = start ? kScriptDataDoubleEscaped : kScriptDataEscaped;
          else
            state = start ? kScriptDataEscaped : kScriptDataDoubleEscaped;
        } else if (is_ascii_alpha(c)) {
          cp_put(&tmp, small(c));
          EMIT(c);
        } else {
          RECONSUME(start ? kScriptDataEscaped : kScriptDataDoubleEscaped);
        }
        break;
      }
      case kScriptDataDoubleEscaped:
      case kScriptDataDoubleEscapedDash:
      case kScriptDataDoubleEscapedDashDash:
        if (c == '-') {
          EMIT('-');
          if (state != kScriptDataDoubleEscapedDashDash)
            state = state == kScriptDataDoubleEscaped ? kScriptDataDoubleEscapedDash
                                                      : kScriptDataDoubleEscapedDashDash;
        } else if (c == '<') {
          EMIT('<');
          state = kScriptDataDoubleEscapedLessThan;
        } else if (c == '>' && state == kScriptDataDoubleEscapedDashDash) {
          EMIT('>');
          state = kScriptData;
        } else if (c == 0) {
          ERR(ec::kUnexpectedNullCharacter);
          EMIT(0xFFFD);
          state = kScriptDataDoubleEscaped;
        } else if (c == kEof) {
          ERR(ec::kEofInScriptHtmlCommentLikeText);
          state = kEnd;
        } else {
          EMIT(c);
          state = kScriptDataDoubleEscaped;
        }
        break;
      case kScriptDataDoubleEscapedLessThan:
        if (c == '/') {
          tmp.len = 0;
          EMIT('/');
          state = kScriptDataDoubleEscapeEnd;
        } else {
          RECONSUME(kScriptDataDoubleEscaped);
        }
        break;

      // ---- Attributes ----
      case kBeforeAttributeName:
        if (is_space(c)) {
        } else if (c == '/' || c == '>' || c == kEof) {
          RECONSUME(kAfterAttributeName);
        } else if (c == '=') {
          ERR(ec::kUnexpectedEqualsSignBeforeAttributeName);
          tokens::tok_attr_start(sink);
          tokens::tok_attr_name_push(sink, '=');
          state = kAttributeName;
        } else {
          tokens::tok_attr_start(sink);
          RECONSUME(kAttributeName);
        }
        break;
      case kAttributeName:
        if (is_space(c) || c == '/' || c == '>' || c == kEof || c == '=') {
          tokens::tok_attr_finish(sink);
          if (sink->attr_was_duplicate) ERR(ec::kDuplicateAttribute);
          if (c == '=')
            state = kBeforeAttributeValue;
          else
            RECONSUME(kAfterAttributeName);
        } else if (c == 0) {
          ERR(ec::kUnexpectedNullCharacter);
          tokens::tok_attr_name_push(sink, 0xFFFD);
        } else if (c == '"' || c == '\'' || c == '<') {
          ERR(ec::kUnexpectedCharacterInAttributeName);
          tokens::tok_attr_name_push(sink, c);
        } else {
          tokens::tok_attr_name_push(sink, small(c));
        }
        break;
      case kAfterAttributeName:
        if (is_space(c)) {
        } else if (c == '/') {
          state = kSelfClosingStartTag;
        } else if (c == '=') {
          state = kBeforeAttributeValue;
        } else if (c == '>') {
          EMIT_TAG();
        } else if (c == kEof) {
          ERR(ec::kEofInTag);
          state = kEnd;
        } else {
          tokens::tok_attr_start(sink);
          RECONSUME(kAttributeName);
        }
        break;
      case kBeforeAttributeValue:
        if (is_space(c)) {
        } else if (c == '"') {
          state = kAttributeValueDouble;
        } else if (c == '\'') {
          state = kAttributeValueSingle;
        } else if (c == '>') {
          ERR(ec::kMissingAttributeValue);
          EMIT_TAG();
        } else {
          RECONSUME(kAttributeValueUnquoted);
        }
        break;
      case kAttributeValueDouble:
      case kAttributeValueSingle:
        if (c == (state == kAttributeValueDouble ? uint32_t{'"'} : uint32_t{'\''})) {
          tokens::tok_attr_finish(sink);
          state = kAfterAttributeValueQuoted;
        } else if (c == '&') {
          CHAR_REF(1);
        } else if (c == 0) {
          ERR(ec::kUnexpectedNullCharacter);
          tokens::tok_attr_value_push(sink, 0xFFFD);
        } else if (c == kEof) {
          ERR(ec::kEofInTag);
          state = kEnd;
        } else {
          tokens::AttrSlot* a = tokens::attr_current(sink);
          if (a) cp_put(&a->value, c);
          rp = run_of(input, next, a ? &a->value : nullptr, state == kAttributeValueDouble ? '"' : '\'', '&',
                      sink, &mark);
        }
        break;
      case kAttributeValueUnquoted:
        if (is_space(c)) {
          tokens::tok_attr_finish(sink);
          state = kBeforeAttributeName;
        } else if (c == '&') {
          CHAR_REF(1);
        } else if (c == '>') {
          tokens::tok_attr_finish(sink);
          EMIT_TAG();
        } else if (c == '"' || c == '\'' || c == '<' || c == '=' || c == '`') {
          ERR(ec::kUnexpectedCharacterInUnquotedAttributeValue);
          tokens::tok_attr_value_push(sink, c);
        } else if (c == 0) {
          ERR(ec::kUnexpectedNullCharacter);
          tokens::tok_attr_value_push(sink, 0xFFFD);
        } else if (c == kEof) {
          ERR(ec::kEofInTag);
          state = kEnd;
        } else {
          tokens::tok_attr_value_push(sink, c);
        }
        break;
      case kAfterAttributeValueQuoted:
        if (is_space(c)) {
          state = kBeforeAttributeName;
        } else if (c == '/') {
          state = kSelfClosingStartTag;
        } else if (c == '>') {
          EMIT_TAG();
        } else if (c == kEof) {
          ERR(ec::kEofInTag);
          state = kEnd;
        } else {
          ERR(ec::kMissingWhitespaceBetweenAttributes);
          RECONSUME(kBeforeAttributeName);
        }
        break;
      case kSelfClosingStartTag:
        if (c == '>') {
          sink->self_closing = 1;
          EMIT_TAG();
        } else if (c == kEof) {
          ERR(ec::kEofInTag);
          state = kEnd;
        } else {
          ERR(ec::kUnexpectedSolidusInTag);
          RECONSUME(kBeforeAttributeName);
        }
        break;

      // ---- Bogus comment ----
      case kBogusComment:
        if (c == '>') {
          EMIT_TOKEN();
          state = kData;
        } else if (c == kEof) {
          EMIT_TOKEN();
          state = kEnd;
        } else if (c == 0) {
          ERR(ec::kUnexpectedNullCharacter);
          cp_put(comment, 0xFFFD);
        } else {
          cp_put(comment, c);
        }
        break;

      // ---- Processing instructions (tree mode) ----
      case kPiTargetStart:
        if (is_pi_start(c)) {
          tokens::tok_pi_begin(sink);
          cp_put(&sink->pi, c);
          cp_put(comment, c);
          pi_len = 1;
          pi1 = small(c), pi2 = 0, pi3 = 0;
          state = kPiTarget;
        } else if (c == kEof) {
          tokens::tok_discard(sink);
          state = kEnd;
        } else {
          RECONSUME(kBogusComment);
        }
        break;
      case kPiTarget: {
        bool reserved = pi_reserved(pi1, pi2, pi3);
        if (c == kEof) {
          tokens::tok_discard(sink);
          state = kEnd;
        } else if (is_pi_char(c)) {
          cp_put(&sink->pi, c);
          cp_put(comment, c);
          if (pi_len == 1) pi2 = small(c);
          if (pi_len == 2) pi3 = small(c);
          pi_len++;
        } else if (is_space(c)) {
          cp_put(comment, c);
          if (reserved) {
            tokens::tok_pi_drop(sink);
            state = kBogusComment;
          } else {
            tokens::tok_pi_sep(sink);
            state = kBeforePiData;
          }
        } else if (c == '?') {
          cp_put(comment, '?');
          state = kPiTargetQuestion;
        } else if (c == '>') {
          if (!reserved) {
            tokens::tok_pi_sep(sink);
            sink->pi_ok = 1;
          }
          EMIT_TOKEN();
          state = kData;
        } else {
          tokens::tok_pi_drop(sink);
          if (c == 0) {
            ERR(ec::kUnexpectedNullCharacter);
            cp_put(comment, 0xFFFD);
          } else {
            cp_put(comment, c);
          }
          state = kBogusComment;
        }
        break;
      }
      case kPiTargetQuestion: {
        bool reserved = pi_reserved(pi1, pi2, pi3);
        if (c == kEof) {
          tokens::tok_discard(sink);
          state = kEnd;
        } else if (c == '>') {
          if (!reserved) {
            tokens::tok_pi_sep(sink);
            sink->pi_ok = 1;
          }
          EMIT_TOKEN();
          state = kData;
        } else if (reserved) {
          tokens::tok_pi_drop(sink);
          RECONSUME(kBogusComment);
        } else {
          tokens::tok_pi_sep(sink);
          cp_put(&sink->pi, '?');
          RECONSUME(kPiData);
        }
        break;
      }
      case kBeforePiData:
      case kPiData:
        if (c == kEof) {
          tokens::tok_discard(sink);
          state = kEnd;
        } else if (is_space(c) && state == kBeforePiData) {
        } else if (c == '>') {
          sink->pi_ok = 1;
          EMIT_TOKEN();
          state = kData;
        } else if (c == '?') {
          state = kPiDataQuestion;
        } else if (c == 0) {
          ERR(ec::kUnexpectedNullCharacter);
          cp_put(&sink->pi, 0xFFFD);
          state = kPiData;
        } else {
          cp_put(&sink->pi, c);
          state = kPiData;
        }
        break;
      case kPiDataQuestion:
        if (c == kEof) {
          tokens::tok_discard(sink);
          state = kEnd;
        } else if (c == '>') {
          sink->pi_ok = 1;
          EMIT_TOKEN();
          state = kData;
        } else {
          cp_put(&sink->pi, '?');
          RECONSUME(kPiData);
        }
        break;

      // ---- Markup declarations and comments ----
      case kMarkupDeclarationOpen:
        if (is_dd(input, cur)) {
          tokens::tok_start(sink, tokens::kComment);
          rp = cur + 2;
          state = kCommentStart;
        } else if (is_doctype(input, cur)) {
          rp = cur + 7;
          state = kDoctype;
        } else if (is_cdata(input, cur)) {
          tokens::sink_error_at(sink, ec::kCdataInHtmlContent, input, cur + 6);
          tokens::tok_start(sink, tokens::kComment);
          for (char x : {'[', 'C', 'D', 'A', 'T', 'A', '['}) cp_put(comment, static_cast<uint32_t>(x));
          rp = cur + 7;
          state = kBogusComment;
        } else {
          ERR(ec::kIncorrectlyOpenedComment);
          tokens::tok_start(sink, tokens::kComment);
          RECONSUME(kBogusComment);
        }
        break;
      case kCommentStart:
        if (c == '-') {
          state = kCommentStartDash;
        } else if (c == '>') {
          ERR(ec::kAbruptClosingOfEmptyComment);
          EMIT_TOKEN();
          state = kData;
        } else {
          RECONSUME(kComment);
        }
        break;
      case kCommentStartDash:
        if (c == '-') {
          state = kCommentEnd;
        } else if (c == '>') {
          ERR(ec::kAbruptClosingOfEmptyComment);
          EMIT_TOKEN();
          state = kData;
        } else if (c == kEof) {
          ERR(ec::kEofInComment);
          EMIT_TOKEN();
          state = kEnd;
        } else {
          cp_put(comment, '-');
          RECONSUME(kComment);
        }
        break;
      case kComment:
        if (c == '<') {
          cp_put(comment, '<');
          state = kCommentLessThan;
        } else if (c == '-') {
          state = kCommentEndDash;
        } else if (c == 0) {
          ERR(ec::kUnexpectedNullCharacter);
          cp_put(comment, 0xFFFD);
        } else if (c == kEof) {
          ERR(ec::kEofInComment);
          EMIT_TOKEN();
          state = kEnd;
        } else {
          cp_put(comment, c);
          rp = run_of(input, next, comment, '<', '-', sink, &mark);
        }
        break;
      case kCommentLessThan:
        if (c == '!') {
          cp_put(comment, '!');
          state = kCommentLessThanBang;
        } else if (c == '<') {
          cp_put(comment, '<');
        } else {
          RECONSUME(kComment);
        }
        break;
      case kCommentLessThanBang:
        if (c == '-')
          state = kCommentLessThanBangDash;
        else
          RECONSUME(kComment);
        break;
      case kCommentLessThanBangDash:
        if (c == '-')
          state = kCommentLessThanBangDashDash;
        else
          RECONSUME(kCommentEndDash);
        break;
      case kCommentLessThanBangDashDash:
        if (c != '>' && c != kEof) ERR(ec::kNestedComment);
        RECONSUME(kCommentEnd);
        break;
      case kCommentEndDash:
        if (c == '-') {
          state = kCommentEnd;
        } else if (c == kEof) {
          ERR(ec::kEofInComment);
          EMIT_TOKEN();
          state = kEnd;
        } else {
          cp_put(comment, '-');
          RECONSUME(kComment);
        }
        break;
      case kCommentEnd:
        if (c == '>') {
          EMIT_TOKEN();
          state = kData;
        } else if (c == '!') {
          state = kCommentEndBang;
        } else if (c == '-') {
          cp_put(comment, '-');
        } else if (c == kEof) {
          ERR(ec::kEofInComment);
          EMIT_TOKEN();
          state = kEnd;
        } else {
          cp_put(comment, '-');
          cp_put(comment, '-');
          RECONSUME(kComment);
        }
        break;
      case kCommentEndBang:
        if (c == '-') {
          cp_put(comment, '-');
          cp_put(comment, '-');
          cp_put(comment, '!');
          state = kCommentEndDash;
        } else if (c == '>') {
          ERR(ec::kIncorrectlyClosedComment);
          EMIT_TOKEN();
          state = kData;
        } else if (c == kEof) {
          ERR(ec::kEofInComment);
          EMIT_TOKEN();
          state = kEnd;
        } else {
          cp_put(comment, '-');
          cp_put(comment, '-');
          cp_put(comment, '!');
          RECONSUME(kComment);
        }
        break;

      // ---- DOCTYPE ----
      case kDoctype:
        if (is_space(c)) {
          state = kBeforeDoctypeName;
        } else if (c == '>') {
          RECONSUME(kBeforeDoctypeName);
        } else if (c == kEof) {
          ERR(ec::kEofInDoctype);
          tokens::tok_start(sink, tokens::kDoctype);
          sink->force_quirks = 1;
          EMIT_TOKEN();
          state = kEnd;
        } else {
          ERR(ec::kMissingWhitespaceBeforeDoctypeName);
          RECONSUME(kBeforeDoctypeName);
        }
        break;
      case kBeforeDoctypeName:
        if (is_space(c)) {
        } else if (c == '>') {
          ERR(ec::kMissingDoctypeName);
          tokens::tok_start(sink, tokens::kDoctype);
          sink->force_quirks = 1;
          EMIT_TOKEN();
          state = kData;
        } else if (c == kEof) {
          ERR(ec::kEofInDoctype);
          tokens::tok_start(sink, tokens::kDoctype);
          sink->force_quirks = 1;
          EMIT_TOKEN();
          state = kEnd;
        } else {
          tokens::tok_start(sink, tokens::kDoctype);
          if (c == 0) ERR(ec::kUnexpectedNullCharacter);
          tokens::tok_doctype_name_push(sink, c == 0 ? 0xFFFD : small(c));
          state = kDoctypeName;
        }
        break;
      case kDoctypeName:
        if (is_space(c)) {
          state = kAfterDoctypeName;
        } else if (c == '>') {
          EMIT_TOKEN();
          state = kData;
        } else if (c == kEof) {
          ERR(ec::kEofInDoctype);
          sink->force_quirks = 1;
          EMIT_TOKEN();
          state = kEnd;
        } else if (c == 0) {
          ERR(ec::kUnexpectedNullCharacter);
          tokens::tok_doctype_name_push(sink, 0xFFFD);
        } else {
          tokens::tok_doctype_name_push(sink, small(c));
        }
        break;
      case kAfterDoctypeName:
        if (is_space(c)) {
        } else if (c == '>') {
          EMIT_TOKEN();
          state = kData;
        } else if (c == kEof) {
          ERR(ec::kEofInDoctype);
          sink->force_quirks = 1;
          EMIT_TOKEN();
          state = kEnd;
        } else if (is_public(input, cur)) {
          rp = cur + 6;
          state = kAfterDoctypePublicKeyword;
        } else if (is_system(input, cur)) {
          rp = cur + 6;
          state = kAfterDoctypeSystemKeyword;
        } else {
          ERR(ec::kInvalidCharacterSequenceAfterDoctypeName);
          sink->force_quirks = 1;
          RECONSUME(kBogusDoctype);
        }
        break;
      case kAfterDoctypePublicKeyword:
      case kBeforeDoctypePublicId:
        if (is_space(c)) {
          if (state == kAfterDoctypePublicKeyword) state = kBeforeDoctypePublicId;
        } else if (c == '"' || c == '\'') {
          if (state == kAfterDoctypePublicKeyword) ERR(ec::kMissingWhitespaceAfterDoctypePublicKeyword);
          tokens::tok_pubid_start(sink);
          state = c == '"' ? kDoctypePublicIdDouble : kDoctypePublicIdSingle;
        } else if (c == '>') {
          ERR(ec::kMissingDoctypePublicIdentifier);
          sink->force_quirks = 1;
          EMIT_TOKEN();
          state = kData;
        } else if (c == kEof) {
          ERR(ec::kEofInDoctype);
          sink->force_quirks = 1;
          EMIT_TOKEN();
          state = kEnd;
        } else {
          ERR(ec::kMissingQuoteBeforeDoctypePublicIdentifier);
          sink->force_quirks = 1;
          RECONSUME(kBogusDoctype);
        }
        break;
      case kDoctypePublicIdDouble:
      case kDoctypePublicIdSingle:
      case kDoctypeSystemIdDouble:
      case kDoctypeSystemIdSingle: {
        bool pub = state == kDoctypePublicIdDouble || state == kDoctypePublicIdSingle;
        uint32_t quote = (state == kDoctypePublicIdDouble || state == kDoctypeSystemIdDouble) ? '"' : '\'';
        if (c == quote) {
          state = pub ? kAfterDoctypePublicId : kAfterDoctypeSystemId;
        } else if (c == '>') {
          ERR(pub ? ec::kAbruptDoctypePublicIdentifier : ec::kAbruptDoctypeSystemIdentifier);
          sink->force_quirks = 1;
          EMIT_TOKEN();
          state = kData;
        } else if (c == kEof) {
          ERR(ec::kEofInDoctype);
          sink->force_quirks = 1;
          EMIT_TOKEN();
          state = kEnd;
        } else {
          if (c == 0) ERR(ec::kUnexpectedNullCharacter);
          cp_put(pub ? &sink->pubid : &sink->sysid, c == 0 ? 0xFFFD : c);
        }
        break;
      }
      case kAfterDoctypePublicId:
      case kBetweenDoctypeIds:
        if (is_space(c)) {
          if (state == kAfterDoctypePublicId) state = kBetweenDoctypeIds;
        } else if (c == '>') {
          EMIT_TOKEN();
          state = kData;
        } else if (c == '"' || c == '\'') {
          if (state == kAfterDoctypePublicId)
            ERR(ec::kMissingWhitespaceBetweenDoctypePublicAndSystemIdentifiers);
          tokens::tok_sysid_start(sink);
          state = c == '"' ? kDoctypeSystemIdDouble : kDoctypeSystemIdSingle;
        } else if (c == kEof) {
          ERR(ec::kEofInDoctype);
          sink->force_quirks = 1;
          EMIT_TOKEN();
          state = kEnd;
        } else {
          ERR(ec::kMissingQuoteBeforeDoctypeSystemIdentifier);
          sink->force_quirks = 1;
          RECONSUME(kBogusDoctype);
        }
        break;
      case kAfterDoctypeSystemKeyword:
      case kBeforeDoctypeSystemId:
        if (is_space(c)) {
          if (state == kAfterDoctypeSystemKeyword) state = kBeforeDoctypeSystemId;
        } else if (c == '"' || c == '\'') {
          if (state == kAfterDoctypeSystemKeyword) ERR(ec::kMissingWhitespaceAfterDoctypeSystemKeyword);
          tokens::tok_sysid_start(sink);
          state = c == '"' ? kDoctypeSystemIdDouble : kDoctypeSystemIdSingle;
        } else if (c == '>') {
          ERR(ec::kMissingDoctypeSystemIdentifier);
          sink->force_quirks = 1;
          EMIT_TOKEN();
          state = kData;
        } else if (c == kEof) {
          ERR(ec::kEofInDoctype);
          sink->force_quirks = 1;
          EMIT_TOKEN();
          state = kEnd;
        } else {
          ERR(ec::kMissingQuoteBeforeDoctypeSystemIdentifier);
          sink->force_quirks = 1;
          RECONSUME(kBogusDoctype);
        }
        break;
      case kAfterDoctypeSystemId:
        if (is_space(c)) {
        } else if (c == '>') {
          EMIT_TOKEN();
          state = kData;
        } else if (c == kEof) {
          ERR(ec::kEofInDoctype);
          sink->force_quirks = 1;
          EMIT_TOKEN();
          state = kEnd;
        } else {
          ERR(ec::kUnexpectedCharacterAfterDoctypeSystemIdentifier);
          RECONSUME(kBogusDoctype);
        }
        break;
      case kBogusDoctype:
        if (c == '>') {
          EMIT_TOKEN();
          state = kData;
        } else if (c == kEof) {
          EMIT_TOKEN();
          state = kEnd;
        } else if (c == 0) {
          ERR(ec::kUnexpectedNullCharacter);
        }
        break;

      // ---- Ending states ----
      default:  // kEnd, kFailed
        running = false;
        break;
    }
#undef ERR
#undef EMIT
#undef RECONSUME
#undef EMIT_TOKEN
#undef EMIT_TAG
#undef CHAR_REF
  }
  mem::cp_free(&tmp);
  return result;
}

}  // namespace tokenizer
