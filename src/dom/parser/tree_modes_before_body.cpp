// The insertion modes before the body (WHATWG HTML 13.2.6.4.1-13.2.6.4.6):
// initial (with the DOCTYPE's quirks mode), before html, before head, in
// head, in head noscript and after head; and the insertion steps that every
// mode's rules use.
#include "dom/parser/quirks_data.h"
#include "dom/parser/tree_internal.h"

namespace tree {

using namespace names;
using node::kNsHtml;
using token_stream::TokenStream;

// ---------------------------------------------------------------------------
// Steps shared by the mode rules
// ---------------------------------------------------------------------------

Step comment_step(TreeBuilder* tb, Node* parent) {
  OkResult r = comment_or_pi_insert(tb, parent);
  return Step{r.status, kConsumed};
}

Step raw_text_step(TreeBuilder* tb, uint32_t state) {
  OkResult r = raw_text_elem(tb, state);
  return Step{r.status, kConsumed};
}

Step insert_step(TreeBuilder* tb) {
  Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
  return Step{e.status, kConsumed};
}

Step void_step(TreeBuilder* tb) {
  OkResult r = empty_elem(tb);
  return Step{r.status, kConsumed};
}

// ---------------------------------------------------------------------------
// Modes before the body
// ---------------------------------------------------------------------------

Step initial_else(TreeBuilder* tb) {
  parse_error(tb);
  node::doc_mode_set(tb->document, node::kQuirks);
  tb->mode = kBeforeHtml;
  return kAgain;
}

// An html element without attributes.
Step before_html_else(TreeBuilder* tb) {
  Result<Elem> html = node::elem_new(kAtomHtml, kNsHtml);
  if (html.status != 0) return Step{html.status, kConsumed};
  node::append_child(tb->document, html.value);
  stack_push(tb, html.value);
  tb->mode = kBeforeHead;
  return kAgain;
}

Step before_head_else(TreeBuilder* tb) {
  Result<Elem> head = elem_insert_name(tb, kAtomHead);
  if (head.status != 0) return Step{head.status, kConsumed};
  tb->head = head.value;
  tb->mode = kInHead;
  return kAgain;
}

Step in_head_else(TreeBuilder* tb) {
  stack_pop(tb);
  tb->mode = kAfterHead;
  return kAgain;
}

Step in_head_noscript_else(TreeBuilder* tb) {
  parse_error(tb);
  stack_pop(tb);
  tb->mode = kInHead;
  return kAgain;
}

Step after_head_else(TreeBuilder* tb) {
  Result<Elem> body = elem_insert_name(tb, kAtomBody);
  if (body.status != 0) return Step{body.status, kConsumed};
  tb->mode = kInBody;
  return kAgain;
}

uint32_t doctype_mode(const Chain* name, const Chain* public_id, const Chain* system_id,
                      bool force_quirks, bool public_present, bool system_present) {
  if (force_quirks || !node::chain_equal_ascii(name, "html", 4)) return node::kQuirks;
  mem::MemBuf list{nullptr, 0, 0};
  auto hit = [&](void (*producer)(mem::MemBuf*), const Chain* id, bool exact) {
    list.len = 0;
    producer(&list);
    return list_hit(reinterpret_cast<const char*>(list.data), list.len, id, exact);
  };
  uint32_t mode = node::kNoQuirks;
  if (public_present && hit(quirks_data::quirks_exact_bytes, public_id, true)) {
    mode = node::kQuirks;
  } else if (system_present && hit(quirks_data::quirks_system_bytes, system_id, true)) {
    mode = node::kQuirks;
  } else if (public_present && hit(quirks_data::quirks_prefix_bytes, public_id, false)) {
    mode = node::kQuirks;
  } else if (public_present && hit(quirks_data::both_prefix_bytes, public_id, false)) {
    mode = system_present ? node::kLimitedQuirks : node::kQuirks;
  } else if (public_present && hit(quirks_data::limited_prefix_bytes, public_id, false)) {
    mode = node::kLimitedQuirks;
  }
  mem::buf_free(&list);
  return mode;
}

namespace {

constexpr AtomSet kHeadVoids =
    make_set({kAtomBase, kAtomBasefont, kAtomBgsound, kAtomLink, kAtomMeta});
constexpr AtomSet kBeforeHtmlPassEnds = make_set({kAtomHead, kAtomBody, kAtomHtml, kAtomBr});
constexpr AtomSet kInHeadPassEnds = make_set({kAtomBody, kAtomHtml, kAtomBr});
constexpr AtomSet kNoscriptToHead =
    make_set({kAtomBasefont, kAtomBgsound, kAtomLink, kAtomMeta, kAtomNoframes, kAtomStyle});

Step template_start(TreeBuilder* tb) {
  Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
  if (e.status != 0) return Step{e.status, kConsumed};
  if (e.value == nullptr) return kFail;
  Result<node::Fragment> content = node::elem_content(e.value);
  if (content.status != 0) return Step{content.status, kConsumed};
  active_push_mark(tb);
  tb->frameset_ok = 0;
  tb->mode = kInTemplate;
  template_mode_push(tb, kInTemplate);
  return kDone;
}

Step template_end(TreeBuilder* tb) {
  if (!template_on_stack(tb)) {
    parse_error(tb);
    return kDone;
  }
  implicit_close_thorough(tb);
  if (!node::elem_is(current(tb), kAtomTemplate)) parse_error(tb);
  stack_pop_to_name(tb, kAtomTemplate);
  active_to_mark_clear(tb);
  template_mode_pop(tb);
  insert_mode_reset(tb);
  return kDone;
}

}  // namespace

// 13.2.6.4.1 The "initial" insertion mode.
Step m_initial(TreeBuilder* tb) {
  const TokenStream* r = tb->reader;
  switch (r->kind) {
    case token_stream::kComment:
      return comment_step(tb, tb->document);
    case token_stream::kDoctype: {
      Result<Chain> name = chain_out_stream(tb, token_stream::stream_name(r));
      if (name.status != 0) return Step{name.status, kConsumed};
      Result<Chain> pub = chain_out_stream(tb, token_stream::stream_doctype_pubid(r));
      if (pub.status != 0) return Step{pub.status, kConsumed};
      Result<Chain> sys = chain_out_stream(tb, token_stream::stream_doctype_sysid(r));
      if (sys.status != 0) return Step{sys.status, kConsumed};
      bool pp = (r->flags & token_stream::kFlagPubPresent) != 0;
      bool sp = (r->flags & token_stream::kFlagSysPresent) != 0;
      Result<node::Doctype> d = node::doctype_new(name.value, pub.value, sys.value, pp, sp);
      if (d.status != 0) return Step{d.status, kConsumed};
      node::append_child(tb->document, d.value);
      node::doc_mode_set(tb->document,
                         doctype_mode(name.value, pub.value, sys.value,
                                      (r->flags & token_stream::kFlagForceQuirks) != 0, pp, sp));
      tb->mode = kBeforeHtml;
      return kDone;
    }
    default:
      return initial_else(tb);
  }
}

// 13.2.6.4.2 The "before html" insertion mode.
Step m_before_html(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (kind == token_stream::kComment) return comment_step(tb, tb->document);
  if (start_is(tb, kAtomHtml)) {
    Result<Elem> e = elem_named_for_token(tb, kNsHtml, kAtomHtml, 0);
    if (e.status != 0) return Step{e.status, kConsumed};
    // An html element whose attributes could not be taken fails the step
    // rather than leaving an empty entry on the stack.
    if (e.value == nullptr) return kFail;
    node::append_child(tb->document, e.value);
    stack_push(tb, e.value);
    tb->mode = kBeforeHead;
    return kDone;
  }
  if (kind == token_stream::kEndTag && !kBeforeHtmlPassEnds.has(tb->tag)) {
    parse_error(tb);
    return kDone;
  }
  return before_html_else(tb);
}

// 13.2.6.4.3 The "before head" insertion mode.
Step m_before_head(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  if (kind == token_stream::kComment) return comment_step(tb, nullptr);
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (start_is(tb, kAtomHtml)) return m_in_body(tb);
  if (start_is(tb, kAtomHead)) {
    Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
    if (e.status != 0) return Step{e.status, kConsumed};
    if (e.value == nullptr) return kFail;
    tb->head = e.value;
    tb->mode = kInHead;
    return kDone;
  }
  if (kind == token_stream::kEndTag && !kBeforeHtmlPassEnds.has(tb->tag)) {
    parse_error(tb);
    return kDone;
  }
  return before_head_else(tb);
}

// 13.2.6.4.4 The "in head" insertion mode.
Step m_in_head(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  if (kind == token_stream::kComment) return comment_step(tb, nullptr);
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (kind == token_stream::kStartTag) {
    uint32_t t = tb->tag;
    if (t == kAtomHtml) return m_in_body(tb);
    if (kHeadVoids.has(t)) return void_step(tb);
    if (t == kAtomTitle) return raw_text_step(tb, kStateRcdata);
    if (t == kAtomNoframes || t == kAtomStyle) return raw_text_step(tb, kStateRawtext);
    if (t == kAtomNoscript) {
      if (tb->scripting != 0) return raw_text_step(tb, kStateRawtext);
      Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
      if (e.status != 0) return Step{e.status, kConsumed};
      if (e.value == nullptr) return kFail;
      tb->mode = kInHeadNoscript;
      return kDone;
    }
    if (t == kAtomScript) return raw_text_step(tb, kStateScript);
    if (t == kAtomTemplate) return template_start(tb);
    if (t == kAtomHead) {
      parse_error(tb);
      return kDone;
    }
  } else if (kind == token_stream::kEndTag) {
    uint32_t t = tb->tag;
    if (t == kAtomTemplate) return template_end(tb);
    if (t == kAtomHead) {
      stack_pop(tb);
      tb->mode = kAfterHead;
      return kDone;
    }
    if (!kInHeadPassEnds.has(t)) {
      parse_error(tb);
      return kDone;
    }
  }
  return in_head_else(tb);
}

// 13.2.6.4.5 The "in head noscript" insertion mode.
Step m_in_head_noscript(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (start_is(tb, kAtomHtml)) return m_in_body(tb);
  if (end_is(tb, kAtomNoscript)) {
    stack_pop(tb);
    tb->mode = kInHead;
    return kDone;
  }
  if (kind == token_stream::kComment) return m_in_head(tb);
  if (kind == token_stream::kStartTag) {
    if (kNoscriptToHead.has(tb->tag)) return m_in_head(tb);
    if (tb->tag == kAtomHead || tb->tag == kAtomNoscript) {
      parse_error(tb);
      return kDone;
    }
  }
  if (kind == token_stream::kEndTag && tb->tag != kAtomBr) {
    parse_error(tb);
    return kDone;
  }
  return in_head_noscript_else(tb);
}

// 13.2.6.4.6 The "after head" insertion mode.
Step m_after_head(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  if (kind == token_stream::kComment) return comment_step(tb, nullptr);
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (kind == token_stream::kStartTag) {
    uint32_t t = tb->tag;
    if (t == kAtomHtml) return m_in_body(tb);
    if (t == kAtomBody) {
      Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
      if (e.status != 0) return Step{e.status, kConsumed};
      tb->frameset_ok = 0;
      tb->mode = kInBody;
      return kDone;
    }
    if (t == kAtomFrameset) {
      Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
      if (e.status != 0) return Step{e.status, kConsumed};
      tb->mode = kInFrameset;
      return kDone;
    }
    if (kToHead.has(t)) {
      parse_error(tb);
      Elem* head = tb->head;
      if (head != nullptr) stack_push(tb, head);
      Step s = m_in_head(tb);
      if (s.status == 0 && head != nullptr) stack_remove(tb, head);
      return s;
    }
    if (t == kAtomHead) {
      parse_error(tb);
      return kDone;
    }
  }
  if (kind == token_stream::kEndTag && !kInHeadPassEnds.has(tb->tag)) {
    parse_error(tb);
    return kDone;
  }
  return after_head_else(tb);
}

}  // namespace tree
