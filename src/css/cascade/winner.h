// The winner table: the scratch record in which one cascade run decides,
// property by property, which declaration wins. Declarations are offered
// with a rank (level word, specificity, order); the table keeps the overall
// winner of each property, the best declaration of each cascade level and a
// fallback from a lower layer, so that revert and revert-layer resolve after
// all offers without walking the rules again. The record (WinnerTable) is
// embedded by its owner; it allocates nothing.
#pragma once

#include <cstdint>

#include "css/style/decl.h"
#include "css/style/style.h"

namespace cascade {

inline constexpr uint32_t kLevels = 6;

void winner_clear(WinnerTable* t);
void winner_offer(WinnerTable* t, uint32_t prop, Decl* decl, uint32_t level, uint32_t spec,
                  uint32_t order);
void winner_offer_rank(WinnerTable* t, uint32_t prop, Decl* decl, uint64_t rank);
// Level word's low 12 bits in 52-63, specificity's low 26 bits in 26-51,
// order's low 26 bits in 0-25.
uint64_t cascade_rank(uint32_t level, uint32_t spec, uint32_t order);
bool decl_is_revert(const Decl* decl);
bool decl_ist_revert_layer(const Decl* decl);
void winner_revert_resolve(WinnerTable* t);

}  // namespace cascade
