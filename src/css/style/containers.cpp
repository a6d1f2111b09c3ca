// The table of measured query containers, the element being styled, the
// container counters and debug switches.
#include "css/style/containers.h"

#include "css/style/containers_internal.h"
#include "dom/node/shadow.h"
#include "std/text/mem.h"

namespace container {

namespace {

gc::Global<node::Node> styled_elem;

}  // namespace

ContainerState cq_state;

void cq_elem_set(node::Node* element) {
  styled_elem = element;
}
node::Node* cq_elem_get() {
  return styled_elem;
}
void cq_fresh_set(bool flag) {
  cq_state.rebuild = flag ? 1 : 0;
}
bool cq_fresh() {
  return cq_state.rebuild != 0;
}
void cq_dbg_set(uint64_t bits) {
  cq_state.debug_bits = bits;
}
bool cq_dbg(uint64_t mask) {
  return (cq_state.debug_bits & mask) != 0;
}
void cq_note_rule() {
  ++cq_state.rule_count;
}
void cq_note_unit() {
  ++cq_state.unit_count;
}
uint64_t cq_unit_count() {
  return cq_state.unit_count;
}
bool cq_units_seen() {
  return cq_state.unit_count != 0;
}
bool cq_on() {
  return cq_state.rule_count != 0 || cq_state.unit_count != 0;
}

void cq_table_reset() {
  cq_state.rule_count = 0;
  cq_state.unit_count = 0;
  styled_elem = nullptr;
  if (cq_state.meas_table != nullptr) {
    mem::heap_free(cq_state.meas_table, kTableBytes);
    cq_state.meas_table = nullptr;
  }
  cq_state.cur_half = 0;
}

// ---- Measurement table ----

bool tab_ensure() {
  if (cq_state.meas_table != nullptr) return true;
  cq_state.meas_table = static_cast<uint64_t*>(mem::heap_alloc(kTableBytes));
  return cq_state.meas_table != nullptr;
}

uint64_t* slot_addr(uint64_t half, uint64_t index) {
  return cq_state.meas_table + (half * kSlots + index) * kSlotWords;
}

uint64_t rd(const uint64_t* slot, uint64_t word) {
  return slot[word];
}
void wr(uint64_t* slot, uint64_t word, uint64_t value) {
  slot[word] = value;
}
double rdf(const uint64_t* slot, uint64_t word) {
  return __builtin_bit_cast(double, slot[word]);
}
void wrf(uint64_t* slot, uint64_t word, double value) {
  slot[word] = __builtin_bit_cast(uint64_t, value);
}

uint64_t hash_of(const node::Node* element) {
  uint64_t a = reinterpret_cast<uint64_t>(element);
  return (((a >> 4) & 0xFFFFFFFull) * 2654435761ull) & 0xFFF;
}

uint64_t find_slot(uint64_t half, const node::Node* element) {
  uint64_t i = hash_of(element);
  uint64_t key = reinterpret_cast<uint64_t>(element);
  for (uint64_t probes = 0; probes < kSlots; ++probes) {
    uint64_t e = rd(slot_addr(half, i), kElem);
    if (e == key || e == 0) return i;
    i = (i + 1) % kSlots;
  }
  return kSlots;
}

void cq_meas_begin() {
  if (!tab_ensure()) return;
  uint64_t h = 1 - cq_state.cur_half;
  for (uint64_t i = 0; i < kSlots; ++i) wr(slot_addr(h, i), kElem, 0);
}

void cq_meas_add(node::Node* element, uint32_t ctype, double inline_size, double block_size,
                 uint64_t name1, uint64_t name2) {
  if (cq_state.meas_table == nullptr) return;
  uint64_t h = 1 - cq_state.cur_half;
  uint64_t i = find_slot(h, element);
  if (i == kSlots) return;
  uint64_t* s = slot_addr(h, i);
  wr(s, kElem, reinterpret_cast<uint64_t>(element));
  wrf(s, kInline, inline_size);
  wrf(s, kBlock, block_size);
  wr(s, kCtype, ctype);
  wr(s, kName1, name1);
  wr(s, kName2, name2);
}

bool near(double a, double b) {
  double d = a - b;
  return (d < 0 ? -d : d) < 0.5;
}

bool cq_settle() {
  if (cq_state.meas_table == nullptr) return false;
  uint64_t cur = cq_state.cur_half;
  uint64_t fresh = 1 - cur;
  uint64_t count = 0;
  bool same = true;
  for (uint64_t i = 0; i < kSlots && same; ++i) {
    const uint64_t* s = slot_addr(fresh, i);
    uint64_t e = rd(s, kElem);
    if (e == 0) continue;
    ++count;
    uint64_t j = find_slot(cur, reinterpret_cast<const node::Node*>(e));
    if (j == kSlots) {
      same = false;
      break;
    }
    const uint64_t* o = slot_addr(cur, j);
    if (rd(o, kElem) != e || !near(rdf(s, kInline), rdf(o, kInline)) ||
        !near(rdf(s, kBlock), rdf(o, kBlock)) || rd(s, kCtype) != rd(o, kCtype) ||
        rd(s, kName1) != rd(o, kName1) || rd(s, kName2) != rd(o, kName2)) {
      same = false;
    }
  }
  if (same) {
    uint64_t old = 0;
    for (uint64_t i = 0; i < kSlots; ++i) {
      if (rd(slot_addr(cur, i), kElem) != 0) ++old;
    }
    if (old != count) same = false;
  }
  if (same) return false;
  cq_state.cur_half = fresh;
  return true;
}

bool cq_find_container(const node::Node* element, uint64_t name_hash, bool need_size, double* out_w,
                       double* out_b) {
  if (cq_state.meas_table == nullptr || element == nullptr) return false;
  uint64_t cur = cq_state.cur_half;
  const node::Node* p = shadow::flat_parent(element);
  for (uint64_t seen = 0; p != nullptr && seen < kSlots; ++seen) {
    uint64_t i = find_slot(cur, p);
    if (i < kSlots) {
      const uint64_t* s = slot_addr(cur, i);
      if (rd(s, kElem) == reinterpret_cast<uint64_t>(p) && rd(s, kCtype) != 0) {
        bool pass = (need_size && rd(s, kCtype) != 2) ||
                    (name_hash != 0 && rd(s, kName1) != name_hash && rd(s, kName2) != name_hash);
        if (!pass) {
          *out_w = rdf(s, kInline);
          *out_b = rdf(s, kBlock);
          return true;
        }
      }
    }
    p = shadow::flat_parent(p);
  }
  return false;
}

}  // namespace container
