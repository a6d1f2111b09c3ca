// The DOM interface: pre-order walks, element sequences, queries by id, tag
// name, class and selector, text content, attribute reading, setting and
// removal, and HTML serialisation.
//
// Walks follow child links only: template contents and shadow roots are not
// children, so no walk here enters them, while a walk rooted at such a
// fragment covers its tree. Main thread only.
#pragma once

#include <cstdint>

#include "dom/node/names.h"
#include "dom/node/node.h"
#include "lib/gc/vec.h"

namespace sel {
struct Sel;
struct MatchCtx;
}  // namespace sel

namespace api {

using node::Chain;
using node::Node;

// Status (0 ok, 1 out of memory) and an element vector.
struct VecResult {
  uint32_t status;
  rt::GcVec* vec;
};

// ---------------------------------------------------------------------------
// Walks and counts
// ---------------------------------------------------------------------------

// The node after n in pre-order, never leaving root's subtree; null at the end.
Node* dom_next(Node* n, Node* root);
// As dom_next, but starts over at root's first node when n is no longer
// inside root.
Node* dom_next_live(Node* n, Node* root);
// The next element after n in pre-order within root.
Node* dom_next_elem(Node* n, Node* root);
// Root itself when it is an element, else the first element under it.
Node* dom_first_elem(Node* root);
// The first element under root (root itself never counts).
Node* dom_first_descendant(Node* root);
// Elements of the sequence dom_first_elem, dom_next_elem, ...
uint64_t dom_elem_count(Node* root);
Node* dom_elem_at(Node* root, uint64_t index);
uint64_t dom_child_elem_count(const Node* n);
Node* dom_child_elem_at(const Node* n, uint64_t index);

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

// Same code points; a null chain equals an empty buffer.
bool dom_chain_equal_cp(const Chain* c, const mem::CpBuf* b);
// The first element (root included) whose id attribute equals the wanted text.
Node* dom_by_id(Node* root, uint32_t id_atom, const mem::CpBuf* wanted);
// Elements under root (root excluded) with that name atom in any namespace;
// atom 0 takes every element.
VecResult dom_by_tag(Node* root, uint32_t atom);
// True when the space-separated value holds a token equal to the name.
bool dom_class_has(const Chain* value, const mem::CpBuf* name);
// Elements under root (root excluded) whose class attribute has the name.
VecResult dom_by_class(Node* root, uint32_t class_atom, const mem::CpBuf* name);
// Selector queries over the elements under root (root excluded), with a
// list as the selector parser makes it and the caller's matching context,
// whose :scope element is root for the length of the query (null again
// after it). A null list (no selector, or an invalid one) finds nothing.
// dom_query answers the first element that matches some entry;
// dom_query_all every such element once, in tree order.
Node* dom_query(Node* root, const sel::Sel* list, sel::MatchCtx* ctx);
VecResult dom_query_all(Node* root, const sel::Sel* list, sel::MatchCtx* ctx);
// A new chain with the node's text (see the .cpp for what counts).
node::Result<Chain> dom_text_content(Node* n);
// Appends the source's code points to the destination; status.
uint32_t chain_after(Chain* dst, const Chain* src);

// ---------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------

Chain* dom_attr_get(const Node* e, uint32_t atom, uint32_t ns);
bool dom_attr_has(const Node* e, uint32_t atom, uint32_t ns);
// Sets the value (a fresh chain copied from the buffer), creating the
// attribute when missing; an existing attribute keeps its place and prefix.
node::OkResult dom_attr_set_text(Node* e, uint32_t atom, uint32_t ns, uint32_t prefix,
                                 const mem::CpBuf* value);
// Removes the first such attribute; true when one was removed.
bool dom_attr_remove(Node* e, uint32_t atom, uint32_t ns);

// ---------------------------------------------------------------------------
// HTML serialisation (UTF-8, appended to the buffer, never cleared)
// ---------------------------------------------------------------------------

// The node's children (for an HTML template with contents, the contents'
// children); nothing for null.
void dom_inner_html(Node* n, const names::Names* t, mem::MemBuf* out);
// The node itself with its subtree.
void dom_outer_html(Node* n, const names::Names* t, mem::MemBuf* out);
// One node with its subtree; nothing for null. Any depth: the walk keeps no
// recursion.
void node_out(mem::MemBuf* out, const names::Names* t, Node* n);
void cp_out(mem::MemBuf* out, uint32_t cp);
// area base br col embed hr img input link meta param source track wbr keygen
bool dom_is_void(uint32_t atom, uint32_t ns);
// style script xmp iframe noembed noframes plaintext
bool dom_is_raw_text(uint32_t atom, uint32_t ns);

}  // namespace api
