// The token sink: receives what the HTML tokenizer and the character-reference
// reader produce for one input (character runs, tags with attributes,
// comments, processing instructions, DOCTYPEs, parse errors) and writes each
// token out in the sink's output mode:
//   tree mode  - one binary token record per token for the tree builder;
//   JSON mode  - one line of JSON text per input (XML mode coerces its text);
//   count mode - nothing written, tokens only counted.
//
// Token record format (tree mode), every number an unsigned 32-bit
// little-endian word:
//   header: kind, flags, position, count (16 bytes), then chains;
//   chain:  n, then n code points (4 + 4n bytes);
//   kind 1 start tag:   name chain, then name and value chains of `count`
//                       attributes (duplicates left out); flag 1 self-closing
//   kind 2 end tag:     name chain; flags and count 0
//   kind 3 comment:     data chain; flag 32 = processing instruction, whose
//                       chain is the target, U+0000, then the data
//   kind 4 DOCTYPE:     name, public id, system id chains (always three);
//                       flags 2 force-quirks, 4 has name, 8 has public id,
//                       16 has system id
//   kind 5 characters:  one chain holding the run (never empty)
// The position is the sink's `pos` when the record was written: the input
// position just after the token.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace tokens {

using mem::CpBuf;
using mem::MemBuf;

// Number of attribute slots of a sink; later attributes of a tag are dropped.
constexpr uint64_t kAttrSlots = 256;

struct AttrSlot {
  CpBuf name;
  CpBuf value;
  uint8_t duplicate;  // repeats an earlier name of the tag: never written
};

// Token kinds of the current token and of the records.
enum : uint32_t { kNone = 0, kStartTag = 1, kEndTag = 2, kComment = 3, kDoctype = 4, kCharacters = 5 };

struct Sink {
  MemBuf out;               // token records or JSON text
  CpBuf chars;              // pending character run
  uint8_t first;            // JSON: no token written on this line yet
  uint32_t kind;            // current token: 0 none, 1-4 as above
  CpBuf name;               // tag name or DOCTYPE name
  CpBuf comment;
  CpBuf pubid;
  CpBuf sysid;
  uint8_t pubid_set;
  uint8_t sysid_set;
  uint8_t name_set;
  uint8_t force_quirks;
  uint8_t self_closing;
  AttrSlot* attrs;          // kAttrSlots slots, from sink_init
  uint64_t attr_count;      // slots in use for the current tag
  CpBuf last_start_tag;
  uint64_t out_mark;        // length of `out` when the input began
  uint8_t xml_mode;
  CpBuf errors;             // code, line, column per recorded error
  uint64_t err_scan;        // line cache: counted up to this position
  uint32_t err_line;
  uint64_t err_line_start;
  uint32_t err_units;
  uint8_t err_bmp_only;
  uint8_t attr_was_duplicate;
  uint8_t* entity_table;    // named reference table, built on first use
  uint8_t entities_tries;
  uint8_t count_mode;
  uint64_t token_count;
  uint64_t pos;             // input position written with the token
  uint8_t tree_mode;
  uint8_t aborted;
  uint8_t paused;
  uint64_t pause_pos;
  CpBuf pi;                 // processing instruction: target, U+0000, data
  uint8_t pi_open;
  uint8_t pi_ok;
  uint8_t attr_refused;     // the current attribute was refused (pool full)
};

// Appends a code point, growing the buffer when it is full; the code point is
// dropped when no memory can be had.
inline void cp_put(CpBuf* b, uint32_t c) { mem::cp_push(b, c); }

// ---- Life cycle ----
Sink* sink_new(Sink* s);
void sink_init(Sink* s);
void sink_free(Sink* s);
void sink_begin(Sink* s);
void sink_end(Sink* s);
void sink_abort(Sink* s);
void sink_flush_out(Sink* s);

// ---- The current token ----
void tok_start(Sink* s, uint32_t kind);
inline void tok_start_tag(Sink* s) { tok_start(s, kStartTag); }
inline void tok_end_tag(Sink* s) { tok_start(s, kEndTag); }
inline void tok_comment(Sink* s) { tok_start(s, kComment); }
inline void tok_doctype(Sink* s) { tok_start(s, kDoctype); }
inline void tok_name_push(Sink* s, uint32_t c) { cp_put(&s->name, c); }
inline void tok_comment_push(Sink* s, uint32_t c) { cp_put(&s->comment, c); }
inline void tok_doctype_name_push(Sink* s, uint32_t c) {
  s->name_set = 1;
  cp_put(&s->name, c);
}
inline void tok_pubid_start(Sink* s) { s->pubid_set = 1, s->pubid.len = 0; }
inline void tok_sysid_start(Sink* s) { s->sysid_set = 1, s->sysid.len = 0; }
inline void tok_pubid_push(Sink* s, uint32_t c) { cp_put(&s->pubid, c); }
inline void tok_sysid_push(Sink* s, uint32_t c) { cp_put(&s->sysid, c); }
inline void tok_set_force_quirks(Sink* s, uint8_t f) { s->force_quirks = f; }
inline void tok_set_self_closing(Sink* s, uint8_t f) { s->self_closing = f; }
inline void tok_pi_begin(Sink* s) { s->pi_open = 1, s->pi_ok = 0, s->pi.len = 0; }
inline void tok_pi_target_push(Sink* s, uint32_t c) { cp_put(&s->pi, c); }
inline void tok_pi_data_push(Sink* s, uint32_t c) { cp_put(&s->pi, c); }
inline void tok_pi_sep(Sink* s) { cp_put(&s->pi, 0); }
inline void tok_pi_ok(Sink* s) { s->pi_ok = 1; }
inline void tok_pi_drop(Sink* s) { s->pi_open = 0, s->pi_ok = 0, s->pi.len = 0; }
inline void tok_discard(Sink* s) { s->kind = 0, s->pi_open = 0, s->pi_ok = 0, s->pi.len = 0; }
void tok_attr_start(Sink* s);
void tok_attr_finish(Sink* s);
// The current attribute, or null when none was begun or it was refused.
inline AttrSlot* attr_current(Sink* s) {
  return (s->attr_count == 0 || s->attr_refused) ? nullptr : &s->attrs[s->attr_count - 1];
}
inline void tok_attr_name_push(Sink* s, uint32_t c) {
  if (AttrSlot* a = attr_current(s)) cp_put(&a->name, c);
}
inline void tok_attr_value_push(Sink* s, uint32_t c) {
  if (AttrSlot* a = attr_current(s)) cp_put(&a->value, c);
}

// ---- Queries ----
inline uint8_t tok_attr_was_duplicate(const Sink* s) { return s->attr_was_duplicate; }
inline bool tok_is_endtag(const Sink* s) { return s->kind == kEndTag; }
inline bool tok_has_attribute(const Sink* s) { return s->attr_count > 0; }
inline uint8_t tok_is_self_closing(const Sink* s) { return s->self_closing; }
inline bool tok_is_appropriate_end_tag(const Sink* s) {
  return mem::cp_eq_cp(&s->name, &s->last_start_tag);
}
inline uint64_t sink_pos(const Sink* s) { return s->pos; }
inline uint8_t sink_paused(const Sink* s) { return s->paused; }
inline uint64_t sink_pause_pos(const Sink* s) { return s->pause_pos; }

// ---- Characters and emission ----
inline void sink_emit_char(Sink* s, uint32_t c) { cp_put(&s->chars, c); }
void tok_emit(Sink* s);
inline void tok_emit_at(Sink* s, uint64_t position) {
  s->pos = position;
  tok_emit(s);
}

// ---- Parse errors ----
// Records `code` at `position` of the input, with its line and UTF-16 column.
void sink_error_at(Sink* s, uint32_t code, const CpBuf* input, uint64_t position);
inline uint64_t sink_error_count(const Sink* s) { return s->errors.len / 3; }

// ---- Modes and output ----
inline void sink_set_tree_mode(Sink* s, uint8_t f) { s->tree_mode = f; }
inline uint8_t sink_tree_mode(const Sink* s) { return s->tree_mode; }
inline void sink_set_count_mode(Sink* s, uint8_t f) { s->count_mode = f; }
inline uint64_t sink_token_count(const Sink* s) { return s->token_count; }
inline void sink_set_xml_mode(Sink* s, uint8_t f) { s->xml_mode = f; }
inline uint8_t sink_aborted(const Sink* s) { return s->aborted; }
inline void sink_set_entities(Sink* s, uint64_t table) {
  s->entity_table = reinterpret_cast<uint8_t*>(table);
}
inline uint64_t sink_entities(const Sink* s) { return reinterpret_cast<uint64_t>(s->entity_table); }
inline void sink_set_entities_tries(Sink* s, uint8_t f) { s->entities_tries = f; }
inline uint8_t sink_entities_tries(const Sink* s) { return s->entities_tries; }
inline uint8_t* sink_out_ptr(const Sink* s) { return s->out.data; }
inline uint64_t sink_out_len(const Sink* s) { return s->out.len; }
inline void sink_out_clear(Sink* s) { s->out.len = 0, s->out_mark = 0; }
inline void sink_set_last_start_tag_cp(Sink* s, const CpBuf* name) {
  mem::cp_copy_from(&s->last_start_tag, name);
}

// ---- Names ----
// True when the buffer holds exactly the n bytes as code points.
bool name_is(const CpBuf* b, const char* bytes, uint64_t n);


}  // namespace tokens

// Parse-error names of the tokenizer, codes 1-48 in alphabetical order.
namespace error_codes {

enum : uint32_t {
  kAbruptClosingOfEmptyComment = 1,
  kAbruptDoctypePublicIdentifier = 2,
  kAbruptDoctypeSystemIdentifier = 3,
  kAbsenceOfDigitsInNumericCharacterReference = 4,
  kCdataInHtmlContent = 5,
  kCharacterReferenceOutsideUnicodeRange = 6,
  kControlCharacterInInputStream = 7,
  kControlCharacterReference = 8,
  kDuplicateAttribute = 9,
  kEndTagWithAttributes = 10,
  kEndTagWithTrailingSolidus = 11,
  kEofBeforeTagName = 12,
  kEofInCdata = 13,
  kEofInComment = 14,
  kEofInDoctype = 15,
  kEofInScriptHtmlCommentLikeText = 16,
  kEofInTag = 17,
  kIncorrectlyClosedComment = 18,
  kIncorrectlyOpenedComment = 19,
  kInvalidCharacterSequenceAfterDoctypeName = 20,
  kInvalidFirstCharacterOfTagName = 21,
  kMissingAttributeValue = 22,
  kMissingDoctypeName = 23,
  kMissingDoctypePublicIdentifier = 24,
  kMissingDoctypeSystemIdentifier = 25,
  kMissingEndTagName = 26,
  kMissingQuoteBeforeDoctypePublicIdentifier = 27,
  kMissingQuoteBeforeDoctypeSystemIdentifier = 28,
  kMissingSemicolonAfterCharacterReference = 29,
  kMissingWhitespaceAfterDoctypePublicKeyword = 30,
  kMissingWhitespaceAfterDoctypeSystemKeyword = 31,
  kMissingWhitespaceBeforeDoctypeName = 32,
  kMissingWhitespaceBetweenAttributes = 33,
  kMissingWhitespaceBetweenDoctypePublicAndSystemIdentifiers = 34,
  kNestedComment = 35,
  kNoncharacterCharacterReference = 36,
  kNoncharacterInInputStream = 37,
  kNullCharacterReference = 38,
  kSurrogateCharacterReference = 39,
  kSurrogateInInputStream = 40,
  kUnexpectedCharacterAfterDoctypeSystemIdentifier = 41,
  kUnexpectedCharacterInAttributeName = 42,
  kUnexpectedCharacterInUnquotedAttributeValue = 43,
  kUnexpectedEqualsSignBeforeAttributeName = 44,
  kUnexpectedNullCharacter = 45,
  kUnexpectedQuestionMarkInsteadOfTagName = 46,
  kUnexpectedSolidusInTag = 47,
  kUnknownNamedCharacterReference = 48,
};

// The i-th group of eight bytes of the name of `code` (first byte in the
// lowest bits, zero bytes after the end); 0 past the end or for a code
// without a name.
uint64_t name_chunk(uint32_t code, uint32_t i);

}  // namespace error_codes
