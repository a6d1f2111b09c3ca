// The slot readers of the container table (css/style/containers.cpp),
// exposed for its tests; other modules use containers.h.
#pragma once

#include <cstdint>

#include "css/style/containers.h"

namespace container {

bool tab_ensure();
uint64_t* slot_addr(uint64_t half, uint64_t index);
uint64_t rd(const uint64_t* slot, uint64_t word);
void wr(uint64_t* slot, uint64_t word, uint64_t value);
double rdf(const uint64_t* slot, uint64_t word);
void wrf(uint64_t* slot, uint64_t word, double value);
uint64_t hash_of(const node::Node* element);
uint64_t find_slot(uint64_t half, const node::Node* element);
bool near(double a, double b);

}  // namespace container
