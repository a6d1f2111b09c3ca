// Implied end tags and closing (WHATWG HTML 13.2.6.3), clearing the stack
// back to a table context, closing a cell, resetting the insertion mode
// appropriately (13.2.4.1), and the generic raw text and RCDATA element
// parsing algorithm (13.2.6.2), which asks the parse driver to switch the
// tokenizer's state.
#include "dom/parser/tree_internal.h"

namespace tree {

using namespace names;
using node::kNsHtml;

namespace {

constexpr AtomSet kImplied = make_set({kAtomDd, kAtomDt, kAtomLi, kAtomOptgroup, kAtomOption,
                                       kAtomP, kAtomRb, kAtomRp, kAtomRt, kAtomRtc});
constexpr AtomSet kImpliedThorough =
    make_set({kAtomCaption, kAtomColgroup, kAtomDd, kAtomDt, kAtomLi, kAtomOptgroup, kAtomOption,
              kAtomP, kAtomRb, kAtomRp, kAtomRt, kAtomRtc, kAtomTbody, kAtomTd, kAtomTfoot, kAtomTh,
              kAtomThead, kAtomTr});

}  // namespace

// ---------------------------------------------------------------------------
// Implicit closes and mode reset
// ---------------------------------------------------------------------------

void implicit_close(TreeBuilder* tb, uint32_t spare) {
  while (tb->open_count > 0) {
    const Node* n = current(tb);
    if (!html_in(n, kImplied) || node::elem_name(n) == spare) return;
    stack_pop(tb);
  }
}

void implicit_close_thorough(TreeBuilder* tb) {
  while (tb->open_count > 0 && html_in(current(tb), kImpliedThorough)) stack_pop(tb);
}

void close_element(TreeBuilder* tb, uint32_t name, uint32_t spare) {
  implicit_close(tb, spare);
  if (!node::elem_is(current(tb), name)) parse_error(tb);
  stack_pop_to_name(tb, name);
}

void p_close(TreeBuilder* tb) {
  close_element(tb, kAtomP, kAtomP);
}

namespace {

void clear_back_to(TreeBuilder* tb, const AtomSet& stops) {
  while (tb->open_count > 0 && !html_in(current(tb), stops)) stack_pop(tb);
}

constexpr AtomSet kTableContext = make_set({kAtomTable, kAtomTemplate, kAtomHtml});
constexpr AtomSet kBodyContext =
    make_set({kAtomTbody, kAtomTfoot, kAtomThead, kAtomTemplate, kAtomHtml});
constexpr AtomSet kRowContext = make_set({kAtomTr, kAtomTemplate, kAtomHtml});
constexpr AtomSet kCells = make_set({kAtomTd, kAtomTh});

}  // namespace

void stack_to_table_context(TreeBuilder* tb) {
  clear_back_to(tb, kTableContext);
}
void stack_to_body_context(TreeBuilder* tb) {
  clear_back_to(tb, kBodyContext);
}
void stack_to_line_context(TreeBuilder* tb) {
  clear_back_to(tb, kRowContext);
}

void cell_close(TreeBuilder* tb) {
  implicit_close(tb, 0);
  if (!html_in(current(tb), kCells)) parse_error(tb);
  while (tb->open_count > 0) {
    if (html_in(stack_pop(tb), kCells)) break;
  }
  active_to_mark_clear(tb);
  tb->mode = kInRow;
}

// Resets the insertion mode appropriately (13.2.4.1).
void insert_mode_reset(TreeBuilder* tb) {
  for (uint64_t i = tb->open_count; i-- > 0;) {
    bool last = i == 0;
    const Node* n = open_at(tb, i);
    if (last && tb->fragment != 0) n = tb->context;
    if (html_elem(n)) {
      switch (node::elem_name(n)) {
        case kAtomTd:
        case kAtomTh:
          if (!last) {
            tb->mode = kInCell;
            return;
          }
          break;
        case kAtomTr:
          tb->mode = kInRow;
          return;
        case kAtomTbody:
        case kAtomThead:
        case kAtomTfoot:
          tb->mode = kInTableBody;
          return;
        case kAtomCaption:
          tb->mode = kInCaption;
          return;
        case kAtomColgroup:
          tb->mode = kInColumnGroup;
          return;
        case kAtomTable:
          tb->mode = kInTable;
          return;
        case kAtomTemplate:
          tb->mode = template_mode_top(tb);
          return;
        case kAtomHead:
          if (!last) {
            tb->mode = kInHead;
            return;
          }
          break;
        case kAtomBody:
          tb->mode = kInBody;
          return;
        case kAtomFrameset:
          tb->mode = kInFrameset;
          return;
        case kAtomHtml:
          tb->mode = tb->head == nullptr ? kBeforeHead : kAfterHead;
          return;
        default:
          break;
      }
    }
    if (last) {
      tb->mode = kInBody;
      return;
    }
  }
  tb->mode = kInBody;
}

void request_switch(TreeBuilder* tb, uint32_t state, uint32_t tag_name) {
  tb->switch_state = state;
  tb->switch_pos = token_stream::stream_pos(tb->reader);
  tb->switch_tag.len = 0;
  if (tag_name != 0) names_after_cpbuf(tb->names, tag_name, &tb->switch_tag);
}

OkResult raw_text_elem(TreeBuilder* tb, uint32_t state) {
  Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
  if (e.status != 0) return OkResult{e.status, false};
  if (e.value == nullptr) return OkResult{0, false};
  tb->original_mode = tb->mode;
  tb->mode = kText;
  request_switch(tb, state, tb->tag);
  return OkResult{0, true};
}

bool tok_is_start(const TreeBuilder* tb) {
  return tok_kind(tb) == token_stream::kStartTag;
}
bool tok_is_end(const TreeBuilder* tb) {
  return tok_kind(tb) == token_stream::kEndTag;
}
bool tok_self_closing(const TreeBuilder* tb) {
  return (tb->reader->flags & token_stream::kFlagSelfClosing) != 0;
}

bool list_hit(const char* list, uint64_t n, const Chain* c, bool exact) {
  uint64_t i = 0;
  while (i < n) {
    uint64_t start = i;
    while (i < n && list[i] != '|') ++i;
    uint64_t len = i - start;
    if (i < n) ++i;  // the separator
    if (len == 0) continue;
    if (exact && node::chain_len(c) != len) continue;
    if (node::chain_starts_ascii_small(c, list + start, len)) return true;
  }
  return false;
}

}  // namespace tree
