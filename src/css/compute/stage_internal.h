// Small readers shared by the source files of the style computation
// (css/compute/*.cpp): winner lookups and token tests. Not an interface
// for other modules.
#pragma once

#include <cstdint>

#include "css/compute/compute.h"
#include "css/style/decl.h"
#include "css/style/props.h"
#include "css/style/style.h"
#include "css/syntax/tokenizer.h"
#include "css/values/values.h"

namespace cascade::cstage {

// The winning declaration of a property id, or null.
inline Decl* win_decl_of(const WinnerTable* w, uint32_t id) {
  return (w == nullptr || id >= property_count) ? nullptr : w->win_decl[id];
}
// The whole declared value of the winner, or null.
inline Cv* win_whole(const WinnerTable* w, uint32_t id) {
  Decl* d = win_decl_of(w, id);
  return d == nullptr ? nullptr : d->value.get();
}
// The first non-whitespace item of the winner's value, or null.
inline Cv* win_first(const WinnerTable* w, uint32_t id) {
  return first_value(win_decl_of(w, id));
}

inline bool tk_is(const Cv* v, int32_t kind) {
  return v != nullptr && v->kind == kind;
}
inline bool tk_number(const Cv* v) {
  return tk_is(v, tok::kNumber);
}
inline bool tk_percent(const Cv* v) {
  return tk_is(v, tok::kPercentage);
}
inline bool tk_dimension(const Cv* v) {
  return tk_is(v, tok::kDimension);
}
inline bool tk_ident(const Cv* v) {
  return tk_is(v, tok::kIdent);
}

// x limited to 0..1; NaN gives 0.
inline double clamp_unit(double x) {
  if (!(x >= 0.0)) return 0.0;  // NaN too
  return x > 1.0 ? 1.0 : x;
}

}  // namespace cascade::cstage
