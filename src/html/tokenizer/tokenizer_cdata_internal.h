// The CDATA section states of the HTML tokenizer (WHATWG HTML
// 13.2.5.69-13.2.5.71), reached only through the CDATA mode, which the tree
// builder asks for when it meets "<![CDATA[" in foreign content. Character
// references are read by one call into html/tokenizer/entities (`char_ref`
// in tokenizer_internal.h, `ref_process` in tokenizer.cpp) instead of the
// standard's nine character-reference states.
//
// Inlined into the loop of tokenizer.cpp like every family of states.
#pragma once

#include "html/tokenizer/tokenizer_internal.h"

namespace tokenizer {

// 13.2.5.69 CDATA section state.
[[gnu::always_inline]] inline void cdata_section_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == ']') {
    m.state = kCdataSectionBracket;
  } else if (c == kEof) {
    err(m, r, ec::kEofInCdata);
    m.state = kEnd;
  } else {
    emit(m, c);
  }
}

// 13.2.5.70 CDATA section bracket state.
[[gnu::always_inline]] inline void cdata_section_bracket_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == ']') {
    m.state = kCdataSectionEnd;
  } else {
    emit(m, ']');
    reconsume(m, r, kCdataSection);
  }
}

// 13.2.5.71 CDATA section end state.
[[gnu::always_inline]] inline void cdata_section_end_state(Machine& m, const Read r) {
  const uint32_t c = r.c;
  if (c == ']') {
    emit(m, ']');
  } else if (c == '>') {
    m.state = kData;
  } else {
    emit(m, ']');
    emit(m, ']');
    reconsume(m, r, kCdataSection);
  }
}

}  // namespace tokenizer
