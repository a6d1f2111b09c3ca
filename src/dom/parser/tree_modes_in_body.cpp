// The "in body" insertion mode (WHATWG HTML 13.2.6.4.7), the "text"
// insertion mode (13.2.6.4.8), and the "anything else" rule of in table,
// which processes a token by the in body rules with foster parenting.
#include "dom/parser/tree_internal.h"

namespace tree {

using namespace names;
using node::kNsHtml;
using node::kNsMathml;
using node::kNsSvg;

// ---------------------------------------------------------------------------
// In body
// ---------------------------------------------------------------------------

namespace {

constexpr AtomSet kPlainFormatting =
    make_set({kAtomB, kAtomBig, kAtomCode, kAtomEm, kAtomFont, kAtomI, kAtomS, kAtomSmall,
              kAtomStrike, kAtomStrong, kAtomTt, kAtomU});
constexpr AtomSet kMarkerElems = make_set({kAtomApplet, kAtomMarquee, kAtomObject});
constexpr AtomSet kBodyVoids =
    make_set({kAtomArea, kAtomBr, kAtomEmbed, kAtomImg, kAtomKeygen, kAtomWbr});
constexpr AtomSet kPlainVoids = make_set({kAtomParam, kAtomSource, kAtomTrack});
constexpr AtomSet kBodyIgnored =
    make_set({kAtomCaption, kAtomCol, kAtomColgroup, kAtomFrame, kAtomHead, kAtomTbody, kAtomTd,
              kAtomTfoot, kAtomTh, kAtomThead, kAtomTr});

void p_close_if_in_button_scope(TreeBuilder* tb) {
  if (in_scope(tb, kAtomP, kScopeButton)) p_close(tb);
}

// Reconstructs the active formatting elements; a non-zero status ends the rule.
uint32_t restore(TreeBuilder* tb) {
  return active_restore(tb).status;
}

// Inserts an element for the token and puts it on the list of active
// formatting elements.
Step formatting_insert(TreeBuilder* tb) {
  Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
  if (e.status != 0) return Step{e.status, kConsumed};
  if (e.value != nullptr) active_push(tb, e.value);
  return kDone;
}

Step body_list_item(TreeBuilder* tb) {
  tb->frameset_ok = 0;
  uint32_t t = tb->tag;
  for (uint64_t i = tb->open_count; i-- > 0;) {
    const Node* n = open_at(tb, i);
    if (!node::node_is_elem(n)) continue;
    uint32_t close = 0;
    if (t == kAtomLi) {
      if (node::elem_is(n, kAtomLi)) close = kAtomLi;
    } else {
      if (node::elem_is(n, kAtomDd)) close = kAtomDd;
      if (node::elem_is(n, kAtomDt)) close = kAtomDt;
    }
    if (close != 0) {
      close_element(tb, close, close);
      break;
    }
    uint32_t nm = node::elem_name(n);
    if (is_special(nm, node::elem_ns(n)) &&
        !(node::elem_ns(n) == kNsHtml && (nm == kAtomAddress || nm == kAtomDiv || nm == kAtomP))) {
      break;
    }
  }
  p_close_if_in_button_scope(tb);
  return insert_step(tb);
}

Step body_a(TreeBuilder* tb) {
  int64_t found = active_last_with_names(tb, kAtomA);
  if (found >= 0) {
    Node* a = active_get(tb, static_cast<uint64_t>(found));
    parse_error(tb);
    OkResult r = adoption_agency(tb, kAtomA);
    if (r.status != 0) return Step{r.status, kConsumed};
    if (!r.ok) end_general(tb);
    active_remove(tb, a);
    stack_remove(tb, a);
  }
  if (uint32_t st = restore(tb)) return Step{st, kConsumed};
  return formatting_insert(tb);
}

}  // namespace

Step in_body_start(TreeBuilder* tb) {
  uint32_t t = tb->tag;
  if (t == kAtomHtml) {
    parse_error(tb);
    if (template_on_stack(tb)) return kDone;
    OkResult r = attribute_amend(tb, as_elem(stack_at(tb, 0)));
    return Step{r.status, kConsumed};
  }
  if (kToHead.has(t)) return m_in_head(tb);
  if (t == kAtomBody) {
    parse_error(tb);
    if (tb->open_count < 2 || !node::elem_is(open_at(tb, 1), kAtomBody) || template_on_stack(tb)) {
      return kDone;
    }
    tb->frameset_ok = 0;
    OkResult r = attribute_amend(tb, as_elem(open_at(tb, 1)));
    return Step{r.status, kConsumed};
  }
  if (t == kAtomFrameset) {
    parse_error(tb);
    if (tb->open_count < 2 || !node::elem_is(open_at(tb, 1), kAtomBody) || tb->frameset_ok == 0) {
      return kDone;
    }
    node::kind_remove(open_at(tb, 1));
    while (tb->open_count > 1) stack_pop(tb);
    Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
    if (e.status != 0) return Step{e.status, kConsumed};
    tb->mode = kInFrameset;
    return kDone;
  }
  if (kBlockGroup.has(t)) {
    p_close_if_in_button_scope(tb);
    return insert_step(tb);
  }
  if (kHeadings.has(t)) {
    p_close_if_in_button_scope(tb);
    if (html_in(current(tb), kHeadings)) {
      parse_error(tb);
      stack_pop(tb);
    }
    return insert_step(tb);
  }
  if (t == kAtomPre || t == kAtomListing) {
    p_close_if_in_button_scope(tb);
    Step s = insert_step(tb);
    tb->ignore_lf = 1;
    tb->frameset_ok = 0;
    return s;
  }
  if (t == kAtomForm) {
    if (tb->form != nullptr) {
      parse_error(tb);
      return kDone;
    }
    p_close_if_in_button_scope(tb);
    Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
    if (e.status != 0) return Step{e.status, kConsumed};
    tb->form = e.value;
    return kDone;
  }
  if (t == kAtomLi || t == kAtomDd || t == kAtomDt) return body_list_item(tb);
  if (t == kAtomPlaintext) {
    p_close_if_in_button_scope(tb);
    Step s = insert_step(tb);
    if (s.status != 0) return s;
    request_switch(tb, kStatePlaintext, 0);
    return kDone;
  }
  if (t == kAtomButton) {
    if (in_scope(tb, kAtomButton, kScopeDefault)) {
      parse_error(tb);
      implicit_close(tb, 0);
      stack_pop_to_name(tb, kAtomButton);
    }
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    Step s = insert_step(tb);
    tb->frameset_ok = 0;
    return s;
  }
  if (t == kAtomA) return body_a(tb);
  if (kPlainFormatting.has(t)) {
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    return formatting_insert(tb);
  }
  if (t == kAtomNobr) {
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    if (in_scope(tb, kAtomNobr, kScopeDefault)) {
      parse_error(tb);
      OkResult r = adoption_agency(tb, kAtomNobr);
      if (r.status != 0) return Step{r.status, kConsumed};
      if (!r.ok) end_general(tb);
      if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    }
    return formatting_insert(tb);
  }
  if (kMarkerElems.has(t)) {
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    Step s = insert_step(tb);
    if (s.status != 0) return s;
    active_push_mark(tb);
    tb->frameset_ok = 0;
    return kDone;
  }
  if (t == kAtomTable) {
    if (node::doc_mode(tb->document) != node::kQuirks) p_close_if_in_button_scope(tb);
    Step s = insert_step(tb);
    tb->frameset_ok = 0;
    tb->mode = kInTable;
    return s;
  }
  if (kBodyVoids.has(t)) {
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    Step s = void_step(tb);
    tb->frameset_ok = 0;
    return s;
  }
  if (t == kAtomInput) {
    if (context_is(tb, kAtomSelect)) {
      parse_error(tb);
      return kDone;
    }
    if (in_scope(tb, kAtomSelect, kScopeDefault)) {
      parse_error(tb);
      stack_pop_to_name(tb, kAtomSelect);
    }
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    Step s = void_step(tb);
    if (!tok_type_is(tb, "hidden", 6)) tb->frameset_ok = 0;
    return s;
  }
  if (kPlainVoids.has(t)) return void_step(tb);
  if (t == kAtomHr) {
    p_close_if_in_button_scope(tb);
    if (in_scope(tb, kAtomSelect, kScopeDefault)) {
      implicit_close(tb, 0);
      if (in_scope(tb, kAtomOption, kScopeDefault) || in_scope(tb, kAtomOptgroup, kScopeDefault)) {
        parse_error(tb);
      }
    }
    Step s = void_step(tb);
    tb->frameset_ok = 0;
    return s;
  }
  if (t == kAtomImage) {
    parse_error(tb);
    tb->tag = kAtomImg;
    return kAgain;
  }
  if (t == kAtomTextarea) {
    Step s = insert_step(tb);
    if (s.status != 0) return s;
    tb->ignore_lf = 1;
    tb->frameset_ok = 0;
    tb->original_mode = tb->mode;
    tb->mode = kText;
    request_switch(tb, kStateRcdata, kAtomTextarea);
    return kDone;
  }
  if (t == kAtomXmp) {
    p_close_if_in_button_scope(tb);
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    tb->frameset_ok = 0;
    return raw_text_step(tb, kStateRawtext);
  }
  if (t == kAtomIframe) {
    tb->frameset_ok = 0;
    return raw_text_step(tb, kStateRawtext);
  }
  if (t == kAtomNoembed) return raw_text_step(tb, kStateRawtext);
  if (t == kAtomNoscript && tb->scripting != 0) return raw_text_step(tb, kStateRawtext);
  if (t == kAtomSelect) {
    if (context_is(tb, kAtomSelect)) {
      parse_error(tb);
      return kDone;
    }
    if (in_scope(tb, kAtomSelect, kScopeDefault)) {
      parse_error(tb);
      stack_pop_to_name(tb, kAtomSelect);
      return kDone;
    }
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    Step s = insert_step(tb);
    tb->frameset_ok = 0;
    return s;
  }
  if (t == kAtomOption || t == kAtomOptgroup) {
    if (in_scope(tb, kAtomSelect, kScopeDefault)) {
      if (t == kAtomOption) {
        implicit_close(tb, kAtomOptgroup);
        if (in_scope(tb, kAtomOption, kScopeDefault)) parse_error(tb);
      } else {
        implicit_close(tb, 0);
        if (in_scope(tb, kAtomOption, kScopeDefault) ||
            in_scope(tb, kAtomOptgroup, kScopeDefault)) {
          parse_error(tb);
        }
      }
    } else if (node::elem_is(current(tb), kAtomOption)) {
      stack_pop(tb);
    }
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    return insert_step(tb);
  }
  if (t == kAtomRb || t == kAtomRtc) {
    if (in_scope(tb, kAtomRuby, kScopeDefault)) implicit_close(tb, 0);
    return insert_step(tb);
  }
  if (t == kAtomRp || t == kAtomRt) {
    if (in_scope(tb, kAtomRuby, kScopeDefault)) implicit_close(tb, kAtomRtc);
    return insert_step(tb);
  }
  if (t == kAtomMath || t == kAtomSvg) {
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    Result<Elem> e = t == kAtomMath ? elem_insert_named(tb, kNsMathml, kAtomMath, 2)
                                    : elem_insert_named(tb, kNsSvg, kAtomSvg, 1);
    if (e.status != 0) return Step{e.status, kConsumed};
    if (e.value == nullptr) return kFail;
    if (tok_self_closing(tb)) pop_if_current(tb, e.value);
    return kDone;
  }
  if (kBodyIgnored.has(t)) {
    parse_error(tb);
    return kDone;
  }
  if (uint32_t st = restore(tb)) return Step{st, kConsumed};
  return insert_step(tb);
}

Step end_general(TreeBuilder* tb) {
  uint32_t t = tb->tag;
  for (uint64_t i = tb->open_count; i-- > 0;) {
    Node* n = open_at(tb, i);
    if (!node::node_is_elem(n)) continue;
    if (node::elem_is(n, t)) {
      implicit_close(tb, t);
      if (n != current(tb)) parse_error(tb);
      stack_pop_to(tb, n);
      return kDone;
    }
    if (is_special(node::elem_name(n), node::elem_ns(n))) {
      parse_error(tb);
      return kDone;
    }
  }
  return kDone;
}

Step in_body_end(TreeBuilder* tb) {
  uint32_t t = tb->tag;
  if (t == kAtomBody || t == kAtomHtml) {
    if (!in_scope(tb, kAtomBody, kScopeDefault)) {
      parse_error(tb);
      return kDone;
    }
    tb->mode = kAfterBody;
    return t == kAtomHtml ? kAgain : kDone;
  }
  if (kEndBlockGroup.has(t)) {
    if (!in_scope(tb, t, kScopeDefault)) {
      parse_error(tb);
      return kDone;
    }
    close_element(tb, t, 0);
    return kDone;
  }
  if (t == kAtomForm) {
    Elem* form = tb->form;
    tb->form = nullptr;
    if (form == nullptr || !node_in_scope(tb, form, kScopeDefault)) {
      parse_error(tb);
      return kDone;
    }
    implicit_close(tb, 0);
    if (current(tb) != form) parse_error(tb);
    stack_remove(tb, form);
    return kDone;
  }
  if (t == kAtomP) {
    if (!in_scope(tb, kAtomP, kScopeButton)) {
      parse_error(tb);
      Result<Elem> p = elem_insert_name(tb, kAtomP);
      if (p.status != 0) return Step{p.status, kConsumed};
    }
    p_close(tb);
    return kDone;
  }
  if (t == kAtomLi || t == kAtomDd || t == kAtomDt) {
    if (!in_scope(tb, t, t == kAtomLi ? kScopeListItem : kScopeDefault)) {
      parse_error(tb);
      return kDone;
    }
    close_element(tb, t, t);
    return kDone;
  }
  if (kHeadings.has(t)) {
    bool any = false;
    for (uint32_t h = kAtomH1; h <= kAtomH6 && !any; ++h) any = in_scope(tb, h, kScopeDefault);
    if (!any) {
      parse_error(tb);
      return kDone;
    }
    implicit_close(tb, 0);
    if (!node::elem_is(current(tb), t)) parse_error(tb);
    while (tb->open_count > 0) {
      if (html_in(stack_pop(tb), kHeadings)) break;
    }
    return kDone;
  }
  if (kFormatting.has(t)) {
    OkResult r = adoption_agency(tb, t);
    if (r.status != 0) return Step{r.status, kConsumed};
    if (!r.ok) return end_general(tb);
    return kDone;
  }
  if (kMarkerElems.has(t)) {
    if (!in_scope(tb, t, kScopeDefault)) {
      parse_error(tb);
      return kDone;
    }
    close_element(tb, t, 0);
    active_to_mark_clear(tb);
    return kDone;
  }
  if (t == kAtomBr) {
    parse_error(tb);
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    Step s = void_step(tb);
    tb->frameset_ok = 0;
    return s;
  }
  if (t == kAtomTemplate) return m_in_head(tb);
  return end_general(tb);
}

// 13.2.6.4.7 The "in body" insertion mode: comments, DOCTYPEs, then start
// tags (in_body_start) and end tags (in_body_end).
Step m_in_body(TreeBuilder* tb) {
  switch (tok_kind(tb)) {
    case token_stream::kComment:
      return comment_step(tb, nullptr);
    case token_stream::kDoctype:
      parse_error(tb);
      return kDone;
    case token_stream::kStartTag:
      return in_body_start(tb);
    default:
      return in_body_end(tb);
  }
}

// 13.2.6.4.8 The "text" insertion mode (its character rule is char_html).
Step m_text(TreeBuilder* tb) {
  stack_pop(tb);
  tb->mode = tb->original_mode;
  return kDone;
}

Step table_else(TreeBuilder* tb) {
  parse_error(tb);
  tb->foster = 1;
  Step s = m_in_body(tb);
  if (s.status == 0) tb->foster = 0;
  return s;
}

}  // namespace tree
