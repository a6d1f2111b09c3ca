// The table insertion modes (WHATWG HTML 13.2.6.4.9-13.2.6.4.15): in table,
// in caption, in column group, in table body, in row and in cell (in table
// text is the pending table text of tree_insert.cpp).
#include "dom/parser/tree_internal.h"

namespace tree {

using namespace names;
using node::kNsHtml;

// ---------------------------------------------------------------------------
// Table modes
// ---------------------------------------------------------------------------

namespace {

constexpr AtomSet kTableIgnoredEnds =
    make_set({kAtomBody, kAtomCaption, kAtomCol, kAtomColgroup, kAtomHtml, kAtomTbody, kAtomTd,
              kAtomTfoot, kAtomTh, kAtomThead, kAtomTr});
constexpr AtomSet kSections = make_set({kAtomTbody, kAtomTfoot, kAtomThead});
constexpr AtomSet kCaptionCloseStarts =
    make_set({kAtomCaption, kAtomCol, kAtomColgroup, kAtomTbody, kAtomTd, kAtomTfoot, kAtomTh,
              kAtomThead, kAtomTr});
constexpr AtomSet kCaptionIgnoredEnds =
    make_set({kAtomBody, kAtomCol, kAtomColgroup, kAtomHtml, kAtomTbody, kAtomTd, kAtomTfoot,
              kAtomTh, kAtomThead, kAtomTr});
constexpr AtomSet kBodyLeaveStarts =
    make_set({kAtomCaption, kAtomCol, kAtomColgroup, kAtomTbody, kAtomTfoot, kAtomThead});
constexpr AtomSet kBodyIgnoredEnds = make_set(
    {kAtomBody, kAtomCaption, kAtomCol, kAtomColgroup, kAtomHtml, kAtomTd, kAtomTh, kAtomTr});
constexpr AtomSet kRowLeaveStarts =
    make_set({kAtomCaption, kAtomCol, kAtomColgroup, kAtomTbody, kAtomTfoot, kAtomThead, kAtomTr});
constexpr AtomSet kRowIgnoredEnds =
    make_set({kAtomBody, kAtomCaption, kAtomCol, kAtomColgroup, kAtomHtml, kAtomTd, kAtomTh});
constexpr AtomSet kCellIgnoredEnds =
    make_set({kAtomBody, kAtomCaption, kAtomCol, kAtomColgroup, kAtomHtml});
constexpr AtomSet kCellCloseEnds =
    make_set({kAtomTable, kAtomTbody, kAtomTfoot, kAtomThead, kAtomTr});

Step name_insert_step(TreeBuilder* tb, uint32_t name, uint32_t mode) {
  Result<Elem> e = elem_insert_name(tb, name);
  if (e.status != 0) return Step{e.status, kConsumed};
  tb->mode = mode;
  return kAgain;
}

}  // namespace

// 13.2.6.4.9 The "in table" insertion mode (13.2.6.4.10 "in table text" is
// the pending table text: char_html and tt_flush).
Step m_in_table(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  uint32_t t = tb->tag;
  if (kind == token_stream::kComment) return comment_step(tb, nullptr);
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (kind == token_stream::kStartTag) {
    if (t == kAtomCaption) {
      stack_to_table_context(tb);
      active_push_mark(tb);
      Step s = insert_step(tb);
      tb->mode = kInCaption;
      return s;
    }
    if (t == kAtomColgroup) {
      stack_to_table_context(tb);
      Step s = insert_step(tb);
      tb->mode = kInColumnGroup;
      return s;
    }
    if (t == kAtomCol) {
      stack_to_table_context(tb);
      return name_insert_step(tb, kAtomColgroup, kInColumnGroup);
    }
    if (kSections.has(t)) {
      stack_to_table_context(tb);
      Step s = insert_step(tb);
      tb->mode = kInTableBody;
      return s;
    }
    if (t == kAtomTd || t == kAtomTh || t == kAtomTr) {
      stack_to_table_context(tb);
      return name_insert_step(tb, kAtomTbody, kInTableBody);
    }
    if (t == kAtomTable) {
      parse_error(tb);
      if (!in_scope(tb, kAtomTable, kScopeTable)) return kDone;
      stack_pop_to_name(tb, kAtomTable);
      insert_mode_reset(tb);
      return kAgain;
    }
    if (t == kAtomStyle || t == kAtomScript || t == kAtomTemplate) return m_in_head(tb);
    if (t == kAtomInput) {
      if (has_type_attr(tb) && tok_type_is(tb, "hidden", 6)) {
        parse_error(tb);
        return void_step(tb);
      }
      return table_else(tb);
    }
    if (t == kAtomForm) {
      parse_error(tb);
      if (tb->form != nullptr) return kDone;
      Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
      if (e.status != 0) return Step{e.status, kConsumed};
      tb->form = e.value;
      pop_if_current(tb, e.value);
      return kDone;
    }
    return table_else(tb);
  }
  if (kind == token_stream::kEndTag) {
    if (t == kAtomTable) {
      if (!in_scope(tb, kAtomTable, kScopeTable)) {
        parse_error(tb);
        return kDone;
      }
      stack_pop_to_name(tb, kAtomTable);
      insert_mode_reset(tb);
      return kDone;
    }
    if (kTableIgnoredEnds.has(t)) {
      parse_error(tb);
      return kDone;
    }
    if (t == kAtomTemplate) return m_in_head(tb);
  }
  return table_else(tb);
}

Step in_column_group_else(TreeBuilder* tb) {
  if (node::elem_is(current(tb), kAtomColgroup)) {
    stack_pop(tb);
    tb->mode = kInTable;
    return kAgain;
  }
  parse_error(tb);
  return kDone;
}

bool caption_close(TreeBuilder* tb) {
  if (!in_scope(tb, kAtomCaption, kScopeTable)) {
    parse_error(tb);
    return false;
  }
  close_element(tb, kAtomCaption, 0);
  active_to_mark_clear(tb);
  tb->mode = kInTable;
  return true;
}

// 13.2.6.4.11 The "in caption" insertion mode.
Step m_in_caption(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  uint32_t t = tb->tag;
  if (kind == token_stream::kEndTag && t == kAtomCaption) {
    caption_close(tb);
    return kDone;
  }
  if ((kind == token_stream::kStartTag && kCaptionCloseStarts.has(t)) ||
      (kind == token_stream::kEndTag && t == kAtomTable)) {
    parse_error(tb);
    return caption_close(tb) ? kAgain : kDone;
  }
  if (kind == token_stream::kEndTag && kCaptionIgnoredEnds.has(t)) {
    parse_error(tb);
    return kDone;
  }
  return m_in_body(tb);
}

// 13.2.6.4.12 The "in column group" insertion mode.
Step m_in_colgroup(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  uint32_t t = tb->tag;
  if (kind == token_stream::kComment) return comment_step(tb, nullptr);
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (kind == token_stream::kStartTag) {
    if (t == kAtomHtml) return m_in_body(tb);
    if (t == kAtomCol) return void_step(tb);
    if (t == kAtomTemplate) return m_in_head(tb);
  }
  if (kind == token_stream::kEndTag) {
    if (t == kAtomTemplate) return m_in_head(tb);
    if (t == kAtomColgroup) {
      if (node::elem_is(current(tb), kAtomColgroup)) {
        stack_pop(tb);
        tb->mode = kInTable;
      } else {
        parse_error(tb);
      }
      return kDone;
    }
    if (t == kAtomCol) {
      parse_error(tb);
      return kDone;
    }
  }
  return in_column_group_else(tb);
}

// 13.2.6.4.13 The "in table body" insertion mode.
Step m_in_table_body(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  uint32_t t = tb->tag;
  if (kind == token_stream::kStartTag) {
    if (t == kAtomTr) {
      stack_to_body_context(tb);
      Step s = insert_step(tb);
      tb->mode = kInRow;
      return s;
    }
    if (t == kAtomTd || t == kAtomTh) {
      parse_error(tb);
      stack_to_body_context(tb);
      return name_insert_step(tb, kAtomTr, kInRow);
    }
  }
  if ((kind == token_stream::kStartTag && kBodyLeaveStarts.has(t)) ||
      (kind == token_stream::kEndTag && t == kAtomTable)) {
    if (!in_scope(tb, kAtomTbody, kScopeTable) && !in_scope(tb, kAtomThead, kScopeTable) &&
        !in_scope(tb, kAtomTfoot, kScopeTable)) {
      parse_error(tb);
      return kDone;
    }
    stack_to_body_context(tb);
    stack_pop(tb);
    tb->mode = kInTable;
    return kAgain;
  }
  if (kind == token_stream::kEndTag) {
    if (kSections.has(t)) {
      if (!in_scope(tb, t, kScopeTable)) {
        parse_error(tb);
        return kDone;
      }
      stack_to_body_context(tb);
      stack_pop(tb);
      tb->mode = kInTable;
      return kDone;
    }
    if (kBodyIgnoredEnds.has(t)) {
      parse_error(tb);
      return kDone;
    }
  }
  return m_in_table(tb);
}

namespace {

// The end tag tr: without a tr in table scope a parse error and false;
// otherwise the row is popped and the mode goes back to in table body.
bool row_close(TreeBuilder* tb) {
  if (!in_scope(tb, kAtomTr, kScopeTable)) {
    parse_error(tb);
    return false;
  }
  stack_to_line_context(tb);
  stack_pop(tb);
  tb->mode = kInTableBody;
  return true;
}

}  // namespace

// 13.2.6.4.14 The "in row" insertion mode.
Step m_in_row(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  uint32_t t = tb->tag;
  if (kind == token_stream::kStartTag && (t == kAtomTd || t == kAtomTh)) {
    stack_to_line_context(tb);
    Step s = insert_step(tb);
    if (s.status != 0) return s;
    tb->mode = kInCell;
    active_push_mark(tb);
    return kDone;
  }
  if ((kind == token_stream::kStartTag && kRowLeaveStarts.has(t)) ||
      (kind == token_stream::kEndTag && t == kAtomTable)) {
    return row_close(tb) ? kAgain : kDone;
  }
  if (kind == token_stream::kEndTag) {
    if (t == kAtomTr) {
      row_close(tb);
      return kDone;
    }
    if (kSections.has(t)) {
      if (!in_scope(tb, t, kScopeTable)) {
        parse_error(tb);
        return kDone;
      }
      if (!in_scope(tb, kAtomTr, kScopeTable)) return kDone;
      row_close(tb);
      return kAgain;
    }
    if (kRowIgnoredEnds.has(t)) {
      parse_error(tb);
      return kDone;
    }
  }
  return m_in_table(tb);
}

// 13.2.6.4.15 The "in cell" insertion mode.
Step m_in_cell(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  uint32_t t = tb->tag;
  if (kind == token_stream::kEndTag) {
    if (t == kAtomTd || t == kAtomTh) {
      if (!in_scope(tb, t, kScopeTable)) {
        parse_error(tb);
        return kDone;
      }
      close_element(tb, t, 0);
      active_to_mark_clear(tb);
      tb->mode = kInRow;
      return kDone;
    }
    if (kCellIgnoredEnds.has(t)) {
      parse_error(tb);
      return kDone;
    }
    if (kCellCloseEnds.has(t)) {
      if (!in_scope(tb, t, kScopeTable)) {
        parse_error(tb);
        return kDone;
      }
      cell_close(tb);
      return kAgain;
    }
  }
  if (kind == token_stream::kStartTag && kCaptionCloseStarts.has(t)) {
    if (cell_in_table_scope(tb)) {
      cell_close(tb);
      return kAgain;
    }
    parse_error(tb);
    return kDone;
  }
  return m_in_body(tb);
}

}  // namespace tree
