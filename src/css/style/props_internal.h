// The generated tables of property names and inherited flags
// (css/style/props_names.cpp) that the lookups of props.cpp search.
#pragma once

#include <cstdint>

#include "css/style/props_ids.h"

namespace cascade {

struct PropName {
  const char* name;
  uint8_t len;
  uint8_t id;
};

// Every property name in search order: the first kPropEarlyNames are tried
// before the logical longhands, the rest after them.
extern const PropName kPropNames[kPropNameCount];
// 1 for an inherited id.
extern const uint8_t kPropInherited[property_count];

}  // namespace cascade
