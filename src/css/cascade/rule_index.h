// The rule index: every selector of a rule chain filed under the one key
// that an element must have for it to match (id, class, attribute, type,
// or the universal and root lists), so that the cascade of an element
// visits only the buckets its own keys reach. Main thread only.
#pragma once

#include <cstdint>

#include "css/selectors/selector.h"
#include "css/style/decl.h"
#include "lib/gc/vec.h"

namespace cascade {

// One filing of one selector; a bucket is a list of them, newest first.
struct RB {
  gc::Field<Rule> rule;
  gc::Field<sel::Sel> sel;
  gc::Field<RB> next;
};

struct RIndex {
  gc::Field<rt::GcMap> by_type;  // lower-case type atom + 2
  gc::Field<rt::GcMap> by_class;
  gc::Field<rt::GcMap> by_id;
  gc::Field<rt::GcMap> by_attr;
  gc::Field<RB> universal;
  gc::Field<rt::GcMap> by_type_exact;  // type atom as written + 2
  gc::Field<RB> type_rest;
  gc::Field<RB> root_rules;
  uint32_t sel_count;
};

extern uint32_t selindex_on;

Result<RB> rb_neu(Rule* rule, sel::Sel* s, RB* next);
uint32_t eimer_an(rt::GcMap* map, uint32_t atom, Rule* rule, sel::Sel* s);
RB* eimer_von(const rt::GcMap* map, uint32_t atom);
Result<RIndex> rindex_build(Rule* rules, sel::MatchCtx* ctx);
uint32_t rindex_add(RIndex* ix, Rule* rules, sel::MatchCtx* ctx);
void selindex_set(uint32_t on);
uint32_t selindex_an();

}  // namespace cascade
