// Shadow trees, slot assignment and the flat tree.
#include "dom/node/shadow.h"

namespace shadow {

using node::Elem;
using node::Fragment;

ShadowState shadow_state = {0, 0, 0, 0};

namespace {

// The name a light child picks a slot by: an element's slot attribute,
// empty (null) for every other kind.
const Chain* slot_name_of(const Node* n) {
  if (!node::node_is_elem(n)) return nullptr;
  return attr_or_null(n, shadow_state.slot_attribute_atom);
}

}  // namespace

void shadow_ids_set(uint32_t slot_element_atom, uint32_t slot_name_atom,
                    uint32_t slot_attribute_atom) {
  shadow_state.slot_element_atom = slot_element_atom;
  shadow_state.slot_name_atom = slot_name_atom;
  shadow_state.slot_attribute_atom = slot_attribute_atom;
}

Fragment* shadow_root_of(const Node* n) {
  if (shadow_state.shadow_root_count == 0) return nullptr;
  const Elem* e = node::node_as_elem(n);
  if (e == nullptr) return nullptr;
  Fragment* f = e->content;
  if (f == nullptr || f->kind_word != node::kShadowRootMark) return nullptr;
  return f;
}

Chain* attr_or_null(const Node* n, uint32_t atom) {
  if (atom == 0 || !node::node_is_elem(n)) return nullptr;
  return node::attr_value(n, atom, node::kNsNone);
}

bool chain_eq0(const Chain* a, const Chain* b) {
  bool ea = node::chain_empty(a), eb = node::chain_empty(b);
  if (ea || eb) return ea && eb;
  return node::chain_equal(a, b);
}

bool slot_matches(const Node* n, const Chain* name) {
  if (n == nullptr) return false;
  if (n->kind == node::kElement) return chain_eq0(slot_name_of(n), name);
  if (n->kind == node::kText) return node::chain_empty(name);
  return false;
}

bool is_slot_elem(const Node* n) {
  return shadow_state.slot_element_atom != 0 && node::elem_is(n, shadow_state.slot_element_atom);
}

Node* host_of_tree(const Node* n) {
  if (n == nullptr) return nullptr;
  while (n->parent.get() != nullptr) n = n->parent;
  return node::node_is_shadow_root(n) ? n->previous_sibling.get() : nullptr;
}

Node* find_slot(const Node* root, const Chain* name) {
  if (root == nullptr) return nullptr;
  // Pre-order over child links without recursion; only elements are entered.
  Node* c = root->first_child;
  while (c != nullptr) {
    if (is_slot_elem(c) && chain_eq0(attr_or_null(c, shadow_state.slot_name_atom), name)) return c;
    if (node::node_is_elem(c) && c->first_child.get() != nullptr) {
      c = c->first_child;
      continue;
    }
    while (c != nullptr && c != root && c->next_sibling.get() == nullptr) c = c->parent;
    if (c == nullptr || c == root) return nullptr;
    c = c->next_sibling;
  }
  return nullptr;
}

Node* ff_first(const Node* n) {
  if (n == nullptr) return nullptr;
  if (shadow_state.shadow_root_count == 0) return n->first_child;
  Fragment* root = shadow_root_of(n);
  if (root != nullptr) return root->first_child;
  if (is_slot_elem(n)) {
    Node* host = host_of_tree(n);
    Fragment* r = shadow_root_of(host);
    const Chain* name = attr_or_null(n, shadow_state.slot_name_atom);
    if (r != nullptr && find_slot(r, name) == n) {
      for (Node* c = host->first_child; c != nullptr; c = c->next_sibling)
        if (slot_matches(c, name)) return c;
      // No assigned nodes: the slot shows its own children.
    }
  }
  return n->first_child;
}

Node* ff_next(const Node* n) {
  if (n == nullptr) return nullptr;
  if (shadow_state.shadow_root_count == 0) return n->next_sibling;
  if (shadow_root_of(n->parent) != nullptr) {
    const Chain* name = slot_name_of(n);
    for (Node* s = n->next_sibling; s != nullptr; s = s->next_sibling)
      if (slot_matches(s, name)) return s;
    return nullptr;
  }
  return n->next_sibling;
}

Node* flat_parent(const Node* n) {
  if (n == nullptr) return nullptr;
  Node* p = n->parent;
  if (shadow_state.shadow_root_count == 0 || p == nullptr) return p;
  if (node::node_is_shadow_root(p)) return p->previous_sibling;
  Fragment* r = shadow_root_of(p);
  if (r != nullptr) {
    Node* s = find_slot(r, slot_name_of(n));
    return s != nullptr ? s : p;
  }
  return p;
}

Node* next_flat(const Node* n, const Node* stop) {
  if (n == nullptr) return nullptr;
  Node* f = ff_first(n);
  if (f != nullptr) return f;
  for (const Node* m = n; m != nullptr && m != stop; m = flat_parent(m)) {
    Node* s = ff_next(m);
    if (s != nullptr) return s;
  }
  return nullptr;
}

uint32_t tree_scope(const Node* n) {
  if (shadow_state.shadow_root_count == 0 || n == nullptr) return 0;
  while (n->parent.get() != nullptr) n = n->parent;
  return node::node_is_shadow_root(n) ? static_cast<const Fragment*>(n)->shadow_scope : 0;
}

Node* host_of_slot_assigned(const Node* n) {
  if (shadow_state.shadow_root_count == 0 || n == nullptr || n->parent.get() == nullptr)
    return nullptr;
  Node* f = flat_parent(n);
  if (f != nullptr && f != n->parent.get() && is_slot_elem(f)) return f;
  return nullptr;
}

}  // namespace shadow
