// The rule index: every selector of a page's style rules filed under one
// bucket (id, class, type name, attribute name) or in one of three lists,
// so that styling an element examines only the buckets its keys name.
#include "css/cascade/rule_index.h"

#include <cstddef>

#include "css/selectors/rule_key.h"
#include "css/selectors/selector.h"
#include "css/style/decl.h"
#include "css/style/style.h"

namespace cascade {

namespace {

gc::TypeReg<RB> reg_rb(gc::kTypeRB, "RB", 0,
                       {offsetof(RB, rule), offsetof(RB, sel), offsetof(RB, next)});
gc::TypeReg<RIndex> reg_rindex(gc::kTypeRIndex, "RIndex", 0,
                               {offsetof(RIndex, by_type), offsetof(RIndex, by_class),
                                offsetof(RIndex, by_id), offsetof(RIndex, by_attr),
                                offsetof(RIndex, universal), offsetof(RIndex, by_type_exact),
                                offsetof(RIndex, type_rest), offsetof(RIndex, root_rules)});

// Pushes (rule, selector) on the front of a list field.
uint32_t push(gc::Field<RB>* list, Rule* rule, sel::Sel* s) {
  Result<RB> r = rb_neu(rule, s, *list);
  if (r.status != 0) return 1;
  *list = r.value;
  return 0;
}

// True when the bucket's newest filing is this very (rule, selector), made
// after the allocation serial `since`: an alternative of :is() that repeats
// the key of an earlier alternative.
bool filed_already(const rt::GcMap* map, uint32_t atom, const Rule* rule, const sel::Sel* s,
                   uint64_t since) {
  const RB* head = eimer_von(map, atom);
  return head != nullptr && head->rule.get() == rule && head->sel.get() == s &&
         rt::gc_header(head)->serial > since;
}

// A subject that is one :is()/:where() whose alternatives all key to ids,
// or all to types: filed under each distinct key. False when the shape does
// not allow it (nothing filed then).
bool file_is_alternatives(RIndex* ix, Rule* rule, sel::Sel* s, sel::MatchCtx* ctx,
                          uint32_t* status) {
  uint32_t n = selkey::sel_is_n(s);
  if (n == 0) return false;
  uint32_t common = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t atom = 0;
    uint32_t kind = selkey::sel_is_key(s, i, ctx, &atom);
    if (kind == 0 || (i > 0 && kind != common)) return false;
    common = kind;
  }
  if (common != selkey::kIdBucket && common != selkey::kTypeBucket) return false;
  rt::GcMap* map = common == selkey::kIdBucket ? ix->by_id.get() : ix->by_type.get();
  bool rest_pushed = false;
  uint64_t since = rt::gc_state.serial;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t atom = 0;
    selkey::sel_is_key(s, i, ctx, &atom);
    if (filed_already(map, atom, rule, s, since)) continue;
    if (eimer_an(map, atom, rule, s) != 0) return *status = 1, true;
    if (common == selkey::kTypeBucket && !rest_pushed) {
      if (push(&ix->type_rest, rule, s) != 0) return *status = 1, true;
      rest_pushed = true;
    }
  }
  return true;
}

uint32_t file_one(RIndex* ix, Rule* rule, sel::Sel* s, sel::MatchCtx* ctx) {
  uint32_t atom = 0;
  uint32_t kind = selkey::sel_key(s, ctx, &atom);
  if (kind == selkey::kAttrBucket && selindex_on == 0) kind = selkey::kUniversal;
  switch (kind) {
    case selkey::kIdBucket:
      return eimer_an(ix->by_id, atom, rule, s);
    case selkey::kClassBucket:
      return eimer_an(ix->by_class, atom, rule, s);
    case selkey::kAttrBucket:
      return eimer_an(ix->by_attr, atom, rule, s);
    case selkey::kTypeBucket: {
      if (eimer_an(ix->by_type, atom, rule, s) != 0) return 1;
      uint32_t exact = selindex_on != 0 ? selkey::sel_typ_xatom(s) : 0;
      if (exact != 0) return eimer_an(ix->by_type_exact, exact, rule, s);
      return push(&ix->type_rest, rule, s);
    }
    default:
      break;
  }
  if (selindex_on != 0) {
    if (selkey::sel_hat_root(s) != 0) return push(&ix->root_rules, rule, s);
    uint32_t status = 0;
    if (file_is_alternatives(ix, rule, s, ctx, &status)) return status;
  }
  return push(&ix->universal, rule, s);
}

}  // namespace

uint32_t selindex_on = 1;

Result<RB> rb_neu(Rule* rule, sel::Sel* s, RB* next) {
  RB* b = rt::gc_new<RB>(gc::kTypeRB);
  if (b == nullptr) return {1, nullptr};
  b->rule = rule;
  b->sel = s;
  b->next = next;
  return {0, b};
}

uint32_t eimer_an(rt::GcMap* map, uint32_t atom, Rule* rule, sel::Sel* s) {
  uint64_t key = uint64_t{atom} + 2;
  RB* head = reinterpret_cast<RB*>(rt::gcmap_get(map, key, 0));
  Result<RB> r = rb_neu(rule, s, head);
  if (r.status != 0) return 1;
  return rt::gcmap_set(map, key, reinterpret_cast<uint64_t>(r.value)).status;
}

RB* eimer_von(const rt::GcMap* map, uint32_t atom) {
  return reinterpret_cast<RB*>(rt::gcmap_get(map, uint64_t{atom} + 2, 0));
}

Result<RIndex> rindex_build(Rule* rules, sel::MatchCtx* ctx) {
  RIndex* ix = rt::gc_new<RIndex>(gc::kTypeRIndex);
  if (ix == nullptr) return {1, nullptr};
  gc::Field<rt::GcMap>* maps[] = {&ix->by_type, &ix->by_class, &ix->by_id, &ix->by_attr,
                                  &ix->by_type_exact};
  for (gc::Field<rt::GcMap>* f : maps) {
    rt::MapResult m = rt::gcmap_new(false, true);
    if (m.status != 0) return {1, nullptr};
    *f = m.map;
  }
  if (rindex_add(ix, rules, ctx) != 0) return {1, nullptr};
  return {0, ix};
}

uint32_t rindex_add(RIndex* ix, Rule* rules, sel::MatchCtx* ctx) {
  for (Rule* r = rules; r != nullptr; r = r->next) {
    for (sel::Sel* s = r->sels; s != nullptr; s = s->next) {
      if (file_one(ix, r, s, ctx) != 0) return 1;
      ++ix->sel_count;
    }
  }
  return 0;
}

void selindex_set(uint32_t on) {
  selindex_on = on;
}
uint32_t selindex_an() {
  return selindex_on;
}

}  // namespace cascade
