// Inserting nodes (WHATWG HTML 13.2.6.1 "Creating and inserting nodes"): the
// appropriate place with foster parenting, elements made for tokens,
// characters, comments and processing instructions; and the character rules
// of the insertion modes, including the pending table text.
#include "dom/parser/tree_internal.h"

namespace tree {

using namespace names;
using node::Attr;
using node::kNsHtml;
using token_stream::TokenStream;

// ---------------------------------------------------------------------------
// The appropriate place for inserting a node
// ---------------------------------------------------------------------------

namespace {

constexpr AtomSet kFosterTargets =
    make_set({kAtomTable, kAtomTbody, kAtomTfoot, kAtomThead, kAtomTr});

}  // namespace

void pop_if_current(TreeBuilder* tb, const Node* n) {
  if (n != nullptr && current(tb) == n) stack_pop(tb);
}

void insert_at_site(TreeBuilder* tb, Node* n) {
  Site s = matching_site(tb, nullptr);
  if (s.parent != nullptr) node::kind_insert_before(s.parent, n, s.before);
}

Site site_through_template(Site s) {
  if (node::elem_is(s.parent, kAtomTemplate)) {
    if (node::Fragment* f = node::elem_content_read(s.parent)) return Site{f, nullptr};
  }
  return s;
}

// The appropriate place for inserting a node (13.2.6.1).
Site matching_site(const TreeBuilder* tb, Node* override_target) {
  Node* target = override_target != nullptr ? override_target : current(tb);
  Site s{target, nullptr};
  if (tb->foster != 0 && html_in(target, kFosterTargets)) {
    uint64_t table_i = kNone;
    uint64_t template_i = kNone;
    for (uint64_t i = tb->open_count; i-- > 0;) {
      const Node* n = open_at(tb, i);
      if (table_i == kNone && node::elem_is(n, kAtomTable)) table_i = i;
      if (template_i == kNone && node::elem_is(n, kAtomTemplate)) template_i = i;
      if (table_i != kNone && template_i != kNone) break;
    }
    if (template_i != kNone && (table_i == kNone || template_i > table_i)) {
      s.parent = open_at(tb, template_i);
    } else if (table_i == kNone) {
      s.parent = tb->open_count > 0 ? open_at(tb, 0) : nullptr;
    } else {
      Node* table = open_at(tb, table_i);
      if (table->parent.get() != nullptr) return Site{table->parent.get(), table};
      s.parent = table_i > 0 ? open_at(tb, table_i - 1) : nullptr;
    }
  }
  return site_through_template(s);
}

// ---------------------------------------------------------------------------
// Insertion of nodes
// ---------------------------------------------------------------------------

Result<Chain> chain_out_stream(const TreeBuilder* tb, uint64_t offset) {
  Result<Chain> c = node::chain_new();
  if (c.status != 0) return Result<Chain>{c.status, nullptr};
  const TokenStream* r = tb->reader;
  uint64_t n = string_len(r, offset);
  if (n == 0) return c;
  uint32_t st;
  if (const uint32_t* p = string_ptr(r, offset, n)) {
    st = node::chain_push_raw(c.value, p, n);
  } else {
    st = 0;
    for (uint64_t i = 0; i < n && st == 0; ++i) {
      st = node::chain_push(c.value, token_stream::chain_cp(r, offset, i));
    }
  }
  if (st != 0) return Result<Chain>{st, nullptr};
  return c;
}

OkResult attribute_take(TreeBuilder* tb, Elem* e, uint32_t adjust) {
  OkResult out{0, true};
  each_attr(tb, [&](uint64_t name_off, uint64_t value_off) {
    uint32_t name = intern_string(tb, name_off);
    if (name == 0) {
      out = OkResult{0, false};
      return false;
    }
    Result<Chain> value = chain_out_stream(tb, value_off);
    if (value.status != 0) {
      out = OkResult{value.status, false};
      return false;
    }
    uint32_t ns = 0;
    uint32_t prefix = 0;
    if (adjust == 1) name = foreign::svg_attr_fix(&tb->adjust, name);
    if (adjust == 2) name = foreign::math_attr_fix(&tb->adjust, name);
    if (adjust == 1 || adjust == 2) {
      uint64_t i = foreign::foreign_attr_find(&tb->adjust, name);
      if (i != foreign::kNotFound) {
        name = foreign::foreign_attr_local(&tb->adjust, i);
        ns = foreign::foreign_attr_ns(&tb->adjust, i);
        prefix = foreign::foreign_attr_prefix(&tb->adjust, i);
      }
    }
    OkResult set = node::attr_set_full(e, name, ns, prefix, value.value);
    if (set.status != 0) {
      out = OkResult{set.status, false};
      return false;
    }
    if (!set.ok) parse_error(tb);
    return true;
  });
  return out;
}

Result<Elem> elem_named_for_token(TreeBuilder* tb, uint32_t ns, uint32_t name, uint32_t adjust) {
  Result<Elem> e = node::elem_new(name, ns);
  if (e.status != 0) return Result<Elem>{e.status, nullptr};
  if (tok_kind(tb) == token_stream::kStartTag) {
    OkResult a = attribute_take(tb, e.value, adjust);
    if (a.status != 0) return Result<Elem>{a.status, nullptr};
    if (!a.ok) return Result<Elem>{0, nullptr};
  }
  return e;
}

Result<Elem> elem_for_token(TreeBuilder* tb, uint32_t ns) {
  return elem_named_for_token(tb, ns, tb->tag, 0);
}

Result<Elem> elem_clone(Elem* e) {
  Result<Elem> c = node::elem_new(e->name, e->ns);
  if (c.status != 0) return Result<Elem>{c.status, nullptr};
  for (Attr* a = e->first_attribute.get(); a != nullptr; a = a->next.get()) {
    OkResult s = node::attr_set_full(c.value, a->name, a->ns, 0, a->value.get());
    if (s.status != 0) return Result<Elem>{s.status, nullptr};
  }
  return c;
}

Result<Elem> elem_insert_named(TreeBuilder* tb, uint32_t ns, uint32_t name, uint32_t adjust) {
  Result<Elem> e = elem_named_for_token(tb, ns, name, adjust);
  if (e.status != 0 || e.value == nullptr) return e;
  insert_at_site(tb, e.value);
  stack_push(tb, e.value);
  return e;
}

Result<Elem> elem_insert_name(TreeBuilder* tb, uint32_t name) {
  Result<Elem> e = node::elem_new(name, kNsHtml);
  if (e.status != 0) return Result<Elem>{e.status, nullptr};
  insert_at_site(tb, e.value);
  stack_push(tb, e.value);
  return e;
}

void node_insert(TreeBuilder* tb, Node* n) {
  insert_at_site(tb, n);
}

OkResult empty_elem(TreeBuilder* tb) {
  Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
  if (e.status != 0) return OkResult{e.status, false};
  if (e.value == nullptr) return OkResult{0, false};
  // Only the element itself is popped: when the stack was full it was never
  // pushed, and popping would take its parent off instead.
  pop_if_current(tb, e.value);
  return OkResult{0, true};
}

OkResult char_insert(TreeBuilder* tb, uint32_t c) {
  Site s = matching_site(tb, nullptr);
  if (s.parent == nullptr) return OkResult{0, false};
  if (s.parent->kind == node::kDocument) return OkResult{0, true};
  Node* prev = s.before != nullptr ? s.before->previous_sibling.get() : s.parent->last_child.get();
  if (prev != nullptr && prev->kind == node::kText) {
    auto* t = static_cast<node::Text*>(prev);
    if (t->data.get() == nullptr) {
      Result<Chain> fresh = node::chain_new();
      if (fresh.status != 0) return OkResult{fresh.status, false};
      t->data = fresh.value;
    }
    uint32_t st = node::chain_push(t->data.get(), c);
    return OkResult{st, st == 0};
  }
  Result<Chain> data = node::chain_new();
  if (data.status != 0) return OkResult{data.status, false};
  uint32_t st = node::chain_push(data.value, c);
  if (st != 0) return OkResult{st, false};
  Result<node::Text> t = node::text_new(data.value);
  if (t.status != 0) return OkResult{t.status, false};
  node::kind_insert_before(s.parent, t.value, s.before);
  return OkResult{0, true};
}

namespace {

void place(TreeBuilder* tb, Node* parent, Node* n) {
  if (parent != nullptr) {
    node::append_child(parent, n);
  } else {
    insert_at_site(tb, n);
  }
}

}  // namespace

OkResult comment_insert(TreeBuilder* tb, Node* parent) {
  Result<Chain> data = chain_out_stream(tb, token_stream::stream_data(tb->reader));
  if (data.status != 0) return OkResult{data.status, false};
  Result<node::Comment> c = node::comment_new(data.value);
  if (c.status != 0) return OkResult{c.status, false};
  place(tb, parent, c.value);
  return OkResult{0, true};
}

OkResult pi_insert(TreeBuilder* tb, Node* parent) {
  const TokenStream* r = tb->reader;
  uint64_t off = token_stream::stream_data(r);
  uint64_t n = string_len(r, off);
  uint64_t split = n;
  for (uint64_t i = 0; i < n; ++i) {
    if (token_stream::chain_cp(r, off, i) == 0) {
      split = i;
      break;
    }
  }
  Result<Chain> target = node::chain_new();
  if (target.status != 0) return OkResult{target.status, false};
  Result<Chain> data = node::chain_new();
  if (data.status != 0) return OkResult{data.status, false};
  for (uint64_t i = 0; i < n; ++i) {
    if (i == split) continue;
    uint32_t st =
        node::chain_push(i < split ? target.value : data.value, token_stream::chain_cp(r, off, i));
    if (st != 0) return OkResult{st, false};
  }
  Result<node::Pi> p = node::pi_new(target.value, data.value);
  if (p.status != 0) return OkResult{p.status, false};
  place(tb, parent, p.value);
  return OkResult{0, true};
}

OkResult comment_or_pi_insert(TreeBuilder* tb, Node* parent) {
  if ((tb->reader->flags & token_stream::kFlagPi) != 0) return pi_insert(tb, parent);
  return comment_insert(tb, parent);
}

OkResult attribute_amend(TreeBuilder* tb, Elem* e) {
  if (e == nullptr) return OkResult{0, true};
  OkResult out{0, true};
  each_attr(tb, [&](uint64_t name_off, uint64_t value_off) {
    uint32_t name = intern_string(tb, name_off);
    // A name that cannot be interned is passed over: no node can carry it.
    if (name == 0 || node::attr_find(e, name, 0) != nullptr) return true;
    Result<Chain> value = chain_out_stream(tb, value_off);
    if (value.status != 0) {
      out = OkResult{value.status, false};
      return false;
    }
    OkResult set = node::attr_set_full(e, name, 0, 0, value.value);
    if (set.status != 0) {
      out = OkResult{set.status, false};
      return false;
    }
    return true;
  });
  return out;
}

bool tok_type_is(const TreeBuilder* tb, const char* lower, uint64_t n) {
  bool result = false;
  const TokenStream* r = tb->reader;
  each_attr(tb, [&](uint64_t name_off, uint64_t value_off) {
    if (!string_is(r, name_off, "type", 4)) return true;
    if (token_stream::chain_length(r, value_off) == n) {
      result = true;
      for (uint64_t i = 0; i < n; ++i) {
        if (node::ascii_small(token_stream::chain_cp(r, value_off, i)) !=
            static_cast<uint8_t>(lower[i])) {
          result = false;
          break;
        }
      }
    }
    return false;  // only the first "type" attribute counts
  });
  return result;
}

bool has_type_attr(const TreeBuilder* tb) {
  bool found = false;
  const TokenStream* r = tb->reader;
  each_attr(tb, [&](uint64_t name_off, uint64_t) {
    if (string_is(r, name_off, "type", 4)) found = true;
    return !found;
  });
  return found;
}

Step char_in_body(TreeBuilder* tb, uint32_t c) {
  if (c == 0) {
    parse_error(tb);
    return kDone;
  }
  OkResult r = active_restore(tb);
  if (r.status != 0) return Step{r.status, kConsumed};
  OkResult ins = char_insert(tb, c);
  if (ins.status != 0) return Step{ins.status, kConsumed};
  if (!ins.ok) return kFail;
  if (!is_whitespace(c)) tb->frameset_ok = 0;
  return kDone;
}

Step char_html(TreeBuilder* tb, uint32_t c) {
  bool ws = is_whitespace(c);
  switch (tb->mode) {
    case kInitial:
      return ws ? kDone : initial_else(tb);
    case kBeforeHtml:
      return ws ? kDone : before_html_else(tb);
    case kBeforeHead:
      return ws ? kDone : before_head_else(tb);
    case kInHead:
    case kInHeadNoscript:
    case kAfterHead:
    case kInColumnGroup:
    case kInFrameset:
    case kAfterFrameset:
    case kAfterAfterFrameset:
      if (ws) {
        OkResult r = char_insert(tb, c);
        return Step{r.status, kConsumed};
      }
      switch (tb->mode) {
        case kInHead:
          return in_head_else(tb);
        case kInHeadNoscript:
          return in_head_noscript_else(tb);
        case kAfterHead:
          return after_head_else(tb);
        case kInColumnGroup:
          return in_column_group_else(tb);
        default:
          parse_error(tb);
          return kDone;
      }
    case kInBody:
    case kInCaption:
    case kInCell:
    case kInTemplate:
      return char_in_body(tb, c);
    case kText: {
      OkResult r = char_insert(tb, c);
      if (r.status != 0) return Step{r.status, kConsumed};
      return r.ok ? kDone : kFail;
    }
    case kInTable:
    case kInTableBody:
    case kInRow: {
      if (html_in(current(tb), kFosterTargets)) {
        Result<Chain> p = node::chain_new();
        if (p.status != 0) return Step{p.status, kConsumed};
        tb->pending = p.value;
        tb->pending_ws = 1;
        tb->original_mode = tb->mode;
        tb->mode = kInTableText;
        return kAgain;
      }
      parse_error(tb);
      tb->foster = 1;
      Step s = char_in_body(tb, c);
      tb->foster = 0;
      return s;
    }
    case kInTableText: {
      if (!ws) {
        if (c == 0) {
          parse_error(tb);
          return kDone;
        }
        tb->pending_ws = 0;
      }
      if (tb->pending == nullptr) {
        Result<Chain> p = node::chain_new();
        if (p.status != 0) return Step{p.status, kConsumed};
        tb->pending = p.value;
      }
      uint32_t st = node::chain_push(tb->pending, c);
      return Step{st, kConsumed};
    }
    case kAfterBody:
    case kAfterAfterBody:
      if (ws) return char_in_body(tb, c);
      parse_error(tb);
      tb->mode = kInBody;
      return kAgain;
    default:
      return kDone;
  }
}

OkResult tt_flush(TreeBuilder* tb) {
  Chain* c = tb->pending;
  tb->pending = nullptr;
  if (c == nullptr) {
    tb->mode = tb->original_mode;
    return OkResult{0, true};
  }
  node::ChainReader rd;
  node::run_start(&rd, c);
  uint64_t n = node::chain_len(c);
  if (tb->pending_ws != 0) {
    for (uint64_t i = 0; i < n; ++i) {
      OkResult r = char_insert(tb, node::run_char(&rd));
      if (r.status != 0 || !r.ok) return OkResult{r.status, false};
    }
  } else {
    parse_error(tb);
    tb->foster = 1;
    for (uint64_t i = 0; i < n; ++i) {
      Step s = char_in_body(tb, node::run_char(&rd));
      if (s.status != 0) return OkResult{s.status, false};
    }
    tb->foster = 0;
  }
  tb->mode = tb->original_mode;
  return OkResult{0, true};
}

}  // namespace tree
