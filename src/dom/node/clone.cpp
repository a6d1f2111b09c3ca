// Node copies and selectedcontent filling.
#include "dom/node/clone.h"

#include "lib/gc/vec.h"

namespace cloning {

using node::Elem;
using node::Result;

node::Result<Chain> chain_copy(const Chain* c) {
  Result<Chain> r = node::chain_new();
  if (r.status != 0) return r;
  // Each stored run is copied as it stands.
  bool ok = true;
  node::chain_runs(c, [&](const uint32_t* p, uint64_t k) {
    ok = node::chain_push_raw(r.value, p, k) == 0;
    return ok;
  });
  if (!ok) return {1, nullptr};
  return r;
}

namespace {

template <typename T>
Result<Node> as_node(Result<T> r) {
  return {r.status, r.value};
}

}  // namespace

node::Result<Node> node_clone_shallow(const Node* n) {
  if (n == nullptr) return {0, nullptr};
  switch (n->kind) {
    case node::kElement: {
      const Elem* src = static_cast<const Elem*>(n);
      Result<Elem> r = node::elem_new(src->name, src->ns);
      if (r.status != 0) return {1, nullptr};
      for (const node::Attr* a = src->first_attribute; a != nullptr; a = a->next) {
        Result<Chain> v = chain_copy(a->value);
        if (v.status != 0) return {1, nullptr};
        if (node::attr_set_full(r.value, a->name, a->ns, a->prefix, v.value).status != 0)
          return {1, nullptr};
      }
      return as_node(r);
    }
    case node::kText:
    case node::kCdata: {
      Result<Chain> d = chain_copy(static_cast<const node::Text*>(n)->data);
      if (d.status != 0) return {1, nullptr};
      if (n->kind == node::kText) return as_node(node::text_new(d.value));
      return as_node(node::cdata_new(d.value));
    }
    case node::kComment: {
      Result<Chain> d = chain_copy(static_cast<const node::Comment*>(n)->data);
      if (d.status != 0) return {1, nullptr};
      return as_node(node::comment_new(d.value));
    }
    case node::kPi: {
      const auto* p = static_cast<const node::Pi*>(n);
      Result<Chain> target = chain_copy(p->target);
      if (target.status != 0) return {1, nullptr};
      Result<Chain> data = chain_copy(p->data);
      if (data.status != 0) return {1, nullptr};
      return as_node(node::pi_new(target.value, data.value));
    }
    case node::kDoctype: {
      const auto* d = static_cast<const node::Doctype*>(n);
      Result<Chain> name = chain_copy(d->name);
      if (name.status != 0) return {1, nullptr};
      Result<Chain> pub = chain_copy(d->public_id);
      if (pub.status != 0) return {1, nullptr};
      Result<Chain> sys = chain_copy(d->system_id);
      if (sys.status != 0) return {1, nullptr};
      Result<node::Doctype> r = node::doctype_new(name.value, pub.value, sys.value,
                                                  d->public_present != 0, d->system_present != 0);
      if (r.value != nullptr) {
        r.value->public_present = d->public_present;
        r.value->system_present = d->system_present;
      }
      return as_node(r);
    }
    case node::kFragment:
      return as_node(node::fragment_new(n->kind_word));
    default:
      return {0, nullptr};
  }
}

node::Result<Node> node_clone_deep(const Node* src) {
  Result<Node> top = node_clone_shallow(src);
  if (top.status != 0 || top.value == nullptr) return top;
  Node* copy = top.value;
  // Pre-order walk over the source without recursion. `s` is the source
  // node whose copy is `c`, `cp` the copy its copies are appended to. The
  // templates whose contents are being copied wait on a collected vector as
  // (source, copy) pairs: contents are not children, so climbing out of them
  // needs the element back.
  rt::GcVec* templates = nullptr;
  const Node* s = src;
  Node* c = copy;
  Node* cp = nullptr;
  for (;;) {
    bool descended = false;
    if (c != nullptr) {
      const Node* contents = node::elem_content_read(s);
      if (contents != nullptr) {
        Result<node::Fragment> f = node::fragment_new(node::elem_name(c));
        if (f.status != 0) return {1, nullptr};
        static_cast<Elem*>(c)->content = f.value;
        if (contents->first_child.get() != nullptr) {
          if (templates == nullptr) {
            rt::VecResult v = rt::gcvec_new();
            if (v.status != 0) return {1, nullptr};
            templates = v.vec;
          }
          if (rt::gcvec_append_raw(templates, reinterpret_cast<uint64_t>(s)).status != 0 ||
              rt::gcvec_append_raw(templates, reinterpret_cast<uint64_t>(c)).status != 0)
            return {1, nullptr};
          s = contents->first_child;
          cp = f.value;
          descended = true;
        }
      }
      if (!descended && s->first_child.get() != nullptr) {
        s = s->first_child;
        cp = c;
        descended = true;
      }
    }
    if (!descended) {
      // Climb until a source node with a next sibling is found.
      for (;;) {
        if (s == src) return {0, copy};
        if (s->next_sibling.get() != nullptr) {
          s = s->next_sibling;
          break;
        }
        const Node* p = s->parent;
        uint64_t open = rt::gcvec_length(templates);
        const Node* tpl = open >= 2 ? rt::gcvec_read<Node>(templates, open - 2) : nullptr;
        if (p != nullptr && tpl != nullptr && p == node::elem_content_read(tpl)) {
          // Contents done: the template's own children come next.
          Node* tcopy = rt::gcvec_read<Node>(templates, open - 1);
          rt::gcvec_remove(templates, open - 1);
          rt::gcvec_remove(templates, open - 2);
          s = tpl;
          if (s->first_child.get() != nullptr) {
            s = s->first_child;
            cp = tcopy;
            break;
          }
          cp = tcopy->parent;
          continue;
        }
        if (p == nullptr) return {0, copy};
        s = p;
        cp = cp->parent;
      }
    }
    // Copy s into cp; a node that copies to nothing (a Document) is skipped
    // with its subtree.
    Result<Node> r = node_clone_shallow(s);
    if (r.status != 0) return {1, nullptr};
    c = r.value;
    if (c != nullptr) node::append_child(cp, c);
  }
}

node::OkResult children_clone_into(const Node* src, Node* dst) {
  if (src == nullptr || dst == nullptr) return {0, false};
  for (const Node* k = src->first_child; k != nullptr; k = k->next_sibling) {
    Result<Node> r = node_clone_deep(k);
    if (r.status != 0) return {1, false};
    if (r.value != nullptr) node::append_child(dst, r.value);
  }
  return {0, true};
}

void children_clear(Node* n) {
  if (n == nullptr) return;
  while (n->first_child.get() != nullptr) node::kind_remove(n->first_child);
}

namespace {

// An HTML element with that name.
bool is_html(const Node* n, uint32_t atom) { return node::elem_is(n, atom); }

// An element with an attribute of that name in any namespace.
bool has_attr(const Node* n, uint32_t atom) {
  const Elem* e = node::node_as_elem(n);
  if (e == nullptr || atom == 0) return false;
  for (const node::Attr* a = e->first_attribute; a != nullptr; a = a->next)
    if (a->name == atom) return true;
  return false;
}

// Pre-order walk over the descendants of root with a fixed stack of next
// siblings (a local array, so the collector sees it). `visit` answers
// whether to enter the node's children; it may return a non-zero status,
// which ends the walk.
template <uint32_t kDepth, typename Visit>
uint32_t walk(Node* root, Visit visit) {
  Node* stack[kDepth];
  uint32_t sp = 0;
  Node* n = root->first_child;
  while (n != nullptr) {
    bool enter = false;
    uint32_t status = visit(n, &enter);
    if (status != 0) return status;
    if (enter && n->first_child.get() != nullptr && sp < kDepth) {
      stack[sp++] = n->next_sibling;
      n = n->first_child;
      continue;
    }
    n = n->next_sibling;
    while (n == nullptr && sp > 0) n = stack[--sp];
  }
  return 0;
}

}  // namespace

Node* selected_option(Node* select, uint32_t selectedcontent_id, uint32_t selected_id) {
  if (select == nullptr) return nullptr;
  Node* first = nullptr;
  Node* chosen = nullptr;
  walk<kSelectDepth>(select, [&](Node* n, bool* enter) -> uint32_t {
    if (selectedcontent_id != 0 && is_html(n, selectedcontent_id)) return 0;
    *enter = true;
    if (is_html(n, names::kAtomOption)) {
      if (first == nullptr) first = n;
      if (has_attr(n, selected_id)) chosen = n;
    }
    return 0;
  });
  return chosen != nullptr ? chosen : first;
}

namespace {

// Refills every selectedcontent below the select with copies of the option's
// children (empties them when there is no option).
node::OkResult fill_under(Node* select, uint32_t selectedcontent_id, Node* option) {
  if (select == nullptr) return {0, false};
  uint32_t status = walk<kSelectDepth>(select, [&](Node* n, bool* enter) -> uint32_t {
    if (selectedcontent_id == 0 || !is_html(n, selectedcontent_id)) {
      *enter = true;
      return 0;
    }
    children_clear(n);
    if (option != nullptr) return children_clone_into(option, n).status;
    return 0;
  });
  return {status, status == 0};
}

}  // namespace

node::OkResult selectedcontent_refresh(const names::Names* t, Node* root) {
  if (root == nullptr) return {0, false};
  uint32_t sc = names::names_find_bytes(t, "selectedcontent", 15);
  if (sc == 0) return {0, true};
  uint32_t selected = names::names_find_bytes(t, "selected", 8);
  uint32_t status = walk<kRefreshDepth>(root, [&](Node* n, bool* enter) -> uint32_t {
    if (!is_html(n, names::kAtomSelect)) {
      *enter = true;
      return 0;
    }
    Node* option = selected_option(n, sc, selected);
    return fill_under(n, sc, option).status;
  });
  return {status, status == 0};
}

}  // namespace cloning
