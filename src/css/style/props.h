// Property ids: the small number that names each supported CSS property
// inside the style engine, the lookup from a property name as written in a
// declaration (logical longhands give the id of their physical property),
// the six logical pair shorthands, and which ids are inherited.
// No state, no allocation.
#pragma once

#include <cstdint>

#include "css/style/props_ids.h"
#include "dom/node/node.h"

namespace cascade {

// property_count (143) and the PropId names of ids 0-142: props_ids.h.
inline constexpr uint32_t property_pending = 197;  // value waits for var()/env() substitution
inline constexpr uint32_t property_custom = 198;   // custom property ("--" name)
inline constexpr uint32_t property_unknown = 199;  // no supported property

// The id of a property name (ASCII case folded, exact length), or 199.
// Logical longhands give the id of their physical property.
uint32_t property_id(const node::Chain* name);
// The physical id of one of the 34 logical longhand names, or 199.
uint32_t logical_property_id(const node::Chain* name);
// One of the six logical pair shorthands: true and the two physical ids;
// false leaves both out places alone.
bool logical_pair(const node::Chain* name, uint32_t* start_id, uint32_t* end_id);
// Whether the property of the id is inherited by default.
bool property_inherited(uint32_t id);

}  // namespace cascade
