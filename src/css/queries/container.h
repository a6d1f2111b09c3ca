// Container queries: the CQ record of an @container block, the block being
// collected, the name hash of container names, and the test whether every
// container level of a rule holds for the element being styled (against the
// table of measured containers, css/style/containers.h). Main thread only.
#pragma once

#include <cstdint>

#include "css/style/containers.h"
#include "css/syntax/parser.h"
#include "dom/node/node.h"

namespace cascade {

// One @container block; never changed after it is made. Rules carry the CQ
// of their innermost enclosing block.
struct CQ {
  gc::Field<cv::Cv> prelude;  // the at-rule node; its kids are the prelude
  uint64_t cond_at;           // position among the prelude's kids where the condition starts
  uint64_t name_hash;         // hash of the required container name, 0 for none
  gc::Field<CQ> outer;        // enclosing @container block, null for the outermost
};

// Whether every container level of a rule that carries `cq` holds for the
// element being styled. A null cq holds.
bool cq_rule_ok(const CQ* cq);

}  // namespace cascade

namespace container {

using cascade::CQ;

struct CqResult {
  uint32_t status;  // 0 ok, 1 out of memory
  CQ* value;
};

// The @container block being collected (null outside any).
void cq_cur_set(CQ* cq);
CQ* cq_cur_get();
// The block record and the table back to their start.
void cq_reset();

CqResult cq_new(cv::Cv* prelude, uint64_t cond_at, uint64_t name_hash, CQ* outer);
uint64_t cq_name_hash(const node::Chain* name);

}  // namespace container
