// Walks, queries, attribute operations and HTML serialisation.
#include "dom/api/api.h"

#include "breath/breath.h"
#include "dom/api/api_internal.h"
#include "css/selectors/selector.h"
#include "html/encoding/charset.h"

namespace api {

using node::Attr;
using node::Elem;

namespace {

// Breath checkpoint site of the DOM element walks.
constexpr uint32_t kBreathSite = 8;

}  // namespace

// ---------------------------------------------------------------------------
// Walks and counts
// ---------------------------------------------------------------------------

Node* dom_next(Node* n, Node* root) {
  if (n == nullptr) return nullptr;
  if (n->first_child.get() != nullptr) return n->first_child;
  for (Node* m = n; m != nullptr && m != root; m = m->parent) {
    if (m->next_sibling.get() != nullptr) return m->next_sibling;
  }
  return nullptr;
}

Node* dom_next_live(Node* n, Node* root) {
  for (Node* m = n; m != nullptr; m = m->parent)
    if (m == root) return dom_next(n, root);
  return dom_next(root, root);
}

namespace {

// The next element after n within root, without the breath checkpoint.
Node* next_elem(Node* n, Node* root) {
  Node* m = dom_next(n, root);
  while (m != nullptr && !node::node_is_elem(m)) m = dom_next(m, root);
  return m;
}

}  // namespace

Node* dom_next_elem(Node* n, Node* root) {
  breath::breath_tick_s(kBreathSite);
  return next_elem(n, root);
}

Node* dom_first_descendant(Node* root) {
  if (root == nullptr) return nullptr;
  return dom_next_elem(root, root);
}

Node* dom_first_elem(Node* root) {
  if (node::node_is_elem(root)) return root;
  return dom_first_descendant(root);
}

uint64_t dom_elem_count(Node* root) {
  uint64_t k = 0;
  for (Node* e = dom_first_elem(root); e != nullptr; e = dom_next_elem(e, root)) ++k;
  return k;
}

Node* dom_elem_at(Node* root, uint64_t index) {
  uint64_t k = 0;
  for (Node* e = dom_first_elem(root); e != nullptr; e = dom_next_elem(e, root), ++k)
    if (k == index) return e;
  return nullptr;
}

uint64_t dom_child_elem_count(const Node* n) {
  if (n == nullptr) return 0;
  uint64_t k = 0;
  for (const Node* c = n->first_child; c != nullptr; c = c->next_sibling)
    if (node::node_is_elem(c)) ++k;
  return k;
}

Node* dom_child_elem_at(const Node* n, uint64_t index) {
  if (n == nullptr) return nullptr;
  uint64_t k = 0;
  for (Node* c = n->first_child; c != nullptr; c = c->next_sibling) {
    if (!node::node_is_elem(c)) continue;
    if (k == index) return c;
    ++k;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

bool dom_chain_equal_cp(const Chain* c, const mem::CpBuf* b) {
  uint64_t n = node::chain_len(c);
  uint64_t m = b == nullptr ? 0 : b->len;
  if (n != m) return false;
  node::ChainReader r;
  node::run_start(&r, const_cast<Chain*>(c));
  for (uint64_t i = 0; i < n; ++i)
    if (node::run_char(&r) != b->data[i]) return false;
  return true;
}

Node* dom_by_id(Node* root, uint32_t id_atom, const mem::CpBuf* wanted) {
  for (Node* e = dom_first_elem(root); e != nullptr; e = dom_next_elem(e, root)) {
    const Attr* a = node::attr_find(e, id_atom, node::kNsNone);
    if (a != nullptr && dom_chain_equal_cp(a->value, wanted)) return e;
  }
  return nullptr;
}

namespace {

template <typename Test>
VecResult collect(Node* root, Test test) {
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return {1, nullptr};
  if (root == nullptr) return {0, v.vec};
  for (Node* e = dom_next_elem(root, root); e != nullptr; e = dom_next_elem(e, root)) {
    if (!test(e)) continue;
    if (rt::gcvec_append_raw(v.vec, reinterpret_cast<uint64_t>(e)).status != 0) return {1, v.vec};
  }
  return {0, v.vec};
}

}  // namespace

VecResult dom_by_tag(Node* root, uint32_t atom) {
  return collect(root, [atom](Node* e) { return atom == 0 || node::elem_name(e) == atom; });
}

bool dom_class_has(const Chain* value, const mem::CpBuf* name) {
  if (value == nullptr || name == nullptr || name->len == 0) return false;
  bool open = false, matching = false;
  uint64_t k = 0;
  node::ChainReader r;
  node::run_start(&r, const_cast<Chain*>(value));
  for (uint64_t i = 0; i < value->length; ++i) {
    uint32_t c = node::run_char(&r);
    if (is_space(c)) {
      if (open && matching && k == name->len) return true;
      open = false;
      continue;
    }
    if (!open) {
      open = true;
      matching = true;
      k = 0;
    }
    if (matching) {
      if (k < name->len && c == name->data[k])
        ++k;
      else
        matching = false;
    }
  }
  return open && matching && k == name->len;
}

VecResult dom_by_class(Node* root, uint32_t class_atom, const mem::CpBuf* name) {
  return collect(root, [class_atom, name](Node* e) {
    return dom_class_has(node::attr_value(e, class_atom, node::kNsNone), name);
  });
}

// Selector queries: the :scope element is root (when it is an element) for
// the length of the query, and every candidate is matched under any tree
// scope. Only the candidates are limited to root's subtree; combinators may
// look at ancestors and siblings outside it.
Node* dom_query(Node* root, const sel::Sel* list, sel::MatchCtx* ctx) {
  if (list == nullptr || ctx == nullptr) return nullptr;
  sel::ctx_set_scope(ctx, root);
  Node* found = nullptr;
  for (Node* e = dom_first_descendant(root); e != nullptr; e = dom_next_elem(e, root)) {
    if (sel::sel_matches(list, e, ctx)) {
      found = e;
      break;
    }
  }
  sel::ctx_set_scope(ctx, nullptr);
  return found;
}

VecResult dom_query_all(Node* root, const sel::Sel* list, sel::MatchCtx* ctx) {
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return {1, nullptr};
  if (list == nullptr || ctx == nullptr) return {0, v.vec};
  sel::ctx_set_scope(ctx, root);
  uint32_t status = 0;
  for (Node* e = dom_first_descendant(root); e != nullptr; e = dom_next_elem(e, root)) {
    if (!sel::sel_matches(list, e, ctx)) continue;
    if (rt::gcvec_append_raw(v.vec, reinterpret_cast<uint64_t>(e)).status != 0) {
      status = 1;
      break;
    }
  }
  sel::ctx_set_scope(ctx, nullptr);
  return {status, v.vec};
}

uint32_t chain_after(Chain* dst, const Chain* src) {
  // The count is taken first, so a chain may be appended to itself.
  uint64_t n = node::chain_len(src);
  if (dst == nullptr || n == 0) return 0;
  node::ChainReader r;
  node::run_start(&r, const_cast<Chain*>(src));
  uint32_t part[64];
  uint64_t done = 0;
  while (done < n) {
    uint64_t k = n - done < 64 ? n - done : 64;
    for (uint64_t i = 0; i < k; ++i) part[i] = node::run_char(&r);
    if (node::chain_push_raw(dst, part, k) != 0) return 1;
    done += k;
  }
  return 0;
}

node::Result<Chain> dom_text_content(Node* n) {
  node::Result<Chain> r = node::chain_new();
  if (r.status != 0 || n == nullptr) return r;
  switch (n->kind) {
    case node::kText:
    case node::kCdata:
      if (chain_after(r.value, static_cast<node::Text*>(n)->data) != 0) return {1, nullptr};
      return r;
    case node::kComment:
      if (chain_after(r.value, static_cast<node::Comment*>(n)->data) != 0) return {1, nullptr};
      return r;
    default:
      break;
  }
  for (Node* m = dom_next(n, n); m != nullptr; m = dom_next(m, n)) {
    if (m->kind != node::kText && m->kind != node::kCdata) continue;
    if (chain_after(r.value, static_cast<node::Text*>(m)->data) != 0) return {1, nullptr};
  }
  return r;
}

// ---------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------

Chain* dom_attr_get(const Node* e, uint32_t atom, uint32_t ns) { return node::attr_value(e, atom, ns); }

bool dom_attr_has(const Node* e, uint32_t atom, uint32_t ns) {
  return node::attr_find(e, atom, ns) != nullptr;
}

node::OkResult dom_attr_set_text(Node* n, uint32_t atom, uint32_t ns, uint32_t prefix,
                                 const mem::CpBuf* value) {
  if (!node::node_is_elem(n)) return {0, false};
  node::Result<Chain> c = node::chain_out_cpbuf(value);
  if (c.status != 0) return {1, false};
  sel::cls_cache_clear();
  node::dom_gen_bump();
  Attr* a = node::attr_find(n, atom, ns);
  if (a != nullptr) {
    a->value = c.value;
    return {0, true};
  }
  return node::attr_set_full(n, atom, ns, prefix, c.value);
}

bool dom_attr_remove(Node* n, uint32_t atom, uint32_t ns) {
  if (n == nullptr) return false;
  sel::cls_cache_clear();
  node::dom_gen_bump();
  Elem* e = node::node_as_elem(n);
  if (e == nullptr) return false;
  Attr* prev = nullptr;
  Attr* a = e->first_attribute;
  while (a != nullptr && !(a->name == atom && a->ns == ns)) {
    prev = a;
    a = a->next;
  }
  if (a == nullptr) return false;
  if (prev == nullptr)
    e->first_attribute = a->next.get();
  else
    prev->next = a->next.get();
  if (e->last_attribute.get() == a) e->last_attribute = prev;
  --e->attribute_count;
  return true;
}

// ---------------------------------------------------------------------------
// Serialisation
// ---------------------------------------------------------------------------

namespace {

// Room for n more bytes; false when the buffer cannot grow.
inline bool room(mem::MemBuf* out, uint64_t n) {
  if (out->len + n <= out->cap) return true;
  mem::buf_grow(out, out->len + n);
  return out->len + n <= out->cap;
}

inline void put_cp(mem::MemBuf* out, uint32_t c) {
  if (room(out, 4)) out->len += charset::utf8_put(c, out->data + out->len);
}

inline void lit(mem::MemBuf* out, const char* s, uint64_t n) { lit_out(out, s, n); }

inline void put_escaped(mem::MemBuf* out, uint32_t c, bool attribute_mode) {
  switch (c) {
    case '&':
      lit(out, "&amp;", 5);
      return;
    case 0xA0:
      lit(out, "&nbsp;", 6);
      return;
    case '"':
      if (attribute_mode) {
        lit(out, "&quot;", 6);
        return;
      }
      break;
    case '<':
      if (!attribute_mode) {
        lit(out, "&lt;", 4);
        return;
      }
      break;
    case '>':
      if (!attribute_mode) {
        lit(out, "&gt;", 4);
        return;
      }
      break;
    default:
      break;
  }
  put_cp(out, c);
}

// The code points of one block, escaped or not.
inline void run_out(mem::MemBuf* out, const uint32_t* p, uint64_t n, bool escape, bool attr) {
  for (uint64_t i = 0; i < n; ++i) {
    if (escape)
      put_escaped(out, p[i], attr);
    else
      put_cp(out, p[i]);
  }
}

// The element whose children list is written for n: an HTML template with
// contents gives its contents; a void element gives none.
Node* children_source(Node* n) {
  if (!node::node_is_elem(n)) return n;
  const Elem* e = static_cast<const Elem*>(n);
  if (dom_is_void(e->name, e->ns)) return nullptr;
  if (e->ns == node::kNsHtml && e->name == names::kAtomTemplate) {
    Node* contents = node::elem_content_read(n);
    if (contents != nullptr) return contents;
  }
  return n;
}

void start_out(mem::MemBuf* out, const names::Names* t, Node* n) {
  switch (n->kind) {
    case node::kElement: {
      const Elem* e = static_cast<const Elem*>(n);
      lit(out, "<", 1);
      name_out(out, t, e->name);
      for (const Attr* a = e->first_attribute; a != nullptr; a = a->next) {
        lit(out, " ", 1);
        attr_name_out(out, t, a);
        lit(out, "=\"", 2);
        chain_out(out, a->value, true, true);
        lit(out, "\"", 1);
      }
      lit(out, ">", 1);
      break;
    }
    case node::kText:
    case node::kCdata: {
      const Node* p = n->parent;
      bool raw = node::node_is_elem(p) && dom_is_raw_text(node::elem_name(p), node::elem_ns(p));
      chain_out(out, static_cast<const node::Text*>(n)->data, !raw, false);
      break;
    }
    case node::kComment:
      lit(out, "<!--", 4);
      chain_out(out, static_cast<const node::Comment*>(n)->data, false, false);
      lit(out, "-->", 3);
      break;
    case node::kPi: {
      const auto* p = static_cast<const node::Pi*>(n);
      lit(out, "<?", 2);
      chain_out(out, p->target, false, false);
      lit(out, " ", 1);
      chain_out(out, p->data, false, false);
      lit(out, ">", 1);
      break;
    }
    case node::kDoctype:
      lit(out, "<!DOCTYPE ", 10);
      chain_out(out, static_cast<const node::Doctype*>(n)->name, false, false);
      lit(out, ">", 1);
      break;
    default:
      break;
  }
}

void end_out(mem::MemBuf* out, const names::Names* t, Node* n) {
  if (!node::node_is_elem(n)) return;
  const Elem* e = static_cast<const Elem*>(n);
  if (dom_is_void(e->name, e->ns)) return;
  lit(out, "</", 2);
  name_out(out, t, e->name);
  lit(out, ">", 1);
}

}  // namespace

void lit_out(mem::MemBuf* out, const void* bytes, uint64_t n) {
  // Copied in place rather than through mem::buf_push_bytes: the literals
  // are a few bytes each and this is the serialiser's inner loop.
  if (n == 0 || !room(out, n)) return;
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (uint64_t i = 0; i < n; ++i) out->data[out->len + i] = p[i];
  out->len += n;
}

void cp_out(mem::MemBuf* out, uint32_t cp) { put_cp(out, cp); }

void escaped_cp(mem::MemBuf* out, uint32_t cp, bool attribute_mode) {
  put_escaped(out, cp, attribute_mode);
}

void chain_out(mem::MemBuf* out, const Chain* c, bool escape, bool attribute_mode) {
  node::chain_runs(c, [&](const uint32_t* p, uint64_t k) {
    run_out(out, p, k, escape, attribute_mode);
    return true;
  });
}

void name_out(mem::MemBuf* out, const names::Names* t, uint32_t atom) {
  const uint8_t* p = names::names_ptr(t, atom);
  if (p != nullptr) lit_out(out, p, names::names_length(t, atom));
}

void attr_name_out(mem::MemBuf* out, const names::Names* t, const Attr* a) {
  if (a->prefix != 0) {
    name_out(out, t, a->prefix);
    lit(out, ":", 1);
  }
  name_out(out, t, a->name);
}

bool dom_is_void(uint32_t atom, uint32_t ns) {
  if (ns != node::kNsHtml) return false;
  switch (atom) {
    case names::kAtomArea:
    case names::kAtomBase:
    case names::kAtomBr:
    case names::kAtomCol:
    case names::kAtomEmbed:
    case names::kAtomHr:
    case names::kAtomImg:
    case names::kAtomInput:
    case names::kAtomLink:
    case names::kAtomMeta:
    case names::kAtomParam:
    case names::kAtomSource:
    case names::kAtomTrack:
    case names::kAtomWbr:
    case names::kAtomKeygen:
      return true;
    default:
      return false;
  }
}

bool dom_is_raw_text(uint32_t atom, uint32_t ns) {
  if (ns != node::kNsHtml) return false;
  switch (atom) {
    case names::kAtomStyle:
    case names::kAtomScript:
    case names::kAtomXmp:
    case names::kAtomIframe:
    case names::kAtomNoembed:
    case names::kAtomNoframes:
    case names::kAtomPlaintext:
      return true;
    default:
      return false;
  }
}

void node_out(mem::MemBuf* out, const names::Names* t, Node* start) {
  if (start == nullptr) return;
  // Pre-order walk without recursion. The templates whose contents are being
  // written wait on a collected vector: contents are not children of their
  // element, so climbing out of them needs the element back.
  rt::GcVec* templates = nullptr;
  Node* n = start;
  for (;;) {
    start_out(out, t, n);
    Node* src = children_source(n);
    if (src != nullptr && src->first_child.get() != nullptr) {
      if (src != n) {
        if (templates == nullptr) templates = rt::gcvec_new().vec;
        if (templates == nullptr ||
            rt::gcvec_append_raw(templates, reinterpret_cast<uint64_t>(n)).status != 0)
          return;  // out of memory: the output stops here
      }
      n = src->first_child;
      continue;
    }
    end_out(out, t, n);
    // Climb: close every element whose children are done.
    for (;;) {
      if (n == start) return;
      if (n->next_sibling.get() != nullptr) {
        n = n->next_sibling;
        break;
      }
      Node* p = n->parent;
      uint64_t open = rt::gcvec_length(templates);
      Node* tpl = open > 0 ? rt::gcvec_read<Node>(templates, open - 1) : nullptr;
      if (p != nullptr && tpl != nullptr && p == node::elem_content_read(tpl)) {
        rt::gcvec_remove(templates, open - 1);
        p = tpl;
      }
      if (p == nullptr) return;
      n = p;
      end_out(out, t, n);
    }
  }
}

void dom_outer_html(Node* n, const names::Names* t, mem::MemBuf* out) { node_out(out, t, n); }

void dom_inner_html(Node* n, const names::Names* t, mem::MemBuf* out) {
  if (n == nullptr) return;
  Node* src = n;
  if (node::elem_is(n, names::kAtomTemplate)) {
    Node* contents = node::elem_content_read(n);
    if (contents != nullptr) src = contents;
  }
  for (Node* c = src->first_child; c != nullptr; c = c->next_sibling) node_out(out, t, c);
}

}  // namespace api
