// The comment states of the HTML tokenizer: Bogus comment, Markup
// declaration open and the comment states (WHATWG HTML 13.2.5.41-13.2.5.52),
// and the processing-instruction states of tree mode, which fall back to a
// bogus comment.
//
// Inlined into the loop of tokenizer.cpp like every family of states.
#pragma once

#include <initializer_list>

#include "html/tokenizer/tokenizer_internal.h"

namespace tokenizer {

// 13.2.5.41 Bogus comment state.
[[gnu::always_inline]] inline void bogus_comment_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  CpBuf* const comment = &m.sink->comment;
  if (c == '>') {
    emit_token(m, r);
    m.state = kData;
  } else if (c == kEof) {
    emit_token(m, r);
    m.state = kEnd;
  } else if (c == 0) {
    err(m, r, ec::kUnexpectedNullCharacter);
    cp_put(comment, 0xFFFD);
  } else {
    cp_put(comment, c);
  }
}

// Processing-instruction target start (tree mode): "<?" followed by a
// name start character begins a processing instruction, anything else a
// bogus comment.
[[gnu::always_inline]] inline void pi_target_start_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  CpBuf* const comment = &m.sink->comment;
  if (is_pi_start(c)) {
    tokens::tok_pi_begin(m.sink);
    cp_put(&m.sink->pi, c);
    cp_put(comment, c);
    m.pi_len = 1;
    m.pi1 = small(c), m.pi2 = 0, m.pi3 = 0;
    m.state = kPiTarget;
  } else if (c == kEof) {
    tokens::tok_discard(m.sink);
    m.state = kEnd;
  } else {
    reconsume(m, r, kBogusComment);
  }
}

// Processing-instruction target. A target whose first three code points
// are "xml" in any case is reserved: the token stays a bogus comment.
[[gnu::always_inline]] inline void pi_target_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  CpBuf* const comment = &m.sink->comment;
  bool reserved = pi_reserved(m.pi1, m.pi2, m.pi3);
  if (c == kEof) {
    tokens::tok_discard(m.sink);
    m.state = kEnd;
  } else if (is_pi_char(c)) {
    cp_put(&m.sink->pi, c);
    cp_put(comment, c);
    if (m.pi_len == 1) m.pi2 = small(c);
    if (m.pi_len == 2) m.pi3 = small(c);
    m.pi_len++;
  } else if (is_space(c)) {
    cp_put(comment, c);
    if (reserved) {
      tokens::tok_pi_drop(m.sink);
      m.state = kBogusComment;
    } else {
      tokens::tok_pi_sep(m.sink);
      m.state = kBeforePiData;
    }
  } else if (c == '?') {
    cp_put(comment, '?');
    m.state = kPiTargetQuestion;
  } else if (c == '>') {
    if (!reserved) {
      tokens::tok_pi_sep(m.sink);
      m.sink->pi_ok = 1;
    }
    emit_token(m, r);
    m.state = kData;
  } else {
    tokens::tok_pi_drop(m.sink);
    if (c == 0) {
      err(m, r, ec::kUnexpectedNullCharacter);
      cp_put(comment, 0xFFFD);
    } else {
      cp_put(comment, c);
    }
    m.state = kBogusComment;
  }
}

// Processing-instruction target followed by "?".
[[gnu::always_inline]] inline void pi_target_question_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  bool reserved = pi_reserved(m.pi1, m.pi2, m.pi3);
  if (c == kEof) {
    tokens::tok_discard(m.sink);
    m.state = kEnd;
  } else if (c == '>') {
    if (!reserved) {
      tokens::tok_pi_sep(m.sink);
      m.sink->pi_ok = 1;
    }
    emit_token(m, r);
    m.state = kData;
  } else if (reserved) {
    tokens::tok_pi_drop(m.sink);
    reconsume(m, r, kBogusComment);
  } else {
    tokens::tok_pi_sep(m.sink);
    cp_put(&m.sink->pi, '?');
    reconsume(m, r, kPiData);
  }
}

// Before processing-instruction data and processing-instruction data.
[[gnu::always_inline]] inline void pi_data_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == kEof) {
    tokens::tok_discard(m.sink);
    m.state = kEnd;
  } else if (is_space(c) && m.state == kBeforePiData) {
  } else if (c == '>') {
    m.sink->pi_ok = 1;
    emit_token(m, r);
    m.state = kData;
  } else if (c == '?') {
    m.state = kPiDataQuestion;
  } else if (c == 0) {
    err(m, r, ec::kUnexpectedNullCharacter);
    cp_put(&m.sink->pi, 0xFFFD);
    m.state = kPiData;
  } else {
    cp_put(&m.sink->pi, c);
    m.state = kPiData;
  }
}

// Processing-instruction data followed by "?".
[[gnu::always_inline]] inline void pi_data_question_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == kEof) {
    tokens::tok_discard(m.sink);
    m.state = kEnd;
  } else if (c == '>') {
    m.sink->pi_ok = 1;
    emit_token(m, r);
    m.state = kData;
  } else {
    cp_put(&m.sink->pi, '?');
    reconsume(m, r, kPiData);
  }
}

// 13.2.5.42 Markup declaration open state. "[CDATA[" always starts a bogus
// comment here; in foreign content the tree builder has the section
// tokenized again in the CDATA mode.
[[gnu::always_inline]] inline void markup_declaration_open_state(Machine& m, const Read r) {
  CpBuf* const comment = &m.sink->comment;
  if (is_dd(m.input, r.cur)) {
    tokens::tok_start(m.sink, tokens::kComment);
    m.rp = r.cur + 2;
    m.state = kCommentStart;
  } else if (is_doctype(m.input, r.cur)) {
    m.rp = r.cur + 7;
    m.state = kDoctype;
  } else if (is_cdata(m.input, r.cur)) {
    tokens::sink_error_at(m.sink, ec::kCdataInHtmlContent, m.input, r.cur + 6);
    tokens::tok_start(m.sink, tokens::kComment);
    for (char x : {'[', 'C', 'D', 'A', 'T', 'A', '['}) cp_put(comment, static_cast<uint32_t>(x));
    m.rp = r.cur + 7;
    m.state = kBogusComment;
  } else {
    err(m, r, ec::kIncorrectlyOpenedComment);
    tokens::tok_start(m.sink, tokens::kComment);
    reconsume(m, r, kBogusComment);
  }
}

// 13.2.5.43 Comment start state.
[[gnu::always_inline]] inline void comment_start_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == '-') {
    m.state = kCommentStartDash;
  } else if (c == '>') {
    err(m, r, ec::kAbruptClosingOfEmptyComment);
    emit_token(m, r);
    m.state = kData;
  } else {
    reconsume(m, r, kComment);
  }
}

// 13.2.5.44 Comment start dash state.
[[gnu::always_inline]] inline void comment_start_dash_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  CpBuf* const comment = &m.sink->comment;
  if (c == '-') {
    m.state = kCommentEnd;
  } else if (c == '>') {
    err(m, r, ec::kAbruptClosingOfEmptyComment);
    emit_token(m, r);
    m.state = kData;
  } else if (c == kEof) {
    err(m, r, ec::kEofInComment);
    emit_token(m, r);
    m.state = kEnd;
  } else {
    cp_put(comment, '-');
    reconsume(m, r, kComment);
  }
}

// 13.2.5.45 Comment state.
[[gnu::always_inline]] inline void comment_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  CpBuf* const comment = &m.sink->comment;
  if (c == '<') {
    cp_put(comment, '<');
    m.state = kCommentLessThan;
  } else if (c == '-') {
    m.state = kCommentEndDash;
  } else if (c == 0) {
    err(m, r, ec::kUnexpectedNullCharacter);
    cp_put(comment, 0xFFFD);
  } else if (c == kEof) {
    err(m, r, ec::kEofInComment);
    emit_token(m, r);
    m.state = kEnd;
  } else {
    cp_put(comment, c);
    take_run(m, r, comment, '<', '-');
  }
}

// 13.2.5.46 Comment less-than sign state.
[[gnu::always_inline]] inline void comment_less_than_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  CpBuf* const comment = &m.sink->comment;
  if (c == '!') {
    cp_put(comment, '!');
    m.state = kCommentLessThanBang;
  } else if (c == '<') {
    cp_put(comment, '<');
  } else {
    reconsume(m, r, kComment);
  }
}

// 13.2.5.47 Comment less-than sign bang state.
[[gnu::always_inline]] inline void comment_less_than_bang_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == '-')
    m.state = kCommentLessThanBangDash;
  else
    reconsume(m, r, kComment);
}

// 13.2.5.48 Comment less-than sign bang dash state.
[[gnu::always_inline]] inline void comment_less_than_bang_dash_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == '-')
    m.state = kCommentLessThanBangDashDash;
  else
    reconsume(m, r, kCommentEndDash);
}

// 13.2.5.49 Comment less-than sign bang dash dash state.
[[gnu::always_inline]] inline void comment_less_than_bang_dash_dash_state(Machine& m,
                                                                          const Read r) {
  const uint32_t c = r.c;
  if (c != '>' && c != kEof) err(m, r, ec::kNestedComment);
  reconsume(m, r, kCommentEnd);
}

// 13.2.5.50 Comment end dash state.
[[gnu::always_inline]] inline void comment_end_dash_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  CpBuf* const comment = &m.sink->comment;
  if (c == '-') {
    m.state = kCommentEnd;
  } else if (c == kEof) {
    err(m, r, ec::kEofInComment);
    emit_token(m, r);
    m.state = kEnd;
  } else {
    cp_put(comment, '-');
    reconsume(m, r, kComment);
  }
}

// 13.2.5.51 Comment end state.
[[gnu::always_inline]] inline void comment_end_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  CpBuf* const comment = &m.sink->comment;
  if (c == '>') {
    emit_token(m, r);
    m.state = kData;
  } else if (c == '!') {
    m.state = kCommentEndBang;
  } else if (c == '-') {
    cp_put(comment, '-');
  } else if (c == kEof) {
    err(m, r, ec::kEofInComment);
    emit_token(m, r);
    m.state = kEnd;
  } else {
    cp_put(comment, '-');
    cp_put(comment, '-');
    reconsume(m, r, kComment);
  }
}

// 13.2.5.52 Comment end bang state.
[[gnu::always_inline]] inline void comment_end_bang_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  CpBuf* const comment = &m.sink->comment;
  if (c == '-') {
    cp_put(comment, '-');
    cp_put(comment, '-');
    cp_put(comment, '!');
    m.state = kCommentEndDash;
  } else if (c == '>') {
    err(m, r, ec::kIncorrectlyClosedComment);
    emit_token(m, r);
    m.state = kData;
  } else if (c == kEof) {
    err(m, r, ec::kEofInComment);
    emit_token(m, r);
    m.state = kEnd;
  } else {
    cp_put(comment, '-');
    cp_put(comment, '-');
    cp_put(comment, '!');
    reconsume(m, r, kComment);
  }
}

}  // namespace tokenizer
