// Rule-index keys: the one bucket a selector is filed under (its id, a
// class, its type name, an attribute name, or the universal bucket) and the
// keys under which an element's candidate rules are found.
#pragma once

#include <cstdint>

#include "css/selectors/selector.h"
#include "dom/node/node.h"

namespace selkey {

// Bucket kinds of sel_key.
enum Bucket : uint32_t {
  kUniversal = 0,
  kTypeBucket = 1,
  kClassBucket = 2,
  kIdBucket = 3,
  kAttrBucket = 4
};

// Bucket kind of the selector's subject compound; the atom goes to *atom (0
// for universal). Interns through the context's table (scratch_b).
uint32_t sel_key(const sel::Sel* s, sel::MatchCtx* c, uint32_t* atom);
// Class of the subject compound's first simple selector: 0 none, 1
// universal, 2 :is()/:where(), 3 :not(), 4 other, 5 type/class/id/attribute.
uint32_t sel_restart(const sel::Sel* s);
// Selectors in the argument of a subject compound that is one :is() or
// :where() alone; else 0.
uint32_t sel_is_n(const sel::Sel* s);
// sel_key of the n-th argument selector of the subject's first simple
// selector; 0 and atom 0 when there is none.
uint32_t sel_is_key(const sel::Sel* s, uint32_t n, sel::MatchCtx* c, uint32_t* atom);
// atom_exact of the first type selector of the subject, 0 when a class or id
// comes first or neither occurs.
uint32_t sel_typ_xatom(const sel::Sel* s);
uint32_t sel_hat_root(const sel::Sel* s);
// Name atoms of the element's attributes in list order; their number, -1
// when there are more than `capacity`, 0 for a node that is no element.
int64_t elem_merkmale(const node::Node* e, uint32_t* out, uint64_t capacity);
// The element key (id atom, then class atoms) into the context and out[64];
// the number written or -1 on overflow. Prepares the ancestor bits while the
// filter is on.
int64_t elem_key(node::Node* e, sel::MatchCtx* c, uint32_t* out);

}  // namespace selkey
