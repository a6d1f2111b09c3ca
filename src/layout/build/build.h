// Box-tree construction: turns the DOM of a page and the computed styles of
// its elements into the tree of Box records. The walk (build.cpp) decides
// the box kind of every element from its display, the construction flag
// bits, anonymous block wrappers around inline runs, inline boxes that turn
// into blocks, and looks through display: contents. Replaced elements and
// form controls (replaced.cpp), generated ::before and ::after content with
// text-transform (generated.cpp) and the anonymous boxes that complete
// broken table structure (table.cpp) are steps of the walk.
//
// Inputs: the document (or an element and its box for a partial rebuild),
// the style map (GcMap from element node to its Style; an element without an
// entry takes the style of the box it is built in), the default style of the
// root element and the DOM's names table.
//
// Operations that allocate return a status (0 ok, else the allocator's
// code) and stop at the first failure, leaving the tree partly built. Main
// thread only.
#pragma once

#include <cstdint>

#include "css/syntax/parser.h"
#include "dom/node/names.h"
#include "dom/node/node.h"
#include "layout/box/box.h"
#include "lib/gc/vec.h"

namespace build {

using box::Box;
using box::Style;
using names::Names;
using node::Chain;
using node::Node;
template <typename T>
using Result = node::Result<T>;

// Element nesting deeper than this builds no further children: the box
// tree is walked by recursion everywhere, and a hostile page must not be
// able to exhaust the stack.
inline constexpr uint32_t kMaxBuildDepth = 1024;
// display: contents elements looked through inside one element.
inline constexpr uint32_t kContentsStack = 12;

// ---- The walk ----
Result<Box> build_document(Node* document, rt::GcMap* styles, Style* default_style, Names* names);
Result<Box> build_node_in(Node* n, rt::GcMap* styles, Style* parent_style, Names* names,
                          bool is_root, bool in_flex_grid);
Result<Box> build_node(Node* n, rt::GcMap* styles, Style* parent_style, Names* names, bool is_root);
Result<Box> build_subtree(Node* n, rt::GcMap* styles, Style* parent_style, Names* names);
uint32_t build_children(Box* b, Node* n, rt::GcMap* styles, Style* style, Names* names);
uint32_t rebuild_children(Box* b, Node* n, rt::GcMap* styles, Names* names);
bool has_block_children(Node* n, rt::GcMap* styles, Style* style, bool in_flex_grid);
int32_t box_kind_in(const Style* s, bool blockified, bool in_flex_grid);
int32_t box_kind_for(const Style* s, bool blockified);
bool bfc_for(const Style* s, int32_t kind, bool blockified, bool is_root, bool in_flex_grid);
bool depends_on_height(const Box* b);
bool is_br(const Node* n, const Names* names);
bool is_replaced_tag(const Node* n, const Names* names);
bool is_inline_block_control(const Node* n, const Names* names);
bool chain_all_space(const Chain* c);
uint32_t fix_late_blocks(Box* b, Style* style);
Style* style_of(const rt::GcMap* styles, const Node* n, Style* fallback);
bool chain_num(const Chain* c, double* out);

// ---- Replaced elements and form controls ----
bool replaced_attach(Box* b, Node* n, const Names* names);
bool input_attach(Box* b, Node* element, const Names* names);
void input_text_attach(Box* b, const Chain* type, Node* element, const Names* names);
bool input_retext(Box* b, Node* element, const Names* names);
bool viewbox_ratio(const Chain* c, double* out);
Chain* attr_chain(const Node* element, uint32_t atom, uint32_t ns);

// ---- Generated content and text-transform ----
bool pseudo_blocky(const Style* s, bool in_flex_grid);
Result<Box> pseudo_box(Style* s, Node* element, const Names* names, bool in_flex_grid);
uint32_t place_generated(Box* b, Box* generated, bool blocky, Box** wrapper, bool in_grid,
                         Style* style);
Result<Chain> content_text(const cv::Cv* value, const Node* element, const Names* names);
Chain* first_ident_arg(const cv::Cv* fn);
uint32_t chain_append_chain(const Chain* source, Chain* destination);
Result<node::Text> text_transformed(const Chain* c, uint32_t mode);
uint32_t tt_upper(uint32_t c);
uint32_t tt_lower(uint32_t c);
bool tt_letter(uint32_t c);

// ---- Anonymous table boxes ----
uint32_t fix_table_boxes(Box* b);
uint32_t wrap_runs(Box* b, uint32_t mask, uint32_t display, int32_t kind);
uint32_t table_role(const Box* b);
Result<Box> anon_table_box(Style* parent_style, uint32_t display, int32_t kind);
bool table_blank(const Box* b);
uint32_t role_bit(uint32_t role);

}  // namespace build
