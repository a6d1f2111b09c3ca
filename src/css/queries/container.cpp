// Container queries: the records of @container blocks, the block being
// collected, and the test whether a rule's container conditions hold.
#include "css/queries/container.h"

#include <cstddef>

#include "css/queries/media.h"
#include "css/style/containers.h"

namespace container {

namespace {

gc::TypeReg<CQ> reg_cq(gc::kTypeCQ, "CQ", 0, {offsetof(CQ, prelude), offsetof(CQ, outer)});

gc::Global<CQ> open_cq;

}  // namespace

void cq_cur_set(CQ* cq) {
  open_cq = cq;
}
CQ* cq_cur_get() {
  return open_cq;
}

void cq_reset() {
  open_cq = nullptr;
  cq_table_reset();
}

CqResult cq_new(cv::Cv* prelude, uint64_t cond_at, uint64_t name_hash, CQ* outer) {
  CQ* q = rt::gc_new<CQ>(gc::kTypeCQ);
  if (q == nullptr) return {1, nullptr};
  q->prelude = prelude;
  q->cond_at = cond_at;
  q->name_hash = name_hash;
  q->outer = outer;
  return {0, q};
}

uint64_t cq_name_hash(const node::Chain* name) {
  constexpr uint64_t kMask = (uint64_t{1} << 48) - 1;
  uint64_t h = 5381;
  uint64_t n = node::chain_len(name);
  for (uint64_t i = 0; i < n; ++i) h = (h * 33 + node::chain_at(name, i)) & kMask;
  return h == 0 ? 1 : h;
}

}  // namespace container

namespace cascade {

bool cq_rule_ok(const CQ* cq) {
  for (const CQ* q = cq; q != nullptr; q = q->outer) {
    double w = 0, b = 0;
    if (!container::cq_find_container(container::cq_elem_get(), q->name_hash, false, &w, &b))
      return false;
    Media m;
    media_new(&m, w, b);
    uint64_t pos = q->cond_at;
    uint64_t n = cv::cv_kids_count(q->prelude);
    if (pos >= n) continue;
    if (!m_cond(q->prelude, &pos, n, &m)) return false;
  }
  return true;
}

}  // namespace cascade
