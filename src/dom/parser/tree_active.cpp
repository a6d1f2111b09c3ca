// The list of active formatting elements (WHATWG HTML 13.2.4.4): the Noah's
// Ark clause, markers, reconstruction, clearing to the last marker, and the
// adoption agency algorithm of the "in body" insertion mode (13.2.6.4.7).
#include "dom/parser/tree_internal.h"

namespace tree {

using node::Attr;

// ---------------------------------------------------------------------------
// Active formatting elements and the adoption agency
// ---------------------------------------------------------------------------

Node* active_at(const TreeBuilder* tb, uint64_t i) {
  return i < tb->active_count ? active_get(tb, i) : nullptr;
}

bool attribute_equal(const Elem* a, const Elem* b) {
  if (a->attribute_count != b->attribute_count) return false;
  for (const Attr* x = a->first_attribute.get(); x != nullptr; x = x->next.get()) {
    const Attr* y = node::attr_find(b, x->name, x->ns);
    if (y == nullptr || !node::chain_equal(x->value.get(), y->value.get())) return false;
  }
  return true;
}

namespace {

void active_append(TreeBuilder* tb, Node* n) {
  if (tb->active == nullptr || tb->active_count >= kActiveMax) {
    tb->broken = kBrokenActiveFull;
    return;
  }
  active_set(tb, tb->active_count++, n);
}

}  // namespace

void active_push(TreeBuilder* tb, Node* n) {
  if (const Elem* e = node::node_as_elem(n)) {
    uint64_t equal = 0;
    uint64_t earliest = kNone;
    for (uint64_t i = tb->active_count; i-- > 0;) {
      const Node* m = active_get(tb, i);
      if (m == nullptr) break;
      const Elem* me = node::node_as_elem(m);
      if (me != nullptr && me->name == e->name && me->ns == e->ns && attribute_equal(me, e)) {
        ++equal;
        earliest = i;
      }
    }
    if (equal >= 3) active_remove_at(tb, earliest);
  }
  active_append(tb, n);
}

void active_push_mark(TreeBuilder* tb) {
  active_append(tb, nullptr);
}

int64_t active_index(const TreeBuilder* tb, const Node* n) {
  if (n == nullptr) return -1;
  for (uint64_t i = tb->active_count; i-- > 0;) {
    if (active_get(tb, i) == n) return static_cast<int64_t>(i);
  }
  return -1;
}

void active_remove_at(TreeBuilder* tb, uint64_t i) {
  if (i >= tb->active_count) return;
  for (uint64_t j = i; j + 1 < tb->active_count; ++j) active_set(tb, j, active_get(tb, j + 1));
  active_words(tb)[--tb->active_count] = 0;
}

void active_remove(TreeBuilder* tb, const Node* n) {
  int64_t i = active_index(tb, n);
  if (i >= 0) active_remove_at(tb, static_cast<uint64_t>(i));
}

void active_insert_at(TreeBuilder* tb, uint64_t i, Node* n) {
  if (tb->active == nullptr || tb->active_count >= kActiveMax) {
    tb->broken = kBrokenActiveFull;
    return;
  }
  if (i > tb->active_count) i = tb->active_count;
  for (uint64_t j = tb->active_count; j > i; --j) active_set(tb, j, active_get(tb, j - 1));
  active_set(tb, i, n);
  ++tb->active_count;
}

void active_to_mark_clear(TreeBuilder* tb) {
  while (tb->active_count > 0) {
    Node* last = active_get(tb, tb->active_count - 1);
    active_words(tb)[--tb->active_count] = 0;
    if (last == nullptr) return;
  }
}

int64_t active_last_with_names(const TreeBuilder* tb, uint32_t name) {
  for (uint64_t i = tb->active_count; i-- > 0;) {
    const Node* n = active_get(tb, i);
    if (n == nullptr) return -1;
    if (node::elem_is(n, name)) return static_cast<int64_t>(i);
  }
  return -1;
}

// Reconstructs the active formatting elements (13.2.4.4).
OkResult active_restore(TreeBuilder* tb) {
  uint64_t count = tb->active_count;
  if (count == 0) return OkResult{0, true};
  Node* newest = active_get(tb, count - 1);
  if (newest == nullptr || stack_contains(tb, newest)) return OkResult{0, true};
  uint64_t start = count - 1;
  while (start > 0) {
    Node* before = active_get(tb, start - 1);
    if (before == nullptr || stack_contains(tb, before)) break;
    --start;
  }
  for (uint64_t i = start; i < tb->active_count; ++i) {
    Elem* e = as_elem(active_get(tb, i));
    if (e == nullptr) continue;
    // A copy that cannot be pushed stays off the stack, so the next
    // character would make every copy again and the tree would grow by the
    // whole list per character. With a full stack the reconstruction stops
    // instead: the entries not yet copied stay as they are.
    if (tb->open == nullptr || tb->open_count >= kOpenMax) {
      tb->broken = kBrokenOpenFull;
      break;
    }
    Result<Elem> copy = elem_clone(e);
    if (copy.status != 0) return OkResult{copy.status, true};
    insert_at_site(tb, copy.value);
    stack_push(tb, copy.value);
    active_set(tb, i, copy.value);
  }
  return OkResult{0, true};
}

void stack_insert_over(TreeBuilder* tb, const Node* reference, Node* n) {
  stack_insert_by(tb, reference, n, 1);
}

// The adoption agency algorithm (13.2.6.4.7, "in body").
OkResult adoption_agency(TreeBuilder* tb, uint32_t subject) {
  Node* cur = current(tb);
  if (node::elem_is(cur, subject) && active_index(tb, cur) < 0) {
    stack_pop(tb);
    return OkResult{0, true};
  }
  for (int outer = 0; outer < 8; ++outer) {
    int64_t fe_list = active_last_with_names(tb, subject);
    if (fe_list < 0) return OkResult{0, false};
    Node* fe = active_get(tb, static_cast<uint64_t>(fe_list));
    uint64_t fe_stack = stack_index(tb, fe);
    if (fe_stack == kNone) {
      parse_error(tb);
      active_remove_at(tb, static_cast<uint64_t>(fe_list));
      return OkResult{0, true};
    }
    if (!node_in_scope(tb, fe, kScopeDefault)) {
      parse_error(tb);
      return OkResult{0, true};
    }
    if (fe != current(tb)) parse_error(tb);

    uint64_t fb_i = kNone;
    for (uint64_t i = fe_stack + 1; i < tb->open_count; ++i) {
      const Node* n = open_at(tb, i);
      if (node::node_is_elem(n) && is_special(node::elem_name(n), node::elem_ns(n))) {
        fb_i = i;
        break;
      }
    }
    if (fb_i == kNone) {
      stack_pop_to(tb, fe);
      active_remove(tb, fe);
      return OkResult{0, true};
    }
    Node* fb = open_at(tb, fb_i);
    Node* common = fe_stack > 0 ? open_at(tb, fe_stack - 1) : nullptr;
    int64_t bookmark = fe_list;
    Node* last = fb;
    uint64_t node_i = fb_i;
    for (int inner = 1;; ++inner) {
      if (node_i == 0) break;
      --node_i;
      Node* nd = open_at(tb, node_i);
      if (nd == fe) break;
      int64_t li = active_index(tb, nd);
      if (inner > 3 && li >= 0) {
        active_remove_at(tb, static_cast<uint64_t>(li));
        if (li < bookmark) --bookmark;
        li = -1;
      }
      if (li < 0) {
        stack_remove_at(tb, node_i);
        continue;
      }
      Result<Elem> copy = elem_clone(as_elem(nd));
      if (copy.status != 0) return OkResult{copy.status, true};
      active_set(tb, static_cast<uint64_t>(li), copy.value);
      open_set(tb, node_i, copy.value);
      if (last == fb) bookmark = li + 1;
      node::append_child(copy.value, last);
      last = copy.value;
    }
    Site s = matching_site(tb, common);
    if (s.parent != nullptr) node::kind_insert_before(s.parent, last, s.before);

    Result<Elem> fcopy = elem_clone(as_elem(fe));
    if (fcopy.status != 0) return OkResult{fcopy.status, true};
    node::relink_children(fb, fcopy.value);
    node::append_child(fb, fcopy.value);

    int64_t fi = active_index(tb, fe);
    if (fi >= 0) {
      active_remove_at(tb, static_cast<uint64_t>(fi));
      if (fi < bookmark) --bookmark;
    }
    if (bookmark < 0) bookmark = 0;
    active_insert_at(tb, static_cast<uint64_t>(bookmark), fcopy.value);
    stack_remove(tb, fe);
    stack_insert_over(tb, fb, fcopy.value);
  }
  return OkResult{0, true};
}

}  // namespace tree
