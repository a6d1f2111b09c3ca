// The DOCTYPE states of the HTML tokenizer (WHATWG HTML 13.2.5.53-13.2.5.68).
//
// Inlined into the loop of tokenizer.cpp like every family of states.
#pragma once

#include "html/tokenizer/tokenizer_internal.h"

namespace tokenizer {

// 13.2.5.53 DOCTYPE state.
[[gnu::always_inline]] inline void doctype_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (is_space(c)) {
    m.state = kBeforeDoctypeName;
  } else if (c == '>') {
    reconsume(m, r, kBeforeDoctypeName);
  } else if (c == kEof) {
    err(m, r, ec::kEofInDoctype);
    tokens::tok_start(m.sink, tokens::kDoctype);
    m.sink->force_quirks = 1;
    emit_token(m, r);
    m.state = kEnd;
  } else {
    err(m, r, ec::kMissingWhitespaceBeforeDoctypeName);
    reconsume(m, r, kBeforeDoctypeName);
  }
}

// 13.2.5.54 Before DOCTYPE name state.
[[gnu::always_inline]] inline void before_doctype_name_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (is_space(c)) {
  } else if (c == '>') {
    err(m, r, ec::kMissingDoctypeName);
    tokens::tok_start(m.sink, tokens::kDoctype);
    m.sink->force_quirks = 1;
    emit_token(m, r);
    m.state = kData;
  } else if (c == kEof) {
    err(m, r, ec::kEofInDoctype);
    tokens::tok_start(m.sink, tokens::kDoctype);
    m.sink->force_quirks = 1;
    emit_token(m, r);
    m.state = kEnd;
  } else {
    tokens::tok_start(m.sink, tokens::kDoctype);
    if (c == 0) err(m, r, ec::kUnexpectedNullCharacter);
    tokens::tok_doctype_name_push(m.sink, c == 0 ? 0xFFFD : small(c));
    m.state = kDoctypeName;
  }
}

// 13.2.5.55 DOCTYPE name state.
[[gnu::always_inline]] inline void doctype_name_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (is_space(c)) {
    m.state = kAfterDoctypeName;
  } else if (c == '>') {
    emit_token(m, r);
    m.state = kData;
  } else if (c == kEof) {
    err(m, r, ec::kEofInDoctype);
    m.sink->force_quirks = 1;
    emit_token(m, r);
    m.state = kEnd;
  } else if (c == 0) {
    err(m, r, ec::kUnexpectedNullCharacter);
    tokens::tok_doctype_name_push(m.sink, 0xFFFD);
  } else {
    tokens::tok_doctype_name_push(m.sink, small(c));
  }
}

// 13.2.5.56 After DOCTYPE name state.
[[gnu::always_inline]] inline void after_doctype_name_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (is_space(c)) {
  } else if (c == '>') {
    emit_token(m, r);
    m.state = kData;
  } else if (c == kEof) {
    err(m, r, ec::kEofInDoctype);
    m.sink->force_quirks = 1;
    emit_token(m, r);
    m.state = kEnd;
  } else if (is_public(m.input, r.cur)) {
    m.rp = r.cur + 6;
    m.state = kAfterDoctypePublicKeyword;
  } else if (is_system(m.input, r.cur)) {
    m.rp = r.cur + 6;
    m.state = kAfterDoctypeSystemKeyword;
  } else {
    err(m, r, ec::kInvalidCharacterSequenceAfterDoctypeName);
    m.sink->force_quirks = 1;
    reconsume(m, r, kBogusDoctype);
  }
}

// 13.2.5.57 After DOCTYPE public keyword state and 13.2.5.58 Before DOCTYPE
// public identifier state.
[[gnu::always_inline]] inline void doctype_public_keyword_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (is_space(c)) {
    if (m.state == kAfterDoctypePublicKeyword) m.state = kBeforeDoctypePublicId;
  } else if (c == '"' || c == '\'') {
    if (m.state == kAfterDoctypePublicKeyword)
      err(m, r, ec::kMissingWhitespaceAfterDoctypePublicKeyword);
    tokens::tok_pubid_start(m.sink);
    m.state = c == '"' ? kDoctypePublicIdDouble : kDoctypePublicIdSingle;
  } else if (c == '>') {
    err(m, r, ec::kMissingDoctypePublicIdentifier);
    m.sink->force_quirks = 1;
    emit_token(m, r);
    m.state = kData;
  } else if (c == kEof) {
    err(m, r, ec::kEofInDoctype);
    m.sink->force_quirks = 1;
    emit_token(m, r);
    m.state = kEnd;
  } else {
    err(m, r, ec::kMissingQuoteBeforeDoctypePublicIdentifier);
    m.sink->force_quirks = 1;
    reconsume(m, r, kBogusDoctype);
  }
}

// 13.2.5.59 and 13.2.5.60 DOCTYPE public identifier (double-quoted,
// single-quoted) states, 13.2.5.65 and 13.2.5.66 DOCTYPE system identifier
// (double-quoted, single-quoted) states.
[[gnu::always_inline]] inline void doctype_id_quoted_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  bool pub = m.state == kDoctypePublicIdDouble || m.state == kDoctypePublicIdSingle;
  uint32_t quote =
      (m.state == kDoctypePublicIdDouble || m.state == kDoctypeSystemIdDouble) ? '"' : '\'';
  if (c == quote) {
    m.state = pub ? kAfterDoctypePublicId : kAfterDoctypeSystemId;
  } else if (c == '>') {
    err(m, r, pub ? ec::kAbruptDoctypePublicIdentifier : ec::kAbruptDoctypeSystemIdentifier);
    m.sink->force_quirks = 1;
    emit_token(m, r);
    m.state = kData;
  } else if (c == kEof) {
    err(m, r, ec::kEofInDoctype);
    m.sink->force_quirks = 1;
    emit_token(m, r);
    m.state = kEnd;
  } else {
    if (c == 0) err(m, r, ec::kUnexpectedNullCharacter);
    cp_put(pub ? &m.sink->pubid : &m.sink->sysid, c == 0 ? 0xFFFD : c);
  }
}

// 13.2.5.61 After DOCTYPE public identifier state and 13.2.5.62 Between
// DOCTYPE public and system identifiers state.
[[gnu::always_inline]] inline void after_doctype_public_id_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (is_space(c)) {
    if (m.state == kAfterDoctypePublicId) m.state = kBetweenDoctypeIds;
  } else if (c == '>') {
    emit_token(m, r);
    m.state = kData;
  } else if (c == '"' || c == '\'') {
    if (m.state == kAfterDoctypePublicId)
      err(m, r, ec::kMissingWhitespaceBetweenDoctypePublicAndSystemIdentifiers);
    tokens::tok_sysid_start(m.sink);
    m.state = c == '"' ? kDoctypeSystemIdDouble : kDoctypeSystemIdSingle;
  } else if (c == kEof) {
    err(m, r, ec::kEofInDoctype);
    m.sink->force_quirks = 1;
    emit_token(m, r);
    m.state = kEnd;
  } else {
    err(m, r, ec::kMissingQuoteBeforeDoctypeSystemIdentifier);
    m.sink->force_quirks = 1;
    reconsume(m, r, kBogusDoctype);
  }
}

// 13.2.5.63 After DOCTYPE system keyword state and 13.2.5.64 Before DOCTYPE
// system identifier state.
[[gnu::always_inline]] inline void doctype_system_keyword_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (is_space(c)) {
    if (m.state == kAfterDoctypeSystemKeyword) m.state = kBeforeDoctypeSystemId;
  } else if (c == '"' || c == '\'') {
    if (m.state == kAfterDoctypeSystemKeyword)
      err(m, r, ec::kMissingWhitespaceAfterDoctypeSystemKeyword);
    tokens::tok_sysid_start(m.sink);
    m.state = c == '"' ? kDoctypeSystemIdDouble : kDoctypeSystemIdSingle;
  } else if (c == '>') {
    err(m, r, ec::kMissingDoctypeSystemIdentifier);
    m.sink->force_quirks = 1;
    emit_token(m, r);
    m.state = kData;
  } else if (c == kEof) {
    err(m, r, ec::kEofInDoctype);
    m.sink->force_quirks = 1;
    emit_token(m, r);
    m.state = kEnd;
  } else {
    err(m, r, ec::kMissingQuoteBeforeDoctypeSystemIdentifier);
    m.sink->force_quirks = 1;
    reconsume(m, r, kBogusDoctype);
  }
}

// 13.2.5.67 After DOCTYPE system identifier state.
[[gnu::always_inline]] inline void after_doctype_system_id_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (is_space(c)) {
  } else if (c == '>') {
    emit_token(m, r);
    m.state = kData;
  } else if (c == kEof) {
    err(m, r, ec::kEofInDoctype);
    m.sink->force_quirks = 1;
    emit_token(m, r);
    m.state = kEnd;
  } else {
    err(m, r, ec::kUnexpectedCharacterAfterDoctypeSystemIdentifier);
    reconsume(m, r, kBogusDoctype);
  }
}

// 13.2.5.68 Bogus DOCTYPE state.
[[gnu::always_inline]] inline void bogus_doctype_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == '>') {
    emit_token(m, r);
    m.state = kData;
  } else if (c == kEof) {
    emit_token(m, r);
    m.state = kEnd;
  } else if (c == 0) {
    err(m, r, ec::kUnexpectedNullCharacter);
  }
}

}  // namespace tokenizer
