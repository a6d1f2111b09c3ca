// Node copies, shallow or with their whole subtree, and the filling of
// selectedcontent elements with copies of their select's chosen option at
// the end of a parse.
//
// Operations that allocate return a status first (0 success, 1 an allocation
// failed); copies and removals done before a failure stay. The namespace is
// `cloning` because one named `clone` would clash with the C library's clone.
#pragma once

#include <cstdint>

#include "dom/node/names.h"
#include "dom/node/node.h"

namespace cloning {

using node::Chain;
using node::Node;

// Depth limits of the selectedcontent walks: a node's children are visited
// only while fewer next siblings than this wait on the walk's stack.
inline constexpr uint32_t kRefreshDepth = 256;
inline constexpr uint32_t kSelectDepth = 64;

// A new chain with the same code points (an empty chain for null).
node::Result<Chain> chain_copy(const Chain* c);
// A new unattached node of the same kind with the same data (attributes
// included; no children, content link, caches or marks). Null (status 0)
// for null and for a Document.
node::Result<Node> node_clone_shallow(const Node* n);
// The shallow copy with copies of the whole subtree and of template
// contents (never of a shadow root). The walk keeps no recursion.
node::Result<Node> node_clone_deep(const Node* n);
// Appends deep copies of src's children to dst; ok false when either is null.
node::OkResult children_clone_into(const Node* src, Node* dst);
// Removes every child of the node.
void children_clear(Node* n);
// The select's last option with a `selected` attribute, else its first
// option, else null; selectedcontent subtrees are not searched.
Node* selected_option(Node* select, uint32_t selectedcontent_id, uint32_t selected_id);
// Does the above for every select below the root.
node::OkResult selectedcontent_refresh(const names::Names* t, Node* root);

}  // namespace cloning
