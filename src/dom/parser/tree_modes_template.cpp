// The template, after-body and frameset insertion modes (WHATWG HTML
// 13.2.6.4.16-13.2.6.4.21): in template, after body, in frameset, after
// frameset, after after body and after after frameset.
#include "dom/parser/tree_internal.h"

namespace tree {

using namespace names;

// ---------------------------------------------------------------------------
// Template, after-body and frameset modes
// ---------------------------------------------------------------------------

namespace {

Step template_switch(TreeBuilder* tb, uint32_t mode) {
  template_mode_pop(tb);
  template_mode_push(tb, mode);
  tb->mode = mode;
  return kAgain;
}

constexpr AtomSet kTemplateTableStarts =
    make_set({kAtomCaption, kAtomColgroup, kAtomTbody, kAtomTfoot, kAtomThead});

}  // namespace

// 13.2.6.4.16 The "in template" insertion mode.
Step m_in_template(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  uint32_t t = tb->tag;
  if (kind == token_stream::kComment || kind == token_stream::kDoctype) return m_in_body(tb);
  if (kind == token_stream::kStartTag) {
    if (kToHead.has(t)) return m_in_head(tb);
    if (kTemplateTableStarts.has(t)) return template_switch(tb, kInTable);
    if (t == kAtomCol) return template_switch(tb, kInColumnGroup);
    if (t == kAtomTr) return template_switch(tb, kInTableBody);
    if (t == kAtomTd || t == kAtomTh) return template_switch(tb, kInRow);
    return template_switch(tb, kInBody);
  }
  if (kind == token_stream::kEndTag && t == kAtomTemplate) return m_in_head(tb);
  parse_error(tb);
  return kDone;
}

// 13.2.6.4.17 The "after body" insertion mode.
Step m_after_body(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  if (kind == token_stream::kComment) return comment_step(tb, stack_at(tb, 0));
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (start_is(tb, kAtomHtml)) return m_in_body(tb);
  if (end_is(tb, kAtomHtml)) {
    if (tb->fragment != 0) {
      parse_error(tb);
    } else {
      tb->mode = kAfterAfterBody;
    }
    return kDone;
  }
  parse_error(tb);
  tb->mode = kInBody;
  return kAgain;
}

// 13.2.6.4.18 The "in frameset" insertion mode.
Step m_in_frameset(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  uint32_t t = tb->tag;
  if (kind == token_stream::kComment) return comment_step(tb, nullptr);
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (kind == token_stream::kStartTag) {
    if (t == kAtomHtml) return m_in_body(tb);
    if (t == kAtomFrameset) return insert_step(tb);
    if (t == kAtomFrame) return void_step(tb);
    if (t == kAtomNoframes) return m_in_head(tb);
  }
  if (kind == token_stream::kEndTag && t == kAtomFrameset) {
    if (node::elem_is(current(tb), kAtomHtml)) {
      parse_error(tb);
      return kDone;
    }
    stack_pop(tb);
    if (!node::elem_is(current(tb), kAtomFrameset)) tb->mode = kAfterFrameset;
    return kDone;
  }
  parse_error(tb);
  return kDone;
}

// 13.2.6.4.19 The "after frameset" insertion mode.
Step m_after_frameset(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  if (kind == token_stream::kComment) return comment_step(tb, nullptr);
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (start_is(tb, kAtomHtml)) return m_in_body(tb);
  if (end_is(tb, kAtomHtml)) {
    tb->mode = kAfterAfterFrameset;
    return kDone;
  }
  if (start_is(tb, kAtomNoframes)) return m_in_head(tb);
  parse_error(tb);
  return kDone;
}

// 13.2.6.4.20 The "after after body" insertion mode.
Step m_after_after_body(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  if (kind == token_stream::kComment) return comment_step(tb, tb->document);
  if (kind == token_stream::kDoctype || start_is(tb, kAtomHtml)) return m_in_body(tb);
  parse_error(tb);
  tb->mode = kInBody;
  return kAgain;
}

// 13.2.6.4.21 The "after after frameset" insertion mode.
Step m_after_after_frameset(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  if (kind == token_stream::kComment) return comment_step(tb, tb->document);
  if (kind == token_stream::kDoctype || start_is(tb, kAtomHtml)) return m_in_body(tb);
  if (start_is(tb, kAtomNoframes)) return m_in_head(tb);
  parse_error(tb);
  return kDone;
}

}  // namespace tree
