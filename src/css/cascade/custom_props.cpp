// Custom-property maps: per-element entries in first-set order with a link
// to the inherited map, fingerprints of the names, an open-addressing index
// for large maps, and the shared scratch map with its process-wide slot
// table that the cascade fills while it works on one element.
#include "css/cascade/custom_props.h"

#include <cstddef>
#include <cstring>

#include "css/cascade/custom_props_internal.h"
#include "css/style/style.h"

namespace cascade {

namespace {

gc::TypeReg<VarMap> reg_varmap(gc::kTypeVarMap, "VarMap", 0,
                               {offsetof(VarMap, names), offsetof(VarMap, values),
                                offsetof(VarMap, parent), offsetof(VarMap, fps),
                                offsetof(VarMap, index), offsetof(VarMap, aux)});

constexpr uint64_t kFpSeed = 0xCBF29CE484222325ull;
constexpr uint64_t kIndexMinCap = 128;

VsRoot* vs_root = nullptr;

inline uint64_t fp_at(const VarMap* m, uint64_t i) {
  return rt::gcvec_read_raw(m->fps, i);
}

}  // namespace

uint32_t vscratch_off = 0;
uint32_t varhash_off = 0;
uint64_t* vs_table = nullptr;
uint64_t vs_epoch = 0;
uint32_t vs_active = 0;
uint32_t vs_abandoned = 0;

Result<VarMap> varmap_new(VarMap* parent) {
  VarMap* m = rt::gc_new<VarMap>(gc::kTypeVarMap);
  if (m == nullptr) return {1, nullptr};
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return {1, nullptr};
  m->names = v.vec;
  v = rt::gcvec_new();
  if (v.status != 0) return {1, nullptr};
  m->values = v.vec;
  v = rt::gcvec_new_raw();
  if (v.status != 0) return {1, nullptr};
  m->fps = v.vec;
  m->parent = parent;
  return {0, m};
}

uint64_t varmap_count(const VarMap* m) {
  return rt::gcvec_length(m->names);
}
uint64_t vars_count(const VarMap* m) {
  return m == nullptr ? 0 : varmap_count(m);
}

Chain* varmap_name(const VarMap* m, uint64_t i) {
  return rt::gcvec_read<Chain>(m->names, i);
}
Cv* varmap_value(const VarMap* m, uint64_t i) {
  return rt::gcvec_read<Cv>(m->values, i);
}
VarMap* varmap_up(const VarMap* m) {
  return m->parent;
}

uint64_t chain_fp(const Chain* name) {
  uint64_t n = node::chain_len(name);
  uint64_t h = kFpSeed ^ n;
  node::ChainReader r;
  node::run_start(&r, const_cast<Chain*>(name));
  for (uint64_t i = 0; i < n; ++i) {
    h ^= node::run_char(&r);
    h ^= h << 13;
    h ^= h >> 7;
    h ^= h << 17;
  }
  return h;
}

uint64_t vs_slot(uint64_t fp, uint64_t mask) {
  return (fp ^ (fp >> 17) ^ (fp >> 31)) & mask;
}
uint64_t vm_ix_slot(uint64_t fp, uint64_t mask) {
  return vs_slot(fp, mask);
}

int64_t fp_find(const rt::GcVec* fps, uint64_t fp, uint64_t from) {
  uint64_t n = rt::gcvec_length(fps);
  for (uint64_t i = from; i < n; ++i)
    if (rt::gcvec_read_raw(fps, i) == fp) return static_cast<int64_t>(i);
  return -1;
}

uint32_t vm_ix_build(VarMap* m) {
  uint64_t n = varmap_count(m);
  uint64_t cap = kIndexMinCap;
  while (cap < 2 * n + 2) cap *= 2;
  rt::VecResult v = rt::gcvec_new_raw();
  if (v.status != 0) return 1;
  if (rt::gcvec_slot(v.vec, cap) != 0) return 1;
  v.vec->slots.ptr->length = cap;
  uint64_t* words = rt::gcslots_addr(v.vec);
  uint64_t mask = cap - 1;
  for (uint64_t i = 0; i < n; ++i) {
    uint64_t s = vm_ix_slot(fp_at(m, i), mask);
    while (words[s] != 0) s = (s + 1) & mask;
    words[s] = i + 1;
  }
  m->index = v.vec;
  return 0;
}

uint32_t vm_ix_add(VarMap* m) {
  uint64_t n = varmap_count(m);
  if (n < kVmIndexFrom) return 0;
  rt::GcVec* ix = m->index;
  uint64_t cap = rt::gcvec_length(ix);
  if (ix == nullptr || 2 * n > cap) return vm_ix_build(m);
  uint64_t* words = rt::gcslots_addr(ix);
  uint64_t mask = cap - 1;
  uint64_t s = vm_ix_slot(fp_at(m, n - 1), mask);
  while (words[s] != 0) s = (s + 1) & mask;
  words[s] = n;
  return 0;
}

int64_t vm_find(const VarMap* m, uint64_t fp, uint64_t from) {
  uint64_t n = varmap_count(m);
  rt::GcVec* ix = m->index;
  uint64_t cap = rt::gcvec_length(ix);
  if (ix == nullptr || 2 * n > cap) return fp_find(m->fps, fp, from);
  const uint64_t* words = rt::gcslots_addr(ix);
  uint64_t mask = cap - 1;
  uint64_t s = vm_ix_slot(fp, mask);
  for (uint64_t step = 0; step < cap; ++step) {
    uint64_t w = words[s];
    if (w == 0) return -1;
    uint64_t e = w - 1;
    if (e >= from && e < n && fp_at(m, e) == fp) return static_cast<int64_t>(e);
    s = (s + 1) & mask;
  }
  return -1;
}

Cv* vars_lookup_fp(const VarMap* m, const Chain* name, uint64_t fp) {
  for (; m != nullptr; m = m->parent) {
    if (varhash_off == 1) {
      uint64_t n = varmap_count(m);
      for (uint64_t i = 0; i < n; ++i)
        if (node::chain_equal(varmap_name(m, i), name)) return varmap_value(m, i);
      continue;
    }
    for (int64_t i = vm_find(m, fp, 0); i >= 0; i = vm_find(m, fp, static_cast<uint64_t>(i) + 1))
      if (node::chain_equal(varmap_name(m, static_cast<uint64_t>(i)), name))
        return varmap_value(m, static_cast<uint64_t>(i));
  }
  return nullptr;
}

Cv* vars_lookup(const VarMap* m, const Chain* name) {
  return vars_lookup_fp(m, name, chain_fp(name));
}

uint32_t vars_put(VarMap* m, Chain* name, Cv* value) {
  uint64_t n = varmap_count(m);
  uint64_t fp = chain_fp(name);
  for (int64_t i = vm_find(m, fp, 0); i >= 0 && static_cast<uint64_t>(i) < n;
       i = vm_find(m, fp, static_cast<uint64_t>(i) + 1)) {
    if (node::chain_equal(varmap_name(m, static_cast<uint64_t>(i)), name)) {
      rt::gcvec_set_raw(m->values, static_cast<uint64_t>(i), reinterpret_cast<uint64_t>(value));
      return 0;
    }
  }
  if (rt::gcvec_append_raw(m->names, reinterpret_cast<uint64_t>(name)).status != 0) return 1;
  if (rt::gcvec_append_raw(m->values, reinterpret_cast<uint64_t>(value)).status != 0) return 1;
  if (rt::gcvec_append_raw(m->fps, fp).status != 0) return 1;
  return vm_ix_add(m);
}

// ---------------------------------------------------------------------------
// The scratch path
// ---------------------------------------------------------------------------

VsRoot* vs_block() {
  if (vs_root != nullptr) return vs_root;
  if (vscratch_off == 1) return nullptr;
  auto* table = static_cast<uint64_t*>(mem::heap_alloc(kVsSlots * 8));
  if (table == nullptr) {
    vscratch_off = 1;
    return nullptr;
  }
  std::memset(table, 0, kVsSlots * 8);
  auto* block = static_cast<VsRoot*>(mem::heap_alloc(sizeof(VsRoot)));
  if (block == nullptr) {
    mem::heap_free(table, kVsSlots * 8);
    vscratch_off = 1;
    return nullptr;
  }
  std::memset(static_cast<void*>(block), 0, sizeof(VsRoot));
  if (!rt::gc_root_register(block, sizeof(VsRoot))) {
    mem::heap_free(block, sizeof(VsRoot));
    mem::heap_free(table, kVsSlots * 8);
    vscratch_off = 1;
    return nullptr;
  }
  vs_table = table;
  vs_root = block;
  return block;
}

VarMap* vs_map() {
  return vs_root == nullptr ? nullptr : vs_root->map;
}

bool vs_is_scratch(const VarMap* m) {
  return vs_active == 1 && m != nullptr && m == vs_map();
}

Result<VarMap> varmap_begin(VarMap* parent, rt::GcVec** companion) {
  VsRoot* block = nullptr;
  if (vscratch_off == 0 && vs_active == 0 && varhash_off == 0) block = vs_block();
  if (block == nullptr) {
    Result<VarMap> m = varmap_new(parent);
    if (m.status != 0) return m;
    rt::VecResult c = rt::gcvec_new_raw();
    if (c.status != 0) return {1, nullptr};
    *companion = c.vec;
    return m;
  }
  if (block->map == nullptr) {
    Result<VarMap> m = varmap_new(nullptr);
    if (m.status != 0) return m;
    rt::VecResult c = rt::gcvec_new_raw();
    if (c.status != 0) return {1, nullptr};
    // The block is a registered root, not a collected record: plain stores.
    block->map = m.value;
    block->companion = c.vec;
  }
  VarMap* m = block->map;
  rt::gcvec_clear(m->names);
  rt::gcvec_clear(m->values);
  rt::gcvec_clear(m->fps);
  rt::gcvec_clear(block->companion);
  m->parent = parent;
  m->index = nullptr;
  m->aux = nullptr;
  m->shared = 0;
  ++vs_epoch;
  vs_abandoned = 0;
  vs_active = 1;
  *companion = block->companion;
  return {0, m};
}

int64_t vs_find(const VarMap* m, uint64_t fp, uint64_t from) {
  uint64_t n = varmap_count(m);
  if (n <= kVsScanUpTo || vs_abandoned == 1 || vs_table == nullptr)
    return fp_find(m->fps, fp, from);
  uint64_t s = vs_slot(fp, kVsSlots - 1);
  for (uint64_t step = 0; step < kVsSlots; ++step) {
    uint64_t w = vs_table[s];
    if ((w >> 20) != vs_epoch) return -1;
    uint64_t i = (w & 0xFFFFF) - 1;
    if (i >= from && i < n && fp_at(m, i) == fp) return static_cast<int64_t>(i);
    s = (s + 1) & (kVsSlots - 1);
  }
  return -1;
}

void vs_add(const VarMap* m) {
  if (vs_abandoned == 1 || vs_table == nullptr) return;
  uint64_t n = varmap_count(m);
  if (n == 0) return;
  if (n > kVsLimit) {
    vs_abandoned = 1;
    return;
  }
  uint64_t s = vs_slot(fp_at(m, n - 1), kVsSlots - 1);
  while ((vs_table[s] >> 20) == vs_epoch) s = (s + 1) & (kVsSlots - 1);
  vs_table[s] = (vs_epoch << 20) | n;
}

Result<VarMap> varmap_detach(const VarMap* m) {
  uint64_t n = varmap_count(m);
  Result<VarMap> r = varmap_new(m->parent);
  if (r.status != 0) return r;
  VarMap* d = r.value;
  if (rt::gcvec_slot(d->names, n) != 0 || rt::gcvec_slot(d->values, n) != 0 ||
      rt::gcvec_slot(d->fps, n) != 0)
    return {1, nullptr};
  for (uint64_t i = 0; i < n; ++i) {
    if (rt::gcvec_append_raw(d->names, rt::gcvec_read_raw(m->names, i)).status != 0 ||
        rt::gcvec_append_raw(d->values, rt::gcvec_read_raw(m->values, i)).status != 0 ||
        rt::gcvec_append_raw(d->fps, rt::gcvec_read_raw(m->fps, i)).status != 0)
      return {1, nullptr};
  }
  if (n >= kVmIndexFrom && vm_ix_build(d) != 0) return {1, nullptr};
  d->shared = m->shared;
  return {0, d};
}

void vscratch_set(bool on) {
  vscratch_off = on ? 0 : 1;
}
void cascade_var_hash(bool on) {
  varhash_off = on ? 0 : 1;
}

}  // namespace cascade
