// Shadow trees: how a shadow root hangs off its host, how the host's light
// children are assigned to the slots of its shadow tree by name, the walk of
// the flat tree (each host's shadow tree in place of its light children, each
// slot in place of its assigned nodes), and tree scopes.
//
// A shadow root is a Fragment with owner mark node::kShadowRootMark: its
// parent link is null, its previous-sibling link holds the host, and the
// host's content link holds it. Attaching one, in this order: make the
// fragment, store it in the host's content link, store the host in the
// fragment's previous-sibling link, call shadow_count_bump, and set the
// fragment's shadow scope to what shadow_sid_new answers.
//
// While no shadow root was ever made (the count is 0), the flat-tree
// operations answer exactly as the plain tree does. Main thread only.
#pragma once

#include <cstdint>

#include "dom/node/node.h"

namespace shadow {

using node::Chain;
using node::Node;

// Process-wide shadow state. The atoms belong to the names table of the page
// being built; a slot element atom of 0 turns slot handling off.
struct ShadowState {
  uint32_t slot_element_atom;    // "slot"
  uint32_t slot_name_atom;       // "name" (the slot's name attribute)
  uint32_t slot_attribute_atom;  // "slot" (a light child's slot attribute)
  uint32_t shadow_root_count;    // shadow roots made since start; only grows
};
extern ShadowState shadow_state;

void shadow_ids_set(uint32_t slot_element_atom, uint32_t slot_name_atom,
                    uint32_t slot_attribute_atom);
inline void shadow_count_bump() {
  ++shadow_state.shadow_root_count;
}
// The count: called right after shadow_count_bump, the new root's scope number.
inline uint32_t shadow_sid_new() {
  return shadow_state.shadow_root_count;
}
inline uint32_t shadow_count() {
  return shadow_state.shadow_root_count;
}

// The element's shadow root, or null (also for template contents).
node::Fragment* shadow_root_of(const Node* n);
// The value of the attribute with that atom in no namespace; null when the
// atom is 0, the node is no element or has no such attribute.
Chain* attr_or_null(const Node* n, uint32_t atom);
// Name equality where missing and empty are the same name.
bool chain_eq0(const Chain* a, const Chain* b);
// Whether the node may be assigned to a slot of that name: an element whose
// slot attribute equals it, or a text node when the name is empty.
bool slot_matches(const Node* n, const Chain* name);
bool is_slot_elem(const Node* n);
// The host of the shadow tree the node is in, or null.
Node* host_of_tree(const Node* n);
// The first slot under root (pre-order, child links only) with that name.
Node* find_slot(const Node* root, const Chain* name);

// The flat tree.
Node* ff_first(const Node* n);
Node* ff_next(const Node* n);
Node* flat_parent(const Node* n);
// The next node of a pre-order walk of the flat tree that never climbs to or
// past `stop`; null when the walk is over.
Node* next_flat(const Node* n, const Node* stop);
// 0 outside shadow trees, else the scope number of the shadow root at the
// root of the node's tree.
uint32_t tree_scope(const Node* n);
// The slot the node is assigned to, or null.
Node* host_of_slot_assigned(const Node* n);

}  // namespace shadow
