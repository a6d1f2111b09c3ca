// The text states of the HTML tokenizer: Data, PLAINTEXT, RCDATA, RAWTEXT
// and script data, the less-than sign and end tag states of RCDATA, RAWTEXT
// and script data, and the script data escape states (WHATWG HTML
// 13.2.5.1-13.2.5.5, 13.2.5.9-13.2.5.31).
//
// Like every family of states, these are functions that the loop in
// tokenizer.cpp compiles into its one switch (always inlined): a call per
// code point would cost the tokenizer a fifth of its speed.
#pragma once

#include "html/tokenizer/tokenizer_internal.h"

namespace tokenizer {

// 13.2.5.1 Data state. Stops the call when the sink has paused (tree
// mode, after a start tag after which the tree builder may switch the state).
[[gnu::always_inline]] inline void data_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (m.sink->paused) {
    m.rp = r.cur;
    m.state = kEnd;
  } else if (c == '<') {
    m.state = kTagOpen;
  } else if (c == '&') {
    char_ref(m, r, 0);
  } else if (c == kEof) {
    m.state = kEnd;
  } else if (c == 0) {
    err(m, r, ec::kUnexpectedNullCharacter);
    emit(m, c);
  } else {
    emit(m, c);
    take_run(m, r, &m.sink->chars, '<', '&');
  }
}

// 13.2.5.5 PLAINTEXT state.
[[gnu::always_inline]] inline void plaintext_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == kEof) {
    m.state = kEnd;
  } else if (c == 0) {
    err(m, r, ec::kUnexpectedNullCharacter);
    emit(m, 0xFFFD);
  } else {
    emit(m, c);
    take_run(m, r, &m.sink->chars, 0, 0);
  }
}

// 13.2.5.2 RCDATA state.
[[gnu::always_inline]] inline void rcdata_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == '<') {
    m.state = kRcdataLessThan;
  } else if (c == '&') {
    char_ref(m, r, 0);
  } else if (c == kEof) {
    m.state = kEnd;
  } else if (c == 0) {
    err(m, r, ec::kUnexpectedNullCharacter);
    emit(m, 0xFFFD);
  } else {
    emit(m, c);
    take_run(m, r, &m.sink->chars, '<', '&');
  }
}

// 13.2.5.3 RAWTEXT state and 13.2.5.4 Script data state.
[[gnu::always_inline]] inline void rawtext_script_data_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == '<') {
    m.state = m.state == kRawtext ? kRawtextLessThan : kScriptDataLessThan;
  } else if (c == kEof) {
    m.state = kEnd;
  } else if (c == 0) {
    err(m, r, ec::kUnexpectedNullCharacter);
    emit(m, 0xFFFD);
  } else {
    emit(m, c);
    take_run(m, r, &m.sink->chars, '<', '<');
  }
}

// 13.2.5.9 RCDATA less-than sign state and 13.2.5.12 RAWTEXT less-than
// sign state.
[[gnu::always_inline]] inline void text_less_than_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == '/') {
    m.tmp->len = 0;
    m.state = m.state == kRcdataLessThan ? kRcdataEndTagOpen : kRawtextEndTagOpen;
  } else {
    emit(m, '<');
    reconsume(m, r, m.state == kRcdataLessThan ? kRcdata : kRawtext);
  }
}

// 13.2.5.10 RCDATA end tag open state, 13.2.5.13 RAWTEXT end tag open
// state, 13.2.5.16 Script data end tag open state and 13.2.5.24 Script data
// escaped end tag open state; each is followed by its end tag name state.
[[gnu::always_inline]] inline void text_end_tag_open_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  uint32_t text = m.state == kRcdataEndTagOpen       ? kRcdata
                  : m.state == kRawtextEndTagOpen    ? kRawtext
                  : m.state == kScriptDataEndTagOpen ? kScriptData
                                                     : kScriptDataEscaped;
  if (is_ascii_alpha(c)) {
    tokens::tok_start(m.sink, tokens::kEndTag);
    reconsume(m, r, m.state + 1);
  } else {
    emit(m, '<');
    emit(m, '/');
    reconsume(m, r, text);
  }
}

// 13.2.5.11 RCDATA end tag name state, 13.2.5.14 RAWTEXT end tag name
// state, 13.2.5.17 Script data end tag name state and 13.2.5.25 Script data
// escaped end tag name state.
[[gnu::always_inline]] inline void text_end_tag_name_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  CpBuf* const name = &m.sink->name;
  uint32_t text = m.state == kRcdataEndTagName       ? kRcdata
                  : m.state == kRawtextEndTagName    ? kRawtext
                  : m.state == kScriptDataEndTagName ? kScriptData
                                                     : kScriptDataEscaped;
  if ((is_space(c) || c == '/' || c == '>') && tokens::tok_is_appropriate_end_tag(m.sink)) {
    if (c == '>')
      emit_tag(m, r);
    else
      m.state = c == '/' ? kSelfClosingStartTag : kBeforeAttributeName;
  } else if (is_ascii_alpha(c)) {
    cp_put(name, small(c));
    cp_put(m.tmp, c);
  } else {
    emit(m, '<');
    emit(m, '/');
    emit_tmp(m.sink, m.tmp);
    reconsume(m, r, text);
  }
}

// 13.2.5.15 Script data less-than sign state.
[[gnu::always_inline]] inline void script_data_less_than_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == '/') {
    m.tmp->len = 0;
    m.state = kScriptDataEndTagOpen;
  } else if (c == '!') {
    emit(m, '<');
    emit(m, '!');
    m.state = kScriptDataEscapeStart;
  } else {
    emit(m, '<');
    reconsume(m, r, kScriptData);
  }
}

// 13.2.5.18 Script data escape start state and 13.2.5.19 Script data
// escape start dash state.
[[gnu::always_inline]] inline void script_data_escape_start_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == '-') {
    emit(m, '-');
    m.state =
        m.state == kScriptDataEscapeStart ? kScriptDataEscapeStartDash : kScriptDataEscapedDashDash;
  } else {
    reconsume(m, r, kScriptData);
  }
}

// 13.2.5.20 Script data escaped state, 13.2.5.21 Script data escaped dash
// state and 13.2.5.22 Script data escaped dash dash state.
[[gnu::always_inline]] inline void script_data_escaped_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == '-') {
    emit(m, '-');
    if (m.state != kScriptDataEscapedDashDash)
      m.state = m.state == kScriptDataEscaped ? kScriptDataEscapedDash : kScriptDataEscapedDashDash;
  } else if (c == '<') {
    m.state = kScriptDataEscapedLessThan;
  } else if (c == '>' && m.state == kScriptDataEscapedDashDash) {
    emit(m, '>');
    m.state = kScriptData;
  } else if (c == 0) {
    err(m, r, ec::kUnexpectedNullCharacter);
    emit(m, 0xFFFD);
    m.state = kScriptDataEscaped;
  } else if (c == kEof) {
    err(m, r, ec::kEofInScriptHtmlCommentLikeText);
    m.state = kEnd;
  } else {
    emit(m, c);
    m.state = kScriptDataEscaped;
  }
}

// 13.2.5.23 Script data escaped less-than sign state.
[[gnu::always_inline]] inline void script_data_escaped_less_than_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == '/') {
    m.tmp->len = 0;
    m.state = kScriptDataEscapedEndTagOpen;
  } else if (is_ascii_alpha(c)) {
    m.tmp->len = 0;
    emit(m, '<');
    reconsume(m, r, kScriptDataDoubleEscapeStart);
  } else {
    emit(m, '<');
    reconsume(m, r, kScriptDataEscaped);
  }
}

// 13.2.5.26 Script data double escape start state and 13.2.5.31 Script
// data double escape end state.
[[gnu::always_inline]] inline void script_data_double_escape_start_end_state(Machine& m,
                                                                             const Read r) {
  const uint32_t c = r.c;
  bool start = m.state == kScriptDataDoubleEscapeStart;
  if (is_space(c) || c == '/' || c == '>') {
    emit(m, c);
    if (tmp_is_script(m.tmp))
      m.state = start ? kScriptDataDoubleEscaped : kScriptDataEscaped;
    else
      m.state = start ? kScriptDataEscaped : kScriptDataDoubleEscaped;
  } else if (is_ascii_alpha(c)) {
    cp_put(m.tmp, small(c));
    emit(m, c);
  } else {
    reconsume(m, r, start ? kScriptDataEscaped : kScriptDataDoubleEscaped);
  }
}

// 13.2.5.27 Script data double escaped state, 13.2.5.28 Script data double
// escaped dash state and 13.2.5.29 Script data double escaped dash dash
// state.
[[gnu::always_inline]] inline void script_data_double_escaped_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == '-') {
    emit(m, '-');
    if (m.state != kScriptDataDoubleEscapedDashDash)
      m.state = m.state == kScriptDataDoubleEscaped ? kScriptDataDoubleEscapedDash
                                                    : kScriptDataDoubleEscapedDashDash;
  } else if (c == '<') {
    emit(m, '<');
    m.state = kScriptDataDoubleEscapedLessThan;
  } else if (c == '>' && m.state == kScriptDataDoubleEscapedDashDash) {
    emit(m, '>');
    m.state = kScriptData;
  } else if (c == 0) {
    err(m, r, ec::kUnexpectedNullCharacter);
    emit(m, 0xFFFD);
    m.state = kScriptDataDoubleEscaped;
  } else if (c == kEof) {
    err(m, r, ec::kEofInScriptHtmlCommentLikeText);
    m.state = kEnd;
  } else {
    emit(m, c);
    m.state = kScriptDataDoubleEscaped;
  }
}

// 13.2.5.30 Script data double escaped less-than sign state.
[[gnu::always_inline]] inline void script_data_double_escaped_less_than_state(Machine& m,
                                                                              const Read r) {
  const uint32_t c = r.c;
  if (c == '/') {
    m.tmp->len = 0;
    emit(m, '/');
    m.state = kScriptDataDoubleEscapeEnd;
  } else {
    reconsume(m, r, kScriptDataDoubleEscaped);
  }
}

}  // namespace tokenizer
