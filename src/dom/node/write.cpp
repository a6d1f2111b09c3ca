// Indented tree dump.
#include "dom/node/write.h"

#include "html/encoding/charset.h"
#include "lib/gc/vec.h"

namespace writer {

using node::Node;

namespace {

// "|", a space, then two spaces per level.
void indent(mem::MemBuf* out, uint32_t depth);
// True when a's bytes sort before b's (unsigned bytes; a proper prefix first).
bool name_less(const names::Names* t, uint32_t a, uint32_t b);
void name_after_buf(const names::Names* t, uint32_t atom, mem::MemBuf* out);
void lit_after_buf(mem::MemBuf* out, const void* bytes, uint64_t n);
// The chain's code points in UTF-8; a null chain writes nothing.
void chain_after_buf(const node::Chain* c, mem::MemBuf* out);
// The element's attribute lines, sorted by local name, at the given depth.
void attribute_write(const names::Names* t, const node::Node* e, mem::MemBuf* out,
                     uint32_t depth);

void lit(mem::MemBuf* out, const char* s) {
  uint64_t n = 0;
  while (s[n] != 0) ++n;
  lit_after_buf(out, s, n);
}

void line_end(mem::MemBuf* out) { mem::buf_push(out, 0x0A); }

// The lines of one node of its own (none for documents and fragments).
void own_lines(const names::Names* t, Node* n, mem::MemBuf* out, uint32_t depth) {
  switch (n->kind) {
    case node::kElement: {
      const auto* e = static_cast<const node::Elem*>(n);
      indent(out, depth);
      lit(out, "<");
      if (e->ns == node::kNsSvg) lit(out, "svg ");
      if (e->ns == node::kNsMathml) lit(out, "math ");
      name_after_buf(t, e->name, out);
      lit(out, ">");
      line_end(out);
      attribute_write(t, e, out, depth + 1);
      break;
    }
    case node::kText:
      indent(out, depth);
      lit(out, "\"");
      chain_after_buf(static_cast<const node::Text*>(n)->data, out);
      lit(out, "\"");
      line_end(out);
      break;
    case node::kCdata:
      indent(out, depth);
      lit(out, "<![CDATA[");
      chain_after_buf(static_cast<const node::Text*>(n)->data, out);
      lit(out, "]]>");
      line_end(out);
      break;
    case node::kComment:
      indent(out, depth);
      lit(out, "<!-- ");
      chain_after_buf(static_cast<const node::Comment*>(n)->data, out);
      lit(out, " -->");
      line_end(out);
      break;
    case node::kPi: {
      const auto* p = static_cast<const node::Pi*>(n);
      indent(out, depth);
      lit(out, "<?");
      chain_after_buf(p->target, out);
      lit(out, " ");
      chain_after_buf(p->data, out);
      lit(out, "?>");
      line_end(out);
      break;
    }
    case node::kDoctype: {
      const auto* d = static_cast<const node::Doctype*>(n);
      indent(out, depth);
      lit(out, "<!DOCTYPE ");
      chain_after_buf(d->name, out);
      if (d->public_present != 0 || d->system_present != 0) {
        lit(out, " \"");
        chain_after_buf(d->public_id, out);
        lit(out, "\" \"");
        chain_after_buf(d->system_id, out);
        lit(out, "\"");
      }
      lit(out, ">");
      line_end(out);
      break;
    }
    default:
      break;
  }
}

}  // namespace

namespace {

void indent(mem::MemBuf* out, uint32_t depth) {
  mem::buf_push(out, '|');
  mem::buf_push(out, ' ');
  for (uint32_t i = 0; i < depth; ++i) {
    mem::buf_push(out, ' ');
    mem::buf_push(out, ' ');
  }
}

bool name_less(const names::Names* t, uint32_t a, uint32_t b) {
  const uint8_t* pa = names::names_ptr(t, a);
  const uint8_t* pb = names::names_ptr(t, b);
  uint32_t na = names::names_length(t, a), nb = names::names_length(t, b);
  uint32_t n = na < nb ? na : nb;
  for (uint32_t i = 0; i < n; ++i)
    if (pa[i] != pb[i]) return pa[i] < pb[i];
  return na < nb;
}

void name_after_buf(const names::Names* t, uint32_t atom, mem::MemBuf* out) {
  const uint8_t* p = names::names_ptr(t, atom);
  if (p != nullptr) lit_after_buf(out, p, names::names_length(t, atom));
}

void lit_after_buf(mem::MemBuf* out, const void* bytes, uint64_t n) {
  if (n > 0) mem::buf_push_bytes(out, bytes, n);
}

}  // namespace

void cp_after_buf(mem::MemBuf* out, uint32_t c) {
  uint8_t b[4];
  uint64_t n = charset::utf8_put(c, b);
  if (out->len + n <= out->cap) {
    for (uint64_t i = 0; i < n; ++i) out->data[out->len + i] = b[i];
    out->len += n;
  } else {
    mem::buf_push_bytes(out, b, n);
  }
}

namespace {

void chain_after_buf(const node::Chain* c, mem::MemBuf* out) {
  uint64_t n = node::chain_len(c);
  if (n == 0) return;
  node::ChainReader r;
  node::run_start(&r, const_cast<node::Chain*>(c));
  for (uint64_t i = 0; i < n; ++i) cp_after_buf(out, node::run_char(&r));
}

void attribute_write(const names::Names* t, const Node* n, mem::MemBuf* out, uint32_t depth) {
  const node::Elem* e = node::node_as_elem(n);
  if (e == nullptr || e->attribute_count == 0) return;
  node::Attr* list[kMaxAttributes];
  uint32_t k = 0;
  for (node::Attr* a = e->first_attribute; a != nullptr && k < kMaxAttributes; a = a->next)
    list[k++] = a;
  // Insertion sort: an entry moves left only past strictly greater names, so
  // equal local names keep their list order.
  for (uint32_t i = 1; i < k; ++i) {
    node::Attr* a = list[i];
    uint32_t j = i;
    while (j > 0 && name_less(t, a->name, list[j - 1]->name)) {
      list[j] = list[j - 1];
      --j;
    }
    list[j] = a;
  }
  for (uint32_t i = 0; i < k; ++i) {
    const node::Attr* a = list[i];
    indent(out, depth);
    if (a->prefix != 0) {
      name_after_buf(t, a->prefix, out);
      lit(out, " ");
    }
    name_after_buf(t, a->name, out);
    lit(out, "=\"");
    chain_after_buf(a->value, out);
    lit(out, "\"");
    line_end(out);
  }
}

}  // namespace

void node_write(const names::Names* t, Node* start, mem::MemBuf* out, uint32_t depth) {
  if (start == nullptr) return;
  // Pre-order walk without recursion. Template contents are not children of
  // their element, so the elements whose contents are being written wait on
  // a stack (a collected vector, so the references stay traced).
  rt::GcVec* templates = nullptr;
  Node* n = start;
  uint32_t d = depth;
  for (;;) {
    own_lines(t, n, out, d);
    node::Fragment* contents = node::elem_content_read(n);
    if (contents != nullptr) {
      indent(out, d + 1);
      lit(out, "content");
      line_end(out);
      if (contents->first_child.get() != nullptr) {
        if (templates == nullptr) templates = rt::gcvec_new().vec;
        if (templates != nullptr &&
            rt::gcvec_append_raw(templates, reinterpret_cast<uint64_t>(n)).status == 0) {
          n = contents->first_child;
          d += 2;
          continue;
        }
      }
    }
    if (n->first_child.get() != nullptr) {
      n = n->first_child;
      d += 1;
      continue;
    }
    // Climb until a next sibling is found.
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
        // Contents done: the template's own children follow one level below it.
        rt::gcvec_remove(templates, open - 1);
        d -= 2;
        n = tpl;
        if (n->first_child.get() != nullptr) {
          n = n->first_child;
          d += 1;
          break;
        }
        continue;
      }
      if (p == nullptr) return;
      n = p;
      d -= 1;
    }
  }
}

void tree_write(const names::Names* t, Node* root, mem::MemBuf* out) {
  if (root == nullptr) return;
  for (Node* c = root->first_child; c != nullptr; c = c->next_sibling) node_write(t, c, out, 0);
}

void subtree_write(const names::Names* t, Node* root, mem::MemBuf* out) { tree_write(t, root, out); }

}  // namespace writer
