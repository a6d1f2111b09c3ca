// The tag and attribute states of the HTML tokenizer: Tag open, End tag
// open, Tag name and the attribute states up to Self-closing start tag
// (WHATWG HTML 13.2.5.6-13.2.5.8, 13.2.5.32-13.2.5.40).
//
// Inlined into the loop of tokenizer.cpp like every family of states.
#pragma once

#include "html/tokenizer/tokenizer_internal.h"

namespace tokenizer {

// 13.2.5.6 Tag open state. In tree mode "<?" begins a processing
// instruction.
[[gnu::always_inline]] inline void tag_open_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  CpBuf* const comment = &m.sink->comment;
  if (c == '!') {
    m.state = kMarkupDeclarationOpen;
  } else if (c == '/') {
    m.state = kEndTagOpen;
  } else if (is_ascii_alpha(c)) {
    tokens::tok_start(m.sink, tokens::kStartTag);
    reconsume(m, r, kTagName);
  } else if (c == '?') {
    err(m, r, ec::kUnexpectedQuestionMarkInsteadOfTagName);
    tokens::tok_start(m.sink, tokens::kComment);
    if (m.sink->tree_mode) {
      cp_put(comment, '?');
      m.state = kPiTargetStart;
    } else {
      reconsume(m, r, kBogusComment);
    }
  } else if (c == kEof) {
    err(m, r, ec::kEofBeforeTagName);
    emit(m, '<');
    m.state = kEnd;
  } else {
    err(m, r, ec::kInvalidFirstCharacterOfTagName);
    emit(m, '<');
    reconsume(m, r, kData);
  }
}

// 13.2.5.7 End tag open state.
[[gnu::always_inline]] inline void end_tag_open_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (is_ascii_alpha(c)) {
    tokens::tok_start(m.sink, tokens::kEndTag);
    reconsume(m, r, kTagName);
  } else if (c == '>') {
    err(m, r, ec::kMissingEndTagName);
    m.state = kData;
  } else if (c == kEof) {
    err(m, r, ec::kEofBeforeTagName);
    emit(m, '<');
    emit(m, '/');
    m.state = kEnd;
  } else {
    err(m, r, ec::kInvalidFirstCharacterOfTagName);
    tokens::tok_start(m.sink, tokens::kComment);
    reconsume(m, r, kBogusComment);
  }
}

// 13.2.5.8 Tag name state.
[[gnu::always_inline]] inline void tag_name_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  CpBuf* const name = &m.sink->name;
  if (is_space(c)) {
    m.state = kBeforeAttributeName;
  } else if (c == '/') {
    m.state = kSelfClosingStartTag;
  } else if (c == '>') {
    emit_tag(m, r);
  } else if (c == 0) {
    err(m, r, ec::kUnexpectedNullCharacter);
    cp_put(name, 0xFFFD);
  } else if (c == kEof) {
    err(m, r, ec::kEofInTag);
    m.state = kEnd;
  } else {
    cp_put(name, small(c));
  }
}

// 13.2.5.32 Before attribute name state.
[[gnu::always_inline]] inline void before_attribute_name_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (is_space(c)) {
  } else if (c == '/' || c == '>' || c == kEof) {
    reconsume(m, r, kAfterAttributeName);
  } else if (c == '=') {
    err(m, r, ec::kUnexpectedEqualsSignBeforeAttributeName);
    tokens::tok_attr_start(m.sink);
    tokens::tok_attr_name_push(m.sink, '=');
    m.state = kAttributeName;
  } else {
    tokens::tok_attr_start(m.sink);
    reconsume(m, r, kAttributeName);
  }
}

// 13.2.5.33 Attribute name state.
[[gnu::always_inline]] inline void attribute_name_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (is_space(c) || c == '/' || c == '>' || c == kEof || c == '=') {
    tokens::tok_attr_finish(m.sink);
    if (m.sink->attr_was_duplicate) err(m, r, ec::kDuplicateAttribute);
    if (c == '=')
      m.state = kBeforeAttributeValue;
    else
      reconsume(m, r, kAfterAttributeName);
  } else if (c == 0) {
    err(m, r, ec::kUnexpectedNullCharacter);
    tokens::tok_attr_name_push(m.sink, 0xFFFD);
  } else if (c == '"' || c == '\'' || c == '<') {
    err(m, r, ec::kUnexpectedCharacterInAttributeName);
    tokens::tok_attr_name_push(m.sink, c);
  } else {
    tokens::tok_attr_name_push(m.sink, small(c));
  }
}

// 13.2.5.34 After attribute name state.
[[gnu::always_inline]] inline void after_attribute_name_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (is_space(c)) {
  } else if (c == '/') {
    m.state = kSelfClosingStartTag;
  } else if (c == '=') {
    m.state = kBeforeAttributeValue;
  } else if (c == '>') {
    emit_tag(m, r);
  } else if (c == kEof) {
    err(m, r, ec::kEofInTag);
    m.state = kEnd;
  } else {
    tokens::tok_attr_start(m.sink);
    reconsume(m, r, kAttributeName);
  }
}

// 13.2.5.35 Before attribute value state.
[[gnu::always_inline]] inline void before_attribute_value_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (is_space(c)) {
  } else if (c == '"') {
    m.state = kAttributeValueDouble;
  } else if (c == '\'') {
    m.state = kAttributeValueSingle;
  } else if (c == '>') {
    err(m, r, ec::kMissingAttributeValue);
    emit_tag(m, r);
  } else {
    reconsume(m, r, kAttributeValueUnquoted);
  }
}

// 13.2.5.36 Attribute value (double-quoted) state and 13.2.5.37 Attribute
// value (single-quoted) state.
[[gnu::always_inline]] inline void attribute_value_quoted_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == (m.state == kAttributeValueDouble ? uint32_t{'"'} : uint32_t{'\''})) {
    tokens::tok_attr_finish(m.sink);
    m.state = kAfterAttributeValueQuoted;
  } else if (c == '&') {
    char_ref(m, r, 1);
  } else if (c == 0) {
    err(m, r, ec::kUnexpectedNullCharacter);
    tokens::tok_attr_value_push(m.sink, 0xFFFD);
  } else if (c == kEof) {
    err(m, r, ec::kEofInTag);
    m.state = kEnd;
  } else {
    tokens::AttrSlot* a = tokens::attr_current(m.sink);
    if (a) cp_put(&a->value, c);
    take_run(m, r, a ? &a->value : nullptr, m.state == kAttributeValueDouble ? '"' : '\'', '&');
  }
}

// 13.2.5.38 Attribute value (unquoted) state.
[[gnu::always_inline]] inline void attribute_value_unquoted_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (is_space(c)) {
    tokens::tok_attr_finish(m.sink);
    m.state = kBeforeAttributeName;
  } else if (c == '&') {
    char_ref(m, r, 1);
  } else if (c == '>') {
    tokens::tok_attr_finish(m.sink);
    emit_tag(m, r);
  } else if (c == '"' || c == '\'' || c == '<' || c == '=' || c == '`') {
    err(m, r, ec::kUnexpectedCharacterInUnquotedAttributeValue);
    tokens::tok_attr_value_push(m.sink, c);
  } else if (c == 0) {
    err(m, r, ec::kUnexpectedNullCharacter);
    tokens::tok_attr_value_push(m.sink, 0xFFFD);
  } else if (c == kEof) {
    err(m, r, ec::kEofInTag);
    m.state = kEnd;
  } else {
    tokens::tok_attr_value_push(m.sink, c);
  }
}

// 13.2.5.39 After attribute value (quoted) state.
[[gnu::always_inline]] inline void after_attribute_value_quoted_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (is_space(c)) {
    m.state = kBeforeAttributeName;
  } else if (c == '/') {
    m.state = kSelfClosingStartTag;
  } else if (c == '>') {
    emit_tag(m, r);
  } else if (c == kEof) {
    err(m, r, ec::kEofInTag);
    m.state = kEnd;
  } else {
    err(m, r, ec::kMissingWhitespaceBetweenAttributes);
    reconsume(m, r, kBeforeAttributeName);
  }
}

// 13.2.5.40 Self-closing start tag state.
[[gnu::always_inline]] inline void self_closing_start_tag_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == '>') {
    m.sink->self_closing = 1;
    emit_tag(m, r);
  } else if (c == kEof) {
    err(m, r, ec::kEofInTag);
    m.state = kEnd;
  } else {
    err(m, r, ec::kUnexpectedSolidusInTag);
    reconsume(m, r, kBeforeAttributeName);
  }
}

}  // namespace tokenizer
