// Indented tree dump: one line per node and per attribute, in the layout of
// the html5lib tree-construction test dumps ("| " plus two spaces per level,
// elements as <name>, text in double quotes). A diagnostic and conformance
// tool; cp_after_buf is also the general code point to UTF-8 append.
//
// Nothing is escaped: data and values are written as they are. Names come
// from the names table the tree's atoms belong to. The namespace is `writer`
// because one named `write` would clash with the POSIX write function.
#pragma once

#include <cstdint>

#include "dom/node/names.h"
#include "dom/node/node.h"

namespace writer {

// At most this many attributes of one element are written.
inline constexpr uint32_t kMaxAttributes = 128;

// Writes every child of the root at depth 0.
void tree_write(const names::Names* t, node::Node* root, mem::MemBuf* out);
// The same; a null root writes nothing.
void subtree_write(const names::Names* t, node::Node* root, mem::MemBuf* out);
// The node's lines, then its children's one level deeper. The walk keeps no
// recursion, so trees of any depth are written.
void node_write(const names::Names* t, node::Node* n, mem::MemBuf* out, uint32_t depth);
// One code point in UTF-8, each code point encoded by itself.
void cp_after_buf(mem::MemBuf* out, uint32_t cp);

}  // namespace writer
