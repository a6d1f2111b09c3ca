// Custom properties in the cascade: recognising var()/env() references and
// custom-property names, substituting references on component-value trees
// against an element's custom-property map (fallbacks, cycle trail, nesting
// limit 24, the safe-area environment values), and filling and finishing an
// element's map (offer by rank; share the parent's map or an equal
// sibling's). Main thread only.
#pragma once

#include <cstdint>

#include "css/cascade/custom_props.h"
#include "css/style/decl.h"
#include "css/style/style.h"

namespace cascade {

inline constexpr uint32_t kVarDepthMax = 24;
inline constexpr uint64_t kChildMapsMax = 32;

// ---- References ----
bool is_var_function(const Cv* node);
bool is_env_function(const Cv* node);
bool var_is_initial(const Cv* value);
bool env_is_safe_area(const Chain* text);
Result<Cv> zero_px_value();
bool trail_has(const Cv* trail, const Chain* name);
Result<Cv> trail_with(const Cv* trail, Cv* ident);

// ---- Substitution ----
// Substitutes the children of `value` into `out`. One substitution (from a
// call at depth 0) appends at most 65,536 items in all; past that it fails. ok is the completion
// value (false: stopped early); *flag is cleared on failure.
OkResult subst_into(Cv* out, const Cv* value, const VarMap* map, uint32_t depth, bool* flag,
                    const Cv* trail);
// Fresh output list, flag and empty trail, then subst_into at depth 0.
Result<Cv> substitute_vars(const Cv* value, const VarMap* map, bool* flag);

// ---- Custom-property maps ----
// Offers one custom-property declaration under its packed rank.
OkResult var_offer(VarMap* map, rt::GcVec* ranks, Decl* decl, uint64_t rank);
// The map the element's style is to hold.
Result<VarMap> vm_canonical(VarMap* map, VarMap* parent);
bool vm_redundant(const VarMap* map, const VarMap* parent);
bool vm_entries_equal(const VarMap* a, const VarMap* b);
void vm_collapse_enable(bool on);
bool vm_collapse_off();

}  // namespace cascade
