// Custom-property maps: an element's custom properties (names with their
// values, a link to the inherited map, a fingerprint per name and an
// open-addressing index once a map grows), lookup and insertion, and the
// shared scratch map that the cascade fills for one element at a time
// before it keeps or detaches the result. Main thread only.
#pragma once

#include <cstdint>

#include "css/style/decl.h"
#include "lib/gc/vec.h"

namespace cascade {

// An element's custom properties, with a link to the inherited map.
struct VarMap {
  gc::Field<rt::GcVec> names;   // Chain references, "--" included
  gc::Field<rt::GcVec> values;  // value nodes
  gc::Field<VarMap> parent;
  gc::Field<rt::GcVec> fps;    // raw: fingerprint of each name
  gc::Field<rt::GcVec> index;  // raw: open-addressing index, or null
  gc::Field<void> aux;
  uint32_t shared;
};

// The scratch path is in use for the element being styled; the cascade
// clears it when the element is done.
extern uint32_t vs_active;
// Switch: 1 turns the fingerprint lookup off (plain name comparison).
extern uint32_t varhash_off;

Result<VarMap> varmap_new(VarMap* parent);
uint64_t varmap_count(const VarMap* m);
uint64_t vars_count(const VarMap* m);
Chain* varmap_name(const VarMap* m, uint64_t i);
Cv* varmap_value(const VarMap* m, uint64_t i);
VarMap* varmap_up(const VarMap* m);
// Fingerprint of a custom-property name.
uint64_t chain_fp(const Chain* name);
Cv* vars_lookup(const VarMap* m, const Chain* name);
Cv* vars_lookup_fp(const VarMap* m, const Chain* name, uint64_t fp);
uint32_t vars_put(VarMap* m, Chain* name, Cv* value);
// Position of the fingerprint in the map from `from` on, or -1.
int64_t vm_find(const VarMap* m, uint64_t fp, uint64_t from);
uint32_t vm_ix_add(VarMap* m);

// ---- Scratch map ----
// The map for an element whose parent map is `parent`: the scratch map
// when the scratch path is on, else a new map; *companion receives the
// scratch map's companion vector.
Result<VarMap> varmap_begin(VarMap* parent, rt::GcVec** companion);
VarMap* vs_map();
bool vs_is_scratch(const VarMap* m);
int64_t vs_find(const VarMap* m, uint64_t fp, uint64_t from);
void vs_add(const VarMap* m);
// A map of its own with the scratch map's entries.
Result<VarMap> varmap_detach(const VarMap* m);
void vscratch_set(bool on);
void cascade_var_hash(bool on);

}  // namespace cascade
