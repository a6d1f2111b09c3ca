// Rule-index keys of selectors and elements.
#include "css/selectors/rule_key.h"

#include "css/selectors/text_match.h"

namespace selkey {

namespace {

// Atom of a chain's text, interned through the context's table.
uint32_t intern_chain(sel::MatchCtx* c, const node::Chain* text) {
  c->scratch_b.len = 0;
  node::chain_after_cpbuf(text, &c->scratch_b);
  return names::names_of_cp(c->names, &c->scratch_b);
}

const sel::Sim* first_of_subject(const sel::Sel* s) {
  if (s == nullptr || s->subject.get() == nullptr) return nullptr;
  return s->subject->first;
}

}  // namespace

uint32_t sel_key(const sel::Sel* s, sel::MatchCtx* c, uint32_t* atom) {
  *atom = 0;
  if (s == nullptr || s->subject.get() == nullptr || s->subject->slotted != 0) return kUniversal;
  uint32_t kind = kUniversal, cur = 0, attr = 0;
  for (const sel::Sim* k = s->subject->first; k != nullptr; k = k->next) {
    switch (k->kind) {
      case sel::kId:
        *atom = intern_chain(c, k->text);
        return kIdBucket;
      case sel::kClass:
        if (kind < kClassBucket) {
          cur = intern_chain(c, k->text);
          kind = kClassBucket;
        }
        break;
      case sel::kType:
        if (kind == kUniversal) {
          kind = kTypeBucket;
          cur = k->atom;
        }
        break;
      case sel::kAttribute:
        if (attr == 0 && k->atom != 0) attr = k->atom;
        break;
      default:
        break;
    }
  }
  if (kind == kUniversal && attr != 0) {
    *atom = attr;
    return kAttrBucket;
  }
  *atom = cur;
  return kind;
}

uint32_t sel_restart(const sel::Sel* s) {
  const sel::Sim* k = first_of_subject(s);
  if (k == nullptr) return 0;
  switch (k->kind) {
    case sel::kUniversal:
      return 1;
    case sel::kIs:
    case sel::kWhere:
      return 2;
    case sel::kNot:
      return 3;
    case sel::kType:
    case sel::kClass:
    case sel::kId:
    case sel::kAttribute:
      return 5;
    default:
      return 4;
  }
}

uint32_t sel_is_n(const sel::Sel* s) {
  const sel::Sim* k = first_of_subject(s);
  if (k == nullptr || k->next.get() != nullptr || (k->kind != sel::kIs && k->kind != sel::kWhere))
    return 0;
  uint32_t n = 0;
  for (const sel::Sel* a = k->args; a != nullptr; a = a->next) ++n;
  return n;
}

uint32_t sel_is_key(const sel::Sel* s, uint32_t n, sel::MatchCtx* c, uint32_t* atom) {
  *atom = 0;
  const sel::Sim* k = first_of_subject(s);
  if (k == nullptr) return 0;
  const sel::Sel* a = k->args;
  for (uint32_t i = 0; a != nullptr && i < n; ++i) a = a->next;
  if (a == nullptr) return 0;
  return sel_key(a, c, atom);
}

uint32_t sel_typ_xatom(const sel::Sel* s) {
  for (const sel::Sim* k = first_of_subject(s); k != nullptr; k = k->next) {
    if (k->kind == sel::kClass || k->kind == sel::kId) return 0;
    if (k->kind == sel::kType) return k->atom_exact;
  }
  return 0;
}

uint32_t sel_hat_root(const sel::Sel* s) {
  for (const sel::Sim* k = first_of_subject(s); k != nullptr; k = k->next)
    if (k->kind == sel::kRoot) return 1;
  return 0;
}

int64_t elem_merkmale(const node::Node* e, uint32_t* out, uint64_t capacity) {
  if (!node::node_is_elem(e)) return 0;
  uint64_t n = 0;
  for (const node::Attr* a = node::attr_first(e); a != nullptr; a = a->next) {
    if (n == capacity) return -1;
    out[n++] = a->name;
  }
  return static_cast<int64_t>(n);
}

int64_t elem_key(node::Node* e, sel::MatchCtx* c, uint32_t* out) {
  c->key_elem = nullptr;
  c->key_has_id = 0;
  c->key_class_n = 0;
  c->anc_elem = nullptr;
  if (!node::node_is_elem(e)) return 0;
  int64_t n = 0;
  node::Attr* id = node::attr_find(e, c->atom_id, node::kNsNone);
  if (id != nullptr && node::chain_len(id->value) > 0) {
    uint32_t atom = intern_chain(c, id->value);
    out[0] = atom;
    c->key_id = atom;
    c->key_has_id = 1;
    n = 1;
  }
  node::Attr* cls = node::attr_find(e, c->atom_class, node::kNsNone);
  if (cls != nullptr) {
    c->scratch_a.len = 0;
    node::chain_after_cpbuf(cls->value, &c->scratch_a);
    const uint32_t* v = c->scratch_a.data;
    uint64_t len = c->scratch_a.len, i = 0;
    while (i < len) {
      while (i < len && seltext::cp_is_space(v[i])) ++i;
      if (i >= len) break;
      uint64_t start = i;
      while (i < len && !seltext::cp_is_space(v[i])) ++i;
      if (n == 64) {
        c->key_elem = nullptr;
        c->key_has_id = 0;
        c->key_class_n = 0;
        return -1;
      }
      c->scratch_b.len = 0;
      for (uint64_t j = start; j < i; ++j) mem::cp_push(&c->scratch_b, v[j]);
      uint32_t atom = names::names_of_cp(c->names, &c->scratch_b);
      out[n++] = atom;
      if (c->key_class_n < 64) c->key_classes[c->key_class_n++] = atom;
    }
  }
  c->key_elem = e;
  if (sel::anc_enabled != 0) {
    sel::anc_bits_incl(c, sel::up_parent(e), c->anc_bits);
    c->anc_elem = e;
  }
  return n;
}

}  // namespace selkey
